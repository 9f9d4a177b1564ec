/// @file Trace lines by level into the trace file.
#include "core/trace.h"

#include "core/clock.h"
#include "platform/system.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Builds each diagnostic line in a fixed buffer and passes it to the mirror, to standard error if
// asked, and to the trace stream. The timed log and the system error report go through the same
// path, so the level filter applies to them too. The stored text for assertion reports is kept
// here as well, apart from the stream.
int traceLevel = 29;
int traceToStdErr = 0;
int flushAfterTrace = 0;
void (*traceMirror)(const char* line) = nullptr;

namespace
{

constexpr int LINE_SIZE = 1024;
constexpr int MAX_INDENT = 80;

FILE* traceStream = nullptr; ///< null: standard output once the first line is written
bool traceStreamIsFile = false;
int indent = 0;
int64_t lastTimedHundredths = 0;
std::string* extraInfo = nullptr;

} // namespace

// Answers the length of the line written, or 0 when the level or a null format suppresses it.
int traceArgs(int level, const char* format, const FormatArg* args, int count)
{
    if (level < 0 || level > traceLevel || !format)
        return 0;

    char line[LINE_SIZE];
    int len = 0;
    // Style pairs ("~r", "~1") go in front of the indentation; a lone '~' at the end
    // of the format is no pair and stays in the text.
    while (format[0] == '~' && format[1] != '\0' && len + 2 < LINE_SIZE)
    {
        line[len++] = format[0];
        line[len++] = format[1];
        format += 2;
    }
    for (int k = 0; k < indent && len + 1 < LINE_SIZE; ++k)
        line[len++] = ' ';
    len += xlatVsprintf(line + len, LINE_SIZE - len, format, args, count);

    if (!traceStream)
        traceStream = stdout;

    bool hadBreak = false;
    // Trailing breaks shrink to one, so "x\r\n\n" becomes "x\n". A line without a break stays
    // open, and the next call continues it.
    while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r'))
    {
        --len;
        hadBreak = true;
    }
    if (hadBreak)
        line[len++] = '\n';
    if (len >= LINE_SIZE)
        len = LINE_SIZE - 1;
    line[len] = '\0';

    if (traceMirror)
        traceMirror(line);
    if (traceToStdErr && traceStream != stderr)
        std::fputs(line, stderr);
    std::fputs(line, traceStream);
    if (flushAfterTrace)
        std::fflush(traceStream);
    return len;
}

void setTraceIndent(int blanks)
{
    indent = blanks < 0 ? 0 : blanks > MAX_INDENT ? MAX_INDENT : blanks;
}

int getTraceIndent()
{
    return indent;
}

int openTraceFile(const char* path)
{
    if (!path || !*path)
        return 0;
    FILE* f = std::fopen(path, "w");
    if (!f)
        return 0;
    // The old file is closed only after the new one has opened, so a failed open leaves the
    // current stream in use.
    closeTraceFile();
    traceStream = f;
    traceStreamIsFile = true;
    return 1;
}

void closeTraceFile()
{
    // Standard output is merely forgotten, not closed; the next traced line selects it again.
    if (traceStream && traceStreamIsFile)
        std::fclose(traceStream);
    traceStream = nullptr;
    traceStreamIsFile = false;
}

void flushTrace()
{
    if (traceStream)
        std::fflush(traceStream);
}

void logTimedArgs(const char* format, const FormatArg* args, int count)
{
    char text[LINE_SIZE];
    xlatVsprintf(text, sizeof text, format, args, count);
    int64_t hundredths = static_cast<int64_t>(now() * 100.0);
    // With 1234 stored and now() at 15.00, the difference is 266 and prints as "+0002.66". The
    // first call measures from 0.
    int64_t diff = hundredths - lastTimedHundredths;
    lastTimedHundredths = hundredths;
    // Level 31 lies above the default trace level of 29, so these lines appear only when it is
    // raised. The stored time moves on regardless.
    trace(31, "+%04d.%02d: %s\n", diff / 100, diff % 100, text);
}

void traceWindowsError(int level, const char* where)
{
    // The text is fetched before tracing, whose own output calls could replace the last system
    // error.
    std::string message = platformLastErrorText();
    trace(level, "Windows Error in %s: \"%s\"\n", where ? where : "", message);
}

void setAssertExtraInfo(const char* text)
{
    // The earlier copy is released first, so at most one is held; a null text just clears it.
    clearAssertExtraInfo();
    if (text)
        extraInfo = new std::string(text);
}

const char* getAssertExtraInfo()
{
    return extraInfo ? extraInfo->c_str() : nullptr;
}

void clearAssertExtraInfo()
{
    delete extraInfo;
    extraInfo = nullptr;
}
