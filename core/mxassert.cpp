/// @file The assertion report: trace line, "assert.html", report dialog, then return.
#include "core/mxassert.h"

#include "core/clock.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "platform/system.h"

#include <cstdio>
#include <cstring>
#include <string>

// Turns a failed check into a report and then returns, so the caller of assertFailed must cope
// with the broken condition itself. The trace line and the crash page are written first, then the
// stack text is gathered, and the full report goes to stderr, to a file and, where dialogs can be
// shown, to a message box. Facts from other parts come through assertHooks, each hook tested for
// null before its call.
AssertHooks assertHooks;
int throwExceptionOnAssert = 0;
int assertReportCount = 0;
const char* problemReportAddress = "https://cirrovex.example.org/problem-report";

namespace
{

// True while a report is being made. The calls made there can fail a check themselves, and without
// this flag assertFailed would start a report inside the report.
bool reporting = false;

constexpr int MAX_FRAMES = 20;
constexpr size_t STACK_TEXT = 4096;
constexpr size_t CRASH_HTML_MAX = 4096;

void writeCrashPage(const char* traceLine)
{
    FILE* f = std::fopen("assert.html", "w+b");
    if (!f)
        return;
    // Unbuffered, so each piece leaves the program as it is written and the page keeps its start
    // even if the crashHtml hook brings the program down.
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::fputs("<html>\n<title>Cirrovex Crash</title>\n<body>\n<h2>Crash Results</h2>\n", f);
    std::fputs(traceLine, f);
    if (assertHooks.crashHtml)
    {
        if (const char* extra = assertHooks.crashHtml())
            std::fwrite(extra, 1, strnlen(extra, CRASH_HTML_MAX), f);
    }
    std::fputs("</body></html>\n", f);
    std::fclose(f);
}

std::string stackText()
{
    void* frames[MAX_FRAMES + 1];
    // Skip this routine's own frame.
    int n = platformBacktrace(frames, MAX_FRAMES + 1);
    std::string text;
    char entry[64];
    for (int i = 1; i < n; ++i)
    {
        int index = i - 1;
        std::snprintf(entry, sizeof entry, "%d.%08llX ", index,
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(frames[i])));
        text += entry;
        // Breaks the line after every fourth entry: indexes 3, 7, 11 and so on.
        if (index % 4 == 3)
            text += "\r\n";
    }
    if (assertHooks.lastRobustSid)
    {
        int type = 0;
        int sid = assertHooks.lastRobustSid(&type);
        if (sid != 0)
        {
            std::snprintf(entry, sizeof entry, "lastRobust=%X sidType=%d\r\n", sid, type);
            text += entry;
        }
    }
    if (text.size() > STACK_TEXT - 1)
        text.resize(STACK_TEXT - 1);
    return text;
}

/// The report also goes to a file, because a message box's text cannot be copied.
void writeReportFile(const std::string& report)
{
    if (FILE* f = std::fopen("assert.txt", "wb"))
    {
        std::fwrite(report.data(), 1, report.size(), f);
        std::fclose(f);
    }
}

// A translation of this text has to keep its single %s, which takes the page address.
std::string explanation()
{
    return formatString(translateText("Cirrovex failed an internal check and cannot continue reliably.\n"
                                      "Please send the information below through the problem report page (%s).\n"
                                      "The same text was written to the file assert.txt in the game's directory, "
                                      "from where it can be copied into the web browser."),
                        problemReportAddress ? problemReportAddress : "");
}

} // namespace

void assertFailed(const char* expression, const char* path, int line)
{
    if (!expression)
        expression = "";
    if (!path)
        path = "";
    if (!reporting)
    {
        reporting = true;
        ++assertReportCount;
        char traceLine[1024];
        std::snprintf(traceLine, sizeof traceLine, "MxAssertion failed (%s) at %s line %d\n",
                      expression, path, line);
        // Passed through "%s" because the condition text may hold percent signs, as in "n % 4 ==
        // 0", which would otherwise be read as format directions.
        trace(0, "%s", traceLine);
        writeCrashPage(traceLine);
        flushTrace();

        std::string stack = stackText();
        if (assertHooks.leaveFullScreen)
            assertHooks.leaveFullScreen();
        const char* extra = getAssertExtraInfo();
        std::string report = formatString("'%s' in file %s, line %d version %d.%d\r\nExtra info: %s\r\n%s",
                                          expression, path, line, 10, 37, extra ? extra : "", stack);
        std::fprintf(stderr, "%s\n", report.c_str());
        // Written before the dialog opens, since the dialog's text tells the user that assert.txt
        // already holds the report.
        writeReportFile(report);
        if (platformCanShowDialogs())
            platformMessageBox(translateText("Cirrovex Assertion Failed"), (explanation() + "\r\n\r\n" + report).c_str(),
                               true);
        reporting = false;
    }
    if (throwExceptionOnAssert && platformDebuggerAttached())
    {
        // The answer is kept so that resumeClock runs exactly when pauseClock did, even if the
        // hook would answer differently after the stop.
        bool mission = assertHooks.missionRunning && assertHooks.missionRunning();
        if (mission)
            pauseClock();
        platformDebugBreak();
        if (mission)
            resumeClock();
    }
    clearAssertExtraInfo();
}
