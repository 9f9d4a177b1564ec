/// @file The lobby's mirror of the root server: players and battles that come, move
/// between slots and go; packets that lie about ids, slots, counts, positions and
/// lengths, which are traced and change nothing; the meta world's layout; the requests
/// the local player sends; the level of a player's core data.
#include "catalogue_support.h"
#include "support/lobby_packets.h"

#include "core/Kernel.h"
#include "core/fortIdentity.h"
#include "core/lobby.h"
#include "display/animator3d.h"
#include "net/ch.h"
#include "net/lobbyLists.h"
#include "support/trace_capture.h"
#include "ui/Gump.h"
#include "world/RiftTypeNumbers.h"
#include "world/squid_fixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

using namespace nettest;
using namespace lobbytest;

namespace
{

// A value that fails every comparison, even with itself, so a range check written only as "too
// small or too large" would let it through. The tests put it into positions and radii for that
// reason.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

/// Everything of the mirror that a packet may change, as one text.
std::string mirror()
{
    std::ostringstream out;
    // Entry 0 is skipped here and in the battle loop, because 0 is the mark for nothing: a free
    // seat in playerIds, or a player in no battle.
    for (int id = 1; id < CL_NUM_CHAL_PLAYERS; ++id)
    {
        const ChalPlayer& p = *getChalPlayer(id);
        // Either sign of life is enough, so a player whose flags were cleared while its squid
        // stayed behind still shows up as a difference.
        if (p.flags || p.sid)
            out << "P" << id << " " << p.subId << " " << p.handle << " " << p.flags << " " << p.pos[0] << ","
                << p.pos[1] << " b" << p.battle << "/" << p.slot << " sid" << p.sid << "\n";
    }
    for (int id = 1; id < CL_NUM_CHAL_BATTLES; ++id)
    {
        const ChalBattle& b = *getChalBattle(id);
        if (!b.flags)
            continue;
        out << "B" << id << " " << b.pos[0] << "," << b.pos[1] << " v" << b.maxMinVersion << "/" << b.minVersion
            << " [";
        // The seats are written in slot order, free ones as 0, so a player who merely changes slot
        // alters the text too.
        for (uint32_t s : b.playerIds)
            out << s << " ";
        out << "] o" << int(b.optionLen) << ":" << int(b.options[0]) << " '" << b.description << "'\n";
    }
    return out.str();
}

// Fixture that plays the root server: a test hands finished packets to lobbyPacket and then reads
// the outcome from the player and battle tables, from CS, or from what the client sends back. The
// lobby's state is global, so both SetUp and TearDown put it back.
class ChalLobbyTest : public squidtest::SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        server = boss = 0;
        inMetamapMode = 1;
        playerIdKnown = 1;
        mySubId = static_cast<int>(MY_SUB);
        initKernel();
        initGumps();
        clearContacts();
        // sailToZone looks zones up in this table; emptied, it holds just the rows that a test
        // enters itself.
        for (ZoneRecord& z : zoneTable)
            z = ZoneRecord{};
        resetChallengeState();
        resetMetaLayout();
        setMyChalPlayerId(ME);
    }
    void TearDown() override
    {
        clearChalTables();
        clearContacts();
        shutdownGumps();
        initKernel();
        inMetamapMode = 0;
        setMyPlayerId(INVALID_PLAYER_ID, 0);
        playerIdKnown = 0;
        SquidTest::TearDown();
    }
    /// The local player and battle 3 with player 8 as its master in slot 2.
    static void fillLobby()
    {
        lobbyPacket(battleAdd(3, 60.0f, 50.0f));
        lobbyPacket(playerAdd(Arrival{}));
        Arrival master;
        master.id = 8;
        master.subId = 2002;
        master.name = "Master";
        master.flags = CPF_VALID | CPF_MASTER;
        master.battle = 3;
        master.slot = 2;
        master.oldest = 33;
        master.minor = 36;
        lobbyPacket(playerAdd(master));
    }
};

TEST_F(ChalLobbyTest, TheMirrorFollowsArrivalsSeatsAndDepartures)
{
    fillLobby();
    const ChalBattle& b = *getChalBattle(3);
    const ChalPlayer& master = *getChalPlayer(8);
    ASSERT_TRUE(b.isValid());
    ASSERT_TRUE(master.isValid());
    EXPECT_EQ(b.playerIds[2], 8u);
    // A battle keeps the highest "oldest" and the lowest "minor" of its seated players. With the
    // master alone that is 33 and 36. When the local player with 32 and 37 joins, max(33, 32) and
    // min(36, 37) leave it unchanged; when the master goes, it widens to 32 and 37.
    EXPECT_EQ(b.maxMinVersion, 33);
    EXPECT_EQ(b.minVersion, 36);
    // Eight slots, 0 to 7, less the one the master holds.
    EXPECT_EQ(b.countFreeSlots(), 7);
    EXPECT_EQ(getMainSquid(b.sid)->getType(), battleIslandType);
    EXPECT_EQ(getMainSquid(master.sid)->getType(), playerIslandType);
    EXPECT_EQ(getMainSquid(master.sid)->getQ(), 8);
    EXPECT_STREQ(CS.getHandle(8), "Master");
    EXPECT_EQ(CS.findBySubId(2002), &master);
    EXPECT_NE(getContact(0), nullptr);
    EXPECT_TRUE(lobbyAnnounced()) << "the local player's arrival announces the lobby";
    EXPECT_FALSE(inChalBattle());
    const BoardCoord seat = chalSlotPosition(3, 2, master);
    EXPECT_FLOAT_EQ(master.pos[0], seat.x) << "a seated player sits at its slot";
    EXPECT_FLOAT_EQ(master.pos[1], seat.y);

    // The local player takes slot 0; the master leaves for open sky.
    lobbyPacket(playerUpdate(ME, CPF_VALID | CPF_READY, 0, 0, 3, 0));
    EXPECT_TRUE(inChalBattle());
    EXPECT_EQ(b.playerIds[0], uint32_t(ME));
    EXPECT_EQ(b.minVersion, 36);
    // Battle 0 means open sky, so here the packet's own position counts, not that of a slot. The
    // packet still carries CPF_MASTER on purpose: the flag must be dropped because there is no
    // battle left to master.
    lobbyPacket(playerUpdate(8, CPF_VALID | CPF_MASTER, 20.0f, 30.0f, 0, 0));
    EXPECT_EQ(b.playerIds[2], 0u) << "the old slot is free";
    EXPECT_FALSE(master.flags & CPF_MASTER) << "a player out of a battle masters none";
    EXPECT_EQ(master.battle, 0u);
    EXPECT_FLOAT_EQ(master.pos[0], 20.0f);
    EXPECT_FLOAT_EQ(master.pos[1], 30.0f);
    EXPECT_EQ(b.maxMinVersion, 32) << "the range of the one left";
    EXPECT_EQ(b.minVersion, 37);

    // With the last seat empty, the range falls back to the starting values of a maximum and a
    // minimum, -1 and 256, which the first player to sit down replaces.
    lobbyPacket(playerUpdate(ME, CPF_VALID, 5.0f, 6.0f, 0, 0));
    EXPECT_EQ(b.maxMinVersion, -1) << "an empty battle has no range";
    EXPECT_EQ(b.minVersion, 256);

    lobbyPacket(playerDel({8}));
    EXPECT_FALSE(master.isValid());
    EXPECT_EQ(CS.findBySubId(2002), nullptr);
    lobbyPacket(battleDel(3));
    EXPECT_FALSE(b.isValid());
}

TEST_F(ChalLobbyTest, PacketsThatLieAreTracedAndChangeNothing)
{
    fillLobby();
    // Each arrival is valid but for the fields set below, so only the intended check can refuse
    // it. The duplicate keeps the default id, which is the local player's, and changes just the
    // subscriber; the taken one asks for slot 2 of battle 3, where player 8 sits.
    Arrival zero, forty, high, farBattle, badSlot, noBattle, noNumber, duplicate, taken;
    zero.id = 0;
    forty.id = 40;
    high.id = 255;
    farBattle.id = 20, farBattle.battle = 10;
    badSlot.id = 20, badSlot.battle = 3, badSlot.slot = 8;
    noBattle.id = 20, noBattle.battle = 5;
    noNumber.id = 20, noNumber.x = NaN;
    duplicate.subId = 9999;
    taken.id = 20, taken.battle = 3, taken.slot = 2;
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        std::vector<uint8_t> packet;
        const char* traced;
    };
    // The rows rely on what fillLobby left: battle 3 exists, 4 and 5 do not, and players 20 and 21
    // are unknown. The limits are probed from just outside, such as slot 8, player 40 and battle
    // 10.
    const Case cases[] = {
        {"an arrival as player 0", playerAdd(zero), "player 0 is outside 1..39"},
        {"an arrival as player 40", playerAdd(forty), "player 40 is outside"},
        {"an arrival as player 255", playerAdd(high), "player 255 is outside"},
        {"an arrival in battle 10", playerAdd(farBattle), "battle 10 is outside"},
        {"an arrival in slot 8", playerAdd(badSlot), "slot 8 is outside 0..7"},
        {"an arrival in a battle that is not there", playerAdd(noBattle), "battle 5 doesn't exist"},
        {"an arrival at no number", playerAdd(noNumber), "the position is no number"},
        {"a second arrival of a player", playerAdd(duplicate), "player 7 already exists"},
        {"an arrival in a taken slot", playerAdd(taken), "slot 2 of battle 3 is taken"},
        {"a departure of player 0", playerDel({0}), "Cannot delete illegal player number 0"},
        {"a departure of player 45", playerDel({45}), "Cannot delete illegal player number 45"},
        {"a departure of nobody", playerDel({21}), "Cannot delete invalid player number 21"},
        {"an update of player 40", playerUpdate(40, 1, 1, 1, 0, 0), "player 40 is outside"},
        {"an update of nobody", playerUpdate(21, 1, 1, 1, 0, 0), "player 21 doesn't exist"},
        {"an update to slot 9", playerUpdate(ME, 1, 1, 1, 3, 9), "slot 9 is outside"},
        {"an update to battle 12", playerUpdate(ME, 1, 1, 1, 12, 0), "battle 12 is outside"},
        {"an update to infinity", playerUpdate(ME, 1, inf, 1, 0, 0), "the position is no number"},
        {"an update into the master's slot", playerUpdate(ME, 1, 1, 1, 3, 2), "slot 2 of battle 3 is taken"},
        {"battle 0", battleAdd(0, 1, 1), "battle 0 is outside"},
        {"battle 10", battleAdd(10, 1, 1), "battle 10 is outside"},
        {"a second battle 3", battleAdd(3, 1, 1), "battle 3 already exists"},
        {"a battle at no number", battleAdd(4, NaN, 1), "the position is no number"},
        {"the end of battle 10", battleDel(10), "battle 10 is outside"},
        {"the end of a battle that is not there", battleDel(4), "battle 4 doesn't exist"},
        {"options of battle 10", options(10, 16), "battle 10 is not valid"},
        {"options of a battle that is not there", options(4, 16), "battle 4 is not valid"},
        {"161 option bytes", options(3, 161), "option data too long"},
        {"a description of battle 0", description(0, "hello"), "battle 0 is not valid"},
        {"a description of 42 characters", description(3, std::string(42, 'x')), "desc too long"},
    };
    for (const Case& c : cases)
    {
        // Taken afresh for each row, so a packet that does slip through fails its own row and does
        // not make every later one fail as well.
        const std::string before = mirror();
        TraceCapture trace;
        lobbyPacket(c.packet);
        EXPECT_EQ(mirror(), before) << c.what;
        // Unchanged state alone could also mean that the packet never reached its handler; the
        // expected words in the trace prove that it was looked at and refused for the right
        // reason.
        EXPECT_NE(trace.text().find(c.traced), std::string::npos) << c.what << ": " << trace.text();
    }
}

TEST_F(ChalLobbyTest, ABattlesOptionsAndDescriptionArriveCheckedAndShownAsText)
{
    fillLobby();
    const ChalBattle& b = *getChalBattle(3);
    // Tab, newline and both tildes are each replaced by one character, blank or underscore, so the
    // text keeps its length and cleaning can't push it over the limit.
    lobbyPacket(description(3, "Come\tand ~r~Efight\n"));
    EXPECT_STREQ(b.description, "Come and _r_Efight ") << "controls become blanks, escapes play nothing";
    lobbyPacket(options(3, 16));
    EXPECT_EQ(b.optionLen, 16);
    // Value index 1 in every row is within each row; an excluded count of 1 names type 1,
    // which is no piece: dropped.
    EXPECT_EQ(b.options[0], 1);
    EXPECT_EQ(b.options[7], 0) << "an excluded type that is no piece is dropped";
}

TEST_F(ChalLobbyTest, TheLayoutPacketSetsTheCentreAndTheRadiiItCarries)
{
    // The cosine is about 0.7071, so r is about 22.63 and the built-in layout has its centre at x
    // 79.63 and radii of 34.63 and 26.63. The rows below expect these wherever the packet doesn't
    // supply a usable value.
    const float r = 32.0f / (2.0f * std::cos(0.7853975f));
    struct Case
    {
        const char* what;
        std::vector<float> contact;
        bool fromServer;
        float centreX, radius0, radius1;
    };
    // The values are centre x, centre y, then up to two radii, and at least one radius is needed.
    // A radius that is absent keeps its default, but one bad value spoils the whole packet: in
    // {40, 30, 10, -3} the good centre and the good first radius are refused along with the -3.
    const Case cases[] = {
        {"no contact", {}, false, r + 57, r + 12, r + 4},
        {"two values", {1, 2}, false, r + 57, r + 12, r + 4},
        {"a centre and one radius", {40, 30, 18}, true, 40, 18, r + 4},
        {"a centre and two radii", {40, 30, 18, 9}, true, 40, 18, 9},
        {"a radius of no number", {40, 30, NaN}, false, r + 57, r + 12, r + 4},
        {"a radius of nothing", {40, 30, 0}, false, r + 57, r + 12, r + 4},
        {"a negative radius", {40, 30, 10, -3}, false, r + 57, r + 12, r + 4},
        {"an endless centre", {std::numeric_limits<float>::infinity(), 30, 10}, false, r + 57, r + 12, r + 4},
    };
    for (const Case& c : cases)
    {
        // Each row is measured from the defaults, not from the values an earlier row has set.
        resetMetaLayout();
        lobbyPacket(zoneInfo(c.contact));
        EXPECT_EQ(CS.layout.fromServer, c.fromServer) << c.what;
        EXPECT_FLOAT_EQ(CS.layout.centre[0], c.centreX) << c.what;
        EXPECT_FLOAT_EQ(CS.layout.radius[0], c.radius0) << c.what;
        EXPECT_FLOAT_EQ(CS.layout.radius[1], c.radius1) << c.what;
    }
    // A later packet with too little clears the flag again.
    lobbyPacket(zoneInfo({40, 30, 18}));
    lobbyPacket(zoneInfo({1, 2}));
    EXPECT_FALSE(CS.layout.fromServer);
}

TEST_F(ChalLobbyTest, TheLocalPlayersRequestsReachTheRootServerWithinTheTables)
{
    // The raw peer takes the root server's connection slot, so whatever the lobby sends there can
    // be read back as bytes.
    RawPeers peers(freeTcpPort());
    peers.add(CHALLENGE_SERVER_ID);
    fillLobby();
    // The zone's id, 9, differs from its index, 2, so a lookup that confused the two would not
    // find it.
    zoneTable[2].zoneId = 9;
    zoneTable[2].pos[0] = 44.0f;
    zoneTable[2].pos[1] = 33.0f;
    // Flushing comes first, because sent packets may still wait in a buffer. Reading drains the
    // peer, so each call returns only what was sent since the last one, and containers are opened,
    // so the counts are of real packets.
    auto sent = [&] {
        flushTransceivers();
        return splitPackets(peers.take(CHALLENGE_SERVER_ID));
    };
    // Filling the lobby must itself send nothing, or the counts below would be off.
    ASSERT_TRUE(sent().empty());

    sendChalBattleOptions(3, std::vector<uint8_t>(160, 0).data(), 160);
    EXPECT_TRUE(sent().empty()) << "160 option bytes are more than a battle holds";
    const std::vector<uint8_t> sixteen(16, 2);
    sendChalBattleOptions(3, sixteen.data(), 16);
    auto got = sent();
    ASSERT_EQ(got.size(), 1u);
    // The 16 option bytes and 7 bytes of fixed part.
    EXPECT_EQ(got[0].size(), 23u);
    EXPECT_EQ(got[0][1], MxBattleOptions::TYPE);

    // A join code holds the battle above the low eight bits and the slot below. These name slots 8
    // and 15 of battle 3, then battle 10, then battle 0 with slot 1; each lies outside the tables
    // and must send nothing. The valid code further down, 3 * 256 + 5 = 773, is battle 3, slot 5.
    for (int code : {(3 << 8) | 8, (3 << 8) | 15, (10 << 8) | 1, 1})
    {
        sendChalJoinBattle(code);
        EXPECT_TRUE(sent().empty()) << "join code " << code;
    }
    sendChalJoinBattle((3 << 8) | 5);
    got = sent();
    ASSERT_EQ(got.size(), 1u);
    MxChalMove move(MxPacket::at(got[0].data()));
    EXPECT_EQ(move.battleId(), 3);
    EXPECT_EQ(move.battleSlot(), 5);
    const BoardCoord seat = chalSlotPosition(3, 5, *getChalPlayer(ME));
    EXPECT_FLOAT_EQ(move.x(), seat.x);
    // The local player is moved to the seat at once, before any answer from the server.
    EXPECT_FLOAT_EQ(getChalPlayer(ME)->pos[0], seat.x);

    sendChalBattleUpdate(-1, "not the master", 0);
    EXPECT_TRUE(sent().empty()) << "only the master describes its battle";
    // The server seats the local player, takes the old master out, and only then names the local
    // player master. The three updates together may cause just one packet, the options sent on
    // becoming master.
    lobbyPacket(playerUpdate(ME, CPF_VALID, 0, 0, 3, 5));
    lobbyPacket(playerUpdate(8, CPF_VALID, 0, 0, 0, 0));
    lobbyPacket(playerUpdate(ME, CPF_VALID | CPF_MASTER, 0, 0, 3, 5));
    got = sent();
    ASSERT_EQ(got.size(), 1u) << "the new master sends the default options";
    EXPECT_EQ(got[0][1], MxBattleOptions::TYPE);
    EXPECT_EQ(got[0].size(), 23u);
    // The -1 stands for the sender's own battle, which arrives as 3. The 60 characters are cut to
    // 40 rather than refused.
    sendChalBattleUpdate(-1, std::string(60, 'd').c_str(), 0);
    got = sent();
    ASSERT_EQ(got.size(), 1u);
    MxChalBattleUpdate update(MxPacket::at(got[0].data()));
    EXPECT_EQ(update.battleId(), 3);
    EXPECT_EQ(update.descriptionCount(), 41) << "40 characters and the NUL";
    // Being master of battle 3 gives no right to describe battle 4.
    sendChalBattleUpdate(4, "another battle", 0);
    EXPECT_TRUE(sent().empty());

    // Sailing takes two packets in this order: the state with the zone flag, then a move to the
    // zone's position with battle 0, which is open sky. For the unknown zone 77 there is no
    // position, so the move is left out.
    sailToZone(9);
    got = sent();
    ASSERT_EQ(got.size(), 2u);
    MxChalPlayerState state(MxPacket::at(got[0].data()));
    EXPECT_EQ(state.subscriberId(), int32_t(MY_SUB));
    EXPECT_EQ(state.chalFlags(), CHAL_STATE_TO_ZONE);
    MxChalMove sail(MxPacket::at(got[1].data()));
    EXPECT_FLOAT_EQ(sail.x(), 44.0f);
    EXPECT_FLOAT_EQ(sail.y(), 33.0f);
    EXPECT_EQ(sail.battleId(), 0);
    sailToZone(77);
    EXPECT_EQ(sent().size(), 1u) << "an unknown zone is told, not sailed to";
    // RawPeers keeps bare pointers to the streams it placed in slots and frees none of them, so
    // the test ends the connection itself.
    closeAllTransceivers();
}

TEST_F(ChalLobbyTest, ArrivalsRiseInUnlessTheyAskToBeShownAtOnce)
{
    // Counts the running rise-in animations by walking the processes of that type until the search
    // answers a negative number.
    auto animators = [] {
        int n = 0, iterator = 1;
        while (findNextProcessOfType(islandAnimatorProcessType, iterator) >= 0)
            ++n;
        return n;
    };
    Arrival other;
    other.id = 9, other.subId = 3003, other.flags = CPF_VALID | CPF_NO_RISE_IN;
    lobbyPacket(playerAdd(other));
    EXPECT_EQ(animators(), 0);
    EXPECT_FALSE(getChalPlayer(9)->flags & CPF_NO_RISE_IN) << "the arrival mark is not kept";
    // A new id is needed, since a second arrival of player 9 would be refused. The count of 1
    // belongs to this player alone, as the first one added none.
    other.id = 10, other.subId = 3004, other.flags = CPF_VALID;
    lobbyPacket(playerAdd(other));
    EXPECT_EQ(animators(), 1);
}

// The level is the dais level plus, for each technology bit held, the levelIndex of its type plus
// one. Here: 2 for the dais, then 2 + 3 = 5 with bit 4 (index 2), then 5 + 1 = 6 with bit 6 (index
// 0).
TEST_F(ChalLobbyTest, TheLevelCountsTheTechnologiesByTheirTypesLevelAndTheDais)
{
    resetTypeTable();
    getType(firstObjectType + 3)->techBit = 4;
    getType(firstObjectType + 3)->levelIndex = 2;
    getType(firstObjectType + 5)->techBit = 6;
    getType(firstObjectType + 5)->levelIndex = 0;
    CoreData core;
    core.daisLevel = 2;
    EXPECT_EQ(core.getLevel(), 2);
    core.setTechBit(4, 1);
    EXPECT_EQ(core.getLevel(), 5);
    core.setTechBit(6, 1);
    EXPECT_TRUE(core.hasTechBit(6));
    EXPECT_EQ(core.getLevel(), 6);
    core.setTechBit(9, 1);
    EXPECT_EQ(core.getLevel(), 6) << "a bit no type holds counts nothing";
    core.setTechBit(4, 0);
    EXPECT_FALSE(core.hasTechBit(4));
    // The counter runs on through the whole program, so only its growth is compared.
    const int reports = assertReportCount;
    // Bit 32 lies outside the 32-bit mask, and 2 is neither set nor clear. Both calls are reported
    // and leave the mask alone, so only bits 6 and 9 remain, 64 + 512 = 576.
    core.setTechBit(32, 1);
    core.setTechBit(3, 2);
    EXPECT_EQ(assertReportCount, reports + 2);
    EXPECT_EQ(core.techBits, (1u << 6) | (1u << 9));
}

} // namespace
