/// @file The chat system: typed lines split into addressees and a message, the
/// addressees resolved to players and channels, and the outgoing line built from the
/// header, the prefix, the sender's name and the message.
#include "net/chat.h"

#include "core/RegExp.h"
#include "core/fortIdentity.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "net/lobbyLists.h"
#include "net/playerIdent.h"

#include <algorithm>
#include <cstring>

Chat* TheChatSystem = nullptr;

namespace
{

/// Characters kept of one addressee word.
constexpr int CHAT_WORD_SIZE = 40;
// Bit 5, the place of "EVERYONE" in kChannels; the two have to change together.
constexpr int EVERYONE_BITS = 0x20;

// The index is the bit's position: "BATTLE" at 3 addresses contacts with flag 8, "ALLIES" at 6
// those with flag 64.
const char* const kChannels[NUM_CHAT_CHANNELS] = {"", "", "", "BATTLE", "", "EVERYONE", "ALLIES"};

// Group 1 is the text before the first colon and group 3 the message after it. "Bob ALLIES: hi"
// gives "Bob ALLIES" and "hi"; "hello" matches through the end of the line and leaves group 3
// without an offset.
RegExp& addresseePattern()
{
    static RegExp r("^[\r\n\t ]*([^:]*)($|:[\r\n\t ]*(.*))");
    return r;
}

RegExp& wordPattern()
{
    static RegExp r("^[\r\n\t ]*([^\r\n\t ]+)(.*)");
    return r;
}

/// The words of a name list, each cut to 39 characters.
std::vector<std::string> wordsOf(const std::string& names)
{
    std::vector<std::string> words;
    std::string rest = names;
    RegExp& w = wordPattern();
    // The pattern needs at least one character that isn't white space and takes it away, so the
    // loop ends when nothing or just blanks are left.
    while (w.match(rest.c_str()))
    {
        char word[CHAT_WORD_SIZE];
        w.getSubMatch(1, word, sizeof word);
        words.emplace_back(word);
        const int at = w.subMatchOffset(2);
        rest = at >= 0 ? rest.substr(size_t(at)) : std::string();
    }
    return words;
}

/// The subscriber id a word names (0: no player).
int32_t playerOfWord(const std::string& word)
{
    PlayerIdent id;
    copyText(id.name, sizeof id.name, word.c_str());
    if (!id.resolve())
        return 0;
    // The local player without a subscriber id still counts as a player.
    return id.subId != 0 ? id.subId : -1;
}

/// The local player's name on the chat, never empty.
std::string localChatName()
{
    return mySubHandle[0] ? mySubHandle : CHAT_NAMELESS;
}

/// The name of a subscriber id, "" when it cannot be found.
std::string nameOfSubId(int32_t subId)
{
    PlayerIdent id;
    id.subId = subId;
    id.resolve();
    // A resolve that failed or settled on another player shows in the id, so the name is used only
    // if the id is still the one asked for.
    return id.subId == subId ? id.name : "";
}

} // namespace

const char* chatChannelName(int bit)
{
    return bit >= 0 && bit < NUM_CHAT_CHANNELS ? kChannels[bit] : "";
}

int chatChannelBits(const char* word)
{
    // The empty places are skipped, so an empty word never matches a channel. "allies" gives 64.
    for (int bit = 0; bit < NUM_CHAT_CHANNELS; ++bit)
        if (kChannels[bit][0] && strEqualNoCase(kChannels[bit], word))
            return 1 << bit;
    return 0;
}

std::string stripFontEscapes(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '~' && i + 1 < text.size())
        {
            const char next = text[i + 1];
            if (next >= '0' && next <= '6')
            {
                ++i;
                continue;
            }
            // The pair is taken as a whole so that its second "~" can't start an escape: "~3Hi
            // ~~4" becomes "Hi ~~4".
            if (next == '~')
            {
                out += "~~";
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Drops ids of 0 and below, among them the -1 of a player without a subscriber id. A player
// reached by name and by channel is listed once.
void Chat::addRecipient(int32_t subId)
{
    if (subId > 0 && std::find(recipients.begin(), recipients.end(), subId) == recipients.end())
        recipients.push_back(subId);
}

void Chat::setPrefix(const char* text)
{
    prefix = text ? std::string(text).substr(0, CHAT_PREFIX_SIZE - 1) : std::string();
}

void Chat::setHeader(const char* text)
{
    header = text ? std::string(text).substr(0, CHAT_HEADER_SIZE - 1) : std::string();
}

// Leaves its result in recipients and addressed, which sendLine reads when the message is said, so
// these hold for the current line until the next call resets them.
void Chat::parseLine(const char* text, bool commands)
{
    recipients.clear();
    addressed = false;
    RegExp& r = addresseePattern();
    if (!text || !r.match(text))
    {
        MX_ASSERT_TEXT(false, "false");
        return;
    }
    int bits = 0;
    std::string message;
    char names[CHAT_MESSAGE_SIZE];
    r.getSubMatch(1, names, sizeof names);
    if (r.subMatchOffset(3) >= 0)
    {
        char said[CHAT_MESSAGE_SIZE];
        r.getSubMatch(3, said, sizeof said);
        message = said;
        addressed = true;
        // In "Bob ALLIES: hi" Bob is added and the channel sets bit 64, which makes it a channel
        // line. "note: buy bread", with no player called "note", goes out whole to everyone.
        for (const std::string& word : wordsOf(names))
        {
            if (const int32_t subId = playerOfWord(word))
                addRecipient(subId);
            else if (const int channel = chatChannelBits(word.c_str()))
            {
                bits |= channel;
                addressed = false;
            }
            else
            {
                // A word that is nobody: the whole line goes to everyone as typed.
                recipients.clear();
                message = std::string(text).substr(0, CHAT_MESSAGE_SIZE - 1);
                bits = EVERYONE_BITS;
                addressed = false;
                break;
            }
        }
    }
    else
    {
        message = names;
        bits = EVERYONE_BITS;
    }
    if (bits)
        for (int i = 0; i < MAX_CONTACTS; ++i)
        {
            // One shared bit is enough, so with several channels named a contact in any of them
            // receives the line.
            const Contact* c = getContact(i);
            if (c->used() && (c->flags & bits))
                addRecipient(c->subId);
        }
    // A line such as "Bob:" has nothing to say and sends nothing.
    if (message.empty())
    {
        refreshChatGump(inMetamapMode);
        return;
    }
    if (commands)
        executeChatCommands(message.c_str());
    else
        sendLine(message.c_str());
}

int Chat::sendLine(const char* message)
{
    if (!message || !*message)
    {
        refreshChatGump(inMetamapMode);
        return 0;
    }
    std::string line = header + prefix;
    const std::string me = localChatName();
    // Tested before addressed, so an emote to a player has no "(to ...)": "!waves" from Bob reads
    // "Bob waves".
    if (message[0] == '!')
        line += me + " " + (message + 1);
    else if (addressed)
    {
        std::string other;
        // Names just the first recipient other than the local player, even when the line goes to
        // several.
        for (int32_t subId : recipients)
            if (subId != mySubId)
            {
                other = nameOfSubId(subId);
                break;
            }
        line += me + " (to " + other + ")> " + message;
    }
    else
        line += me + "> " + message;
    // Cleans the finished line, so header, prefix and name lose their font escapes too. The rank
    // icons in the header stay, since "~[" isn't one of them.
    sendPacket(stripFontEscapes(line));
    return 0;
}

void sendChatAs(const char* prefix, const char* text, bool commands)
{
    if (!MX_ASSERT_TEXT(TheChatSystem != nullptr, "TheChatSystem != NULL"))
        return;
    // A copy and not a reference, because setPrefix overwrites the string that getPrefix refers
    // to.
    const std::string kept = TheChatSystem->getPrefix();
    TheChatSystem->setPrefix(prefix);
    TheChatSystem->parseLine(text, commands);
    TheChatSystem->setPrefix(kept.c_str());
}

int validateChatRecipients(const char* names)
{
    if (!TheChatSystem || !names)
        return 0;
    const std::vector<std::string> words = wordsOf(names);
    for (const std::string& word : words)
        if (!playerOfWord(word) && !chatChannelBits(word.c_str()))
            return 0;
    // A list without words is no valid address, although no word in it failed.
    return words.empty() ? 0 : 1;
}
