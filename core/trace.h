/// @file The trace: the program's one diagnostic output, written by level.
#pragma once

#include "core/format.h"

/// Option variables (refreshed by the option interpreter).
extern int traceLevel;      ///< "tracelevel": lines of level 0..traceLevel are written (29)
extern int traceToStdErr;   ///< "traceToStdErr": every line to standard error as well
extern int flushAfterTrace; ///< "flushAfterTrace": flush after every line

/// Writes one formatted line when 0 <= level <= traceLevel. A leading run of "~x"
/// style pairs stays in front of the indentation.
int traceArgs(int level, const char* format, const FormatArg* args, int count);

template <class... A>
int trace(int level, const char* format, const A&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg()};
    return traceArgs(level, format, list, static_cast<int>(sizeof...(A)));
}

/// Sets the indentation (0..80 blanks) written before every line.
void setTraceIndent(int blanks);
int getTraceIndent();

/// Raises the indentation for its lifetime and then puts back what it was (not the
/// value less the step, which the limit of 80 could have cut).
class TraceIndentScope
{
public:
    explicit TraceIndentScope(int blanks) : saved_(getTraceIndent()) { setTraceIndent(saved_ + blanks); }
    ~TraceIndentScope() { setTraceIndent(saved_); }
    TraceIndentScope(const TraceIndentScope&) = delete;
    TraceIndentScope& operator=(const TraceIndentScope&) = delete;

private:
    int saved_;
};

/// Makes the named file the trace stream (closing a previous one); null or an
/// unopenable name leaves standard output. Answers 1 when the file was opened.
int openTraceFile(const char* path);
void closeTraceFile();

/// Flushes the trace stream when there is one.
void flushTrace();

/// Level-31 timed log line "+SSSS.HH: text" with the time since the previous one.
void logTimedArgs(const char* format, const FormatArg* args, int count);

template <class... A>
void logTimed(const char* format, const A&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg()};
    logTimedArgs(format, list, static_cast<int>(sizeof...(A)));
}

/// Traces "Windows Error in %s: \"%s\"" with the last system error's text.
void traceWindowsError(int level, const char* where);

/// Stores a copy of text for the next assertion report, which shows and frees it.
void setAssertExtraInfo(const char* text);
const char* getAssertExtraInfo(); ///< the stored text, or null
void clearAssertExtraInfo();

/// Receives every written line: the chat window's mirror of the trace (traceToChat,
/// set at start-up); null before, and tests may take it over.
extern void (*traceMirror)(const char* line);
