/// @file The debug flags over the loopback in one process: the packet a player who logs
/// in is sent, byte by byte; the flags it carries taken by a client from its game server
/// and refused from any other peer or at any other length; debug command lines, which
/// the game server takes and ignores.
#include "catalogue_support.h"

#include "core/debugFlags.h"

#include <array>

using namespace nettest;

namespace
{

using Flags = std::array<int32_t, 7>;

Flags currentFlags()
{
    return {debugGeneratorTimer, debugHackMove, debugNoDamage,    shootMyFriends,
            debugFillAmount,     combatGumpColumns, combatGumpRows};
}

void setFlags(const Flags& f)
{
    debugGeneratorTimer = f[0], debugHackMove = f[1], debugNoDamage = f[2], shootMyFriends = f[3];
    debugFillAmount = f[4], combatGumpColumns = f[5], combatGumpRows = f[6];
}

const Flags kInitial = {1, 0, 0, 0, 0, 1, 8};
const Flags kOther = {-2, 1, 1, 1, 100000, 3, 12};

class DebugFlagsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useFakeClock();
        setUpRegistry();
        registerPackets();
        initTransceivers();
        setLatencyProfile(nullptr);
        setFlags(kInitial);
    }
    void TearDown() override
    {
        setFlags(kInitial);
        closeCatalogueRecorders();
        useRealClock();
    }
    static void pump()
    {
        for (int i = 0; i < 2; ++i)
        {
            advanceMs(10);
            flushTransceivers();
            pumpTransceivers();
        }
    }
    /// What the game server sends a logged-in player 3 for the flags as they stand.
    static std::vector<uint8_t> sentToPlayer(RawPeers& peers)
    {
        server = 1;
        getPlayer(3)->flags = PF_LOGGED_IN;
        sendDebugFlags(3);
        flushTransceivers();
        const auto packets = splitPackets(peers.take(3));
        server = 0;
        getPlayer(3)->flags = 0;
        return packets.size() == 1 ? packets[0] : std::vector<uint8_t>{};
    }
};

TEST_F(DebugFlagsTest, APlayerIsSentTheSevenFlagsAndAClientTakesThemFromItsGameServer)
{
    RawPeers peers(7850);
    peers.add(3);
    peers.add(GAME_SERVER_ID);
    // The values every peer starts with, after the header (version 1, type 50, length 32).
    const std::vector<uint8_t> initial = {1, 50, 32, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0};
    EXPECT_EQ(sentToPlayer(peers), initial);

    setFlags(kOther);
    const std::vector<uint8_t> other = sentToPlayer(peers);
    ASSERT_EQ(other.size(), 32u);
    EXPECT_EQ(std::vector<uint8_t>(other.begin() + 4, other.begin() + 8), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(std::vector<uint8_t>(other.begin() + 20, other.begin() + 24), (std::vector<uint8_t>{0xA0, 0x86, 0x01, 0}));

    // The same bytes reach a client from its game server over the loopback, and the
    // host's own player over its loopback connection 9.
    for (int onServer : {0, 1})
    {
        setFlags(kInitial);
        server = onServer;
        peers.send(GAME_SERVER_ID, other);
        pump();
        EXPECT_EQ(currentFlags(), kOther) << (onServer ? "the host's own player" : "a client");
    }
}

TEST_F(DebugFlagsTest, FlagsFromAnyOtherPeerOrAtAnyOtherLengthChangeNothing)
{
    RawPeers peers(7851);
    for (int id : {3, int{GAME_SERVER_ID}, int{ROOT_SERVER_ID}, int{CHALLENGE_SERVER_ID}})
        peers.add(id);
    const int pending = peers.add(-1);
    setFlags(kOther);
    const std::vector<uint8_t> packet = sentToPlayer(peers);
    ASSERT_EQ(packet.size(), 32u);
    setFlags(kInitial);

    auto withLength = [&](size_t length) {
        std::vector<uint8_t> b = packet;
        b.resize(length, 0);
        b[2] = uint8_t(length);
        return b;
    };
    struct Case
    {
        const char* what;
        int from;
        bool onServer;
        std::vector<uint8_t> bytes;
        const char* traced;
    } cases[] = {
        {"a player, to its client", 3, false, packet, "refused"},
        {"a player, to the game server", 3, true, packet, "refused"},
        {"the root server", ROOT_SERVER_ID, false, packet, "refused"},
        {"the challenge server", CHALLENGE_SERVER_ID, false, packet, "refused"},
        {"a connection not logged in", pending, true, packet, "refused"},
        {"the game server, four bytes short", GAME_SERVER_ID, false, withLength(28), "failed length validation"},
        {"the game server, four bytes over", GAME_SERVER_ID, false, withLength(36), "failed length validation"},
        {"the game server, a bare header", GAME_SERVER_ID, false, withLength(4), "failed length validation"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        traceLines.clear();
        server = c.onServer ? 1 : 0;
        peers.send(c.from, c.bytes);
        pump();
        EXPECT_EQ(currentFlags(), kInitial);
        EXPECT_TRUE(traced(c.traced));
    }
    server = 0;
    // The stream goes on: the right packet from the game server still arrives.
    peers.send(GAME_SERVER_ID, packet);
    pump();
    EXPECT_EQ(currentFlags(), kOther);
}

TEST_F(DebugFlagsTest, TheGameServerTakesADebugCommandLineAndDoesNothingWithIt)
{
    RawPeers peers(7852);
    peers.add(3);
    server = 1;
    getPlayer(3)->flags = PF_LOGGED_IN;
    std::vector<uint8_t> b(64);
    MxDebugCommand command(b.data(), int(b.size()));
    command.commandText("nodamage 1");
    b.resize(size_t(command.length()));
    std::vector<uint8_t> lying = b;
    lying[4] = 40; // a count beyond the packet

    for (const std::vector<uint8_t>* bytes : {&b, &lying})
    {
        traceLines.clear();
        peers.send(3, *bytes);
        pump();
        EXPECT_EQ(currentFlags(), kInitial);
        EXPECT_NE(getTransceiver(3), nullptr) << "the player stays connected";
        EXPECT_EQ(getPlayer(3)->flags, uint32_t(PF_LOGGED_IN));
    }
    EXPECT_TRUE(traced("failed count validation")) << "the lying count";
}

} // namespace
