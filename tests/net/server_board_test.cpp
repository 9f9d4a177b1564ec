/// @file The game server's handlers called as a connection would reach them: a table
/// of logins, reconnects, ready and start packets that are refused leave every record
/// as it was; the ready handshake and the start flag.
#include "world/squid_fixture.h"

#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/serverboard.h"

#include <filesystem>
#include <functional>

using namespace squidtest;

namespace
{

class ServerBoardTest : public SquidTest
{
protected:
    // Slots 1 to 3 are assigned to subscribers 2001 to 2003, but only 1 and 2 are logged in. Slot
    // 3 is the case of an expected player who has never arrived. The board's counters are global,
    // so they are reset before each test.
    void SetUp() override
    {
        SquidTest::SetUp();
        std::filesystem::create_directories("d");
        initPlayers();
        resetServerBoard();
        inBattleMode = 1;
        for (int id = 1; id <= 3; ++id)
            getPlayer(id)->subId = 2000 + id;
        getPlayer(1)->flags = PF_LOGGED_IN | PF_EVER_LOGGED_IN;
        getPlayer(2)->flags = PF_LOGGED_IN | PF_EVER_LOGGED_IN;
        setMyPlayerId(1, 1);
    }
    void TearDown() override
    {
        inBattleMode = 0;
        initPlayers();
        SquidTest::TearDown();
    }
    static std::vector<uint32_t> flags()
    {
        std::vector<uint32_t> out;
        for (int id = 0; id < MAX_PLAYERS; ++id)
            out.push_back(getPlayer(id)->flags);
        return out;
    }
};

struct Built
{
    uint8_t buffer[256] = {};
    MxPacket* packet() { return MxPacket::at(buffer); }
};

// The fort file is given a length of zero, so a first login with this packet brings no fort.
Built login(int subId)
{
    Built b;
    MxLoginRequest r(b.buffer, sizeof b.buffer);
    r.subscriberId(subId);
    r.nameText("Someone");
    r.fortFileResize(0);
    return b;
}

Built reconnect(int subId)
{
    Built b;
    MxReconnect r(b.buffer, sizeof b.buffer);
    r.subscriberId(subId);
    return b;
}

Built ready(int32_t bits)
{
    Built b;
    MxReady r(b.buffer, sizeof b.buffer);
    r.readyBits(bits);
    return b;
}

TEST_F(ServerBoardTest, RefusedLoginsReconnectsAndReadiesChangeNoRecord)
{
    server = boss = 1;
    struct Case
    {
        const char* what;
        // Each case is a call of its own because the handlers and builders differ. The packet is
        // built when send runs and lives until the handler returns.
        std::function<void()> send;
    };
    // Connection -2 is pending and has no player yet. Subscriber 2002 is logged in, 2003 is
    // assigned but never was, and 4242 and 99 belong to no slot. The battle start cases carry a
    // ready packet merely to have one; what differs between them is the sender.
    const Case cases[] = {
        {"a login of an unknown subscriber", [] { handleLoginRequest(-2, nullptr, login(4242).packet()); }},
        {"a login of subscriber 0", [] { handleLoginRequest(-2, nullptr, login(0).packet()); }},
        {"a second login of a logged-in player", [] { handleLoginRequest(-2, nullptr, login(2002).packet()); }},
        {"a first login without a fort", [] { handleLoginRequest(-2, nullptr, login(2003).packet()); }},
        {"a reconnect of a slot never logged in", [] { handleReconnect(-2, nullptr, reconnect(2003).packet()); }},
        {"a reconnect of a logged-in slot", [] { handleReconnect(-2, nullptr, reconnect(2002).packet()); }},
        {"a reconnect of nobody", [] { handleReconnect(-2, nullptr, reconnect(99).packet()); }},
        {"ready from a pending connection", [] { handleReady(-2, nullptr, ready(0x1FE).packet()); }},
        {"ready from a player not logged in", [] { handleReady(3, nullptr, ready(0x1FE).packet()); }},
        {"a battle start from a pending connection", [] { handleBattleStarted(-2, nullptr, ready(0).packet()); }},
        {"a battle start from id 9", [] { handleBattleStarted(GAME_SERVER_ID, nullptr, ready(0).packet()); }},
    };
    for (const Case& c : cases)
    {
        const auto before = flags();
        c.send();
        EXPECT_EQ(flags(), before) << c.what;
        EXPECT_EQ(fortsReceived, 0) << c.what;
    }
}

TEST_F(ServerBoardTest, ReadyFlagsAndTheStart)
{
    server = boss = 1;
    // On the game server the sender is what counts: the packet has no bits set, and still slot 2
    // becomes ready.
    handleReady(2, nullptr, ready(0).packet());
    EXPECT_TRUE(getPlayer(2)->flags & PF_READY);
    handleReady(GAME_SERVER_ID, nullptr, ready(0).packet());
    EXPECT_FALSE(getPlayer(1)->flags & PF_READY) << "the server's own client is not asked";

    startFlag = 0;
    checkAllLoggedIn();
    EXPECT_EQ(startFlag, 0) << "three assigned, none defeated";
    // With 2 and 3 gone only slot 1 is left of the three assigned, and that is enough to set the
    // start flag although nobody new has logged in.
    getPlayer(2)->flags |= PF_GONE;
    getPlayer(3)->flags |= PF_EVER_LOGGED_IN | PF_GONE;
    checkAllLoggedIn();
    EXPECT_EQ(startFlag, 1) << "all but one defeated";

    // On a client: bit 31 starts the battle, the bits of the others make them ready,
    // and the local player answers once.
    server = boss = 0;
    // The flag is cleared and the records are made anew, so that nothing left from the server half
    // can satisfy the checks below.
    startFlag = 0;
    initPlayers();
    setMyPlayerId(2, 2);
    // The value is 0x80000008, bit 31 for the start and bit 3 for slot 3. Bit 2 is not in it, so
    // the ready flag of slot 2 comes from its being the local player. The cast is there because
    // readyBits takes a signed number.
    handleReady(GAME_SERVER_ID, nullptr, ready(static_cast<int32_t>(0x80000000u | (1 << 3))).packet());
    EXPECT_EQ(startFlag, 1);
    EXPECT_TRUE(getPlayer(3)->flags & PF_READY);
    EXPECT_TRUE(getPlayer(2)->flags & PF_READY);
    handleReady(4, nullptr, ready(1 << 5).packet());
    EXPECT_FALSE(getPlayer(5)->flags & PF_READY) << "a client takes the flags from its game server only";
}

} // namespace
