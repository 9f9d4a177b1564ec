/// @file The chat window's services: the window made once with its shared history, its
/// input line shown and hidden, lines printed into it, the chat log, the ignore list,
/// the news time of the root server, the rank icons, the BATTLE channel, name
/// completion, and received chat packets shown.
#include "net/chat.h"

#include "core/ConfigInterface.h"
#include "core/InputEvent.h"
#include "core/commands.h"
#include "core/fortIdentity.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/state.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "display/palette.h"
#include "display/sound.h"
#include "net/Player.h"
#include "net/ch.h"
#include "net/lobbyLists.h"
#include "net/packetCatalogue.h"
#include "net/playerIdent.h"
#include "platform/filesys.h"
#include "ui/ChatGump.h"
#include "ui/EditGump.h"
#include "ui/StyleText.h"
#include "ui/battleScreen.h"
#include "ui/ui.h"
#include "world/RiftType.h"
#include "world/RiftTypeTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace
{

constexpr float CHAT_W = 200, CHAT_H = 100;
constexpr int MAX_CANDIDATES = 128;
constexpr int CANDIDATE_SIZE = 128;
constexpr int NOTICE_W = 400, NOTICE_H = 30;
/// The news time follows a name field that starts with this byte.
constexpr uint8_t NEWS_TIME_MARK = 1;
constexpr int NEWS_TIME_NAME_BYTES = 8;

// The gump can die while this pointer still holds its address, so other code here reads it through
// window(), which checks it against the handle first.
ChatGump* chatWindow = nullptr;
int chatWindowHandle = 0;
// Kept apart from the window's life: registerChatCommand() does not look for a name already in its
// table, so registering again with each new window would fill it with duplicates.
bool commandsRegistered = false;
// Holds no 0 and no id twice; ignoreSubId() turns both away.
std::vector<int32_t> ignored;
// The stamp of the newest notice accepted from the current root server; a notice whose stamp is
// not greater is dropped.
int newsTime = 0;
FILE* chatLogFile = nullptr;

// Kept between calls so that a null prefix can go on from the last match. "at" is the index of
// that match and is not reset when the list is rebuilt, so it may lie beyond a shorter list; the
// search wraps it into range.
struct Completion
{
    std::vector<std::string> candidates;
    std::string prefix;
    int at = -1;
} completion;

/// The shared history, made on first use and kept for the program's life, so that it
/// outlives the window; every text added to it goes to the chat log as well.
StyleText& history()
{
    static StyleText* text = [] {
        auto* t = new StyleText(STYLE_TEXT_LINES);
        // The filter returns the text unchanged and is there for its side effect. It reads
        // chatLogFile at each call, so a log may be opened, changed or closed while the history
        // lives.
        t->filter = [](const std::string& s) {
            if (chatLogFile)
            {
                std::fputs(s.c_str(), chatLogFile);
                std::fflush(chatLogFile);
            }
            return s;
        };
        return t;
    }();
    return *text;
}

/// The window when it still lives.
ChatGump* window()
{
    // The pointer is only compared, not followed, so this works when it dangles. A handle that no
    // longer leads to the same gump means the window is gone.
    if (chatWindow && findGump(chatWindowHandle) != chatWindow)
        chatWindow = nullptr;
    return chatWindow;
}

int clearCommand(const char*)
{
    clearChatText();
    return 0;
}

int quitCommand(const char*)
{
    postCommand(cmdRequestQuitApp, 0, 0);
    return 0;
}

void placeInput(ChatGump* w, bool show)
{
    // voidIfPlaced() must run while the old flag still stands and reposition() after the change,
    // so that the one sees the former layout and the other the new one.
    voidIfPlaced(w);
    if (show)
        w->input->flags |= GF_SHOWN;
    else
        w->input->flags &= ~GF_SHOWN;
    w->reposition();
}

/// The rank limits of the icon type: minor steps per major rank, and the highest rank.
void rankLimits(int& minorSteps, int& highest)
{
    // Both stay 0 when there is no "icon" type, and formatRankIcons() then gives no icons. With
    // frame counts of 4 and 5 the limits are 4 minor steps and a highest rank of 5 * 4 - 1 = 19.
    minorSteps = highest = 0;
    const int icon = findTypeNum("icon");
    if (icon <= 0)
        return;
    const RiftType* t = getType(icon);
    minorSteps = t->frameCountOf[1];
    highest = t->frameCountOf[2] * minorSteps - 1;
}

/// A server notice: a news time in the name field drops what was seen already.
void showNotice(const MxChat& chat, const char* text)
{
    uint8_t name[NEWS_TIME_NAME_BYTES];
    // A shorter name holds no stamp, and its notice is shown each time it comes.
    if (chat.nameCount() >= NEWS_TIME_NAME_BYTES)
    {
        const uint8_t* field = chat.bytesAt(chat.tailOffset(MxChat::nameTail), NEWS_TIME_NAME_BYTES);
        std::memcpy(name, field, sizeof name);
        if (name[0] == NEWS_TIME_MARK)
        {
            // The stamp is little-endian in bytes 4 to 7: 0x10, 0x27, 0, 0 give 0x2710, which is
            // 10000.
            const int stamp = int(uint32_t(name[4]) | uint32_t(name[5]) << 8 | uint32_t(name[6]) << 16 |
                                  uint32_t(name[7]) << 24);
            if (stamp <= newsTime)
                return;
            // Stored and saved before the notice opens, so the same stamp is dropped next time,
            // also after a restart once loadNewsTime() has read it back.
            newsTime = stamp;
            saveNewsTime();
        }
    }
    // The server's words: no reference, tag, escape or directive of them acts.
    openTellText(text, NOTICE_W, NOTICE_H);
}

} // namespace

// --- The window ------------------------------------------------------------------------------

void createChatGump()
{
    if (!commandsRegistered)
    {
        commandsRegistered = true;
        registerChatCommand("clear", clearCommand, 1);
        registerChatCommand("quit", quitCommand, 1);
    }
    if (window())
        return;
    // A new window gets the same history object as the one before it, so earlier lines are there
    // again.
    chatWindow = new ChatGump(CHAT_W, CHAT_H, &history());
    // The handle has to be set before docking: a window() call made with the old handle would find
    // a mismatch and clear the new pointer.
    chatWindowHandle = chatWindow->uniqueHandle;
    dockChatGump(chatWindow);
}

ChatGump* chatGump()
{
    return window();
}

/// The screen that holds the window shows or hides it; without one that answers, the
/// window shows or hides itself.
static int showOrHide(bool show)
{
    ChatGump* w = window();
    if (!w)
        return 0;
    // A non-zero answer means that a gump further up has dealt with the request, so the window
    // leaves its own flag alone.
    const int answer = w->passEventUp(cmdToggleBottomGump, w->uniqueHandle, show ? 1 : 0);
    // The flag is flipped only when it differs from the wanted state; without this test, showing a
    // window already shown would hide it.
    if (!answer && ((w->flags & GF_SHOWN) != 0) != show)
    {
        voidIfPlaced(w);
        w->flags ^= GF_SHOWN;
        w->reposition();
    }
    return answer;
}

void showChatGump()
{
    showOrHide(true);
}

// Returns the answer of the screen above; 0 if there is no window or it had to hide itself.
int hideChatGump()
{
    return showOrHide(false);
}

void refreshChatGump(int showInput)
{
    // In metamap mode the input line is shown whatever the caller asks. toggleChatInput() has no
    // such exception, so it can hide the line there until the next refresh.
    if (ChatGump* w = window())
        placeInput(w, showInput || inMetamapMode);
}

bool isChatInputShown()
{
    ChatGump* w = window();
    return w && (w->input->flags & GF_SHOWN);
}

void toggleChatInput()
{
    if (ChatGump* w = window())
        placeInput(w, !(w->input->flags & GF_SHOWN));
}

void appendChatText(const char* text, const TextContext* context)
{
    ChatGump* w = window();
    if (!w || !text)
        return;
    StyleTextGump* pane = w->pane;
    // The pane's context is put back at the end, so neither the context passed in nor a change
    // made while the text is parsed carries over to later lines.
    const TextContext kept = pane->textContext;
    if (context)
        pane->textContext = *context;
    // Asked before the text goes in, because the added lines move the end. A reader who has
    // scrolled back keeps his place.
    const bool atEnd = pane->isAtEnd();
    pane->parseStyleEscapes(text);
    if (atEnd)
        pane->scrollToEnd();
    pane->textContext = kept;
}

void chatPrintfAs(const TextContext& context, const char* text)
{
    appendChatText(text, &context);
}

void clearChatText()
{
    if (ChatGump* w = window())
    {
        w->pane->setText("");
        w->pane->scrollToEnd();
    }
}

// --- The ignore list ------------------------------------------------------------------------

void ignoreSubId(int subId)
{
    if (!MX_ASSERT_TEXT(subId != 0, "subId != 0") || isSubIdIgnored(subId))
        return;
    ignored.push_back(subId);
}

void unignoreSubId(int subId)
{
    std::erase(ignored, subId);
}

bool isSubIdIgnored(int subId)
{
    // Sender 0 can never be ignored; sendPacket() writes 0 for a player without a positive id.
    return subId != 0 && std::find(ignored.begin(), ignored.end(), subId) != ignored.end();
}

// --- The news time ----------------------------------------------------------------------------

std::string newsTimeKey()
{
    char name[ROOT_SERVER_FIELD] = {};
    // Without a usable root server the time is kept under the LAN name. A server called "one.two"
    // gives the key "one_twoNewsTime".
    if (curServer < 0 || !getRootServer(curServer, nullptr, 0, name, sizeof name, nullptr))
        copyText(name, sizeof name, translateText("LAN Сервер"));
    std::string key = std::string(name) + "NewsTime";
    std::replace(key.begin(), key.end(), '.', '_');
    return key;
}

// Call this after curServer changes: the key follows curServer at the time of the call, so a save
// without a fresh load would write the former server's time under the new server's key.
void loadNewsTime()
{
    newsTime = getConfigInt(newsTimeKey().c_str());
}

void saveNewsTime()
{
    const std::string line = newsTimeKey() + "=\"" + std::to_string(newsTime) + "\"";
    setKeyword(line.c_str());
}

int currentNewsTime()
{
    return newsTime;
}

// --- Rank icons ---------------------------------------------------------------------------------

std::string formatRankIcons(int rank, int minorSteps, int highest)
{
    if (rank < 0)
        return "";
    if (!MX_ASSERT_TEXT(minorSteps > 0, "maxMinor > 0"))
        return "";
    // A rank above the highest is shown as the highest; a negative limit counts as 0.
    rank = std::min(rank, std::max(highest, 0));
    std::string out;
    char icon[32];
    // With 4 minor steps and a highest rank of 19, rank 9 gives 9 / 4 - 1 = 1 and 9 % 4 = 1, so
    // "~[Iicon.C1]~[Iicon.B1]". Rank 3 has no full major step and gives "~[Iicon.B3]" alone.
    if (rank / minorSteps > 0)
    {
        std::snprintf(icon, sizeof icon, "~[Iicon.C%d]", rank / minorSteps - 1);
        out += icon;
    }
    std::snprintf(icon, sizeof icon, "~[Iicon.B%d]", rank % minorSteps);
    return out + icon;
}

std::string formatRankIcons(int rank)
{
    int minorSteps, highest;
    rankLimits(minorSteps, highest);
    return formatRankIcons(rank, minorSteps, highest);
}

void updateChatRankIcons()
{
    if (TheChatSystem && coreDataKnown)
        TheChatSystem->setHeader(formatRankIcons(myCoreData()->rank).c_str());
}

// --- The BATTLE channel -----------------------------------------------------------------------

void refreshBattleChannel()
{
    // The flag is taken from everyone first, so players who left the battle drop out, and the
    // channel stays empty when the local player is in none.
    clearContactFlags(CONTACT_BATTLE);
    const ChalPlayer* me = getChalPlayer(myChalPlayerId());
    const ChalBattle* battle = me ? getChalBattle(int(me->battle)) : nullptr;
    if (!battle)
        return;
    for (uint32_t index : battle->playerIds)
        if (const ChalPlayer* p = getChalPlayer(int(index)); p && p->subId != 0)
        {
            PlayerIdent id;
            id.subId = int32_t(p->subId);
            id.resolve();
            // The name is passed only if resolving left the id as it was; otherwise the contact is
            // added with a null name.
            addContact(int32_t(p->subId), id.subId == int32_t(p->subId) ? id.name : nullptr, CONTACT_BATTLE);
        }
}

void setBattleChannel(int join)
{
    if (ChatGump* w = window())
    {
        // On joining, a player with CPF_MASTER does not get the channel added to his addressees,
        // while one missing from the table does. Leaving removes it for both.
        const ChalPlayer* me = getChalPlayer(myChalPlayerId());
        if (!join)
            w->editAddressees(chatChannelName(3), REMOVE_FROM);
        else if (!me || !(me->flags & CPF_MASTER))
            w->editAddressees(chatChannelName(3), ADD_TO);
    }
    refreshBattleChannel();
}

// --- Name completion -------------------------------------------------------------------------

const char* completeChatName(const char* prefix, int length, bool backwards)
{
    // A prefix starts a new search over a fresh list; null asks for the next match of the last
    // prefix. The pointer returned belongs to the list and is good only until a call with a new
    // prefix rebuilds it.
    Completion& c = completion;
    int step = backwards ? -1 : 1;
    int start;
    if (prefix)
    {
        if (!MX_ASSERT_TEXT(length >= 0 && length < CANDIDATE_SIZE - 1, "length < 127"))
            return nullptr;
        c.candidates.clear();
        for (int bit = 0; bit < NUM_CHAT_CHANNELS; ++bit)
            if (chatChannelName(bit)[0])
                c.candidates.emplace_back(chatChannelName(bit));
        // Channels come first and count towards the limit of 128 candidates; contacts past it are
        // left out.
        for (int i = 0; i < MAX_CONTACTS && int(c.candidates.size()) < MAX_CANDIDATES; ++i)
            if (const Contact* k = getContact(i); k->used() && std::strlen(k->name) < CANDIDATE_SIZE)
                c.candidates.emplace_back(k->name);
        c.prefix.assign(prefix, size_t(length));
        start = backwards ? int(c.candidates.size()) - 1 : 0;
    }
    else
        start = c.at + step;
    const int n = int(c.candidates.size());
    if (n == 0)
        return nullptr;
    // From the start to the end in the direction, then once round from the other end.
    for (int k = 0; k < n; ++k)
    {
        // The double modulo keeps the index in range in both directions. With 5 candidates, going
        // on from 4 starts at 5, which wraps to 0, and going back from 0 starts at -1, which wraps
        // to 4. The last step reaches the previous match again, so a sole match is returned each
        // time.
        const int i = ((start + step * k) % n + n) % n;
        if (strEqualNoCaseN(c.candidates[size_t(i)].c_str(), c.prefix.c_str(), c.prefix.size()))
        {
            c.at = i;
            return c.candidates[size_t(i)].c_str();
        }
    }
    return nullptr;
}

// --- The chat log -------------------------------------------------------------------------------

void openChatLog(const char* name)
{
    if (chatLogFile)
        std::fclose(chatLogFile);
    // Cleared at once, so that the history's filter cannot write to the closed file if no new one
    // is opened. A null or empty name thus ends the logging.
    chatLogFile = nullptr;
    if (!name || !*name)
        return;
    chatLogFile = platformOpenFile(name, "ab");
    if (!chatLogFile)
    {
        trace(9, "The chat log %s cannot be opened\n", name);
        return;
    }
    std::fseek(chatLogFile, 0, SEEK_END);
    const std::time_t t = std::time(nullptr);
    // ctime() ends its text with a newline, which puts the second row of dashes on its own line.
    std::fprintf(chatLogFile, "\n---------------------------\nLog %s---------------------------\n", std::ctime(&t));
    std::fflush(chatLogFile);
}

// --- Receiving -----------------------------------------------------------------------------------

void receiveChatPacket(MxPacket* packet, const char* fromAddress)
{
    (void)fromAddress;
    if (!window() || !packet)
        return;
    MxChat chat(packet);
    // The version is tested before the other fields are read, as a newer packet may lay them out
    // differently.
    if (packet->version() > CHAT_PACKET_VERSION)
    {
        trace(29, "Received new format chat packet.\n");
        return;
    }
    if ((chat.flags() & CHAT_FLAG_KIND_MASK) != CHAT_FLAG_ASCII)
    {
        trace(29, "Received non-ASCII chat packet.\n");
        return;
    }
    // One byte more than the text for the terminator; a negative count is taken as 0.
    std::vector<char> raw(size_t(std::max(chat.textCount(), 0)) + 1, '\0');
    chat.textText(raw.data(), int(raw.size()));
    std::string text = sanitizeChatText(raw.data());
    // Both conditions are needed: a notice flag with a sender's id falls through and is treated as
    // an ordinary line, ignore list included.
    if ((chat.flags() & CHAT_FLAG_NOTICE) && chat.senderSubscriberId() == 0)
    {
        showNotice(chat, text.c_str());
        return;
    }
    const int sender = chat.senderSubscriberId();
    // Comes before the sound and showChatGump(), so an ignored sender neither makes a noise nor
    // brings up the window.
    if (isSubIdIgnored(sender))
        return;
    if (sender != mySubId && !inMetamapMode)
        playSound("newChatMessage.wav");
    // Every line ends, so that the next one starts a line of its own.
    if (text.empty() || text.back() != '\n')
        text += '\n';
    TextContext context = window()->pane->textContext;
    context.font = CHAT_FONT;
    context.color = colorPaleYellow;
    appendChatText(text.c_str(), &context);
    showChatGump();
}
