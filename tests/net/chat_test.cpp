/// @file The chat system: typed lines to their addressees and the line that goes out,
/// the dot commands, the check of addressee names, received text made safe, and the
/// game server's relay with its sender check, over the loopback in one process.
#include "catalogue_support.h"
#include "chat_battle.h"

#include "core/ConfigInterface.h"
#include "core/config.h"
#include "core/fortIdentity.h"
#include "core/state.h"
#include "net/chat.h"
#include "net/lobbyLists.h"
#include "net/monitor.h"
#include "core/options.h"

#include <cstdlib>
#include <cstring>

using namespace nettest;

namespace
{

using namespace chattest;

// Carol's id belongs to a lobby contact with no player slot, so the tests can tell "everyone",
// which reaches her, from BATTLE and ALLIES, which don't.
constexpr int CAROL = 400;

/// The battle, and Carol, a contact of the lobby only.
class ChatTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The configuration is emptied first because seatChatBattle appends its chatFormat entry
        // to whatever is there.
        theConfiguration.clear();
        seatChatBattle();
        // Carol must come after seatChatBattle, which clears the contact list before it adds Bob
        // and Alice.
        addContact(CAROL, "Carol", CONTACT_PRESENT);
    }
    void TearDown() override
    {
        // A test may already have shut the chat system down, so leaveChatBattle, and the
        // shutdownChatSystem call in it, must stand being run a second time.
        leaveChatBattle();
        theConfiguration.clear();
    }
    // The pointer is followed without a check, so this may be called only while a chat system
    // exists: after SetUp and before any shutdownChatSystem.
    static Chat& chat() { return *TheChatSystem; }
};

using Ids = std::vector<int32_t>;

TEST_F(ChatTest, TypedLinesReachTheirAddresseesAndTheSenderWithTheLineTheGameBuilds)
{
    struct Case
    {
        const char* typed;
        // Compared in order as well as content: the sender's own id comes last, after the other
        // addressees.
        Ids recipients;
        const char* line;
    };
    // The line names only the first typed addressee, so "Bob Alice:" gives "(to Bob)" though both
    // receive it, and a channel gives no "(to ...)" at all. BATTLE finds Bob and ALLIES finds
    // Alice by their contact flags. A leading "!" makes an emote, which drops both "> " and the
    // addressee. Digit escapes such as ~1 and ~6 vanish, while the doubled tilde in "~~1kept"
    // shields the digit after it.
    const Case cases[] = {
        {"Bob Alice: hi there\n", {BOB, ALICE, ME}, "Me (to Bob)> hi there\n"},
        {"  alice  :  spaced", {ALICE, ME}, "Me (to Alice)> spaced"},
        {"BATTLE: go", {BOB, ME}, "Me> go"},
        {"ALLIES Bob: both", {BOB, ALICE, ME}, "Me> both"},
        {"everyone: all", {BOB, ALICE, CAROL, ME}, "Me> all"},
        // A word that is nobody sends the whole line, as typed, to everyone present.
        {"Bobx: hi", {BOB, ALICE, CAROL, ME}, "Me> Bobx: hi"},
        {"hello", {BOB, ALICE, CAROL, ME}, "Me> hello"},
        {"!waves", {BOB, ALICE, CAROL, ME}, "Me waves"},
        {"Bob: !nods", {BOB, ME}, "Me nods"},
        {"a ~1bold ~6move ~~1kept", {BOB, ALICE, CAROL, ME}, "Me> a bold move ~~1kept"},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so a line left by the case before can't pass for this one's.
        chat().lastLine.clear();
        chat().parseLine(c.typed);
        EXPECT_EQ(chat().recipients, c.recipients) << c.typed;
        EXPECT_EQ(chat().lastLine, c.line) << c.typed;
    }
}

TEST_F(ChatTest, TheHeaderAndPrefixGoFirstAndLoseTheirFontEscapes)
{
    chat().setHeader("~[Iicon.B1]");
    // The prefix is cut at 15 characters: three escapes of two characters make 6, and "prefix-lo"
    // makes the other 9. The digit escape ~3 counts towards that length and stays in the stored
    // prefix; it is dropped only when a line is built, hence "~r~Eprefix-lo" in the line below.
    chat().setPrefix("~r~3~Eprefix-longer-than-fifteen");
    EXPECT_EQ(chat().getPrefix(), "~r~3~Eprefix-lo");
    chat().parseLine("hi");
    EXPECT_EQ(chat().lastLine, "~[Iicon.B1]~r~Eprefix-loMe> hi");
    // The prefix given here stands in for the stored one for this line alone, while the header
    // still goes in front.
    sendChatAs("~g", "Bob: monitored", false);
    EXPECT_EQ(chat().lastLine, "~[Iicon.B1]~gMe (to Bob)> monitored");
    EXPECT_EQ(chat().getPrefix(), "~r~3~Eprefix-lo") << "the prefix is put back";
}

TEST_F(ChatTest, AnEmptyMessageSendsNothing)
{
    for (const char* typed : {"Bob:", "Bob:   ", "", "   "})
    {
        // A marker rather than an empty string, so that a line built and left empty would be
        // noticed as well as one with text.
        chat().lastLine = "none";
        chat().parseLine(typed);
        EXPECT_EQ(chat().lastLine, "none") << '"' << typed << '"';
    }
}

// The log shared by the two command handlers; a test clears it before each line it types. The
// letter tells which handler ran, and the rest is the argument exactly as it was handed over.
std::vector<std::string> calls;
int recordA(const char* a)
{
    calls.push_back(std::string("a:") + a);
    return 0;
}
int failB(const char* a)
{
    calls.push_back(std::string("b:") + a);
    // A result other than 0, to show that it doesn't stop the commands after it: in ".ALPHA x;
    // .beta y;.alpha" the last command still runs.
    return 0x2a;
}
// Registered before any test runs, as the game's own commands are: the table lives as
// long as the program.
const bool testCommandsRegistered =
    registerChatCommand("alpha", recordA, 1) + registerChatCommand("BETA", failB, 0) == 2;

TEST_F(ChatTest, DotCommandsRunInTurnAndWhatIsNoCommandIsSaid)
{
    ASSERT_TRUE(testCommandsRegistered);
    struct Case
    {
        const char* typed;
        std::vector<std::string> calls;
        const char* said; ///< the line sent, "" for none
    };
    // Arguments keep the space that follows the command's name, hence "a: one", and names match in
    // any case. The first piece that is no command ends the run and is sent with its leading
    // space, which gives the two blanks in "Me>  then said". A dot further inside the text starts
    // nothing, but one right after "Bob:" does, and then nothing is sent to Bob.
    const Case cases[] = {
        {".alpha one", {"a: one"}, ""},
        {".ALPHA x; .beta y;.alpha", {"a: x", "b: y", "a:"}, ""},
        {".alpha first; then said", {"a: first"}, "Me>  then said"}, // the rest as it stands
        {".foo bar", {}, "Me> .foo bar"},
        {"hello .alpha", {}, "Me> hello .alpha"},
        {"Bob: .alpha to bob", {"a: to bob"}, ""},
    };
    for (const Case& c : cases)
    {
        calls.clear();
        chat().lastLine.clear();
        chat().parseLine(c.typed);
        EXPECT_EQ(calls, c.calls) << c.typed;
        EXPECT_EQ(chat().lastLine, c.said) << c.typed;
    }
    // Monitor lines are said, never run.
    calls.clear();
    sendChatAs("", "Bob: .alpha now", false);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(chat().lastLine, "Me (to Bob)> .alpha now");
}

TEST_F(ChatTest, TheFormatCommandSetsThePrefixAndTheOption)
{
    struct Case
    {
        const char* typed;
        const char* prefix;
    };
    // The cases build on each other and must keep their order: the refused "plain" expects the
    // "~g~B" that the case before it set. The format ends at the first blank, and digit escapes
    // are dropped, so "~3" alone is accepted and leaves an empty prefix.
    const Case cases[] = {
        {".format ~r~E", "~r~E"},
        {".format ~3", ""},
        {".format ~g~2~B trailing words", "~g~B"},
        {".format plain", "~g~B"}, // refused: the prefix stays
    };
    for (const Case& c : cases)
    {
        chat().parseLine(c.typed);
        EXPECT_EQ(chat().getPrefix(), c.prefix) << c.typed;
        EXPECT_STREQ(getConfigString("chatFormat"), c.prefix) << c.typed;
    }
    chat().parseLine("hi");
    EXPECT_EQ(chat().lastLine, "~g~BMe> hi");
}

TEST_F(ChatTest, AFullCommandTableRefusesMore)
{
    // Filled in a process of its own, so the other tests keep room for their commands.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, whose exit code carries the result back. The loop
    // ends at the first refusal. It must add fewer than MAX_CHAT_COMMANDS, because "alpha" and
    // "BETA" already hold places by then. _Exit leaves without running static destructors or exit
    // handlers.
    EXPECT_EXIT(
        {
            int added = 0;
            while (registerChatCommand(("filler" + std::to_string(added)).c_str(), recordA, 0))
                ++added;
            const bool refused = registerChatCommand("late", recordA, 0) == 0;
            std::_Exit(added > 0 && added < MAX_CHAT_COMMANDS && refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ChatTest, AddresseeNamesAreValidWhenEveryWordIsAPlayerOrAChannel)
{
    // One unknown word spoils the whole list, as in "Bob Nobody", and a list without words is not
    // valid either. Channel names must be complete, so "BAT" does not stand for BATTLE.
    const std::pair<const char*, int> cases[] = {
        {"Bob", 1}, {"bob ALICE", 1}, {"BATTLE Carol", 1}, {"Me", 1}, {"Bob Nobody", 0}, {"", 0}, {"  ", 0},
        {"BAT", 0},
    };
    for (auto [names, valid] : cases)
        EXPECT_EQ(validateChatRecipients(names), valid) << names;
    shutdownChatSystem();
    EXPECT_EQ(validateChatRecipients("Bob"), 0) << "without a chat system";
}

TEST(ChatTextTest, ReceivedTextKeepsColoursAndPicturesButPlaysLinksAndRunsNothing)
{
    // An escape is removed as a unit. In "~\x01[Wsneaky.wav]" the tilde goes together with the
    // control character; dropping the control character alone would join the tilde to the bracket
    // and make a working link. A link that is never closed takes the rest of the text with it, and
    // of the control characters shown only the newline stays.
    const std::pair<const char*, const char*> cases[] = {
        {"~[Iicon.C0]~[Iicon.B3]Me> hi", "~[Iicon.C0]~[Iicon.B3]Me> hi"},
        {"~r~E~Bred ~Nplain", "~r~E~Bred ~Nplain"},
        {"a~[WbigImpact.wav]b", "ab"},
        {"click ~[T7]here~[T0]", "click here"},
        {"~[ Wspaced.wav]~[xyz]", ""},
        {"~0~1~2~3~4~5~6font", "font"},
        {"~~[Wliteral]", "~~[Wliteral]"},
        {"~\x01[Wsneaky.wav]", "[Wsneaky.wav]"},
        {"bell\a and tab\t and\r\nline", "bell and tab and\nline"},
        {"~[Iicon.\nC0]", ""},
        {"open ~[Wnever", "open "},
        {"trailing ~", "trailing "},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(sanitizeChatText(in), out) << in;
}

// --- the game server's relay -------------------------------------------------------------

class ChatRelayTest : public ChatTest
{
protected:
    void SetUp() override
    {
        useFakeClock();
        registerCatalogueRecorders();
        // The chat type gets the real handler here, since it is the relay itself that these tests
        // watch.
        registerPacketHandler(MxChat::TYPE, handleChatPacket);
        ChatTest::SetUp();
        // Relaying is the game server's work, so this process takes that part once the battle is
        // seated.
        server = boss = 1;
    }
    void TearDown() override
    {
        ChatTest::TearDown();
        closeCatalogueRecorders();
        useRealClock();
    }
    static void pump()
    {
        // One round is not enough: a copy that the handler queues while a round pumps can leave
        // only with the flush of a later round.
        for (int i = 0; i < 3; ++i)
        {
            advanceMs(10);
            flushTransceivers();
            pumpTransceivers();
        }
    }
    /// A chat packet as a player's program builds it.
    static std::vector<uint8_t> line(int32_t sender, const char* text, const Ids& to, int flags = CHAT_FLAG_ASCII)
    {
        // The buffer is larger than these lines need; it is cut to the packet's own length once
        // the text and addressees are in, as both of them decide that length.
        std::vector<uint8_t> b(512);
        MxChat p(b.data(), int(b.size()));
        p.packet()->setVersion(CHAT_PACKET_VERSION);
        p.flags(uint8_t(flags));
        p.senderSubscriberId(sender);
        // The name is "Bob" whatever the sender id, so a refusal can't come from a name that
        // differs between cases.
        p.nameText("Bob");
        p.textText(text);
        // The count has to be set before the entries, which are written into the room it makes.
        p.addresseesResize(int(to.size()));
        for (size_t i = 0; i < to.size(); ++i)
            p.addressees(int(i), to[i]);
        b.resize(size_t(p.length()));
        return b;
    }
    /// The chat packets a peer was sent: (text, addressees).
    static std::vector<std::pair<std::string, Ids>> chatsTo(RawPeers& peers, int id)
    {
        std::vector<std::pair<std::string, Ids>> out;
        for (std::vector<uint8_t>& b : splitPackets(peers.take(id)))
        {
            MxChat c(MxPacket::at(b.data()));
            // Byte 1 of the header is the packet type; a peer may be sent other packets too, and
            // their fields must not be read as chat.
            if (b[1] != MxChat::TYPE)
                continue;
            char text[256];
            c.textText(text, sizeof text);
            Ids to;
            for (int i = 0; i < c.addresseesCount(); ++i)
                to.push_back(c.addressees(i));
            out.emplace_back(text, to);
        }
        return out;
    }
};

TEST_F(ChatRelayTest, EachAddresseeGetsOneCopyAndASenderWhoIsNotThePlayerIsRefused)
{
    RawPeers peers(7861);
    for (int id : {2, 3})
        peers.add(id);
    struct Case
    {
        int32_t sender;
        int flags;
        Ids to;
        size_t toBob, toAlice;
    };
    // All of these go out over Bob's connection. In the first, Alice is named twice and still gets
    // one copy, 999 and 0 reach nobody, and Bob gets a copy of his own line because he named
    // himself. The others are dropped whole: the sender id must be that of the connection's
    // player, and the notice flag is refused even when the id is right.
    const Case cases[] = {
        {BOB, CHAT_FLAG_ASCII, {ALICE, ALICE, 999, BOB, 0}, 1, 1},
        {ALICE, CHAT_FLAG_ASCII, {ALICE, BOB}, 0, 0},                   // a forged sender
        {BOB, CHAT_FLAG_ASCII | CHAT_FLAG_NOTICE, {ALICE, BOB}, 0, 0}, // a player's "notice"
        {0, CHAT_FLAG_ASCII | CHAT_FLAG_NOTICE, {ALICE}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sender);
        peers.send(2, line(c.sender, "Bob> hi", c.to, c.flags));
        pump();
        const auto bob = chatsTo(peers, 2), alice = chatsTo(peers, 3);
        EXPECT_EQ(bob.size(), c.toBob);
        ASSERT_EQ(alice.size(), c.toAlice);
        for (const auto& [text, to] : alice)
        {
            EXPECT_EQ(text, "Bob> hi");
            EXPECT_EQ(to, Ids{ALICE}) << "each copy names its addressee alone";
        }
    }
}

TEST_F(ChatRelayTest, ALineOfTheHostsOwnPlayerGoesToTheOthersOverTheirConnections)
{
    RawPeers peers(7862);
    for (int id : {2, 3})
        peers.add(id);
    // The host's player reaches its own server over the loopback as player 1.
    peers.add(1);
    peers.send(1, line(ME, "Me> team", {BOB, ALICE, ME}));
    pump();
    EXPECT_EQ(chatsTo(peers, 2).size(), 1u);
    EXPECT_EQ(chatsTo(peers, 3).size(), 1u);
    EXPECT_TRUE(chatsTo(peers, 1).empty()) << "the local copy is shown, not sent back";
}

} // namespace

// --- monitor alerts ---------------------------------------------------------------------------

class MonitorTest : public ChatTest
{
protected:
    void SetUp() override
    {
        useFakeClock();
        ChatTest::SetUp();
        theConfiguration.append("monitorFormat = \"~g\"");
        // Both entries go in after ChatTest::SetUp, which empties the configuration.
        theConfiguration.append("monitorMessage = \"welcome\"");
        monitorOption = alertOption = 0;
        // A tick with both options off drops any schedule still held from earlier.
        monitorTick();
    }
    void TearDown() override
    {
        monitorOption = alertOption = 0;
        monitorTick();
        ChatTest::TearDown();
        useRealClock();
    }
    /// Runs the tick for that many seconds, a frame every half second; answers the
    /// lines sent meanwhile.
    std::vector<std::string> run(double seconds)
    {
        std::vector<std::string> lines;
        for (double t = 0; t < seconds; t += 0.5)
        {
            advanceMs(500);
            // Cleared before each tick, so text found afterwards was sent by that very tick.
            chat().lastLine.clear();
            monitorTick();
            if (!chat().lastLine.empty())
                lines.push_back(chat().lastLine);
        }
        return lines;
    }
};

TEST_F(MonitorTest, TheTimeLineComesEveryThreeMinutesWhileAnOptionIsOn)
{
    EXPECT_TRUE(run(400).empty()) << "both options off";
    monitorOption = 1;
    // 179 s stop just short of the 180 s interval and the next 2 s cross it, so exactly one line
    // falls in them; the 180 s after that hold one more.
    EXPECT_TRUE(run(179).empty());
    const std::vector<std::string> lines = run(2);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("~gMe ", 0), 0u) << lines[0] << ": an emote of the local player";
    EXPECT_EQ(chat().recipients, Ids{ME});
    EXPECT_EQ(run(180).size(), 1u);
    monitorOption = 0;
    // The options are looked at only in the tick, so at least one must pass with both off before
    // the schedule is cleared.
    run(1);
    EXPECT_EQ(monitorDueTime(), 0.0) << "switching off clears the schedule";
    alertOption = 1;
    EXPECT_TRUE(run(179).empty()) << "switched on again, the first line is 180 s away";
    EXPECT_EQ(run(2).size(), 1u);
}

TEST_F(MonitorTest, ArrivingPlayersAreGreetedAndNoHandleAddressesAnyoneElse)
{
    struct Case
    {
        int monitor;
        const char* handle;
        const char* line; ///< "" for none
    };
    // A greeting needs monitorOption; alertOption is on throughout and doesn't bring one by
    // itself. The handle must be a single plain name, since a colon or a second word in it would
    // be read as addressees or as part of the message. The greeting adds the newline that the
    // configured text lacks.
    const Case cases[] = {
        {1, "Bob", "~gMe (to Bob)> welcome\n"},
        {1, "me", "~gMe> welcome\n"},
        {0, "Bob", ""},
        {1, "EVERYONE: buy gold", ""},
        {1, "Alice Bob", ""},
        {1, "Bob:.quit", ""},
        {1, nullptr, ""},
    };
    for (const Case& c : cases)
    {
        monitorOption = c.monitor;
        alertOption = 1;
        chat().lastLine.clear();
        sendMonitorMessage(c.handle);
        EXPECT_EQ(chat().lastLine, c.line) << (c.handle ? c.handle : "null");
    }
    monitorOption = 1;
    setConfigString("monitorMessage", "");
    chat().lastLine.clear();
    sendMonitorMessage("Bob");
    EXPECT_EQ(chat().lastLine, "") << "an empty greeting sends nothing";
}
