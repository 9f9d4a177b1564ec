/// @file The build recorder: recording laid pieces as text lines and playing them back.
#include "core/recorder.h"

#include "core/BaseFile.h"
#include "core/clock.h"
#include "core/exceptions.h"
#include "core/trace.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

/// The largest board coordinate a lay may name.
constexpr float BOARD_LIMIT = 256.0f;
constexpr size_t MAX_TYPE_NAME = 63;

// One set of fields for both activities. The start functions each stop the other activity first,
// so recording and playing are not both true.
struct RecorderState
{
    bool recording = false;
    std::string recordPath;
    // Every line since the start, kept because record rewrites the whole file each time.
    std::string recordText;
    double lastLine = 0.0;

    bool playing = false;
    std::vector<RecordedLay> lays;
    // Index of the lay waiting to be played; the lays before it have been reported through played.
    size_t next = 0;
    double lastPlayed = 0.0;
};

RecorderState& state()
{
    static RecorderState s;
    return s;
}

bool isTypeName(const char* name)
{
    // Blanks are refused because parseLay splits a line at them: a name holding one would shift
    // the words after it. The unsigned cast below keeps bytes above 127 from counting as negative
    // and being refused.
    if (!name || !*name || std::strlen(name) > MAX_TYPE_NAME)
        return false;
    for (const char* c = name; *c; ++c)
        if (static_cast<unsigned char>(*c) <= ' ')
            return false;
    return true;
}

/// The next blank-separated word of a line; false at its end.
bool nextWord(const char*& p, std::string& word)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t')
        ++p;
    // p stays at the blank or terminator behind the word, so repeated calls walk through the line.
    word.assign(start, p);
    return !word.empty();
}

bool toDouble(const std::string& word, double& out)
{
    errno = 0;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    // The whole word must be a number: "1.5x" stops before the terminator, and "inf" and "nan"
    // parse but are not finite.
    return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

bool toInt(const std::string& word, int& out)
{
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 10);
    // Limits the value to 0..65535, so the cast to int loses nothing.
    if (errno != 0 || !end || *end != '\0' || v < 0 || v > 0xFFFF)
        return false;
    out = static_cast<int>(v);
    return true;
}

/// One line "delay type x y frame rotation"; false for anything else.
bool parseLay(const std::string& line, RecordedLay& lay)
{
    const char* p = line.c_str();
    std::string delay, type, x, y, frame, rotation, extra;
    // Exactly six words are needed; finding a seventh rejects the line.
    if (!nextWord(p, delay) || !nextWord(p, type) || !nextWord(p, x) || !nextWord(p, y) || !nextWord(p, frame) ||
        !nextWord(p, rotation) || nextWord(p, extra))
        return false;
    double d, px, py;
    if (!toDouble(delay, d) || d < 0.0 || !toDouble(x, px) || !toDouble(y, py))
        return false;
    if (px < 0.0 || py < 0.0 || px >= BOARD_LIMIT || py >= BOARD_LIMIT)
        return false;
    // frame and rotation are written straight into lay, so after a false answer lay may be partly
    // filled and must be discarded.
    if (!isTypeName(type.c_str()) || !toInt(frame, lay.frame) || !toInt(rotation, lay.rotation))
        return false;
    // Leaves the rotations 0, 2, 4 and 6.
    if (lay.rotation > 6 || lay.rotation % 2 != 0)
        return false;
    lay.delay = d;
    lay.typeName = type;
    lay.x = static_cast<float>(px);
    lay.y = static_cast<float>(py);
    lay.sid = 0;
    return true;
}

} // namespace

bool Recorder::startRecording(const char* path, double when)
{
    if (!path || !*path)
    {
        trace(9, "The build recorder needs a file name.\n");
        return false;
    }
    // Playback ends before recording begins. The file itself is not touched until the first record
    // call.
    stopPlayback();
    RecorderState& s = state();
    s.recording = true;
    s.recordPath = path;
    s.recordText.clear();
    s.lastLine = when;
    return true;
}

bool Recorder::startRecording(const char* path)
{
    return startRecording(path, frameNow);
}

void Recorder::stopRecording()
{
    // The file already holds the recorded lines, so only the copy in memory is dropped.
    RecorderState& s = state();
    s.recording = false;
    s.recordText.clear();
}

bool Recorder::isRecording()
{
    return state().recording;
}

void Recorder::record(const char* typeName, float x, float y, int frame, int rotation, double when)
{
    RecorderState& s = state();
    if (!s.recording)
        return;
    if (!isTypeName(typeName))
    {
        trace(9, "The build recorder skips a piece without a usable type name.\n");
        return;
    }
    char line[MAX_LINE];
    // The delay is kept to the millisecond: with lastLine 10.0 and when 12.5 the line starts with
    // "2.500". A time earlier than the last line gives 0.000, since parseLay refuses negative
    // delays.
    std::snprintf(line, sizeof line, "%.3f %s %.3f %.3f %d %d\n", when > s.lastLine ? when - s.lastLine : 0.0,
                  typeName, static_cast<double>(x), static_cast<double>(y), frame, rotation);
    s.lastLine = when;
    s.recordText += line;
    // Stays 0 when saveWholeFile throws, so an exception and a zero answer end in the same trace.
    // The text is kept either way, and the next lay tries to write all lines again.
    int saved = 0;
    try
    {
        saved = saveWholeFile(s.recordPath.c_str(), s.recordText.data(), static_cast<int64_t>(s.recordText.size()));
    }
    catch (const EX_UNABLE_TO_OPEN_FILE&)
    {
    }
    if (!saved)
        trace(9, "The build recording \"%s\" could not be written.\n", s.recordPath.c_str());
}

void Recorder::record(const char* typeName, float x, float y, int frame, int rotation)
{
    record(typeName, x, y, frame, rotation, frameNow);
}

bool Recorder::startPlayback(const char* path, double when)
{
    // Both stops come before loading, so a missing file also ends whatever was running, and the
    // lays read below go into an empty list.
    stopRecording();
    stopPlayback();
    int size = 0;
    char* text = path && *path ? loadWholeFile(path, true, &size, 1) : nullptr;
    if (!text)
    {
        trace(9, "The build recording \"%s\" was not found.\n", path ? path : "");
        return false;
    }
    text[size] = '\0';
    RecorderState& s = state();
    int lineNumber = 0;
    for (const char* p = text; p < text + size && s.lays.size() < MAX_LAYS;)
    {
        const char* end = p;
        while (end < text + size && *end != '\n')
            ++end;
        // Blank lines count too, so the number in the trace matches the line in the file.
        ++lineNumber;
        std::string line(p, end);
        // Steps over the newline. A last line without one ends at text + size, and this step then
        // ends the loop.
        p = end + 1;
        // Accepts files with CR LF line ends.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        RecordedLay lay;
        if (line.size() < MAX_LINE && parseLay(line, lay))
            s.lays.push_back(lay);
        else
            trace(9, "The build recording \"%s\" line %d is no lay; skipped.\n", path, lineNumber);
    }
    std::free(text);
    // playing is still false here from stopPlayback, so nothing has to be undone.
    if (s.lays.empty())
    {
        trace(9, "The build recording \"%s\" holds no lay.\n", path);
        return false;
    }
    s.playing = true;
    s.next = 0;
    s.lastPlayed = when;
    return true;
}

bool Recorder::startPlayback(const char* path)
{
    return startPlayback(path, frameNow);
}

void Recorder::stopPlayback()
{
    RecorderState& s = state();
    s.playing = false;
    // Pointers obtained from dueLay point into this list and are invalid from here on.
    s.lays.clear();
    s.next = 0;
}

bool Recorder::isPlaying()
{
    return state().playing;
}

const RecordedLay* Recorder::dueLay(double when)
{
    RecorderState& s = state();
    if (!s.playing || s.next >= s.lays.size())
        return nullptr;
    const RecordedLay& lay = s.lays[s.next];
    // Asking changes nothing: the same lay is answered until played is called. With lastPlayed
    // 10.0 and a delay of 2.5 it is null at 12.4 and due from 12.5.
    return when - s.lastPlayed >= lay.delay ? &lay : nullptr;
}

const RecordedLay* Recorder::dueLay()
{
    return dueLay(frameNow);
}

void Recorder::played(int sid, double when)
{
    RecorderState& s = state();
    if (!s.playing || s.next >= s.lays.size())
        return;
    s.lays[s.next].sid = sid;
    // Counts from the actual time of the lay, so a lay played 0.5 seconds late moves all later
    // ones by 0.5 seconds.
    s.lastPlayed = when;
    // After the last lay only playing is cleared; the lays and their sids stay readable through
    // playbackLays until playback is stopped or started again.
    if (++s.next >= s.lays.size())
        s.playing = false;
}

void Recorder::played(int sid)
{
    played(sid, frameNow);
}

const std::vector<RecordedLay>& Recorder::playbackLays()
{
    return state().lays;
}
