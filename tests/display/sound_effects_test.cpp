/// @file Sound effects on the offline mixer: the record list and its names, the file
/// search with its volume suffix, voices and limits, restarts, volumes and the mute.
#include "display/sound.h"
#include "core/xlat.h"
#include "display/soundWave.h"
#include "sound_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace soundtest;

namespace
{

// Plays generated WAV files through the sound list and measures the rendered output, so that most
// checks compare a heard level with the one the file's amplitude and the volumes predict. Files
// are written before a name is first played, since the lookup result stays with the record until
// sound is shut down and started again. Records outlive that restart and are shared by the tests
// in this program, which is why names differ between tests and why the tests that fill the list
// reset it at the end.
constexpr int AMPLITUDE = 10000;

using SoundEffects = SoundTest;

// Turns hundredths of a decibel into an amplitude factor: 0 gives 1, -600 about 0.501 and -2000
// exactly 0.1.
double gain(int hundredthsDb)
{
    return std::pow(10.0, hundredthsDb / 2000.0);
}

TEST_F(SoundEffects, NamesMatchWithoutCaseAndPathsAreRefused)
{
    // Records live as long as the program: this name is asked for by no other test.
    Sound* s = findSound("Clank.WAV");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(findSound("clank.wav"), s);
    EXPECT_EQ(getSound("CLANK.wav"), s);
    EXPECT_STREQ(s->name(), "Clank.WAV") << "the name as first asked for";
    EXPECT_TRUE(s->isUnique());

    // The bytes in use are compared before and after, because a refused name that still took a
    // record would not show in the null result.
    const int used = soundListUsed();
    for (const char* bad : {"../bang.wav", "snd/bang.wav", "snd\\bang.wav", "c:bang.wav", "..wav", "", "noExtension"})
        EXPECT_EQ(findSound(bad), nullptr) << bad;
    EXPECT_EQ(findSound(nullptr), nullptr);
    EXPECT_EQ(soundListUsed(), used) << "refused names make no record";
    EXPECT_EQ(reports(), 0);
}

// The cases separate a suffix from other hyphens: one in the folder name does not count, one
// inside the sound's own name stays part of it, and a doubled hyphen gives a negative offset.
TEST_F(SoundEffects, TheVolumeSuffixIsReadFromTheFileNameOnly)
{
    struct Case
    {
        const char* dir;  ///< the "SoundDir" option
        const char* file; ///< below base path 1
        const char* name; ///< asked for
        int offset;
    } cases[] = {
        {"snd", "one/snd/bang-300.wav", "bang.wav", 300},
        {"snd", "one/snd/plain.wav", "plain.wav", 0},
        {"snd-500", "one/snd-500/quiet.wav", "quiet.wav", 0},
        {"snd-1", "one/snd-1/big-bang-200.wav", "big-bang.wav", 200},
        {"snd", "one/snd/loud--400.wav", "loud.wav", -400},
    };
    for (const Case& c : cases)
    {
        soundDir = c.dir;
        wav(c.file);
        Sound* s = playSound(c.name);
        ASSERT_NE(s, nullptr) << c.file;
        EXPECT_GT(s->buffer, 0) << c.file;
        EXPECT_EQ(s->volumeOffset, c.offset) << c.file;
        const auto [left, right] = levels();
        // The offset is an attenuation, so bang-300.wav is heard at 10000 * 10^-0.15, about 7079.
        // A negative offset cannot amplify: for loud--400.wav the sum is capped at 0 and the level
        // stays 10000.
        const double expected = AMPLITUDE * gain(std::min(0, -c.offset));
        EXPECT_NEAR(left, expected, 2.0) << c.file;
        EXPECT_NEAR(right, expected, 2.0) << c.file;
        // Stopped so that the next case measures its own sound alone.
        stopSound(s);
    }
}

TEST_F(SoundEffects, TheLanguageFolderComesFirstThenTheSoundFolderThenTheSecondDataDirectory)
{
    setLanguage(LANG_ENGLISH);
    wav("one/snd/english/voice.wav", 4000);
    wav("one/snd/voice.wav", 8000);
    wav("one/snd/bell2.wav", 3000); // found by the second pattern, bell*.wav
    wav("two/snd/far.wav", 6000);
    struct Case
    {
        const char* name;
        double level;
    } cases[] = {{"voice.wav", 4000}, {"bell.wav", 3000}, {"far.wav", 6000}};
    for (const Case& c : cases)
    {
        Sound* s = playSound(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_NEAR(levels().first, c.level, 2.0) << c.name;
        stopSound(s);
    }
}

TEST_F(SoundEffects, AMissingFilePlaysSilentlyUntilSoundRestarts)
{
    // A missing file still answers a record rather than null; only the buffer mark and the silence
    // tell it apart from a sound that plays.
    Sound* s = playSound("absent.wav");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->buffer, SOUND_MISSING);
    EXPECT_FALSE(isSoundPlaying(s));
    EXPECT_EQ(levels().first, 0.0);
    EXPECT_EQ(countPlayingSounds(), 0);

    wav("one/snd/absent.wav");
    EXPECT_EQ(playSound("absent.wav")->buffer, SOUND_MISSING) << "not looked for again";
    shutdownSound();
    start();
    EXPECT_EQ(playSound("absent.wav"), s) << "the record survives the restart";
    EXPECT_GT(s->buffer, 0) << "and its file is looked for again";
}

TEST_F(SoundEffects, AfterARestartAKnownNameLoadsItsFileAgain)
{
    wav("one/snd/tone.wav", 2000);
    Sound* s = playSound("tone.wav");
    EXPECT_NEAR(levels().first, 2000, 2.0);
    shutdownSound();
    EXPECT_EQ(s->buffer, 0) << "buffers are forgotten";
    EXPECT_EQ(playSound("tone.wav"), nullptr) << "sound is off";
    // The file is replaced by a louder one while sound is off, so hearing 5000 instead of 2000
    // proves that it was read again.
    wav("one/snd/tone.wav", 5000);
    start();
    EXPECT_EQ(playSound("tone.wav"), s);
    EXPECT_NEAR(levels().first, 5000, 2.0);
}

// Further voices hang in a chain behind the first record, which is their owner. A play first looks
// for a voice that is not sounding and makes a new one only when all are busy and the limit, the
// last argument, allows it.
TEST_F(SoundEffects, APlayingSoundGetsFurtherVoicesUpToTheirLimit)
{
    // The sound is long enough to keep every voice busy through the checks; a voice that ended
    // early would be reused and the refusal would not come.
    wav("one/snd/shot-200.wav", 1000, 22050);
    Sound* first = playSound("shot.wav");
    ASSERT_NE(first, nullptr);
    Sound* second = playSound("shot.wav");
    Sound* third = playSound("shot.wav", 0, 0, 0, 0, 3);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(second, first);
    EXPECT_NE(third, second);
    for (Sound* v : {second, third})
    {
        EXPECT_EQ(v->owner, first);
        EXPECT_EQ(v->volumeOffset, 200) << "every voice has its owner's offset";
    }
    EXPECT_EQ(first->nextVoice, second);
    EXPECT_EQ(second->nextVoice, third);
    // Each voice is heard at 1000 * 10^-0.1, about 794, so the three together come to about 2383.
    EXPECT_NEAR(levels().first, 3 * 1000 * gain(-200), 3.0) << "three voices add";

    EXPECT_EQ(playSound("shot.wav", 0, 0, 0, 0, 3), nullptr) << "three voices play: a fourth is refused";
    stopSound(second);
    EXPECT_EQ(playSound("shot.wav", 0, 0, 0, 0, 3), second) << "a stopped voice is used again";
    EXPECT_EQ(countPlayingSounds(), 3);

    wav("one/snd/zap.wav", 1000, 22050);
    playSound("zap.wav");
    playSound("zap.wav", 0, 0, 0, 0, 2);
    EXPECT_EQ(playSound("zap.wav", 0, 0, 0, 0, 2), nullptr) << "with maxVoices 2 the third is refused";
}

TEST_F(SoundEffects, TheSimultaneousLimitRefusesUnlessForced)
{
    maxSimulSounds = 2;
    for (const char* n : {"a.wav", "b.wav", "c.wav"})
        wav(std::string("one/snd/") + n);
    ASSERT_NE(playSound("a.wav"), nullptr);
    ASSERT_NE(playSound("b.wav"), nullptr);
    EXPECT_EQ(playSound("c.wav"), nullptr);
    EXPECT_NE(playSound("c.wav", 0, 0, 0, 1), nullptr) << "forced";
    render(3000); // every sound has ended
    EXPECT_EQ(playSound("c.wav"), nullptr) << "until the once-per-frame recount";
    // This call does the recount. The limit is checked against a stored count, which still held
    // the ended sounds in the line before and is brought down to 0 here.
    EXPECT_EQ(countPlayingSounds(), 0);
    EXPECT_NE(playSound("c.wav"), nullptr);

    maxSimulSounds = 0;
    // Nothing is rendered between these calls, so all twelve voices sound together, and the
    // default voice limit does not stop them either.
    for (int i = 0; i < 12; ++i)
        EXPECT_NE(playSound("a.wav"), nullptr) << "0 means no limit";
}

// Both sounds are only 100 frames long, so after 5000 rendered frames the one that still plays
// must have looped.
TEST_F(SoundEffects, LoopingSoundsLoopUntilStoppedAndALoopOfASoundWithVoicesAsserts)
{
    wav("one/snd/hum.wav", 3000, 100);
    wav("one/snd/tick.wav", 3000, 100);
    Sound* hum = playSound("hum.wav", 1);
    Sound* tick = playSound("tick.wav");
    render(5000);
    EXPECT_TRUE(isSoundPlaying(hum));
    EXPECT_FALSE(isSoundPlaying(tick));
    EXPECT_TRUE(isSoundPlayingByName("HUM.wav"));
    stopLoopingSounds();
    EXPECT_FALSE(isSoundPlaying(hum));
    EXPECT_EQ(reports(), 0);

    playSound("tick.wav", 0, 0, 0, 0, 0);
    // The first of these two plays restarts the ended record; the second finds it busy and adds a
    // voice, even with a voice limit of 0. That chain is what makes the loop request below assert.
    playSound("tick.wav", 0, 0, 0, 0, 0);
    EXPECT_NE(tick->nextVoice, nullptr);
    playSound("tick.wav", 1);
    EXPECT_EQ(reports(), 1) << "\"qq\"";

    switchSoundLoop(1, "hum.wav", 1, 0);
    EXPECT_TRUE(isSoundPlaying(hum));
    switchSoundLoop(1, "hum.wav", 1, 0);
    EXPECT_EQ(hum->nextVoice, nullptr) << "a playing loop is not started twice";
    switchSoundLoop(0, "hum.wav", 1, 0);
    EXPECT_FALSE(isSoundPlaying(hum));
    switchSoundLoop(1, "", 1, 0);
    // The count is still the one from the loop assertion above, so this last switch reported
    // nothing.
    EXPECT_EQ(reports(), 1);
}

TEST_F(SoundEffects, NothingPlaysWhileEffectsAreDisabledOrSoundIsOff)
{
    wav("one/snd/beep.wav");
    // The option alone silences effects while the device stays open; below, the device is closed
    // while the option is on. Either one is enough to refuse a play.
    soundOption = 0;
    EXPECT_EQ(playSound("beep.wav"), nullptr);
    soundOption = 1;
    shutdownSound();
    EXPECT_FALSE(isSoundOn());
    EXPECT_EQ(playSound("beep.wav"), nullptr);
    EXPECT_NE(findSound("beep.wav"), nullptr) << "records can still be had";
}

// Mutes are counted, and while the count is above zero the volumes read as -10000. A volume set
// meanwhile is kept aside and takes effect with the last unmute, so the music returns at -700 and
// the effects at the newly set -1200.
TEST_F(SoundEffects, TheMuteNestsAndKeepsTheVolumesForTheLastUnmute)
{
    wav("one/snd/loop.wav", AMPLITUDE, 100);
    wav("one/snd/soft-300.wav", AMPLITUDE, 100);
    setSoundVolume(-600);
    setMusicVolume(-700);
    playSound("loop.wav", 1);
    EXPECT_NEAR(levels().first, AMPLITUDE * gain(-600), 2.0);

    Sound* soft = playSound("soft.wav", 1, -500);
    ASSERT_NE(soft, nullptr);
    muteAudio();
    muteAudio();
    unmuteAudio();
    EXPECT_EQ(getSoundVolume(), -10000);
    EXPECT_EQ(getMusicVolume(), -10000);
    EXPECT_EQ(levels().first, 0.0) << "quiet sounds are muted too";
    stopSound(soft);
    setSoundVolume(-1200);
    EXPECT_EQ(levels().first, 0.0) << "a volume set while muted is not heard";
    unmuteAudio();
    EXPECT_EQ(getSoundVolume(), -1200);
    EXPECT_EQ(getMusicVolume(), -700);
    EXPECT_NEAR(levels().first, AMPLITUDE * gain(-1200), 2.0);
    unmuteAudio();
    EXPECT_EQ(getSoundVolume(), -1200) << "unmutes beyond the count are ignored";

    setSoundVolume(-200);
    EXPECT_NEAR(levels().first, AMPLITUDE * gain(-200), 2.0) << "playing sounds follow the master volume";
}

// The list has a fixed size in bytes and its records vary with the length of their names. When a
// new name does not fit, the search answers the placeholder, which can be played without harm but
// never sounds.
TEST_F(SoundEffects, AFullListAnswersTheSilentPlaceholder)
{
    Sound* placeholder = placeholderSound();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_STREQ(placeholder->name(), "nonexistant.wav");
    Sound* last = nullptr;
    for (int i = 0; i < 2000 && last != placeholder; ++i)
        last = findSound(("filler" + std::to_string(i) + ".wav").c_str());
    EXPECT_EQ(last, placeholder);
    // The bytes left may still take a shorter name: the list is filled with the
    // shortest names too, so that what the sounds of earlier tests left does not matter.
    for (int i = 0; i < 4000 && findSound(("f" + std::to_string(i) + ".wav").c_str()) != placeholder; ++i)
    {
    }
    EXPECT_LE(soundListUsed(), SOUND_LIST_SIZE);
    EXPECT_EQ(findSound("another.wav"), placeholder);
    EXPECT_NE(findSound("filler1.wav"), placeholder) << "known names are still found";

    wav("one/snd/filler1.wav", AMPLITUDE, 22050);
    // The first play needs no new record, because filler1.wav is already listed. The second needs
    // one for its voice and finds no room.
    ASSERT_NE(playSound("filler1.wav"), nullptr);
    EXPECT_EQ(playSound("filler1.wav"), nullptr) << "a voice that does not fit is not made";
    EXPECT_EQ(Sound::play(placeholder, 0, 0, 0, 0, 0), placeholder);
    EXPECT_FALSE(isSoundPlaying(placeholder));

    // The full list would leave later tests without records, so it is emptied, with sound shut
    // down around the reset.
    shutdownSound();
    resetSoundList();
    start();
}

// A record costs 28 bytes, its name and the closing zero, with no padding to round it up; the
// three name lengths would show any rounding in the number of records that fit.
TEST_F(SoundEffects, TheListHoldsAsManyRecordsAsTwentyEightBytesAndTheNameEachAllow)
{
    for (int length : {9, 12, 40})
    {
        shutdownSound();
        // What earlier tests left must go first, or fewer names would fit than the sum below
        // expects.
        resetSoundList();
        start();
        // The placeholder "nonexistant.wav" takes 28 + 15 + 1 bytes.
        const int expected = (SOUND_LIST_SIZE - 44) / (28 + length + 1);
        int made = 0;
        for (;; ++made)
        {
            std::string name = std::to_string(made) + ".wav";
            // The counter is padded in front to the wanted length, so names stay distinct: for
            // length 9 the first is xxxx0.wav. That leaves five digits for the counter, and a
            // longer number would make the size difference wrap around.
            name.insert(0, size_t(length) - name.size(), 'x');
            if (findSound(name.c_str()) == placeholderSound())
                break;
        }
        EXPECT_EQ(made, expected) << "names of " << length;
        EXPECT_EQ(soundListUsed(), 44 + expected * (28 + length + 1)) << "names of " << length;
    }
    shutdownSound();
    resetSoundList();
    start();
}

} // namespace
