/// @file The tell a game server asks a player to show, over the loopback in one process:
/// the packet's bytes, the tell it opens, and names, arguments and texts that try every
/// reference, tag, escape, directive and link: none of them runs anything.
#include "style_fixture.h"

#include "tests/net/catalogue_support.h"

#include "core/ConfigInterface.h"
#include "ui/ButtonGump.h"
#include "ui/TellGump.h"
#include "ui/ui.h"

#include <fstream>

using namespace uitest;

namespace
{

const char* const TELL_FILE = R"(
OkButton = "$Button=Fine,DoNothing,7"
Greeting = "Hello {param.1} and {param.2}!`n$Button=Thanks,DoNothing,1"
Linked = "See <a href=\"cmd:Config#cheat=1\">this</a>."
Tagged = "Hi<$Config#cheat=1> there"
)";

class TellPackets : public StyleFixture
{
protected:
    void SetUp() override
    {
        StyleFixture::SetUp();
        std::ofstream("tests_tell.cfg") << TELL_FILE;
        theConfiguration.append("missionSpec = \"tests_{local.1}.cfg\"");
        theConfiguration.append("secret = hidden");
        forgetTellTexts();
        initPacketTables();
        registerPackets();
        initTransceivers();
        setLatencyProfile(nullptr);
        peers = std::make_unique<nettest::RawPeers>(7870);
        peers->add(GAME_SERVER_ID);
        peers->add(3);
        postedCommands();
    }
    void TearDown() override
    {
        peers.reset();
        closeAllTransceivers();
        closeAllPendingTransceivers();
        initTransceivers();
        setPacketSenderCheck(nullptr);
        initPacketTables();
        server = boss = 0;
        forgetTellTexts();
        StyleFixture::TearDown();
    }

    /// The packets the game server's sendTellPacket writes to player 3.
    std::vector<std::vector<uint8_t>> sentToPlayer(const char* text)
    {
        server = 1;
        getPlayer(3)->flags = PF_LOGGED_IN;
        sendTellPacket(3, text);
        flushTransceivers();
        getPlayer(3)->flags = 0;
        server = 0;
        return nettest::splitPackets(peers->take(3));
    }
    /// The packet arrives from connection id; answers the tell box it opened, or null.
    TellGump* arrive(int id, const std::vector<uint8_t>& bytes)
    {
        const int before = openTellGumpHandle();
        peers->send(id, bytes);
        for (int i = 0; i < 2; ++i)
        {
            advance(0.01);
            flushTransceivers();
            pumpTransceivers();
        }
        Gump* g = openTellGumpHandle() != before ? findGump(openTellGumpHandle()) : nullptr;
        return g && g->gumpType == GUMP_TYPE_TELL ? static_cast<TellGump*>(g) : nullptr;
    }
    static std::vector<uint8_t> tellPacket(const std::string& text)
    {
        std::vector<uint8_t> b(MxTell::FIXED_SIZE + text.size() + 1);
        MxTell t(b.data(), static_cast<int>(b.size()));
        t.tellText(text.c_str());
        b.resize(size_t(t.packet()->length()));
        return b;
    }

    std::unique_ptr<nettest::RawPeers> peers;
};

TEST_F(TellPackets, TheGameServersTellReachesThePlayerAndOpensThatTell)
{
    const auto packets = sentToPlayer("Greeting(Ann,Bob)");
    ASSERT_EQ(packets.size(), 1u);
    // Version 1, type 112, length 8 + 18, then the length of the text with its zero.
    const std::vector<uint8_t> head = {1, 112, 26, 0, 18, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(packets[0].begin(), packets[0].begin() + 8), head);
    EXPECT_EQ(std::string(packets[0].begin() + 8, packets[0].end()), std::string("Greeting(Ann,Bob)", 18));

    TellGump* box = arrive(GAME_SERVER_ID, packets[0]);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->text.find("Hello Ann and Bob!"), std::string::npos) << box->text;
    ASSERT_EQ(box->numButtons, 1);
    EXPECT_STREQ(box->buttons[0].gump->getLabel(), "Thanks") << "the tell's own directives act";

    // The same packet from anyone but the game server opens nothing.
    EXPECT_EQ(arrive(3, packets[0]), nullptr);

    // A text of 256 bytes or more with its zero does not fit the packet: nothing is sent.
    EXPECT_TRUE(sentToPlayer(std::string(255, 'x').c_str()).empty());
    EXPECT_EQ(sentToPlayer(std::string(254, 'x').c_str()).size(), 1u);
}

TEST_F(TellPackets, NothingInATellAPeerAskedForRunsAConfigurationReferenceACommandOrALink)
{
    struct Case
    {
        const char* name;
        const char* shows; ///< what the box's styled text holds; null: no box
    } const cases[] = {
        // Arguments are shown as they stand, whatever they look like.
        {"Greeting({secret},`n)", "Hello {secret} and `n!"},
        {"Greeting(<$Config#cheat=1>,<a href=cmd:Config#cheat=1>x</a>)",
         "Hello <$Config#cheat=1> and <a href=cmd:Config#cheat=1>x</a>!"},
        {"Greeting(~[Wboom.wav]~[T1]~r,~.)", "Hello ~~[Wboom.wav]~~[T1]~~r and ~~.!"},
        {"Greeting($Button=Win,Config,cheat=1)", "Hello $Button=Win and Config!"},
        {"Greeting($Timeout=0,Config,x $OnExit=a,Run,b)", "Hello $Timeout=0 and Config!"},
        {"Greeting({param.2}", "Hello {param.2} and "},
        // Only a bare name of the tell file: no configuration of another name, no BLANK.
        {"secret", nullptr},
        {"param.1", nullptr},
        {"global.priorTell", nullptr},
        {"tell.Greeting", nullptr},
        {"BLANK", nullptr},
        {"", nullptr},
        // The tell's own command tags and "cmd:" links do not run for a peer either.
        {"Tagged", "Hi there"},
        {"Linked", "See "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TellGump* box = arrive(GAME_SERVER_ID, tellPacket(c.name));
        ASSERT_EQ(box != nullptr, c.shows != nullptr);
        if (box)
        {
            EXPECT_NE(box->text.find(c.shows), std::string::npos) << "[" << box->text << "]";
            std::vector<std::string> labels;
            for (int i = 0; i < box->numButtons; ++i)
                labels.emplace_back(box->buttons[i].gump->getLabel());
            EXPECT_TRUE(labels == std::vector<std::string>{"Thanks"} || labels == std::vector<std::string>{"Fine"})
                << "no button of the peer's words";
            EXPECT_EQ(box->timeoutAt, 0.0);
            EXPECT_FALSE(box->exitAction.isSet());
            // A click on every link number the box may hold follows none of them.
            for (int link = 1; link < 40; ++link)
                box->handleEvent(InputEvent{cmdSTGTextLeftClicked, box->textGump->uniqueHandle, link}, 0, 0);
            box->kill();
            flushGumpKillList();
        }
        EXPECT_EQ(postedCommands(), "") << "no command was posted";
        EXPECT_EQ(std::string(getConfigString("cheat")), "");
    }
    EXPECT_NE(traced().find("no bare tell name"), std::string::npos);
}

} // namespace
