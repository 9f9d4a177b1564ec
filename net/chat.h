/// @file The chat as the rest of the program sees it: the chat system that parses typed
/// lines, addresses them by names and channels and runs their dot commands; the chat
/// packet; and the chat window's services (net/chatWindow.cpp, ui/ChatGump.h).
#pragma once

#include "core/format.h"
#include "core/xlat.h"

#include <cstdint>
#include <string>
#include <vector>

class ChatGump;
class MuxletStream;
struct MxPacket;
struct TextContext;

// --- The chat system -------------------------------------------------------------------------

/// The version byte of the chat packet's header, and its flags.
constexpr int CHAT_PACKET_VERSION = 3;
constexpr int CHAT_FLAG_ASCII = 0x01;   ///< the low four bits: the text's kind
constexpr int CHAT_FLAG_KIND_MASK = 0x0F;
constexpr int CHAT_FLAG_NOTICE = 0x80;  ///< a notice from the server
/// Characters kept of a chat prefix, a header and a message.
constexpr int CHAT_PREFIX_SIZE = 16;
constexpr int CHAT_HEADER_SIZE = 84;
constexpr int CHAT_MESSAGE_SIZE = 2048;
/// Dot commands: the table's size and the characters kept of a name.
constexpr int MAX_CHAT_COMMANDS = 64;
constexpr int CHAT_COMMAND_NAME_SIZE = 32;
/// The name a line goes out under when the local player has none.
constexpr const char* CHAT_NAMELESS = "++Nameless++";

/// The channels, each the contact flag bit it addresses (the table's other places hold
/// empty names).
constexpr int NUM_CHAT_CHANNELS = 7;
/// The channel name of a bit position, "" for the unused ones.
const char* chatChannelName(int bit);
/// The bit mask of a channel name (compared without case), 0 when it is none.
int chatChannelBits(const char* word);

/// A dot command: gets its argument text, answers 0 or an error code.
using ChatCommand = int (*)(const char* arguments);

class Chat
{
public:
    /// The road of a typed line: addressees before a colon (players and channels; an
    /// unknown word sends the whole line to everyone), then the dot commands of the
    /// message. With commands false the message is only said.
    void parseLine(const char* text, bool commands = true);
    /// The default command: an emote ("!..."), a line to players or one to channels,
    /// built from the header, the prefix, the name and the message, and sent.
    int sendLine(const char* message);
    void setPrefix(const char* text);
    void setHeader(const char* text);
    const std::string& getPrefix() const { return prefix; }
    const std::string& getHeader() const { return header; }

    std::vector<int32_t> recipients; ///< subscriber ids of the current line
    bool addressed = false;          ///< the line named players only
    std::string lastLine;            ///< the last line sent, as it went out

private:
    void addRecipient(int32_t subId);
    void sendPacket(const std::string& line);

    std::string prefix;
    std::string header;
};

/// The one chat system; null until initChatSystem.
extern Chat* TheChatSystem;

/// Creates the chat system, registers "format" and takes "chatFormat" as its prefix.
void initChatSystem();
/// Destroys it (the end of a run; every chat call is then ignored).
void shutdownChatSystem();
/// Runs a line with another prefix (which is put back after); monitor lines are said
/// as they stand, never run as dot commands.
void sendChatAs(const char* prefix, const char* text, bool commands = true);
/// 1 when every word of the names is a player or a channel, else 0 (0 also without a
/// chat system).
int validateChatRecipients(const char* names);
/// Adds a dot command (name cut to 31 characters); 0 when the table is full.
int registerChatCommand(const char* name, ChatCommand handler, int listed);
/// Runs the dot commands of a text one after another; text that is no known command is
/// said.
void executeChatCommands(const char* text);
/// Removes the font escapes "~0".."~6" (a doubled "~" stays as it is).
std::string stripFontEscapes(const std::string& text);
/// A received line made safe to show: control characters but the line break dropped,
/// font escapes removed, and every bracketed directive but a picture ("~[I...]")
/// removed, so that no sound plays and no link is made. Colours and faces stay.
std::string sanitizeChatText(const char* text);

/// The chat packet (65): relayed by the game server to each addressee with the sender
/// checked, shown everywhere else.
void handleChatPacket(int transceiverId, MuxletStream* stream, MxPacket* packet);

// --- The chat window -------------------------------------------------------------------------

/// Creates the chat window (once; the commands "clear" and "quit" the first time).
void createChatGump();
/// The chat window while it lives (null: none).
ChatGump* chatGump();
/// Appends styled text to the chat history (the window's context unless one is given).
void appendChatText(const char* text, const TextContext* context);
/// Shows or hides the chat window's input line.
void toggleChatInput();
/// Whether the chat window's input line is shown (false without a chat window).
bool isChatInputShown();
/// Places the window again; the input line is shown when flag is set or in metamap mode.
void refreshChatGump(int flag);
/// Asks the screen to show or hide the chat window; hide answers the answer.
void showChatGump();
int hideChatGump();
/// A translated, formatted line in the chat window (nothing without one); at most 1023
/// characters.
template <class... A>
void chatPrintf(const char* format, const A&... args)
{
    char text[1024];
    xlatSnprintf(text, sizeof text, translateText(format), args...);
    appendChatText(text, nullptr);
}
/// A line in the chat window in the given text context.
void chatPrintfAs(const TextContext& context, const char* text);
void clearChatText();
/// Opens the chat log file of that name (empty: logging off).
void openChatLog(const char* name);
/// The news time of the current root server, read and saved under "%sNewsTime".
void loadNewsTime();
void saveNewsTime();
int currentNewsTime();
/// The configuration key of the news time.
std::string newsTimeKey();
/// "~[Iicon.C%d]" for the major rank and "~[Iicon.B%d]" for the minor one, with the
/// rank held at the highest; the limits are the icon type's unless given.
std::string formatRankIcons(int rank);
std::string formatRankIcons(int rank, int minorSteps, int highest);
/// Gives the chat header the rank icons of the local player's core data.
void updateChatRankIcons();
/// The BATTLE channel: the players of the local player's challenge battle.
void refreshBattleChannel();
void setBattleChannel(int join);
/// The ignore list.
void ignoreSubId(int subId);
void unignoreSubId(int subId);
/// Whether the subscriber id is on the ignore list.
bool isSubIdIgnored(int subId);
/// Name completion of the input line: a new prefix of that length, or the next
/// candidate (null prefix) backwards or forwards; null when nothing matches.
const char* completeChatName(const char* prefix, int length, bool backwards);
/// A chat packet that reached this program, from an address (text).
void receiveChatPacket(MxPacket* packet, const char* fromAddress);
