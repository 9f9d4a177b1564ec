/// @file What the fuzzed readers call outside themselves: a failed invariant is only
/// counted (the readers go on after it, as they do in the program), trace lines are
/// formatted and dropped, the option that stops saving is off, and texts keep their
/// bytes when they cross to the host.
#include "core/mxassert.h"
#include "core/trace.h"
#include "platform/system.h"

int assertReportCount = 0;

void assertFailed(const char*, const char*, int)
{
    ++assertReportCount;
}

int traceArgs(int, const char* format, const FormatArg* args, int count)
{
    char line[512];
    return xlatVsprintf(line, sizeof line, format, args, count);
}

int readOnlyForts = 0;

std::string cp1251ToUtf8(const char* text)
{
    return text ? text : "";
}

std::string utf8ToCp1251(const char* text)
{
    return text ? text : "";
}
