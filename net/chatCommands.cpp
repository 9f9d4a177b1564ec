/// @file The chat's dot commands: the table of up to 64 commands with "say" as its
/// default, the interpreter that runs the commands of a message one after another, and
/// the "format" command that sets the prefix of every later line.
#include "net/chat.h"

#include "core/ConfigInterface.h"
#include "core/RegExp.h"
#include "core/strutil.h"
#include "core/trace.h"

#include <cstring>

namespace
{

/// Characters kept of a command's name as typed and of its arguments.
constexpr int TYPED_NAME_SIZE = 80;
constexpr int ARGUMENTS_SIZE = 128;
constexpr int FORMAT_SIZE = 80;

struct CommandEntry
{
    char name[CHAT_COMMAND_NAME_SIZE] = {};
    ChatCommand handler = nullptr;
    int listed = 0;
};

int say(const char* message)
{
    if (!TheChatSystem)
        return 0;
    return TheChatSystem->sendLine(message);
}

/// The table lives as long as the program: commands may be registered before the chat
/// system exists. Entry 0 is the default command.
CommandEntry commands[MAX_CHAT_COMMANDS] = {{"say", say, 1}};
int commandCount = 1;

RegExp& commandPattern()
{
    static RegExp r("^[\t\n\r ]*\\.([^\t\n\r ;$]+)([^;$]*)(;|$)");
    return r;
}

RegExp& formatPattern()
{
    static RegExp r("(~[^~\r\t\n ]+)+");
    return r;
}

const CommandEntry* findCommand(const char* name)
{
    for (int i = 0; i < commandCount; ++i)
        if (strEqualNoCase(commands[i].name, name))
            return &commands[i];
    return nullptr;
}

void report(const char* name, int code)
{
    if (code != 0)
        chatPrintf("Error in command \".%s\": code == %x\n", name, code);
}

int formatCommand(const char* arguments)
{
    RegExp& r = formatPattern();
    if (!arguments || !r.match(arguments))
    {
        trace(29, "Illegal format \"%s\"\n", arguments ? arguments : "");
        return 0;
    }
    char whole[FORMAT_SIZE];
    r.getSubMatch(0, whole, sizeof whole);
    const std::string prefix = stripFontEscapes(whole);
    if (TheChatSystem)
        TheChatSystem->setPrefix(prefix.c_str());
    setConfigString("chatFormat", prefix.c_str());
    return 0;
}

} // namespace

int registerChatCommand(const char* name, ChatCommand handler, int listed)
{
    if (commandCount >= MAX_CHAT_COMMANDS || !name || !handler)
        return 0;
    CommandEntry& e = commands[commandCount++];
    copyText(e.name, sizeof e.name, name);
    e.handler = handler;
    e.listed = listed;
    return 1;
}

void executeChatCommands(const char* text)
{
    RegExp& r = commandPattern();
    std::string rest = text ? text : "";
    while (!rest.empty())
    {
        char name[TYPED_NAME_SIZE] = {};
        const CommandEntry* command = nullptr;
        if (r.match(rest.c_str()))
        {
            r.getSubMatch(1, name, sizeof name);
            command = findCommand(name);
        }
        if (!command)
        {
            report(commands[0].name, commands[0].handler(rest.c_str()));
            return;
        }
        char arguments[ARGUMENTS_SIZE];
        r.getSubMatch(2, arguments, sizeof arguments);
        // The match may end before the text does: the separator is taken with it.
        const size_t used = size_t(r.subMatchOffset(0) + r.subMatchLength(0));
        const std::string after = used < rest.size() ? rest.substr(used) : std::string();
        report(name, command->handler(arguments));
        rest = after;
    }
}

void initChatSystem()
{
    if (!TheChatSystem)
    {
        TheChatSystem = new Chat;
        if (!findCommand("format"))
            registerChatCommand("format", formatCommand, 1);
    }
    TheChatSystem->setPrefix(getConfigString("chatFormat"));
}

void shutdownChatSystem()
{
    delete TheChatSystem;
    TheChatSystem = nullptr;
}
