/// @file The build recorder: a text file with one line per piece the local player lays
/// and the time since the line before, and the playback of such a file.
#pragma once

#include <string>
#include <vector>

/// One laid piece of a recording.
struct RecordedLay
{
    double delay = 0.0; ///< seconds since the previous lay (or since the start)
    std::string typeName;
    float x = 0.0f;
    float y = 0.0f;
    int frame = 0;
    int rotation = 0;
    int sid = 0; ///< during playback: the sid of the piece laid for this line, 0 until then
};

/// The recorder is one per program; it either records, plays back or rests. Times are
/// the frame's now (frameNow) unless a test gives its own. The piece-carrying pointer
/// records each piece it lays onto the board; the game server's lay of a piece, when a
/// playback's next lay is due, tells it the first sid of the laid piece (played).
class Recorder
{
public:
    /// Longer lines are no lay; a playback reads at most MAX_LAYS lays.
    static constexpr int MAX_LINE = 200;
    static constexpr int MAX_LAYS = 10000;

    /// Starts a recording into path (replaced at the first lay). A playback in progress
    /// ends. Answers false, with a trace line, for an empty path.
    static bool startRecording(const char* path, double when);
    static bool startRecording(const char* path);
    static void stopRecording();
    static bool isRecording();

    /// While recording: one line for a laid piece, with the time since the previous
    /// line. The whole file is written anew each time, so a recording cut short by a
    /// crash keeps every line written before it. A type name that is empty, too long or
    /// holds blanks is refused with a trace line.
    static void record(const char* typeName, float x, float y, int frame, int rotation, double when);
    static void record(const char* typeName, float x, float y, int frame, int rotation);

    /// Reads a recording and starts playing it at when. A line that is not a lay (bad
    /// numbers, a point off the board, an odd rotation) is traced and skipped. Answers
    /// false for a missing file or one with no lay. A recording in progress ends.
    static bool startPlayback(const char* path, double when);
    static bool startPlayback(const char* path);
    static void stopPlayback();
    static bool isPlaying();

    /// The next lay of the playback once its delay has passed since the previous one was
    /// played (or since the start); null before, or when nothing plays.
    static const RecordedLay* dueLay(double when);
    static const RecordedLay* dueLay();
    /// The piece of the due lay was laid (sid 0: it was refused). Remembers the sid,
    /// moves to the next line and counts its delay from when; after the last line the
    /// playback ends.
    static void played(int sid, double when);
    static void played(int sid);

    /// The lays of the playback read so far, with the sids told (for whoever follows
    /// the laid pieces, and the tests).
    static const std::vector<RecordedLay>& playbackLays();
};
