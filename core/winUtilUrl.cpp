/// @file Following a link: a program command, a help topic, or an address handed to a
/// configured program or to the desktop's opener.
#include "core/winUtil.h"

#include "core/ConfigInterface.h"
#include "core/configSyntax.h"
#include "ui/helpPanel.h"
#include "ui/ui.h"
#include "core/token.h"
#include "core/trace.h"

#include <cctype>
#include <cstring>
#include <string>

namespace
{

struct Link
{
    std::string scheme;    ///< with its ':'; "" when the text has none
    std::string remainder; ///< after the scheme and every ':' behind it
};

Link splitLink(const char* text)
{
    Link link;
    if (!std::strchr(text, ':'))
    {
        link.remainder = text;
        return link;
    }
    Token token;
    const char* rest = nextToken(token, text, ":");
    link.scheme = std::string(token.text) + ":";
    link.remainder = rest;
    return link;
}

/// A scheme as URIs write it: a letter, then letters, digits, '+', '-' or '.'.
bool isPlainScheme(const std::string& scheme)
{
    if (scheme.size() < 2 || !std::isalpha(static_cast<unsigned char>(scheme[0])))
        return false;
    for (size_t i = 1; i + 1 < scheme.size(); ++i)
    {
        unsigned char c = static_cast<unsigned char>(scheme[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

bool usableProgram(const char* value)
{
    return value && *value && *value != '{';
}

/// The command line configured under the scheme (or the scheme and "2"), or "".
std::string lookupOpenProgram(const std::string& scheme)
{
    if (!isPlainScheme(scheme))
        return {};
    std::string value = getConfigString(scheme.c_str());
    if (usableProgram(value.c_str()))
        return value;
    value = getConfigString((scheme + "2").c_str());
    return usableProgram(value.c_str()) ? value : std::string();
}

/// The configured command line as words; its first '%' and the character after it
/// (the argument's place) are taken out, and the link is the last argument.
std::vector<std::string> programArguments(std::string commandLine, const std::string& remainder)
{
    size_t percent = commandLine.find('%');
    if (percent != std::string::npos)
        commandLine.replace(percent, percent + 1 < commandLine.size() ? 2 : 1, "  ");
    std::vector<std::string> argv;
    for (std::string& word : splitCommandWords(commandLine.c_str()))
        if (word.find_first_not_of(' ') != std::string::npos)
            argv.push_back(std::move(word));
    argv.push_back(remainder);
    return argv;
}

bool isWebOrMail(const char* text)
{
    std::string_view t(text);
    return configsyntax::startsWithNoCase(t, "http:") || configsyntax::startsWithNoCase(t, "https:") ||
           configsyntax::startsWithNoCase(t, "mailto:");
}

} // namespace

void autoOpenUrl(const char* text, LinkOrigin origin)
{
    if (!text)
        return;
    Link link = splitLink(text);
    if (configsyntax::startsWithNoCase(link.scheme, "cmd:"))
    {
        // Commands act on the game; only the program's own texts may give them.
        if (origin == LinkOrigin::LocalData)
            postCommandString(link.remainder.c_str());
        else
            trace(19, "Link command \"%s\" from outside ignored.\n", link.remainder);
        return;
    }
    if (link.scheme.empty() || (!link.remainder.empty() && link.remainder[0] == '#'))
    {
        openHelp(link.remainder.c_str(), 1);
        return;
    }
    if (!link.scheme.empty() && std::strstr(getConfigString("autoOpen"), link.scheme.c_str()) &&
        openWithShell(text))
        return;
    std::string program = lookupOpenProgram(link.scheme);
    if (!program.empty())
    {
        runProgramArgs(programArguments(program, link.remainder), false);
        return;
    }
    // Nothing configured: only web and mail addresses go to the desktop's opener; a
    // link is never run as a command line.
    if (isWebOrMail(text))
        openWithShell(text);
    else
        trace(19, "No program is configured for the link \"%s\".\n", text);
}

void openConfiguredUrl(const char* alias)
{
    if (!alias)
        return;
    std::string key = std::string(alias) + " URL";
    std::string value = getConfigString(key.c_str());
    if (!value.empty())
        autoOpenUrl(value.c_str(), LinkOrigin::LocalData);
}
