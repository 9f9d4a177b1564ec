/// @file Sound processes on squids and the ambient sound timer: one voice per squid type
/// and frame, delayed one-shots, the alternative sound, the forced shot at the limit,
/// what a kill stops, and the two-minute rhythm of the ambient sounds.
#include "world/squid_fixture.h"

#include "core/Kernel.h"
#include "core/random.h"
#include "display/soundAmbient.h"
#include "display/soundProcess.h"
#include "sound_support.h"

#include <gtest/gtest.h>

using namespace squidtest;
using namespace soundtest;

namespace
{

// The fake clock in milliseconds; only the tests move it.
uint64_t fakeTicks = 500000000;
uint64_t ticks()
{
    return fakeTicks;
}
int64_t wall()
{
    return 1000000000;
}

// Joins the squid fixture with the sound rig. SoundRig is no test class, so its setUp() and
// tearDown() have to be called by hand, inside those of SquidTest.
class SoundProcessTest : public SquidTest, public SoundRig
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        setUp();
        fakeTicks += 100000000;
        setClockSources(ticks, wall);
        calibrateClockNow();
        // Starts without processes, so that frame() ticks only those the test creates.
        initKernel();
        // A stamp holds the frame in which a squid type last sounded, and one left by an earlier
        // test could silence a type here.
        clearSoundFrameStamps();
        // The loops are very short, while the shot lasts a second and so is still playing when a
        // test looks.
        wav("one/snd/hum.wav", 4000, 200);
        wav("one/snd/alt.wav", 2000, 200);
        wav("one/snd/shot.wav", 3000, 22050);
        hum = findSound("hum.wav");
        alt = findSound("alt.wav");
        shot = findSound("shot.wav");
    }

    void TearDown() override
    {
        // The processes go before the sound system does, so that none is left using a voice after
        // the shutdown.
        initKernel();
        tearDown();
        setClockSources(nullptr, nullptr);
        SquidTest::TearDown();
    }

    /// A unit on screen (in the middle of the view) or far outside it.
    int unit(bool onScreen)
    {
        // At 16 pixels a tile, 20.5 is screen x 328, near the centre; 120.5 is 1928, far beyond
        // the right edge.
        return onScreen ? popNew(tDude, 20.5f, 20.5f, allocCLIENT)->getSid()
                        : popNew(tDude, 120.5f, 120.5f, allocCLIENT)->getSid();
    }

    /// One frame: the counter moves on and every process is ticked.
    static void frame()
    {
        // Must move on before the processes run: the stamps compare with it, and an unchanged
        // counter would keep a type silent that has sounded already.
        ++frameCount;
        runProcesses();
    }

    Sound* hum = nullptr;
    Sound* alt = nullptr;
    Sound* shot = nullptr;
};

TEST_F(SoundProcessTest, OnlyTheFirstLoopOfATypeToGetAVoiceSoundsWhileItsSquidIsAudible)
{
    const int a = unit(true);
    const int b = unit(true);
    // The new process is not run by hand: runProcesses() reaches it from here on. Of two with the
    // same type, the one created first gets the voice.
    auto* first = new SoundProcess(a, hum, nullptr, SPF_POSITIONAL);
    auto* second = new SoundProcess(b, hum, nullptr, SPF_POSITIONAL);
    for (int i = 0; i < 3; ++i)
    {
        frame();
        ASSERT_NE(first->currentSound, nullptr) << "frame " << i;
        EXPECT_TRUE(isSoundPlaying(first->currentSound));
        EXPECT_EQ(second->currentSound, nullptr) << "frame " << i;
        EXPECT_EQ(soundFrameStamp(tDude), frameCount);
    }
    // The first squid leaves the view: its voice stops and the other one gets one.
    getMainSquid(a)->depop(0);
    getMainSquid(a)->popTo(120.5f, 120.5f, 0);
    // One frame is enough for both: the first process gives up its voice and the second gets one.
    frame();
    EXPECT_EQ(first->currentSound, nullptr);
    ASSERT_NE(second->currentSound, nullptr);
    EXPECT_TRUE(isSoundPlaying(second->currentSound));
    EXPECT_EQ(countPlayingSounds(), 1);
}

TEST_F(SoundProcessTest, ADelayedOneShotPlaysOnceWhenDueAndEnds)
{
    auto* p = new SoundProcess(unit(true), shot, nullptr, SPF_ONE_SHOT);
    // Kept because the process is gone after its shot; from then on only the id may be used.
    const int pid = p->getPid();
    // An absolute time in seconds on the fake clock, set before the first frame.
    p->startTime = now() + 2.0;
    // 19 steps of 100 ms make 1.9 seconds; the step after the loop reaches 2.0.
    for (int i = 0; i < 19; ++i)
    {
        fakeTicks += 100;
        frame();
    }
    EXPECT_FALSE(isSoundPlaying(shot)) << "1.9 s: not yet";
    ASSERT_EQ(getProcess(pid), p);
    fakeTicks += 100;
    frame();
    EXPECT_TRUE(isSoundPlaying(shot));
    EXPECT_EQ(getProcess(pid), nullptr) << "it ended after its shot";
    frame();
    int playing = 0;
    // Goes through all voices of the sound, since a second shot would take another voice and not
    // show on the first.
    for (Sound* v = shot; v; v = v->nextVoice)
        playing += isSoundPlaying(v);
    EXPECT_EQ(playing, 1) << "played once";
}

TEST_F(SoundProcessTest, APositionalLoopSwitchesToTheAlternativeSoundAndAPlainLoopKeepsItsVoice)
{
    const int positionalSid = unit(true);
    auto* positional = new SoundProcess(positionalSid, hum, alt, SPF_POSITIONAL | SPF_ALT_SOUND);
    frame();
    ASSERT_EQ(positional->currentSound, hum);
    // The switch to the alternative sound hangs on this value: hum.wav played before it was set.
    getMainSquid(positionalSid)->setQ(1);
    frame();
    ASSERT_NE(positional->currentSound, nullptr);
    // The owner is compared because the voice need not be the sound's first one.
    EXPECT_EQ(positional->currentSound->owner, alt);
    EXPECT_FALSE(isSoundPlaying(hum)) << "the old voice is stopped";
    // Drops the positional process, so that it takes no part in the second half.
    initKernel();

    const int plainSid = popNew(tResidence, 30.5f, 30.5f, allocCLIENT)->getSid();
    // Without SPF_POSITIONAL the voice is chosen once: the same change of value leaves it alone.
    auto* plain = new SoundProcess(plainSid, hum, alt, SPF_ALT_SOUND);
    frame();
    Sound* voice = plain->currentSound;
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->owner, hum);
    getMainSquid(plainSid)->setQ(1);
    frame();
    EXPECT_EQ(plain->currentSound, voice);
    EXPECT_TRUE(isSoundPlaying(voice));
}

TEST_F(SoundProcessTest, AForcedOneShotPlaysAtTheSimultaneousLimit)
{
    maxSimulSounds = 1;
    // The looping hum takes up the only voice the limit allows.
    ASSERT_NE(playSound("hum.wav", 1), nullptr);
    new SoundProcess(unit(true), shot, nullptr, SPF_ONE_SHOT | SPF_POSITIONAL);
    frame();
    EXPECT_FALSE(isSoundPlaying(shot)) << "not forced: refused";
    // Same squid type as before, but ticked in the next frame, so only the limit stands in its way
    // and SPF_FORCE passes it.
    new SoundProcess(unit(true), shot, nullptr, SPF_ONE_SHOT | SPF_POSITIONAL | SPF_FORCE);
    frame();
    EXPECT_TRUE(isSoundPlaying(shot));
}

TEST_F(SoundProcessTest, KillingALoopStopsItsVoiceAndKillingAOneShotLetsItFinish)
{
    auto* loop = new SoundProcess(unit(true), hum, nullptr, 0);
    // Of another type, since one sound starts per type and frame.
    const int residence = popNew(tResidence, 30.5f, 30.5f, allocCLIENT)->getSid();
    // The id is taken at once, as the one-shot is already gone after the first frame.
    const int once = (new SoundProcess(residence, shot, nullptr, SPF_ONE_SHOT))->getPid();
    frame();
    ASSERT_TRUE(isSoundPlaying(hum));
    EXPECT_EQ(getProcess(once), nullptr) << "the one-shot ended itself";
    EXPECT_TRUE(isSoundPlaying(shot)) << "and its sound goes on";
    loop->kill(pfCLIENT_POP);
    EXPECT_FALSE(isSoundPlaying(hum));
    EXPECT_TRUE(isSoundPlaying(shot));

    // A loop that never had a voice (its squid was never audible) ends quietly.
    auto* silent = new SoundProcess(unit(false), hum, nullptr, SPF_POSITIONAL);
    frame();
    EXPECT_EQ(silent->currentSound, nullptr);
    silent->kill(pfCLIENT_POP);
    EXPECT_EQ(reports(), 0);
}

TEST_F(SoundProcessTest, AmbientSoundsComeEveryTwoMinutesAndSoonAfterAStateBegins)
{
    for (const char* name : {"thunderQuietDistant.wav", "eagleScream.wav", "whale.wav"})
        wav(std::string("one/snd/") + name, 1000, 22050);
    // In the order of the numbers lastAmbientSound() gives, which index this array.
    const char* names[3] = {"thunderQuietDistant.wav", "eagleScream.wav", "whale.wav"};
    scheduleAmbientSoundSoon();
    EXPECT_DOUBLE_EQ(nextAmbientSoundTime(), now() + 10);
    fakeTicks += 10000;
    ambientSoundTimer();
    // The sound is picked at random, so the test checks the range before using it as an index.
    ASSERT_GE(lastAmbientSound(), 0);
    ASSERT_LE(lastAmbientSound(), 2);
    EXPECT_TRUE(isSoundPlayingByName(names[lastAmbientSound()]));
    EXPECT_DOUBLE_EQ(nextAmbientSoundTime(), now() + 120);

    // Nothing is rendered, so the sound would still count as playing and hide whether a new one
    // came.
    stopSoundByName(names[lastAmbientSound()]);
    fakeTicks += 119000;
    ambientSoundTimer();
    for (const char* name : names)
        EXPECT_FALSE(isSoundPlayingByName(name)) << "119 s later: nothing yet";
    // Makes 120 seconds since the last sound, when the next is due.
    fakeTicks += 1000;
    ambientSoundTimer();
    EXPECT_TRUE(isSoundPlayingByName(names[lastAmbientSound()]));
}

} // namespace
