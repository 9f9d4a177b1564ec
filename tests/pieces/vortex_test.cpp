/// @file Vortexes and ascension over the generated data set on two small built islands:
/// a temple binds its island and its owner's records, a second one on the island goes,
/// the ascension packet is taken only from whoever may send it, and an ascension
/// removes its island's bridges, pieces and isles on every peer while the other island
/// stays, its territory written into the owner's fort.
#include "pieces/piece_board.h"
#include "ai/ai.h"
#include "core/options.h"
#include "ui/MenuGump.h"
#include "ui/menu.h"

#include "core/ConfigInterface.h"
#include "core/InputEvent.h"
#include "core/RegularProcess.h"
#include "core/commands.h"
#include "core/fortIdentity.h"
#include "net/MxPacket.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/construction.h"
#include "pieces/vortex.h"
#include "pieces/workshop.h"
#include "ui/ui.h"
#include "units/priest.h"
#include "units/mission.h"
#include "world/ChunkMap.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/islandList.h"
#include "world/islandbuilder.h"
#include "world/template.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{

// A territory record with nothing but the in-use flag set, so it is neither away nor fresh until a
// test says so. The coordinates tell entries of a list apart.
Terr territory(int cx, int cy)
{
    Terr t;
    t.setShape(0, 0);
    t.flags = TERR_IN_USE;
    t.setChunkCoords(cx, cy);
    t.tag[0] = 9;
    return t;
}

// Two islands are built from the same territory in separate parts of the chunk map, so a test can
// act on one and check that the other is left alone. Players 1 to 3 are logged in, and player 1 is
// the local one.
class VortexTest : public PieceBoardTest
{
protected:
    void SetUp() override
    {
        PieceBoardTest::SetUp();
        theConfiguration.append("missionSpec = d\\missions\\{local.1}.cfg");
        setMyPlayerId(1, 1);
        for (int id : {1, 2, 3})
            getPlayer(id)->flags |= PF_LOGGED_IN | PF_EVER_LOGGED_IN;
        // These lists and the chunk map are global. They are emptied before the islands are built,
        // so nothing from an earlier test counts towards these.
        vortexList.clear();
        outpostList.clear();
        residenceList.clear();
        islandList.clear();
        theChunkMap = ChunkMap();
        IslandBuilder b;
        b.set(&theChunkMap, 2, 2, 15, 15, 1);
        // placeTerritory reserves the island and returns its id; the isles appear with build,
        // which needs that id.
        home = b.placeTerritory(territory(0, 0), 0, false);
        ASSERT_TRUE(b.build(home));
        b.set(&theChunkMap, 8, 2, 15, 15, 2);
        other = b.placeTerritory(territory(0, 0), 1, false);
        ASSERT_TRUE(b.build(other));
        ASSERT_NE(home, other);
    }
    void TearDown() override
    {
        vortexList.clear();
        outpostList.clear();
        residenceList.clear();
        islandList.clear();
        theChunkMap = ChunkMap();
        // The whole player record is reset, because temples leave their sids in it.
        for (int id = 0; id < MAX_PLAYERS; ++id)
            *getPlayer(id) = Player{};
        theConfiguration.clear();
        inMission = 0;
        PieceBoardTest::TearDown();
    }
    /// A tile of the island with isles in the 4 x 4 tiles from it and none of its own
    /// pieces yet.
    static BoardCoord spotOn(int island, int nth = 0)
    {
        // The bounds are in chunk cells of 16 x 16 tiles, so they are multiplied by 16 to walk the
        // tiles.
        const CellRect c = theChunkMap.getIslandBounds(island);
        for (int ty = c.y0 * 16; ty < c.y1 * 16; ++ty)
            for (int tx = c.x0 * 16; tx < c.x1 * 16; ++tx)
            {
                bool ok = true;
                // Every tile of the 4 x 4 block must belong to the island both by its isle and by
                // its chunk cell; one miss rejects the block.
                for (int j = 0; j < 4 && ok; ++j)
                    for (int i = 0; i < 4 && ok; ++i)
                        ok = islandList.getIslandIdAtCell(tx + i, ty + j) == island &&
                             theChunkMap.getCellIslandId((tx + i) / 16, (ty + j) / 16) == island;
                if (ok && nth-- == 0)
                    return BoardCoord(float(tx + 3), float(ty + 3));
                // With the loop's own step the next try is six tiles on, so two places in one row
                // do not overlap: a block found at tx 32 is followed by a try at 38.
                if (ok)
                    tx += 5;
            }
        // Reached when the island has fewer free blocks than nth asks for.
        return invalidCoord;
    }
    int home = 0, other = 0;
};

/// Packet 81 as a connection sends it; length 0 keeps the right one.
void receive(int from, int island, int sid, int remove, int length = 0)
{
    // The spare bytes keep a length of one too many inside the buffer.
    uint8_t bytes[MxAscendIsland::FIXED_SIZE + 4] = {};
    MxAscendIsland p(bytes, MxAscendIsland::FIXED_SIZE);
    p.islandId(uint8_t(island));
    p.vortexSid(uint16_t(sid));
    p.removeFlag(uint8_t(remove));
    // Just the header's length is changed, so a wrong length is the packet's single fault.
    if (length)
        p.packet()->setLength(length);
    handleAscendIsland(from, nullptr, p.packet());
}

bool gone(int sid)
{
    // A destroyed squid can still occupy its slot as a dead one, so a free slot and a dead squid
    // both count as gone.
    return getSquid(sid)->isFree() || getSquid(sid)->isDead();
}

/// Isles on the tiles of the island's chunk cells.
int islesOf(int island)
{
    // Walks the whole chunk map instead of the island's bounds, so it also works for an island
    // that has been removed, and then gives 0.
    int n = 0;
    for (int cx = 0; cx < CHUNK_MAP_MAX; ++cx)
        for (int cy = 0; cy < CHUNK_MAP_MAX; ++cy)
            if (theChunkMap.getCellIslandId(cx, cy) == island)
                for (int ty = cy * 16; ty < cy * 16 + 16; ++ty)
                    for (int tx = cx * 16; tx < cx * 16 + 16; ++tx)
                    {
                        SquidFinder f;
                        // A tile can hold several squids; the finder goes through them and those
                        // with the island genus are counted.
                        for (int ok = f.init(tx, ty, tx, ty); ok; ok = f.next())
                            n += (getSquid(f.current)->getGenus() & gISLAND) != 0;
                    }
    return n;
}

// Follows the ownership of one island through two temples and back to nobody. The island list, the
// isles, the residence and the players' records must agree after each step.
TEST_F(VortexTest, ATempleBindsItsIslandAndOwnerAndASecondOneOnTheIslandGoes)
{
    const BoardCoord a = spotOn(home), b = spotOn(home, 1), r = spotOn(home, 2);
    // The house starts with owner 0, so the owner it has later can only come from the temple.
    MainSquid* house = place(residenceType, r.x, r.y, 0);
    ASSERT_TRUE(residenceList.contains(house->getSid()));
    MainSquid* first = place(windVortexType, a.x, a.y, 1);
    const int sid = first->getSid();
    EXPECT_EQ(house->getOwner(), 1) << "the residences are the owner's with their ground";
    EXPECT_EQ(islandList.getVortexSid(home), sid);
    EXPECT_EQ(islandList.getOwner(home), 1);
    EXPECT_EQ(islandList.getIsleOwnerAtCell(int(b.x), int(b.y)), 1) << "the isles are the owner's";
    EXPECT_EQ(getPlayer(1)->firstTempleSid, sid);
    EXPECT_EQ(getPlayer(1)->debugFirstTempleSid, sid);
    EXPECT_TRUE(vortexList.contains(sid));
    const int walker = first->findContainedType(CFF_PRODUCT, sunWalkerType, 0);
    EXPECT_NE(walker, 0) << "a temple delivers sun walkers";
    // The walker has a client's sid although the temple was made with a server's.
    EXPECT_TRUE(isClientSid(walker));
    EXPECT_NE(first->findRegularProcess(VORTEX_ANIM_EVENT), nullptr);

    // A second temple on the island: the game server removes the first.
    MainSquid* second = place(rainVortexType, b.x, b.y, 2);
    EXPECT_TRUE(gone(sid));
    EXPECT_EQ(islandList.getVortexSid(home), second->getSid());
    EXPECT_EQ(islandList.getOwner(home), 2);
    EXPECT_EQ(islandList.getIsleOwnerAtCell(int(a.x), int(a.y)), 2);
    EXPECT_EQ(house->getOwner(), 2);
    // Player 1's record is cleared along with its temple, and player 2's is filled by the new one.
    EXPECT_EQ(getPlayer(1)->firstTempleSid, 0);
    EXPECT_EQ(getPlayer(2)->firstTempleSid, second->getSid());
    EXPECT_EQ(vortexList.count, 1);

    // A player who has a temple keeps it when another of its own goes up elsewhere.
    MainSquid* elsewhere = place(thunderVortexType, spotOn(other).x, spotOn(other).y, 2);
    EXPECT_EQ(getPlayer(2)->firstTempleSid, second->getSid());
    // The temple on the other island goes first, so the next one destroyed is player 2's last and
    // its record must end at 0.
    elsewhere->destroySquid(0);

    // With the last temple gone the island, its isles and the house all fall back to owner 0.
    second->destroySquid(0);
    EXPECT_EQ(islandList.getVortexSid(home), 0);
    EXPECT_EQ(islandList.getOwner(home), 0);
    EXPECT_EQ(islandList.getIsleOwnerAtCell(int(a.x), int(a.y)), 0) << "nothing holds the island";
    EXPECT_EQ(house->getOwner(), 0);
    EXPECT_EQ(getPlayer(2)->firstTempleSid, 0);
    EXPECT_EQ(vortexList.count, 0);
}

TEST_F(VortexTest, ATempleUnderConstructionIsDelayedByAHitInsteadOfHurt)
{
    const BoardCoord a = spotOn(home);
    MainSquid* v = createSquid(thunderVortexType, allocSERVER)->asMainSquid();
    // The flag is set before the pop, so the temple enters the board as one under construction.
    // The usual helper does not fit here, since it places a finished piece.
    v->stateFlags |= sfABSTRACT;
    v->setOwner(1);
    v->popTo(a.x, a.y, pfSTATUS_ABSTRACT);
    EXPECT_EQ(getPlayer(1)->inProcessTempleSid, v->getSid());
    EXPECT_EQ(getPlayer(1)->firstTempleSid, 0);
    EXPECT_EQ(islandList.getVortexSid(home), 0) << "it binds the island once built";
    // The times run like this: the end is due at 2 s, the hit at 1 s moves it to about 12 s, the
    // temple is still unfinished at 4 s and done at 14 s.
    startConstruction(v->getSid(), 2.0f);
    run(1.0);
    const int hp = v->getHitPoints();
    // The hit is reported as taken, yet the hit points stay: 1000 points of damage turn into
    // delay.
    EXPECT_EQ(v->takeDamage(1000, 2, 0), 1);
    EXPECT_EQ(v->getHitPoints(), hp);
    run(3.0);
    EXPECT_TRUE(v->isAbstract()) << "the hit moved the end 10 s on";
    run(10.0);
    EXPECT_FALSE(v->isAbstract());
    EXPECT_EQ(getPlayer(1)->firstTempleSid, v->getSid());
    EXPECT_EQ(islandList.getVortexSid(home), v->getSid());
}

// Sends requests that each break one rule, then a valid one, and follows its countdown on the game
// server.
TEST_F(VortexTest, TheGameServerStartsAnAscensionOnlyForTheOwnersIdleTempleOnItsIsland)
{
    MainSquid* mine = place(windVortexType, spotOn(home).x, spotOn(home).y, 1);
    MainSquid* theirs = place(rainVortexType, spotOn(other).x, spotOn(other).y, 2);
    // The gun belongs to the sender and stands on the island the packet names, so its type is the
    // one thing wrong with that request.
    MainSquid* gun = place(sunCannonType, spotOn(home, 1).x, spotOn(home, 1).y, 1);
    const int v = theirs->getSid();
    struct Case
    {
        // The removal flag means something between the game server and its clients; a player who
        // sends it is refused before anything is removed. The game server's own id gets no special
        // treatment here either, as it is not a logged-in player.
        const char* what;
        int from, island, sid, remove, length;
        const char* reason;
    } cases[] = {
        {"cut short", 2, other, v, 0, MxAscendIsland::FIXED_SIZE - 1, "wrong length"},
        {"too long", 2, other, v, 0, MxAscendIsland::FIXED_SIZE + 1, "wrong length"},
        {"no squid", 2, other, 0, 0, 0, "no vortex"},
        {"a sid past the table", 2, other, 0xFFFF, 0, 0, "no vortex"},
        {"a gun", 1, home, gun->getSid(), 0, 0, "no vortex"},
        {"a removal from a player", 2, other, v, 1, 0, "only the game server removes an island"},
        {"a remove flag that is none", 2, other, v, 7, 0, "unknown remove flag"},
        {"another player's temple", 3, other, v, 0, 0, "the vortex is another player's"},
        {"the owner's temple on another island", 2, home, v, 0, 0, "the vortex stands on another island"},
        {"a connection not logged in", 4, other, v, 0, 0, "not a logged-in player"},
        {"connection 9", GAME_SERVER_ID, other, v, 1, 0, "not a logged-in player"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        receive(c.from, c.island, c.sid, c.remove, c.length);
        EXPECT_NE(traced().find(std::string("MxAscendIsland from ") + std::to_string(c.from) + " refused: " + c.reason),
                  std::string::npos);
        // No refused request may leave a countdown behind, since that would remove the island a
        // few seconds later.
        EXPECT_EQ(theirs->findRegularProcess(VORTEX_COUNTDOWN_EVENT), nullptr);
        EXPECT_TRUE(islandList.exists(other));
    }
    receive(2, other, v, 0);
    ASSERT_NE(theirs->findRegularProcess(VORTEX_COUNTDOWN_EVENT), nullptr);
    // The temple's state changes once the main loop has run, so a few frames pass before it is
    // checked.
    run(0.5);
    EXPECT_EQ(theirs->getQ(), ASCENT_COUNTDOWN);
    // A second request during the countdown is refused and does not start it again.
    receive(2, other, v, 0);
    EXPECT_NE(traced().find("refused: the ascension runs already"), std::string::npos);
    // This makes 1.5 s since the request, still short of the three seconds; the next run brings it
    // to 4.5 s.
    run(1.0);
    EXPECT_TRUE(islandList.exists(other)) << "three seconds on the game server";
    run(3.0);
    EXPECT_FALSE(islandList.exists(other));
    EXPECT_TRUE(gone(v));
    EXPECT_FALSE(gone(mine->getSid()));
    EXPECT_TRUE(islandList.exists(home));
}

// Ascends one island with pieces of two players on it and checks three things: what is gone, what
// is left on the other island, and what the fort on disk holds.
TEST_F(VortexTest, AnAscensionRemovesTheIslandsPiecesBridgesAndIslesAndTheFortKeepsTheTerritory)
{
    std::filesystem::create_directories("d");
    // A file left by an earlier run would bring its own territories into the list, so the fort
    // starts anew.
    std::filesystem::remove("d/Ascended.fort");
    Template& fort = myTemplate();
    fort.close();
    fort.create("d/Ascended.fort", false);
    // Entries that are not filled are all zero and so not in use. With two filled, index 2 is the
    // first free one, where the island must end up.
    Terr list[NUM_TERRITORIES] = {};
    list[0] = territory(0, 0);
    list[1] = territory(1, 1);
    fort.writeTerrList(list);
    fort.write();

    const BoardCoord a = spotOn(home);
    MainSquid* vortex = place(windVortexType, a.x, a.y, 1);
    const int myGun = place(sunCannonType, spotOn(home, 1).x, spotOn(home, 1).y, 1)->getSid();
    // An enemy's gun on the island: the ascension takes pieces by where they stand, not by who
    // owns them.
    const int enemyGun = place(rainCannonType, spotOn(home, 2).x, spotOn(home, 2).y, 2)->getSid();
    const int farGun = place(sunCannonType, spotOn(other).x, spotOn(other).y, 2)->getSid();
    // A bridge at the island's east edge, on the first row of isles that ends there.
    int bridge = 0, farBridge = 0;
    const CellRect cells = theChunkMap.getIslandBounds(home);
    // Rows are searched from the top and each row from its east end, so the first isle met has
    // open water or the edge to its east. The bridge goes one tile beyond it, and the condition on
    // bridge ends both loops.
    for (int ty = cells.y0 * 16; ty < cells.y1 * 16 && !bridge; ++ty)
        for (int tx = cells.x1 * 16 - 1; tx > cells.x0 * 16 && !bridge; --tx)
            if (islandList.getIslandIdAtCell(tx, ty) == home)
                bridge = place(bridgeType, float(tx + 1), float(ty), 1)->getSid();
    const BoardCoord c = spotOn(other, 1);
    // Thirty tiles from its spot on the other island, this bridge must survive the removal.
    farBridge = place(bridgeType, c.x + 30.0f, c.y, 2)->getSid();
    ASSERT_NE(bridge, 0);
    const int otherIsles = islesOf(other);
    // Makes sure that there were isles to remove, or a count of 0 afterwards would prove nothing.
    ASSERT_GT(islesOf(home), 50);

    // The next state is cleared first, so the fort state found below was set by this ascension.
    nextState = StateRecord{};
    receive(1, home, vortex->getSid(), 0);
    // Five seconds cover the three of the countdown and leave time for the removal.
    run(5.0);
    EXPECT_FALSE(islandList.exists(home));
    for (int sid : {vortex->getSid(), myGun, enemyGun, bridge})
        EXPECT_TRUE(gone(sid)) << sid;
    EXPECT_EQ(islesOf(home), 0);
    for (int sid : {farGun, farBridge})
        EXPECT_FALSE(gone(sid)) << sid;
    EXPECT_EQ(islesOf(other), otherIsles) << "the other island stays whole";
    EXPECT_EQ(getPlayer(1)->firstTempleSid, 0);
    EXPECT_EQ(nextState.state, S_FORT_INIT) << "the owner goes back to its fort";

    // The fort on disk: the island is the third territory, the player's own.
    fort.close();
    Template again;
    ASSERT_EQ(again.open("d/Ascended.fort"), 1);
    Terr read[NUM_TERRITORIES];
    again.readTerrList(read);
    again.close();
    EXPECT_TRUE(read[2].isInUse());
    EXPECT_TRUE(read[2].isOwn());
    // The territory is no longer fresh once it has been through an ascension.
    EXPECT_FALSE(read[2].flags & TERR_FRESH);
    EXPECT_EQ(read[2].shape(), 0);
    EXPECT_FALSE(read[3].isInUse());
    // The entries that were there before stay as they were.
    EXPECT_EQ(read[0], list[0]);
}

// Runs three ascensions against three states of the fort's list. Each case uses up its island,
// which is why a third one is built here.
TEST_F(VortexTest, TheFortKeepsANewTerritoryTakesBackOneThatWasAwayAndSaysWhenItIsFull)
{
    std::filesystem::create_directories("d");
    std::filesystem::remove("d/Territories.fort");
    Template& fort = myTemplate();
    fort.close();
    fort.create("d/Territories.fort", false);
    IslandBuilder b;
    b.set(&theChunkMap, 2, 9, 15, 15, 1);
    const int third = b.placeTerritory(territory(0, 0), 2, false);
    ASSERT_TRUE(b.build(third));
    struct Case
    {
        const char* what;
        int island;
        bool away;     ///< the island's record came from the fort
        int inUse;     ///< entries of the list in use before
        int stored;    ///< the entry that then holds it, -1 none
    } cases[] = {
        {"a new territory", home, false, 2, 2},
        {"one that was away", other, true, 3, -1},
        {"a full list", third, false, NUM_TERRITORIES, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Terr list[NUM_TERRITORIES] = {};
        for (int i = 0; i < c.inUse; ++i)
        {
            // The index is spread over rows of four, so all 20 entries of a full list have
            // different coordinates: entry 7 is at 3, 1.
            list[i] = territory(i % 4, i / 4);
            // In the second case all the entries used are marked away, and the ascension has to
            // bring every one of them back without adding a new one.
            list[i].setFlag(TERR_AWAY, c.away);
        }
        fort.writeTerrList(list);
        Terr t = theChunkMap.getIslandInfo(c.island);
        t.setFlag(TERR_AWAY, c.away);
        // The island is marked fresh on purpose, so the stored entry shows whether the ascension
        // removes the flag.
        t.setFlag(TERR_FRESH, true);
        theChunkMap.setIslandInfo(c.island, t);
        MainSquid* v = place(windVortexType, spotOn(c.island).x, spotOn(c.island).y, 1);
        receive(1, c.island, v->getSid(), 0);
        run(4.0);
        ASSERT_FALSE(islandList.exists(c.island));
        Terr after[NUM_TERRITORIES];
        fort.readTerrList(after);
        for (int i = 0; i < NUM_TERRITORIES; ++i)
        {
            EXPECT_FALSE(after[i].isAway()) << i;
            // The stored entry must be the player's own. The other entries must be in use exactly
            // as before, so a full list neither loses an entry nor replaces one.
            if (i == c.stored)
            {
                EXPECT_TRUE(after[i].isOwn());
                EXPECT_FALSE(after[i].flags & TERR_FRESH);
            }
            else
                EXPECT_EQ(after[i].isInUse(), i < c.inUse) << i;
        }
    }
    // When the list is full the island still ascends, and the trace is where its loss from the
    // fort is recorded.
    EXPECT_NE(traced().find("ascension: all 20 territories in use, island " + std::to_string(third) +
                            " is not recorded"),
              std::string::npos);
    fort.close();
}

TEST_F(VortexTest, AClientTakesTheAscensionOnlyFromItsGameServerAndRemovesTheIslandItself)
{
    // Both temples are placed in the game server's role, and the role changes to a client's
    // afterwards.
    MainSquid* theirs = place(windVortexType, spotOn(other).x, spotOn(other).y, 2);
    MainSquid* mine = place(rainVortexType, spotOn(home).x, spotOn(home).y, 1);
    server = boss = 0;
    receive(3, other, theirs->getSid(), 0);
    EXPECT_NE(traced().find("MxAscendIsland from 3 refused: not from the game server"), std::string::npos);
    EXPECT_EQ(theirs->findRegularProcess(VORTEX_COUNTDOWN_EVENT), nullptr);

    // Another player's ascension warns, and without the game server's word the client
    // removes the island itself after 23 s.
    const int before = openTellGumpHandle();
    receive(GAME_SERVER_ID, other, theirs->getSid(), 0);
    EXPECT_NE(openTellGumpHandle(), before) << "WarnAscend";
    // After 10 s the island must still stand, where the game server would have removed it at 3 s;
    // the next 15 s bring the total to 25 and pass the client's limit of 23.
    run(10.0);
    EXPECT_TRUE(islandList.exists(other));
    run(15.0);
    EXPECT_FALSE(islandList.exists(other));
    EXPECT_TRUE(gone(theirs->getSid()));

    // In a mission the countdown ends without a removal; the game server's word removes.
    inMission = 1;
    receive(GAME_SERVER_ID, home, mine->getSid(), 0);
    // Thirty seconds are well past the 23 after which a client would otherwise remove the island
    // itself.
    run(30.0);
    EXPECT_TRUE(islandList.exists(home));
    // The remove flag from the game server acts at once: no frames run between this packet and the
    // check.
    receive(GAME_SERVER_ID, home, mine->getSid(), 1);
    EXPECT_FALSE(islandList.exists(home));
    EXPECT_TRUE(gone(mine->getSid()));
}

TEST_F(VortexTest, AscendAsksForConfirmationWhileThePriestIsOffTheIsland)
{
    // The priest's class has to be registered before a priest can be created, and the fixture does
    // not do it.
    registerPriestClass();
    MainSquid* v = place(thunderVortexType, spotOn(home).x, spotOn(home).y, 1);
    MainSquid* theirs = place(windVortexType, spotOn(other).x, spotOn(other).y, 2);
    const int sid = v->getSid();
    MainSquid* priest = createSquid(priestType, allocSERVER)->asMainSquid();
    priest->setQ(1);
    priest->setOwner(1);
    priest->setHitPoints(priest->getMaxHitPoints());
    // The priest starts on the other island, which is the case that asks for confirmation.
    const BoardCoord away = spotOn(other, 1);
    priest->popTo(away.x, away.y, pfCREATE);

    const int before = openTellGumpHandle();
    v->doMenuCommand(InputEvent{int32_t(cmdAscend), 0, sid});
    EXPECT_NE(openTellGumpHandle(), before) << "PriestOffIsland";
    // The question keeps the sid with the confirmation bit added. An event with that value is what
    // goes ahead, and the test sends it by hand below.
    EXPECT_EQ(getConfigInt("global.param1"), sid | ASCEND_CONFIRMED);
    // Until the answer comes, the temple stays idle and no request is under way.
    EXPECT_EQ(v->getQ(), ASCENT_IDLE);
    v->doMenuCommand(InputEvent{int32_t(cmdAscend), 0, sid | ASCEND_CONFIRMED});
    EXPECT_EQ(v->getQ(), ASCENT_REQUESTED) << "the confirmed request goes ahead";

    // With the priest at home the request goes ahead at once; another's temple asks nothing.
    v->setQ(ASCENT_IDLE);
    const BoardCoord near = spotOn(home, 1);
    // The priest is taken off the board and popped on the home island, so the same command now
    // meets a priest who is in place.
    priest->depop(0);
    priest->popTo(near.x, near.y, 0);
    v->doMenuCommand(InputEvent{int32_t(cmdAscend), 0, sid});
    EXPECT_EQ(v->getQ(), ASCENT_REQUESTED);
    // The confirmation bit is set here too, yet the temple stays idle, because it belongs to
    // another player.
    theirs->doMenuCommand(InputEvent{int32_t(cmdAscend), 0, theirs->getSid() | ASCEND_CONFIRMED});
    EXPECT_EQ(theirs->getQ(), ASCENT_IDLE);
    // The fixture does not clear this list, so the test does it itself, or its priest would remain
    // there for the next one.
    priestList.clear();
}

} // namespace

// Builds the same temple's menu twice, with the switch off and then on, and looks for the debug
// command among the items.
TEST_F(VortexTest, AComputerPlayersTempleMenuBeginsWithItsDebugEntriesUnderTheSoftAssertSwitch)
{
    const BoardCoord a = spotOn(home);
    MainSquid* temple = place(windVortexType, a.x, a.y, 2);
    // Makes player 2, the temple's owner, a computer player.
    makeAi(2);
    for (int shown : {0, 1})
    {
        SCOPED_TRACE(shown);
        showSoftAsserts = shown;
        // buildMenu adds its items to the menu that is open, so an empty one has to be pushed
        // first.
        MenuGump* m = pushMenu(0);
        ASSERT_NE(m, nullptr);
        temple->buildMenu();
        bool reporting = false;
        // Goes through all the items, so the command is found wherever it stands in the menu.
        for (int i = 0; i < m->numItems; ++i)
            reporting = reporting || m->items[i].command == cmdToggleReporting;
        EXPECT_EQ(reporting, shown == 1);
        // The menu is taken down before the next pass, which would otherwise add to the one
        // already filled.
        popMenu()->kill();
    }
    // The switch and the computer players are global and are put back here, since the fixture's
    // teardown resets neither.
    showSoftAsserts = 0;
    deleteAllAis();
}
