/// @file The chat window: the addressee prefix kept across sent lines, addressees added
/// and removed by whole words, name completion, received lines shown as text and made
/// harmless, the ignore list, server notices with their news time, the scroll keys, the
/// rank icons and the chat log on disk.
#include "style_fixture.h"
#include "tests/net/chat_battle.h"

#include "core/ConfigInterface.h"
#include "core/commands.h"
#include "core/fortIdentity.h"
#include "core/options.h"
#include "core/state.h"
#include "net/Player.h"
#include "net/chat.h"
#include "net/lobbyLists.h"
#include "net/packetCatalogue.h"
#include "ui/ChatGump.h"
#include "ui/EditBuffer.h"
#include "ui/EditGump.h"
#include "ui/TellGump.h"
#include "ui/ui.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace uitest
{
namespace
{

using namespace chattest;

// Subscriber ids of the two extra contacts, used for sending as them and for the ignore list.
constexpr int BOBBY = 600, EVAN = 700;

/// The battle, with Bobby and Evan, contacts of the lobby. The window is made as the
/// battle screen makes it, with an empty history.
class ChatWindowTest : public StyleFixture
{
protected:
    void SetUp() override
    {
        // The battle and the contacts are in place before the window is made, so the tests find
        // players and names to address from their first line.
        StyleFixture::SetUp();
        seatChatBattle();
        addContact(BOBBY, "Bobby", CONTACT_PRESENT);
        addContact(EVAN, "Evan", CONTACT_PRESENT);
        curServer = -1;
        createChatGump();
        window = chatGump();
        ASSERT_NE(window, nullptr);
        // Whatever making the window wrote or posted is dropped, because tests compare the whole
        // history and count the queued events.
        clearChatText();
        clearInputEvents();
    }
    void TearDown() override
    {
        // An empty name closes the log. The log and the ignore list are not part of the window, so
        // both are reset here even when a test stopped at a failed assertion.
        openChatLog("");
        for (int id : {BOB, ALICE, BOBBY, EVAN})
            unignoreSubId(id);
        // Undone in the reverse order of SetUp: the battle is left while the base fixture still
        // stands.
        leaveChatBattle();
        StyleFixture::TearDown();
    }

    /// The history as text, a line each, pictures as "<pic type.frame>", links as
    /// "[link N]".
    std::string history() const
    {
        std::string out;
        const StyleText& t = *window->pane->buffer;
        for (int i = 0; i < t.lineCount(); ++i)
        {
            for (const RunData& r : runsOf(t.line(i)))
                out += r.text + (r.link ? "[link " + std::to_string(r.link) + "]" : "");
            out += '\n';
        }
        return out;
    }
    /// The runs of the newest line.
    std::vector<RunData> lastRuns() const
    {
        const StyleText& t = *window->pane->buffer;
        // An empty history gives an empty list, so reading it with at() fails cleanly where an
        // index would not.
        return t.lineCount() ? runsOf(t.line(t.lineCount() - 1)) : std::vector<RunData>{};
    }
    /// Enter in the input line, as the line posts it.
    void enter(const char* typed)
    {
        window->setInputText(typed);
        // The event goes straight to the window and not through the queue. Its effect is there on
        // return, and pendingInputEvents counts just what the window posts in answer.
        window->handleEvent(InputEvent{cmdEGReturn, window->input->uniqueHandle, 0}, 0, 0);
    }
    /// A chat packet as a peer sends it.
    static std::vector<uint8_t> packet(int32_t sender, const char* text, int flags = CHAT_FLAG_ASCII,
                                       int version = CHAT_PACKET_VERSION, const char* name = "Bob")
    {
        // The packet is built in place in a buffer larger than it needs, and cut to its own length
        // once the last field is written.
        std::vector<uint8_t> b(2048);
        MxChat p(b.data(), int(b.size()));
        p.packet()->setVersion(uint8_t(version));
        p.flags(uint8_t(flags));
        p.senderSubscriberId(sender);
        p.nameText(name);
        p.textText(text);
        p.addresseesResize(1);
        p.addressees(0, ME);
        b.resize(size_t(p.length()));
        return b;
    }
    /// A server notice whose name field carries a news time.
    static std::vector<uint8_t> notice(const char* text, int newsTime, int nameBytes = 8)
    {
        std::vector<uint8_t> b(512);
        MxChat p(b.data(), int(b.size()));
        p.packet()->setVersion(CHAT_PACKET_VERSION);
        p.flags(CHAT_FLAG_ASCII | CHAT_FLAG_NOTICE);
        // A notice comes from the server and not from a player, so it has no subscriber id.
        p.senderSubscriberId(0);
        p.nameResize(nameBytes);
        // The offset is asked for after the resize, and the raw bytes are filled through this
        // pointer before the text is written.
        uint8_t* name = b.data() + p.tailOffset(MxChat::nameTail);
        std::memset(name, 0, size_t(nameBytes));
        name[0] = 1;
        // The time goes into bytes 4 to 7, lowest byte first: 8 becomes 8, 0, 0, 0. With a name of
        // 5 bytes the loop stops after byte 4, which leaves the time incomplete.
        for (int i = 0; i < 4 && 4 + i < nameBytes; ++i)
            name[4 + i] = uint8_t(uint32_t(newsTime) >> (8 * i));
        p.textText(text);
        b.resize(size_t(p.length()));
        return b;
    }
    // Taking the vector by value keeps its bytes alive for as long as the handler works on the
    // pointer into them.
    static void receive(std::vector<uint8_t> b) { receiveChatPacket(MxPacket::at(b.data()), "10.0.0.2"); }

    ChatGump* window = nullptr;
};

TEST_F(ChatWindowTest, TheAddresseesOfASentLineStayInTheInputForTheNext)
{
    struct Case
    {
        const char* typed;
        const char* after;  ///< the input line afterwards
        const char* shown;  ///< the newest line of the history
    };
    // What is kept ends at the colon; the space and the message go. Words before a colon count as
    // addressees only if they name a channel or a player, so "Nobody: two" is sent whole. A line
    // to the BATTLE channel is shown without the "(to ...)" part.
    const Case cases[] = {
        {"BATTLE Bob: hi", "BATTLE Bob:", "Me> hi"},
        {"Alice: one", "Alice:", "Me (to Alice)> one"},
        {"Nobody: two", "", "Me> Nobody: two"}, // no player: no prefix is kept
        {"plain", "", "Me> plain"},
    };
    for (const Case& c : cases)
    {
        // enter replaces the whole input, so the prefix kept from the row before does not mix with
        // this one.
        enter(c.typed);
        EXPECT_EQ(window->inputText(), c.after) << c.typed;
        std::string shown;
        for (const RunData& r : lastRuns())
            shown += r.text;
        EXPECT_EQ(shown, c.shown) << c.typed;
    }
}

TEST_F(ChatWindowTest, AddresseesAreAddedAndRemovedAsWholeWords)
{
    struct Case
    {
        const char* input;
        const char* name;
        int op;
        const char* after;
    };
    // A new name goes after the last addressee, before the colon. Names are compared without
    // regard to case, and a line that needs no change keeps its spacing. Removing the last
    // addressee takes the colon along but leaves the space, hence " hi".
    const Case cases[] = {
        {"", "Bob", ADD_TO, "Bob:"},
        {"hello", "Bob", ADD_TO, "Bob: hello"},
        {"Bobby: hi", "Bob", ADD_TO, "Bobby Bob: hi"}, // "Bob" is not among "Bobby"
        {"Bob:hi", "Bob", ADD_TO, "Bob:hi"},           // already there: unchanged
        {"Bob  Alice: x", "alice", ADD_TO, "Bob  Alice: x"},
        {"Bobby Bob: hi", "Bob", REMOVE_FROM, "Bobby: hi"},
        {"Bob: hi", "Bob", REMOVE_FROM, " hi"},
        {"Alice: hi", "Bob", REMOVE_FROM, "Alice: hi"},
        {"Nobody: hi", "Bob", ADD_TO, "Bob: Nobody: hi"}, // not addressees: all of it is the message
    };
    for (const Case& c : cases)
    {
        window->setInputText(c.input);
        window->editAddressees(c.name, c.op);
        EXPECT_EQ(window->inputText(), c.after) << c.input << " / " << c.name;
    }
}

TEST_F(ChatWindowTest, ChatToAddsThePlayerOfASubscriberIdOnce)
{
    window->setInputText("Alice: hi");
    // The second round must find Bob already there and change nothing.
    for (int i = 0; i < 2; ++i)
        window->handleEvent(InputEvent{cmdChatTo, BOB, 0}, 0, 0);
    EXPECT_EQ(window->inputText(), "Alice Bob: hi");
    // No player has this id, so the line stays as it is and the trace names the id.
    window->handleEvent(InputEvent{cmdChatTo, 4242, 0}, 0, 0);
    EXPECT_EQ(window->inputText(), "Alice Bob: hi");
    EXPECT_NE(traced().find("Could not lookup a name for subId == 4242"), std::string::npos);
}

TEST_F(ChatWindowTest, NamesCompleteChannelsFirstThenContactsAndWrapOnce)
{
    struct Step
    {
        const char* prefix; ///< null: the next candidate
        bool backwards;
        const char* answer; ///< null: nothing
    };
    // The steps share one running search, so their order matters: a null prefix goes on from the
    // answer before it. After "bo" gives Bob, the next is Bobby, and one step back is Bob again. A
    // search begun backwards starts at the last match, so "AL" gives Alice before ALLIES. An empty
    // prefix matches the first name of the list.
    const Step steps[] = {
        {"ev", false, "EVERYONE"}, {nullptr, false, "Evan"}, {nullptr, false, "EVERYONE"}, // wrapped
        {"bo", false, "Bob"},      {nullptr, false, "Bobby"}, {nullptr, true, "Bob"},
        {"AL", true, "Alice"},     {nullptr, true, "ALLIES"}, {"zed", false, nullptr},
        {"", false, "BATTLE"},
    };
    for (const Step& s : steps)
    {
        const char* got = completeChatName(s.prefix, s.prefix ? int(std::strlen(s.prefix)) : 0, s.backwards);
        // EXPECT_STREQ takes two null pointers as equal, which is how the row for "zed" passes.
        EXPECT_STREQ(got, s.answer) << (s.prefix ? s.prefix : "(next)");
    }
    // Tab in the input line completes the word after the colon.
    window->setInputText("Alice: ev");
    // 9 is the character code of Tab.
    window->input->handleEvent(InputEvent{9, 0, 0}, 0, 0);
    EXPECT_EQ(window->inputText(), "Alice: EVERYONE");
}

TEST_F(ChatWindowTest, AHostileLineIsShownAsTextAndRunsPlaysAndLinksNothing)
{
    const int pending = pendingInputEvents();
    // The line mixes a sound, a link around "click", a colour, a picture, a control character and
    // a command. The words, the colour and the picture should survive, the rest should do nothing.
    receive(packet(BOB, "Bob> ~[Wsiren.wav]~[T3]click~[T0] ~1~rred~[Inugget.B0] ~[Mx]\a.quit"));
    const std::vector<RunData> runs = lastRuns();
    std::string text;
    for (const RunData& r : runs)
    {
        text += r.text;
        EXPECT_EQ(r.link, 0) << r;
    }
    EXPECT_EQ(text, "Bob> click red<pic " + std::to_string(nuggetType) + ".2> .quit");
    const auto red = std::find_if(runs.begin(), runs.end(), [](const RunData& r) { return r.text == "red"; });
    // Stops the test before the iterator is read if no run is exactly "red".
    ASSERT_NE(red, runs.end());
    EXPECT_EQ(red->colour, INK_RED) << "colours stay";
    EXPECT_EQ(pendingInputEvents(), pending) << "no command was posted";
    // The same ".quit" typed by the player does post its command.
    enter(".quit");
    // The event is counted and not delivered, so the command does not run within the test.
    EXPECT_EQ(pendingInputEvents(), pending + 1);
}

TEST_F(ChatWindowTest, ReceivedLinesOfOtherFormatsOrIgnoredSendersAreDropped)
{
    struct Case
    {
        int32_t sender;
        int flags, version;
        bool shown;
    };
    const Case cases[] = {
        {BOB, CHAT_FLAG_ASCII, CHAT_PACKET_VERSION, true},
        {BOB, CHAT_FLAG_ASCII, CHAT_PACKET_VERSION + 1, false},
        {BOB, 2, CHAT_PACKET_VERSION, false},
        {ALICE, CHAT_FLAG_ASCII, CHAT_PACKET_VERSION, false}, // ignored
        {BOBBY, CHAT_FLAG_ASCII, CHAT_PACKET_VERSION, true},
        {ME, CHAT_FLAG_ASCII, CHAT_PACKET_VERSION, true},
    };
    ignoreSubId(ALICE);
    for (const Case& c : cases)
    {
        // Emptied for every row, so that an empty history afterwards can only mean the line was
        // dropped.
        clearChatText();
        receive(packet(c.sender, "a line", c.flags, c.version));
        EXPECT_EQ(history(), c.shown ? "a line\n" : "") << c.sender << " " << c.flags << " " << c.version;
    }
    unignoreSubId(ALICE);
    receive(packet(ALICE, "heard again"));
    // The first line is left from the last row of the loop, which was shown. Lines Alice sent
    // while ignored do not turn up later.
    EXPECT_EQ(history(), "a line\nheard again\n");
}

TEST_F(ChatWindowTest, ANoticeIsShownOnlyWhenItsNewsAreNewerAndTheirTimeIsSaved)
{
    const std::string key = newsTimeKey();
    EXPECT_EQ(key, "LAN СерверNewsTime");
    // The stored time is written as a config line and then loaded, the way it comes back from an
    // earlier session. The rows below count on starting from 7.
    setKeyword((key + "=\"7\"").c_str());
    loadNewsTime();
    ASSERT_EQ(currentNewsTime(), 7);
    struct Case
    {
        const char* text;
        int newsTime, nameBytes;
        bool shown;
        int stored;
    };
    // The rows build on one another: 5 and 7 are not above the stored 7, while 8 is and replaces
    // it. The short name carries 3, and the stored 8 shows that it was not taken.
    const Case cases[] = {
        {"old news", 5, 8, false, 7},
        {"same news", 7, 8, false, 7},
        {"fresh news", 8, 8, true, 8},
        {"short name", 3, 5, true, 8}, // too short for a time: shown, nothing read
    };
    for (const Case& c : cases)
    {
        const int before = openTellGumpHandle();
        receive(notice(c.text, c.newsTime, c.nameBytes));
        const Gump* box = findGump(openTellGumpHandle());
        // A notice counts as shown if the handle of the open box has changed. The type is tested
        // before the cast, so the text is read from a TellGump and nothing else.
        const bool shown = openTellGumpHandle() != before && box && box->gumpType == GUMP_TYPE_TELL &&
                           static_cast<const TellGump*>(box)->text.find(c.text) != std::string::npos;
        EXPECT_EQ(shown, c.shown) << c.text;
        EXPECT_EQ(currentNewsTime(), c.stored) << c.text;
        // The new time has to reach the config too, not just the value in memory.
        EXPECT_EQ(getConfigInt(key.c_str()), c.stored) << c.text;
    }
    EXPECT_EQ(history(), "") << "notices are not chat lines";
}

TEST_F(ChatWindowTest, TheScrollKeysMoveThePane)
{
    for (int i = 0; i < 60; ++i)
        chatPrintf("line %d\n", i);
    ChatGump& w = *window;
    ASSERT_TRUE(w.pane->isAtEnd());
    const int end = w.pane->scrollPosition();
    // With more than two window heights to scroll, the page steps below stay clear of both ends
    // and show their full length.
    ASSERT_GT(end, 2 * int(w.height));
    struct Step
    {
        int32_t key;
        int position; ///< from the end when negative and not -1
    };
    // Sends the key to the window itself and returns the new position. Each expectation starts
    // from the one before: 0, then 5, then 5 plus a page, then back up by 5.
    auto press = [&](int32_t key) {
        w.handleEvent(InputEvent{key, 0, 0}, 0, 0);
        return w.pane->scrollPosition();
    };
    EXPECT_EQ(press(keyCode(0x24)), 0);                           // Home
    EXPECT_EQ(press(keyCode(0x28)), 5);                           // Down
    EXPECT_EQ(press(keyCode(0x22)), 5 + int(w.height));           // Page Down
    EXPECT_EQ(press(keyCode(0x26)), int(w.height));               // Up
    EXPECT_EQ(press(keyCode(0x23)), end);                         // End
    EXPECT_EQ(press(keyCode(0x21)), end - int(w.height));         // Page Up
    EXPECT_EQ(press(keyCode(0x21) | IE_RELEASE), end - int(w.height)) << "releases do nothing";
}

TEST_F(ChatWindowTest, ClearEmptiesTheHistoryAndLinesFromElsewhereKeepTheirOwnStyle)
{
    chatPrintf("from %s\n", "the game");
    TextContext tan = plain(CHAT_FONT, INK_TAN);
    chatPrintfAs(tan, "traced\n");
    EXPECT_EQ(history(), "from the game\ntraced\n");
    EXPECT_EQ(lastRuns().at(0).colour, INK_TAN);
    enter(".clear");
    // Unlike ".quit", this command has taken effect when enter returns, and it leaves no line of
    // its own.
    EXPECT_EQ(history(), "");
}

TEST(ChatRankIcons, TheMajorRankIsACrownAndTheMinorStepABar)
{
    const struct
    {
        // The rank is divided by minorSteps: the quotient picks the crown, none for 0, and the
        // remainder the bar. 13 by 4 gives 3 and 1, so C2 and B1. 99 is first held at 15, which
        // gives 3 and 3. A negative rank has no icons.
        int rank, minorSteps, highest;
        const char* icons;
    } cases[] = {
        {7, 4, 15, "~[Iicon.C0]~[Iicon.B3]"},
        {3, 4, 15, "~[Iicon.B3]"},
        {0, 4, 15, "~[Iicon.B0]"},
        {13, 4, 15, "~[Iicon.C2]~[Iicon.B1]"},
        {99, 4, 15, "~[Iicon.C2]~[Iicon.B3]"}, // held at the highest rank
        {-1, 4, 15, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatRankIcons(c.rank, c.minorSteps, c.highest), c.icons) << c.rank;
}

TEST_F(ChatWindowTest, TheChatLogGetsADatedHeaderAndEveryLineAndIsAppendedTo)
{
    openChatLog("chat.log");
    // The log gets plain text: the colour and the sound are gone and "Bob> hi" is left.
    receive(packet(BOB, "Bob> ~r~[Wsiren.wav]hi"));
    chatPrintf("%s\n", "a notice");
    openChatLog("");
    chatPrintf("not logged\n");
    // Opening the same file again adds a second header after the old lines. The line printed while
    // the log was closed must not be in it.
    openChatLog("chat.log");
    receive(packet(BOB, "again"));
    openChatLog("");

    // Read after the log is closed, so that its lines have reached the disk, and as binary, so
    // that line ends are compared as written.
    std::ifstream in("chat.log", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string rule = "---------------------------";
    // The day may be padded with a space, so its first place takes a blank or a digit.
    const std::string header = "\n" + rule + "\nLog [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n" + rule + "\n";
    const std::regex whole(header + "Bob> hi\na notice\n" + header + "again\n");
    // The match must cover the whole file, so any extra line fails it. So would a chat.log left
    // from an earlier run, since opening appends.
    EXPECT_TRUE(std::regex_match(s.str(), whole)) << s.str();
}

} // namespace
} // namespace uitest
