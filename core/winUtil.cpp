/// @file File tests, program start, the desktop opener and the clipboard.
#include "core/winUtil.h"

#include "core/BaseFile.h"
#include "core/ClientMain.h"
#include "core/configSyntax.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/trace.h"
#include "platform/clipboard.h"
#include "platform/filesys.h"
#include "platform/launch.h"
#include "platform/system.h"
#include "platform/window.h"

#include <cstdlib>
#include <cstring>
#include <memory>

// Tests for files, starts programs, hands addresses to the desktop's opener and moves text to and
// from the clipboard, with the platform layer doing the system work. A command text is first split
// into words; runProgram puts the program in front of them and passes the list to runProgramArgs,
// which adapts the program path and spawns it. Since no shell takes part, characters such as ';'
// or '|' reach the program as plain text. An unclosed quote runs to the end of the text, and an
// empty pair of quotes still gives a word: a "b c" "" yields a, b c and an empty word.
std::vector<std::string> splitCommandWords(const char* text)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (const char* p = text ? text : ""; *p; ++p)
    {
        if (*p == '"')
        {
            quoted = !quoted;
            inWord = true;
        }
        else if (!quoted && (*p == ' ' || *p == '\t'))
        {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        }
        else
        {
            word += *p;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

namespace
{

/// A program path in the program's form ('\' separators) becomes a native path; a bare
/// name stays for the PATH search.
std::string programPath(const std::string& program)
{
    if (program.find_first_of("/\\") == std::string::npos)
        return program;
    return utf8ToCp1251(platformNativePath(program.c_str()).c_str());
}

} // namespace

bool fileExists(const char* name)
{
    PlatformFileInfo info;
    return name && *name && platformFileInfo(name, info) && info.exists;
}

bool runProgramArgs(const std::vector<std::string>& argv, bool wait)
{
    if (argv.empty() || argv[0].empty())
        return false;
    std::vector<std::string> args = argv;
    args[0] = programPath(args[0]);
    int pid = platformSpawn(args);
    if (pid <= 0)
    {
        trace(19, "Could not start \"%s\".\n", argv[0]);
        return false;
    }
    // Without wait, a successful start is enough for true; with wait, the result of the ended
    // program must also be 0.
    return !wait || platformWaitProgram(pid) == 0;
}

bool runProgram(const char* program, const char* arguments, bool wait)
{
    // The program is always named by the caller; an argument text is never run.
    if (!program || !*program)
    {
        trace(19, "runProgram: no program given for \"%s\"; nothing started.\n", arguments ? arguments : "");
        return false;
    }
    std::vector<std::string> argv{program};
    for (std::string& word : splitCommandWords(arguments))
        argv.push_back(std::move(word));
    return runProgramArgs(argv, wait);
}

bool openWithShell(const char* address)
{
    if (!MX_ASSERT_TEXT(address != NULL, "url != NULL"))
        return false;
    std::string_view a(address);
    bool allowed = configsyntax::startsWithNoCase(a, "http://") || configsyntax::startsWithNoCase(a, "https://") ||
                   configsyntax::startsWithNoCase(a, "mailto:");
    // Only a text without ':' can count as a document, so "file:" and other schemes fall through
    // to the refusal below. A leading '-' is excluded because an opener could take it for an
    // option.
    if (!allowed && !a.empty() && a[0] != '-' && a.find(':') == std::string_view::npos)
    {
        // A document of this machine: a plain file that is not a program.
        PlatformFileInfo info;
        std::string native = platformNativePath(address);
        allowed = platformFileInfo(address, info) && info.exists && !info.isDirectory &&
                  !platformIsExecutable(native.c_str());
        if (allowed)
            return platformOpenWithDesktop(utf8ToCp1251(native.c_str()).c_str());
    }
    if (!allowed)
    {
        trace(19, "Not opened: \"%s\" is no web or mail address.\n", address);
        return false;
    }
    return platformOpenWithDesktop(address);
}

bool initCom()
{
    return true;
}

void getClipboardText(char* buffer, int n)
{
    if (!buffer || n <= 0)
        return;
    buffer[0] = '\0';
    std::string text = platformGetClipboardText();
    // With n = 4, "abcdef" fills the buffer with "abcd" and leaves no terminator, while "ab" gets
    // one. A caller that needs a C string must keep a byte of its own beyond n.
    size_t count = text.size() < static_cast<size_t>(n) ? text.size() : static_cast<size_t>(n);
    std::memcpy(buffer, text.data(), count);
    if (count < static_cast<size_t>(n))
        buffer[count] = '\0';
}

void restoreFocus()
{
    if (alertOption && mainWindow)
        mainWindow->takeFocus();
}

void setClipboardText(const char* text, int n)
{
    if (!text || n < 0)
        return;
    // n is an upper limit: strnlen stops at an earlier zero byte, so n may be the size of a larger
    // buffer. The temporary string supplies the terminator when the first n bytes hold none.
    platformSetClipboardText(std::string(text, strnlen(text, static_cast<size_t>(n))).c_str());
}
