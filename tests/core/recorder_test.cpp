/// @file The build recorder: lays recorded with the time between them, played back at
/// those times with the sids of the laid pieces, and files with lines that are no lay.
#include "core/recorder.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

// Records lays to a text file and plays them back, with the test passing in the clock as a plain
// number. A recorded line holds the seconds since the lay before it, so playback can start at any
// time. During playback the test asks for the due lay and then reports the sid it got, which moves
// the playback on. The recorder's state is static and shared between tests, so the fixture stops
// both modes after each one.
class RecorderTest : public ::testing::Test
{
protected:
    void SetUp() override { path = workingDirectory() + "/build.rec"; }
    void TearDown() override
    {
        Recorder::stopRecording();
        Recorder::stopPlayback();
    }
    // Binary mode keeps line ends as given, which matters for the "\r\n" case.
    void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    std::string path;
};

TEST_F(RecorderTest, LaysComeBackAtTheirTimesAndKeepTheSidsOfTheLaidPieces)
{
    write("an older recording\n");
    ASSERT_TRUE(Recorder::startRecording(path.c_str(), 10.0));
    EXPECT_EQ(readFile(path.c_str()), "an older recording\n") << "replaced only by the first lay";
    // Laid at the very start time, so its delay is written as 0.000.
    Recorder::record("sunArcher", 40.0f, 41.5f, 3, 2, 10.0);
    Recorder::record("rainFence", 12.25f, 200.0f, 0, 6, 12.5);
    // A name with a space would break the line into too many fields, and an empty one into too
    // few, so neither is written. They do not move the clock either: the next lay at 12.5 gets
    // 0.000, counted from the accepted lay at 12.5.
    Recorder::record("bad name", 1.0f, 1.0f, 0, 0, 13.0);
    Recorder::record("", 1.0f, 1.0f, 0, 0, 13.0);
    Recorder::record("rainFence", 13.0f, 200.0f, 1, 0, 12.5);
    // 20.25 - 12.5 gives the 7.750 in the file.
    Recorder::record("dais", 90.0f, 91.0f, 0, 4, 20.25);
    Recorder::stopRecording();
    Recorder::record("dais", 1.0f, 1.0f, 0, 0, 30.0);
    EXPECT_EQ(readFile(path.c_str()), "0.000 sunArcher 40.000 41.500 3 2\n"
                                      "2.500 rainFence 12.250 200.000 0 6\n"
                                      "0.000 rainFence 13.000 200.000 1 0\n"
                                      "7.750 dais 90.000 91.000 0 4\n");

    ASSERT_TRUE(Recorder::startPlayback(path.c_str(), 100.0));
    ASSERT_TRUE(Recorder::isPlaying());
    struct Step
    {
        double when;
        const char* due; ///< the type of the due lay, null for none
        int sid;         ///< the sid told when a lay is due
    };
    // The delays are added to the time of the lay before: 100.0 + 2.5 = 102.5, then 0 more, then
    // 102.5 + 7.75 = 110.25. The times 102.4 and 110.2 fall just short and must yield nothing.
    const Step steps[] = {
        {100.0, "sunArcher", 501},
        {102.4, nullptr, 0},        // 2.5 s count from the lay before, at 100.0
        {102.5, "rainFence", 0},    // refused: the playback goes on
        {102.5, "rainFence", 503},  // no delay
        {110.2, nullptr, 0},
        {110.25, "dais", 504},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.when);
        const RecordedLay* lay = Recorder::dueLay(step.when);
        if (!step.due)
        {
            EXPECT_EQ(lay, nullptr);
            continue;
        }
        ASSERT_NE(lay, nullptr);
        EXPECT_EQ(lay->typeName, step.due);
        // Without this call the same lay would stay due. A sid of 0 reports a refused piece and
        // still moves on to the next lay.
        Recorder::played(step.sid, step.when);
    }
    EXPECT_FALSE(Recorder::isPlaying()) << "the last lay ends the playback";
    EXPECT_EQ(Recorder::dueLay(1000.0), nullptr);
    // The list stays readable after the playback has ended, with the sids filled in.
    const auto& lays = Recorder::playbackLays();
    ASSERT_EQ(lays.size(), 4u);
    EXPECT_FLOAT_EQ(lays[0].x, 40.0f);
    EXPECT_FLOAT_EQ(lays[0].y, 41.5f);
    EXPECT_EQ(lays[0].frame, 3);
    EXPECT_EQ(lays[0].rotation, 2);
    EXPECT_FLOAT_EQ(lays[1].x, 12.25f);
    EXPECT_EQ(lays[1].rotation, 6);
    const int sids[] = {501, 0, 503, 504};
    for (size_t i = 0; i < lays.size(); ++i)
        EXPECT_EQ(lays[i].sid, sids[i]) << i;
}

TEST_F(RecorderTest, LinesThatAreNoLayAreSkippedAndAFileWithoutOneDoesNotPlay)
{
    // Each line breaks one rule: number of fields, time, board position, frame, rotation or length
    // of the name. The number too large for its field and the trailing "x" must be refused as
    // well, not read in part.
    const std::string bad[] = {
        "1.0 sunArcher 4 5 0",             // a field short
        "1.0 sunArcher 4 5 0 2 7",         // a field too many
        "-1.0 sunArcher 4 5 0 2",          // time runs backwards
        "nan sunArcher 4 5 0 2",
        "1.0 sunArcher 256 5 0 2",         // off the board
        "1.0 sunArcher 4 -0.5 0 2",
        "1.0 sunArcher 4 5x 0 2",
        "1.0 sunArcher 4 5 -1 2",
        "1.0 sunArcher 4 5 0 3",           // rotations are even
        "1.0 sunArcher 4 5 0 8",
        "1.0 sunArcher 4 5 99999999999 2",
        "1.0 " + std::string(300, 'a') + " 4 5 0 2",
    };
    // The text opens with an empty line, which is no lay either.
    std::string text = "\n";
    for (const std::string& line : bad)
        text += line + "\n";
    write(text);
    EXPECT_FALSE(Recorder::startPlayback(path.c_str(), 0.0));
    EXPECT_FALSE(Recorder::isPlaying());

    // Valid lays are found between bad lines, with a "\r\n" end and with no line end at the close
    // of the file.
    write(text + "0.5 dais 4 5 0 2\r\n" + text + "0 sunArcher 6.5 7 1 0");
    ASSERT_TRUE(Recorder::startPlayback(path.c_str(), 0.0));
    const auto& lays = Recorder::playbackLays();
    ASSERT_EQ(lays.size(), 2u);
    EXPECT_EQ(lays[0].typeName, "dais");
    // The times on the skipped lines are not added to the delay of the next valid lay.
    EXPECT_DOUBLE_EQ(lays[0].delay, 0.5);
    EXPECT_EQ(lays[1].typeName, "sunArcher");
    EXPECT_FLOAT_EQ(lays[1].x, 6.5f);

    EXPECT_FALSE(Recorder::startPlayback((path + ".missing").c_str(), 0.0));
    EXPECT_FALSE(Recorder::isPlaying()) << "a failed start ends the playback before it";
}

TEST_F(RecorderTest, RecordingAndPlaybackEndEachOther)
{
    write("0 dais 4 5 0 2\n");
    ASSERT_TRUE(Recorder::startPlayback(path.c_str(), 0.0));
    const std::string second = path + "2";
    // Starting to record ends the playback, but creates no file until a first lay is recorded.
    ASSERT_TRUE(Recorder::startRecording(second.c_str(), 0.0));
    EXPECT_FALSE(Recorder::isPlaying());
    EXPECT_EQ(Recorder::dueLay(5.0), nullptr);
    // The reverse: playback ends the recording, so the lay passed in below goes nowhere.
    ASSERT_TRUE(Recorder::startPlayback(path.c_str(), 0.0));
    EXPECT_FALSE(Recorder::isRecording());
    Recorder::record("dais", 1.0f, 1.0f, 0, 0, 1.0);
    EXPECT_FALSE(std::filesystem::exists(second)) << "nothing is recorded while playing";
    // An empty path is refused at the start, not at the first lay.
    EXPECT_FALSE(Recorder::startRecording("", 0.0));
}

} // namespace
