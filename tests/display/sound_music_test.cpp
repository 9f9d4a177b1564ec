/// @file Music on the offline mixer: seamless loops, endings played out, the refusals and
/// the fall-back track, the music volume, the refill thread; and the choice of track by
/// mood, holds and situation on an injected clock.
#include "core/ConfigInterface.h"
#include "display/music.h"
#include "display/sound.h"
#include "core/state.h"
#include "display/Renderer.h"
#include "display/palette.h"
#include "sound_support.h"
#include "support/trace_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace soundtest;

namespace
{

// A frame is two channels of two bytes, hence the division by 4. Tests size their tracks from
// this, so that a track longer than the ring stays longer whatever the buffer size is.
constexpr int RING_FRAMES = MUSIC_BUFFER_SIZE / 4; // 16-bit stereo

// Fixture for tests that play tracks on the offline mixer. The refill thread is running here too,
// but rendering offline goes far faster than its rhythm, so listen() calls fillBuffer() itself and
// does not depend on it.
class Music : public SoundTest
{
protected:
    void TearDown() override
    {
        // Done while sound is still up, since the base teardown shuts it down and clears the
        // folder options.
        setMusic("", 0);
        SoundTest::TearDown();
    }

    /// A 16-bit stereo track of numbered frames below one/mus.
    std::vector<int16_t> track(const std::string& name, int frames)
    {
        // Returned as the expected output: frame i is at samples 2 * i (left) and 2 * i + 1
        // (right).
        auto samples = ramp(frames, 2);
        put("one/mus/" + name, waveBytes(samples, {.channels = 2}));
        return samples;
    }

    /// Plays frames of output, refilling the ring between blocks as the thread would.
    std::vector<int16_t> listen(int frames, int block = 11025)
    {
        std::vector<int16_t> out;
        for (int done = 0; done < frames; done += block)
        {
            // The refill comes before each block, so the output never waits for the thread. A
            // larger block than the ring holds would run past the data.
            fillBuffer();
            // The last block is cut to what is left: 31000 frames come as 11025, 11025 and 8950.
            const auto part = render(std::min(block, frames - done));
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
};

TEST_F(Music, ALoopingTrackRepeatsWithoutAGap)
{
    // The second length cannot fit in the ring, so the track is read in several pieces and its
    // seam falls in a later refill.
    for (int frames : {30000, RING_FRAMES + 5000})
    {
        const auto data = track("loop.mus", frames);
        ASSERT_TRUE(startMusic("loop.mus", 1));
        // For 30000 frames this is 91000, which takes in the seams at 30000, 60000 and 90000.
        const auto out = listen(3 * frames + 1000);
        // The index counts samples, not frames: with 30000 frames, sample 60000 must be data[0]
        // again.
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], data[i % data.size()]) << "track of " << frames << " frames, sample " << i;
        EXPECT_TRUE(isMusicPlaying());
        // Without this the next round's startMusic() would be refused, as a track would still be
        // playing.
        stopMusic();
    }
}

TEST_F(Music, ATrackThatDoesNotLoopPlaysToItsLastFrameThenStops)
{
    // Longer than the ring, so that its end is read while a whole ring is still to be heard.
    const int frames = RING_FRAMES + 20000;
    const auto data = track("fanfare.mus", frames);
    ASSERT_TRUE(startMusic("fanfare.mus", 0));
    // The extra 30000 frames must come out as silence; old ring contents played again would show
    // there.
    const auto out = listen(frames + 30000);
    for (int i = 0; i < 2 * frames; ++i)
        ASSERT_EQ(out[size_t(i)], data[size_t(i)]) << "sample " << i;
    for (size_t i = size_t(2 * frames); i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << "silence after the end, sample " << i;
    // listen() ends on a render, so one more refill lets the player take note of what was heard
    // last.
    fillBuffer();
    EXPECT_FALSE(isMusicPlaying()) << "ended once its last frame was heard";
    EXPECT_EQ(getMusicLength(), 0.0);
    EXPECT_TRUE(startMusic("fanfare.mus", 0)) << "the slot is free again";
}

TEST_F(Music, AStartWhileATrackPlaysIsRefusedAndChangesNothing)
{
    // 22050 frames last one second and b.mus lasts two, so the length tells which track is
    // current.
    const auto a = track("a.mus", 22050);
    track("b.mus", 44100);
    ASSERT_TRUE(startMusic("a.mus", 1));
    EXPECT_DOUBLE_EQ(getMusicLength(), 1.0);
    EXPECT_FALSE(startMusic("b.mus", 1));
    EXPECT_DOUBLE_EQ(getMusicLength(), 1.0);
    // Sample 2 is the left channel of the second frame: a.mus plays from its start, undisturbed by
    // the refused call.
    EXPECT_EQ(listen(100)[2], a[2]);
    EXPECT_FALSE(startMusic(nullptr, 1));
}

TEST_F(Music, AMissingTrackFallsBackToTheDemoTrackOnce)
{
    const auto demo = track("demo.mus", 22050);
    // No thu22.mus was written, so the call succeeds only through demo.mus, and the current name
    // is that of the track really played.
    EXPECT_TRUE(startMusic("thu22.mus", 1));
    EXPECT_STREQ(currentMusicName(), "demo.mus");
    EXPECT_EQ(listen(100)[0], demo[0]);
    stopMusic();

    // With the fall-back gone too, a start fails, and asking for demo.mus itself must end in a
    // refusal and not in another fall-back.
    std::filesystem::remove(root + "/one/mus/demo.mus");
    EXPECT_FALSE(startMusic("thu22.mus", 1));
    EXPECT_FALSE(startMusic("demo.mus", 1));
    // The header has no format chunk. As demo.mus is still missing, the fall-back fails as well
    // and the start returns false.
    put("one/mus/broken.mus", "RIFF....WAVEjunk");
    EXPECT_FALSE(startMusic("broken.mus", 1)) << "an unreadable track falls back too";
    EXPECT_EQ(reports(), 0);
}

TEST_F(Music, TracksAreFoundInTheMusicFolderThenTheSoundFolder)
{
    track("inMusic.mus", 100);
    put("two/snd/inSound.mus", waveBytes(ramp(100, 2), {.channels = 2}));
    // An unreadable file of the same name in the sound folder: the start below succeeds only if
    // the music folder is searched first, since there is no demo.mus to fall back to.
    put("one/snd/inMusic.mus", "not a track");
    EXPECT_TRUE(musicFileExists("inMusic.mus"));
    // Found in the second data directory's sound folder, and without regard to case.
    EXPECT_TRUE(musicFileExists("INSOUND.MUS"));
    EXPECT_FALSE(musicFileExists("nowhere.mus"));
    // A name with folders in it is not found, with either kind of slash, although
    // one/mus/inMusic.mus exists.
    EXPECT_FALSE(musicFileExists("..\\one\\mus\\inMusic.mus"));
    EXPECT_FALSE(musicFileExists("mus/inMusic.mus"));
    EXPECT_TRUE(startMusic("inMusic.mus", 1)) << "the music folder's file wins";
}

TEST_F(Music, TheMusicVolumeAndTheMuteReachTheStream)
{
    put("one/mus/tone.mus", waveBytes(square(22050, 2, 10000), {.channels = 2}));
    // Volumes are in hundredths of a decibel: -2000 is -20 dB, a factor of 0.1, so the square
    // wave's RMS of 10000 becomes 1000. It is set before the start and must still apply to the new
    // stream.
    setMusicVolume(-2000);
    ASSERT_TRUE(startMusic("tone.mus", 1));
    EXPECT_NEAR(channelRms(listen(2000), 0), 1000.0, 1.0);
    muteAudio();
    EXPECT_EQ(channelRms(listen(2000), 1), 0.0);
    unmuteAudio();
    // Unmuting brings back the volume set before, not full volume.
    EXPECT_NEAR(channelRms(listen(2000), 1), 1000.0, 1.0);
}

TEST_F(Music, TheRefillThreadRunsWithSoundAndStreamsOnItsOwn)
{
    // The test starts no thread itself: initSound() in the fixture's setup did.
    EXPECT_TRUE(isMusicThreadRunning());
    const auto data = track("own.mus", 30000);
    ASSERT_TRUE(startMusic("own.mus", 1));
    // The thread's refill follows a start at once and then every 500 ms.
    sleepMs(200);
    for (int i = 0; i < 4; ++i)
    {
        // Nothing here calls fillBuffer(). Four half rings make two whole ones, so the later
        // blocks are right only if the thread has refilled the ring.
        const auto out = render(RING_FRAMES / 2);
        const size_t first = size_t(i) * out.size();
        // The odd step lands on left and right samples in turn.
        for (size_t k = 0; k < out.size(); k += 997)
            ASSERT_EQ(out[k], data[(first + k) % data.size()]) << "block " << i;
        // Longer than the 500 ms between refills, so at least one falls between two blocks.
        sleepMs(600);
    }
    shutdownSound();
    EXPECT_FALSE(isMusicThreadRunning());
    EXPECT_FALSE(isMusicPlaying());
    startMusicThread();
    EXPECT_FALSE(isMusicThreadRunning()) << "no music without sound";
}

// Both are atomic because the refill thread uses them while the test thread sets or polls them.
std::atomic<bool> releaseRead{false};
std::atomic<int> hungReads{0};

/// A read that hangs until the test lets it go, as a read from a dead disk would.
int64_t hangingRead(BaseFile& file, void* out, int64_t n)
{
    // Counted before the wait, so that the test can tell when the thread is stuck inside.
    ++hungReads;
    while (!releaseRead)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The real read still happens after the release, so late data does arrive and has to be
    // dropped.
    return file.read(out, n);
}

TEST_F(Music, AStopGivesUpOnARefillThatHangsInItsReadAndDropsWhatItRead)
{
    const int savedWait = musicStopWaitMs;
    // Whatever happens, the hanging read ends with the test.
    struct Release
    {
        int wait;
        // Runs on a failed ASSERT too, and before TearDown(). The read is released first, so that
        // the thread can get out before the fixture shuts sound down.
        ~Release()
        {
            releaseRead = true;
            setMusicReadHook(nullptr);
            musicStopWaitMs = wait;
        }
    } release{savedWait};
    // Keeps the waits of the shutdown below short, as each of them has to run out.
    musicStopWaitMs = 50;
    // Reset here because the destructor above leaves it true, and a repeated run would then not
    // hang.
    releaseRead = false;
    hungReads = 0;
    // Must be in place before the start, whose first refill follows at once.
    setMusicReadHook(hangingRead);
    track("stuck.mus", 30000);
    ASSERT_TRUE(startMusic("stuck.mus", 1)); // the thread's first refill hangs in its read
    // Waits about two seconds at most for the thread to enter the read; shutting down earlier
    // would not test a hanging one.
    for (int i = 0; i < 2000 && hungReads == 0; ++i)
        sleepMs(1);
    ASSERT_GT(hungReads.load(), 0);
    EXPECT_TRUE(isMusicPlaying()) << "a hanging read holds no lock: the main thread still asks";
    {
        TraceCapture capture;
        shutdownSound();
        // Two warnings and then the final message: the shutdown gives up and returns while the
        // read is still hanging.
        EXPECT_EQ(capture.linesStartingWith("The music update has not died.").size(), 2u);
        EXPECT_EQ(capture.linesStartingWith("The music update thread will not die!!").size(), 1u);
    }
    EXPECT_FALSE(isMusicThreadRunning());
    EXPECT_FALSE(isMusicPlaying());

    // Sound again with another track; the old read ends late and its data is dropped.
    setMusicReadHook(nullptr);
    // Only sound is started again; the directories and options of the first setup are kept.
    start();
    const auto data = track("next.mus", 30000);
    ASSERT_TRUE(startMusic("next.mus", 1));
    // Released only now, so that the old read ends while the new track is already playing.
    releaseRead = true;
    sleepMs(50);
    // Two full passes of the 30000 frames.
    const auto out = listen(60000);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], data[i % data.size()]) << "sample " << i;
}

// --- The choice of track ---------------------------------------------------------------------

uint64_t fakeTicks = 100000000;
// Milliseconds, as advance() shows; time moves only when a test changes the counter.
uint64_t ticks()
{
    return fakeTicks;
}
int64_t wall()
{
    return 1000000000;
}

// Fixture for the choice of track. Hold and change times follow the fake clock alone, so minutes
// pass in one step and no output needs to be rendered.
class MusicMood : public Music
{
protected:
    void SetUp() override
    {
        Music::SetUp();
        fakeTicks += 100000000; // later than every hold of an earlier test
        setClockSources(ticks, wall);
        // After the sources are set, so that now() is based on the fake clock.
        calibrateClockNow();
        theConfiguration.clear();
        theConfiguration.beginSection("ARGS");
        for (int i = 0; i < NUM_MOOD_COLORS; ++i)
            moodBackgroundColors[i] = 20 + i;
        // Tracks of 20 seconds are shorter than the three-minute minimum; the tests count on this
        // and on the 60 seconds of the fanfare.
        for (const char* name : {"wind22.mus", "rain22.mus", "thu22.mus", "sun22.mus", "ser22.mus", "defeat.mus",
                                 "anticipation.mus", "sacrifice.mus", "demo.mus"})
            shortTrack(name, 20);
        shortTrack("fanfare.mus", 60);
        for (const char* palette : {"windy.col", "rainy.col", "thundery.col", "sunny.col"})
            put(std::string("one/d/") + palette, std::string(1024, '\0'));
        put("one/snd/thunderCrack.wav", waveBytes(square(22050, 1, 1000)));
    }

    void TearDown() override
    {
        // These are globals that would carry over into later tests.
        battleResult = 0;
        inBattleMode = 0;
        theConfiguration.clear();
        setClockSources(nullptr, nullptr);
        Music::TearDown();
    }

    /// A track of the given seconds in a small format (8-bit mono, 1000 Hz).
    void shortTrack(const std::string& name, int seconds)
    {
        // One byte per frame at 1000 Hz: a 20-second track takes 20000 bytes of data.
        put("one/mus/" + name,
            waveBytes(std::vector<int16_t>(size_t(seconds) * 1000, 0), {.rate = 1000, .bits = 8}));
    }

    static void advance(double seconds) { fakeTicks += uint64_t(seconds * 1000); }
};

TEST_F(MusicMood, TheNextChangeFollowsLongTracksAndWaitsThreeMinutesAfterShortOnes)
{
    shortTrack("long.mus", 200);
    requestMusic("ser22.mus");
    EXPECT_STREQ(currentMusicName(), "ser22.mus");
    // The later of the track's end and 180 seconds counts: 20 seconds gives 180, the 200 of
    // long.mus gives 200.
    EXPECT_DOUBLE_EQ(nextMusicChangeTime(), now() + 180);
    requestMusic("long.mus");
    EXPECT_DOUBLE_EQ(nextMusicChangeTime(), now() + 200);
    const double due = nextMusicChangeTime();
    requestMusic("LONG.MUS");
    EXPECT_DOUBLE_EQ(nextMusicChangeTime(), due) << "the current track is not asked for again";

    advance(199);
    updateMusic();
    EXPECT_STREQ(currentMusicName(), "long.mus");
    // Exactly 200 seconds after the start the change is already due.
    advance(1);
    updateMusic();
    EXPECT_STREQ(currentMusicName(), "ser22.mus") << "outside battles the lobby track";
}

TEST_F(MusicMood, VictoryAndDefeatTracksHoldForTheirLength)
{
    requestMusic("fanfare.mus");
    EXPECT_STRNE(currentMusicName(), "fanfare.mus") << "no fanfare without a victory";
    battleResult = 1;
    requestMusic("fanfare.mus");
    EXPECT_STREQ(currentMusicName(), "fanfare.mus");
    EXPECT_TRUE(isVictoryMusicHolding());
    requestMusic("sun22.mus");
    EXPECT_STREQ(currentMusicName(), "fanfare.mus") << "held";
    // One second of the fanfare's 60 is left, so the hold is still on when anticipation.mus gets
    // through.
    advance(59);
    requestMusic("anticipation.mus");
    EXPECT_STREQ(currentMusicName(), "anticipation.mus") << "anticipation passes a hold";

    // Starts a hold of its own, 20 seconds long: 19.9 is still inside it, 20.1 is past it.
    requestMusic("defeat.mus");
    EXPECT_TRUE(isVictoryMusicHolding());
    advance(19.9);
    requestMusic("ser22.mus");
    EXPECT_STREQ(currentMusicName(), "defeat.mus");
    advance(0.2);
    EXPECT_FALSE(isVictoryMusicHolding());
    requestMusic("ser22.mus");
    EXPECT_STREQ(currentMusicName(), "ser22.mus");
}

TEST_F(MusicMood, BattleMoodsCycleTheirTracksAndOnlyTheKeyChangesThePalette)
{
    inBattleMode = 1;
    // No mood has colour 7, so any change of colour shows.
    backgroundColor = 7;
    // Indexed by mood: 0 wind, 1 rain, 2 thunder, 3 sun.
    const char* tracks[4] = {"wind22.mus", "rain22.mus", "thu22.mus", "sun22.mus"};
    // Five steps in a cycle of four pass the wrap from 3 to 0 from any starting mood.
    for (int round = 0; round < 5; ++round)
    {
        const int before = getMusicMood();
        nextMusicMood();
        const int mood = getMusicMood();
        EXPECT_EQ(mood, (before + 1) % 4);
        EXPECT_STREQ(currentMusicName(), tracks[mood]);
        EXPECT_EQ(isSoundPlayingByName("thunderCrack.wav"), mood == 2) << "mood " << mood;
        // The mixer renders nothing here, so the one-second crack would still count as playing in
        // the next round.
        stopSoundByName("thunderCrack.wav");
    }
    EXPECT_EQ(backgroundColor, 7) << "without \"ascendancyPalette\" = 1 the colours stay";

    setConfigString("ascendancyPalette", "1");
    nextMusicMood();
    EXPECT_EQ(backgroundColor, 20 + getMusicMood()) << "the colour of the mood, set before its palette";

    // In battle the test expects no particular mood, only that colour and track agree with the one
    // chosen.
    resetMusicMood();
    EXPECT_EQ(backgroundColor, moodBackgroundColors[getMusicMood()]);
    EXPECT_STREQ(currentMusicName(), tracks[getMusicMood()]);
    // The mood tracks last 20 seconds, so the three-minute minimum decides when the change is due.
    advance(180);
    const int mood = getMusicMood();
    updateMusic();
    EXPECT_EQ(getMusicMood(), (mood + 1) % 4) << "in battle the next change is the next mood";
}

TEST_F(MusicMood, OutsideBattlesTheMoodResetsToSunAndTheLobbyTrack)
{
    resetMusicMood();
    EXPECT_EQ(getMusicMood(), 3);
    EXPECT_STREQ(currentMusicName(), "ser22.mus");
    EXPECT_TRUE(isMusicPlaying());
}

} // namespace
