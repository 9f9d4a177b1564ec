/// @file Geysers, nuggets and buried items on a board of test types: the spot test of a
/// geyser's 3 x 3 tiles, placement with its budget and markers, a mining by packet,
/// the buried bombs drawn by class weight, the drop schedule and the nugget's pulse on
/// the game clock, the placement loop's refusals, and the debug command's guns laid at
/// random in the geyser area.
#include "world/island_fixture.h"

#include "core/InputEvent.h"
#include "core/Kernel.h"
#include "core/UserInputHandler.h"
#include "core/commands.h"
#include "core/mxassert.h"
#include "core/clock.h"
#include "core/ConfigInterface.h"
#include "core/config.h"
#include "core/random.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "units/addRandom.h"
#include "units/gem.h"
#include "units/nugget.h"
#include "world/SquidFinder.h"
#include "world/ChunkMap.h"
#include "world/islandList.h"
#include "world/spot.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using namespace islandtest;
using squidtest::tResidence;

class GeyserTest : public IslandBoardTest
{
protected:
    // Each type is defined before its fields are set and before the classes are registered. A test
    // that defines further types, such as the trees, calls registerBuriedClasses again afterwards.
    void SetUp() override
    {
        IslandBoardTest::SetUp();
        initKernel();
        defineType(geyserType, gGEYSER, TYPE_FLAG_HAS_HIT_POINTS, 3, 3);
        defineType(nuggetType, gNUGGET, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
        defineType(emptyGeyserType, 0, 0, 1, 1);
        defineType(buriedType, gBURIED, 0, 1, 1);
        // Geyser and nugget costs drive the arithmetic of the tests: a placement takes 300 from
        // the budget, and a mining takes 100 from a geyser, so a full one lasts three minings.
        getType(geyserType)->cost = 300;
        getType(geyserType)->maxHitPoints = 50;
        getType(nuggetType)->cost = 100;
        getType(nuggetType)->maxHitPoints = 5;
        registerGeyserClasses();
        registerBuriedClasses();
        geyserList.clear();
        resetGeyserState();
        pendingBuriedDrops = 0;
        frameGameTime = 100.0;
    }

    void TearDown() override
    {
        initKernel();
        // The factories belong to the type table and not to this fixture, so they are taken out
        // again; otherwise later tests using these type numbers would get geyser or buried
        // classes.
        for (int t : {geyserType, nuggetType, buriedType, treeTwoType, treeThreeType, edgeFarmType, geyserBrightenerType})
            setSquidFactory(t, nullptr);
        geyserList.clear();
        resetGeyserState();
        frameGameTime = 0.0;
        IslandBoardTest::TearDown();
    }

    /// Sets the spot value of the tiles x0..x1 by y0..y1.
    static void spots(int x0, int y0, int x1, int y1, uint8_t value)
    {
        // Both ends are included, so 40..42 is three tiles. The grid is written directly as y *
        // 256 + x with no range check, which leaves the caller to stay within 0..255.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                Spot::grid[y * 256 + x] = value;
    }

    MainSquid* geyserAt(float x, float y, int amount)
    {
        // The amount is set after the pop because popping a geyser on the game server fills it
        // with its type's cost, which would overwrite an earlier value. A refused pop gives null,
        // and that is passed on.
        MainSquid* g = popNew(geyserType, x, y);
        if (g)
            g->setQ(amount);
        return g;
    }

    int liveOfType(int typeNum) const
    {
        int n = 0;
        forEachSquidEntry([&](int, Squid& s) { n += !s.isFree() && !s.isDead() && s.getType() == typeNum; });
        return n;
    }
};

// A verdict of 0 refuses the place, 1 accepts it and 2 accepts it on a spent marker. The lettered
// rows differ in a single tile: with E as the sixth letter, on (41, 42), the ground is free, and
// with N there the nine tiles count as one block and are refused.
TEST_F(GeyserTest, TheSpotTestTakesOneKindOfTileMarkersAndNoWholeIslandBlock)
{
    struct Case
    {
        const char* what;
        uint8_t spot;        ///< the nine tiles' value
        int oddTile;         ///< a tile 0..8 with value 2 instead, -1 none
        bool ground, sky;    ///< what the placement allows
        const char* letters; ///< isle letters laid on the nine tiles, column by column ("" none)
        bool marker;         ///< a spent-geyser marker on the middle tile
        int verdict;
    } cases[] = {
        {"sky where sky is allowed", 0, -1, false, true, "", false, 1},
        {"sky where only ground is", 0, -1, true, false, "", false, 0},
        {"ground where ground is allowed", 2, -1, true, false, "FBICAEGDH", false, 1},
        {"ground where only sky is", 2, -1, false, true, "FBICAEGDH", false, 0},
        {"sky and ground mixed", 0, 4, true, true, "", false, 0},
        {"a fence post's tile", 3, -1, true, true, "", false, 0},
        {"a whole lettered block", 2, -1, true, true, "FBICANGDH", false, 0},
        {"the block's letters in lower case", 2, -1, true, true, "fbicangdh", false, 0},
        {"a marker where nothing else fits", 3, -1, false, false, "", true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Squids, hash and spots are all reset for each row, since a letter or marker left from an
        // earlier row would change the verdict of the next.
        initSquids(NUM_SQUIDS);
        SquidHash::init();
        Spot::clear();
        const std::string letters = c.letters;
        for (int k = 0; k < static_cast<int>(letters.size()); ++k)
            lay(tIsle, 40 + k / 3, 40 + k % 3, static_cast<char>(std::toupper(letters[k])));
        // The row in lower case writes the frame numbers itself, as the distance of the upper-case
        // letter from A: f becomes 5 and b becomes 1.
        if (letters == "fbicangdh")
            for (int k = 0; k < 9; ++k)
                getMainSquid(getGridSid(40 + k / 3, 40 + k % 3))->frame =
                    static_cast<uint8_t>(std::toupper(letters[k]) - 'A');
        // The spot values are written after the letters, so the nine tiles hold the row's value
        // whatever laying the pieces put there.
        spots(40, 40, 42, 42, c.spot);
        // The odd tile is counted down the columns like the letters: 4 / 3 = 1 and 4 % 3 = 1 give
        // tile (41, 41), the middle one.
        if (c.oddTile >= 0)
            Spot::grid[(40 + c.oddTile % 3) * 256 + 40 + c.oddTile / 3] = 2;
        if (c.marker)
            popNew(emptyGeyserType, 41.0f, 41.0f);
        BoardCoord at;
        EXPECT_EQ(geyserSpotVerdict(42, 42, c.ground, c.sky, at), c.verdict);
        if (c.verdict == 2)
            EXPECT_EQ(at, BoardCoord(41.0f, 41.0f)) << "the geyser takes the marker's place";
    }
}

TEST_F(GeyserTest, PlacementPaysFromTheBudgetAndStopsWhereNothingFits)
{
    // An open sky: every try fits.
    RandomGenerator g(4077);
    // Seven hundred does not cover three geysers at 300, yet all three are placed: the budget goes
    // 700, 400, 100 and then stops at 0 instead of becoming negative.
    setGeyserBudget(700);
    EXPECT_EQ(placeGeysers(3, g, BoardRect(20, 20, 80, 80), false, false, true), 0) << "700 - 3 x 300, not below 0";
    EXPECT_EQ(geyserList.count, 3);
    // The newest placements are noted from index 0 on, and the 0 in the fourth entry shows where
    // the three of this call end.
    EXPECT_EQ(recentGeysers[0], geyserList.at(0));
    EXPECT_EQ(recentGeysers[3], 0);
    for (int i = 0; i < geyserList.count; ++i)
    {
        const MainSquid& m = *getMainSquid(geyserList.at(i));
        EXPECT_EQ(static_cast<uint16_t>(m.q), 300) << "a new geyser holds its type's cost";
    }

    // The same seed on the same board gives the same points.
    std::vector<BoardCoord> first;
    // Positions are copied now because the squids themselves are destroyed before the second
    // placement.
    for (int i = 0; i < geyserList.count; ++i)
        first.push_back(getMainSquid(geyserList.at(i))->getPos());
    // Destroying a geyser takes it off geyserList, so index 0 is a new one each time round. The
    // loop ends because of that removal alone.
    while (geyserList.count)
        getSquid(geyserList.at(0))->destroySquid(0);
    // To get the same points the second run needs the same board, not just the same seed: leftover
    // noIslandType squids or spot values could turn an accepted try into a refusal.
    forEachSquidEntry([](int, Squid& s) {
        if (!s.isFree() && s.getType() == noIslandType)
            s.destroySquid(0);
    });
    Spot::clear();
    RandomGenerator again(4077);
    placeGeysers(3, again, BoardRect(20, 20, 80, 80), false, false, true);
    for (int i = 0; i < 3 && i < geyserList.count; ++i)
        EXPECT_EQ(getMainSquid(geyserList.at(i))->getPos(), first[i]);

    // Only ground allowed on a board of sky: the hundred tries fail and nothing is placed.
    const int before = geyserList.count;
    setGeyserBudget(900);
    // Failed tries cost nothing, so the full 900 comes back. That amount is still there for the
    // two calls that follow, which is why the marker's geyser leaves 600.
    EXPECT_EQ(placeGeysers(2, g, BoardRect(150, 150, 200, 200), false, true, false), 900);
    EXPECT_EQ(geyserList.count, before);

    // A rectangle off the board is reported and draws nothing.
    const int reportsBefore = reports();
    EXPECT_EQ(placeGeysers(2, g, BoardRect(-5, 10, 300, 40), false, true, true), 900);
    EXPECT_EQ(reports(), reportsBefore + 1);
    EXPECT_EQ(geyserList.count, before);

    // A spent marker where nothing else may stand takes the next geyser, and goes.
    MainSquid* marker = popNew(emptyGeyserType, 181.0f, 181.0f);
    const int markerSid = marker->getSid();
    // The value 3 is refused even where ground and sky are both allowed, so in this area the
    // marker is the one place where a geyser can go. The small rectangle lets the hundred tries
    // find it.
    spots(170, 170, 195, 195, 3);
    RandomGenerator near(9);
    ASSERT_EQ(placeGeysers(1, near, BoardRect(180, 180, 184, 184), false, false, false), 600);
    ASSERT_EQ(geyserList.count, before + 1);
    EXPECT_EQ(getMainSquid(geyserList.at(before))->getPos(), BoardCoord(181.0f, 181.0f));
    EXPECT_TRUE(getSquid(markerSid)->isFree() || getSquid(markerSid)->isDead());

    // Not the game server: nothing, and no budget to tell.
    boss = 0;
    EXPECT_EQ(placeGeysers(2, g, BoardRect(20, 20, 80, 80), false, true, true), 0);
    EXPECT_EQ(geyserList.count, before + 1);
}

// The amount is an unsigned 16-bit number, so taking 100 from 30 without a check would give 65466,
// a geyser fuller than any new one. The rows at 100 and at 30 cover both sides of running dry.
TEST_F(GeyserTest, AMiningLowersTheAmountAndAGeyserRunDryLeavesAMarkerInTheSky)
{
    struct Case
    {
        const char* what;
        int amount;
        bool onIsland;
        int left;         ///< -1: destroyed
        bool leavesMarker;
    } cases[] = {
        {"a full geyser", 300, false, 200, false},
        {"exactly one nugget left", 100, false, -1, true},
        {"less than a nugget left", 30, false, -1, true},
        {"dry on an island", 100, true, -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Spot::clear();
        if (c.onIsland)
            lay(tIsle, 62, 62, 'A');
        MainSquid* g = geyserAt(62.0f, 62.0f, c.amount);
        ASSERT_NE(g, nullptr);
        // Markers left by earlier rows are not removed, so the test counts them before the mining
        // and compares the difference.
        const int sid = g->getSid(), markers = liveOfType(emptyGeyserType);
        onGeyserMined(sid);
        if (c.left >= 0)
        {
            EXPECT_EQ(static_cast<uint16_t>(getSquid(sid)->q), c.left);
            EXPECT_TRUE(geyserList.contains(sid));
            getSquid(sid)->destroySquid(0);
        }
        else
        {
            EXPECT_TRUE(getSquid(sid)->isFree() || getSquid(sid)->isDead()) << "a dry geyser never wraps to full";
            EXPECT_FALSE(geyserList.contains(sid));
        }
        EXPECT_EQ(liveOfType(emptyGeyserType) - markers, c.leavesMarker ? 1 : 0);
    }

    // A player's copy lowers the amount but leaves the destruction to the game server.
    boss = 0;
    // Off the game server the amount reaches 0 and the squid stays; a copy that destroyed it by
    // itself would run ahead of the server's decision.
    MainSquid* g = geyserAt(90.0f, 90.0f, 100);
    onGeyserMined(g->getSid());
    EXPECT_EQ(g->q, 0);
    EXPECT_FALSE(g->isFree());
}

// One geyser serves all rows, so the refused packets come first and must leave it at 300. The
// valid packet comes last and takes it to 200; a row added after that one would have to expect the
// lower amount.
TEST_F(GeyserTest, TheMiningPacketIsTakenOnlyFromTheGameServerAndOnlyForAGeyser)
{
    MainSquid* g = geyserAt(90.0f, 90.0f, 300);
    MainSquid* other = popNew(tResidence, 100.0f, 100.0f);
    ASSERT_TRUE(g && other);
    // A player's copy of the board.
    boss = 0;
    server = 0;
    struct Case
    {
        const char* what;
        int from;
        int sid;
        int extra; ///< bytes beyond the packet's length
        int left;
    } cases[] = {
        {"from a player", 2, g->getSid(), 0, 300},
        {"a longer packet", GAME_SERVER_ID, g->getSid(), 2, 300},
        {"a sid that is no geyser", GAME_SERVER_ID, other->getSid(), 0, 300},
        {"a sid outside the table", GAME_SERVER_ID, 65000, 0, 300},
        {"the game server's", GAME_SERVER_ID, g->getSid(), 0, 200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        uint8_t buffer[32] = {};
        MxGeyserMined p(buffer, sizeof buffer);
        p.geyserSid(static_cast<uint16_t>(c.sid));
        // The length is set by hand so that a row can claim two bytes too many. The sid in that
        // row is valid, which leaves the length as the sole reason for the refusal.
        p.packet()->setLength(MxGeyserMined::FIXED_SIZE + c.extra);
        handleGeyserMinedPacket(c.from, nullptr, p.packet());
        EXPECT_EQ(static_cast<uint16_t>(g->q), c.left);
    }
}

TEST_F(GeyserTest, BuriedBombsComeOutByTheWeightOfTheirClass)
{
    // Classes 0 to 3 have the weights 20, 30, 50 and 100. The classes 4 and -1 lie just outside on
    // either side, so that both ends of the range check are tried.
    const std::map<int, int> classes = {{bombExplodeSmallType, 0}, {bombHealType, 1},      {bombParalyzeType, 2},
                                        {bombTreasonType, 3},      {bombInvisibleType, 4}, {bombHardenerType, -1}};
    for (auto [type, cls] : classes)
    {
        defineType(type, gBOMB, 0, 1, 1);
        getType(type)->artifactChanceClass = cls;
    }
    // A fixed start makes the draws repeatable. The weights add up to 200, so the expected shares
    // are 0.10, 0.15, 0.25 and 0.50; with 20000 draws chance alone moves a share by well under the
    // 0.02 allowed.
    randomState = 1234;
    std::map<int, int> drawn;
    constexpr int DRAWS = 20000;
    for (int i = 0; i < DRAWS; ++i)
        ++drawn[pickRandomBuriedType()];
    // These checks use count because the subscript used further down would insert a missing key
    // into the map.
    EXPECT_EQ(drawn.count(bombInvisibleType), 0u) << "a class outside 0..3 never comes out";
    EXPECT_EQ(drawn.count(bombHardenerType), 0u);
    EXPECT_EQ(drawn.count(0), 0u);
    const double total = 20 + 30 + 50 + 100;
    for (auto [type, weight] : std::map<int, int>{
             {bombExplodeSmallType, 20}, {bombHealType, 30}, {bombParalyzeType, 50}, {bombTreasonType, 100}})
        EXPECT_NEAR(drawn[type] / double(DRAWS), weight / total, 0.02) << getType(type)->name;

    // With no bomb left in the table nothing is drawn, and the caller makes nothing.
    for (auto [type, cls] : classes)
        getType(type)->genus = 0;
    const int before = reports();
    EXPECT_EQ(pickRandomBuriedType(), 0);
    EXPECT_EQ(reports(), before + 1);
}

TEST_F(GeyserTest, DiggingUpTakesOnlyALiveBuriedSquidAndYieldsABomb)
{
    // With a single bomb type set up here, the result of each draw is known beforehand, both at
    // the pop and when the digging has to draw again.
    defineType(bombHealType, gBOMB, 0, 1, 1);
    getType(bombHealType)->artifactChanceClass = 1;
    MainSquid* hidden = popNew(buriedType, 50.0f, 50.0f);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->q, bombHealType) << "the game server draws the hidden bomb at the pop";
    MainSquid* wrong = popNew(buriedType, 52.0f, 50.0f);
    // Overwriting the amount after the pop replaces the bomb drawn there with a type that is no
    // bomb, which forces the fresh draw checked below.
    wrong->setQ(tResidence);
    MainSquid* house = popNew(tResidence, 60.0f, 60.0f);

    const int bomb = digUpBuried(hidden->getSid());
    ASSERT_NE(bomb, 0);
    EXPECT_EQ(getSquid(bomb)->getType(), bombHealType);
    EXPECT_EQ(getMainSquid(bomb)->getPos(), BoardCoord(50.0f, 50.0f));
    EXPECT_TRUE(hidden->isFree() || hidden->isDead());

    const int fresh = digUpBuried(wrong->getSid());
    ASSERT_NE(fresh, 0);
    EXPECT_EQ(getSquid(fresh)->getType(), bombHealType) << "a hidden type that is no bomb is drawn afresh";

    // Three refusals follow: a live squid of another type, a buried one already used up and sid 0.
    // Each returns 0 and adds one report, hence the + 3.
    const int before = reports();
    EXPECT_EQ(digUpBuried(house->getSid()), 0);
    EXPECT_EQ(digUpBuried(hidden->getSid()), 0) << "already dug up";
    EXPECT_EQ(digUpBuried(0), 0);
    EXPECT_EQ(reports(), before + 3);
    EXPECT_FALSE(house->isFree()) << "nothing else is destroyed";
}

// Two players who have logged in give 2 + 3 = 5 drops. The first comes at 100 + 300 = 400 on the
// clock and the others 20 seconds apart, so 410 changes nothing, 480 uses up the last, and 600
// shows that the count stays at 0.
TEST_F(GeyserTest, BuriedItemsAreDroppedOnTheirScheduleOnTheGameClock)
{
    inBattleMode = 1;
    for (int id = 1; id <= 2; ++id)
        getPlayer(id)->flags |= PF_EVER_LOGGED_IN;
    startBuriedItemDrops();
    // Battle mode is on just for the start call; the drops go on coming in the updates below
    // although it is off again.
    inBattleMode = 0;
    EXPECT_EQ(pendingBuriedDrops, 2 + 3);
    EXPECT_DOUBLE_EQ(nextBuriedTime, 100.0 + FIRST_BURIED_DELAY);
    noMoreGeysers = 1;
    struct Step
    {
        double at;
        int pending;
    } steps[] = {{399.0, 5}, {400.0, 4}, {410.0, 4}, {420.0, 3}, {440.0, 2}, {460.0, 1}, {480.0, 0}, {600.0, 0}};
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.at);
        frameGameTime = s.at;
        updateGeysers();
        EXPECT_EQ(pendingBuriedDrops, s.pending);
    }
}

TEST_F(GeyserTest, LaterGeysersComeEveryMinuteWhileTheBudgetPaysOrTooFewStand)
{
    // Island 0 on chunk cells 4..5: the geyser area is tiles 48..112. Two players in a
    // network battle: 20 central geysers, so fewer than 6 standing is too few.
    ASSERT_EQ(islandList.addIsland(1, 0), 0);
    for (int cx = 4; cx <= 5; ++cx)
        for (int cy = 4; cy <= 5; ++cy)
            theChunkMap.getCell(cx, cy).islandId = 0;
    inBattleMode = 1;
    theConfiguration.append("predictableGeysers = 1");
    const int cost = static_cast<int>(getType(geyserType)->cost);
    // A placement needs one of two reasons: fewer than 6 geysers standing, or a budget above the
    // cost. With the cost at 300, a budget of 301 pays and exactly 300 does not. The last kind of
    // row shows what blocks it even then: a player who never logged in, or not being the game
    // server.
    struct Case
    {
        const char* what;
        int budget, standing;
        bool bothLoggedIn, single, host;
        int placedAtOnce;  // at the first frame
        double nextAfter;  // seconds until the next placement is due
    } cases[] = {
        {"too few geysers stand", 0, 0, true, false, true, 1, 60},
        {"the budget pays for one", cost + 1, 6, true, false, true, 1, 60},
        {"a budget of just the cost does not", cost, 6, true, false, true, 0, 60},
        {"a player never logged in", cost + 1, 0, false, false, true, 0, 60},
        {"single play: every half minute", 0, 0, true, true, true, 1, 30},
        {"not the game server", cost + 1, 0, true, false, false, 0, 60},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Geysers from the previous row would count as standing and could fill the area, so they
        // go before the list, the spots and the geyser state are reset.
        forEachSquidEntry([](int, Squid& q) {
            if (!q.isFree() && !q.isDead() && (q.getType() == geyserType || q.getType() == noIslandType))
                q.destroySquid(0);
        });
        geyserList.clear();
        Spot::clear();
        spots(40, 40, 120, 120, 2); // island ground all over the area
        resetGeyserState();
        for (int id = 1; id <= 2; ++id)
        {
            getPlayer(id)->subId = 1000 + id;
            getPlayer(id)->flags = id == 1 || c.bothLoggedIn ? PF_EVER_LOGGED_IN : 0;
        }
        // The standing geysers are put at y = 200, well outside the area, and 4 tiles apart so
        // that their 3 x 3 footprints do not overlap. They count towards the total without taking
        // up room for the new ones.
        for (int i = 0; i < c.standing; ++i)
            geyserAt(200.0f + 4.0f * static_cast<float>(i), 200.0f, cost);
        inSingle = c.single ? 1 : 0;
        boss = c.host ? 1 : 0;
        setGeyserBudget(c.budget);
        frameGameTime = 1000.0;
        const int before = geyserList.count;
        updateGeysers();
        EXPECT_EQ(geyserList.count - before, c.placedAtOnce);
        if (c.placedAtOnce)
        {
            const BoardCoord at = getMainSquid(geyserList.at(before))->getPos();
            EXPECT_TRUE(at.x >= 48 && at.x <= 112 && at.y >= 48 && at.y <= 112) << "in the geyser area";
        }
        // Nothing more until the interval has passed; then, while the reason holds, one more.
        setGeyserBudget(c.budget);
        // With an interval of 60 the clock goes from 1000 to 1059.5, where nothing may happen, and
        // then to 1060, where the placement is already due.
        frameGameTime += c.nextAfter - 0.5;
        updateGeysers();
        EXPECT_EQ(geyserList.count - before, c.placedAtOnce);
        frameGameTime += 0.5;
        setGeyserBudget(c.budget);
        updateGeysers();
        EXPECT_EQ(geyserList.count - before, 2 * c.placedAtOnce);
        if (c.placedAtOnce)
            EXPECT_NE(getMainSquid(geyserList.at(before))->getPos(), getMainSquid(geyserList.at(before + 1))->getPos())
                << "the later geysers draw on from one sequence";
    }
    // The mode flags, the configuration and the players are globals, so they are put back here for
    // the tests that run afterwards.
    boss = 1;
    inSingle = 0;
    inBattleMode = 0;
    theConfiguration.clear();
    for (int id = 1; id <= 2; ++id)
        *getPlayer(id) = Player{};
}

TEST_F(GeyserTest, TreesAndEdgeFarmsWitherInThreeSecondsOnlyInFortMode)
{
    defineType(treeTwoType, 0, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
    defineType(edgeFarmType, gEDGE_FARM, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
    getType(treeTwoType)->maxHitPoints = 30;
    getType(edgeFarmType)->maxHitPoints = 30;
    // The tree type was not defined when SetUp registered the classes, and the farm has just been
    // redefined, so the registration is repeated before any of them is made.
    registerBuriedClasses();
    auto decoration = [&](int typeNum, float x, float y) {
        MainSquid* m = make(typeNum);
        m->setHitPoints(30);
        m->popTo(x, y, pfDONT_TRANSMIT);
        return m;
    };
    MainSquid* farm = decoration(edgeFarmType, 40, 40);
    MainSquid* tree = decoration(treeTwoType, 41, 40);
    MainSquid* outside = decoration(edgeFarmType, 45, 40);

    // Outside fort mode it is refused (and reported): nothing withers.
    const int reportsBefore = reports();
    // In this mode the call adds one report and attaches no process. The count is compared with
    // the earlier one so that reports from the setup do not matter.
    startWithering(farm->getSid());
    EXPECT_EQ(reports(), reportsBefore + 1);
    EXPECT_EQ(farm->findRegularProcess(WITHER_EVENT), nullptr);

    inFortMode = 1;
    for (const MainSquid* m : {farm, tree})
        startWithering(m->getSid());
    // Withering takes 10 hit points a second, and the first run at the starting time takes none:
    // 30 at once, 20 after one second, 10 after two. The run after the loop, at three seconds,
    // reaches 0 and the squid is gone.
    const int expected[] = {30, 20, 10};
    for (int tick = 0; tick < 3; ++tick)
    {
        runProcesses();
        EXPECT_EQ(farm->getHitPoints(), expected[tick]) << tick;
        EXPECT_EQ(tree->getHitPoints(), expected[tick]) << tick;
        frameGameTime += 1.0;
    }
    runProcesses();
    EXPECT_TRUE(farm->isFree() || farm->isDead());
    EXPECT_TRUE(tree->isFree() || tree->isDead());
    // This farm was never handed to startWithering, so it shows that withering stays with the
    // squids it was started for and does not spread to others of the same type.
    EXPECT_EQ(outside->getHitPoints(), 30);
    inFortMode = 0;
}

TEST_F(GeyserTest, ANuggetGrowsAndShrinksOverItsFirstGroup)
{
    RiftType& t = *getType(nuggetType);
    t.frameKeys.clear();
    // Four frames share one group and differ in the variation alone, 0 to 3. The orientation
    // tables are built after the keys and the frame count are in place, because they are derived
    // from them.
    for (int i = 0; i < 4; ++i)
    {
        FrameKey k;
        k.k[0] = 'A';
        k.k[1] = 'P';
        k.k[2] = static_cast<uint8_t>(i);
        t.frameKeys.push_back(k);
    }
    t.numFrames = 4;
    t.buildOrientationTables();
    MainSquid* n = popNew(nuggetType, 70.0f, 70.0f);
    ASSERT_NE(n, nullptr);
    std::vector<int> frames;
    // Two hundred steps of 0.05 give the pulse 10 seconds at most, so a nugget that stands still
    // fails the comparison instead of hanging the test.
    for (int step = 0; step < 200 && frames.size() < 12; ++step)
    {
        frameGameTime += 0.05;
        runProcesses();
        // Just the changes are recorded, so a rest on the last or first frame leaves a single
        // entry. One full pulse is therefore the six numbers 0, 1, 2, 3, 2, 1, and the expected
        // list holds two of them.
        if (frames.empty() || frames.back() != n->frame)
            frames.push_back(n->frame);
    }
    const std::vector<int> expected = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1};
    EXPECT_EQ(frames, expected) << "up to the last frame, a rest, down to the first, a rest";
}

TEST_F(GeyserTest, ThePlacementLoopRefusesNoTypeAndTriesItsThousandPoints)
{
    RandomGenerator g(7);
    const int before = reports();
    EXPECT_EQ(AddRandom(g, 10, 10, 50, 50, 0, 1, 0, false), 0);
    EXPECT_EQ(AddRandom(g, 10, 10, 50, 50, 0, 1, -1, false), 0);
    EXPECT_EQ(reports(), before) << "a trace line, no failed invariant";
    EXPECT_EQ(g.seed, 7) << "nothing drawn for no type";

    // A rectangle less than a tile wide draws 0 for its x and still draws its y.
    RandomGenerator narrow(7), reference(7);
    // The width of 0.5 becomes a range of 0, which yields 0 and leaves the seed alone. The
    // reference generator therefore draws once, for the height of 40, and both seeds must still
    // agree.
    const BoardCoord p = randomPointIn(narrow, 30.0f, 10.0f, 30.5f, 50.0f);
    EXPECT_EQ(p.x, 30.0f);
    EXPECT_EQ(p.y, 10.0f + float(reference.below(40)));
    EXPECT_EQ(narrow.seed, reference.seed);

    // On sky every one of the thousand attempts fails.
    RandomGenerator sky(7), count(7);
    EXPECT_EQ(AddRandom(sky, 100, 100, 140, 140, 0, 2, buriedType, true), 0);
    // The second generator draws the same number of points from the same seed and does nothing
    // else. Equal seeds at the end mean that a failed attempt draws one point and no further
    // numbers.
    for (int i = 0; i < ADD_RANDOM_TRIES; ++i)
        randomPointIn(count, 100, 100, 140, 140);
    EXPECT_EQ(sky.seed, count.seed) << "a thousand points drawn";
    EXPECT_EQ(liveOfType(buriedType), 0);
}

TEST_F(GeyserTest, TheDebugGunsStandInTheGeyserAreaForEverySubscribedPlayerAlikeInEveryRun)
{
    // Island 0 on chunk cells 4..5 (the geyser area is tiles 48..112), its ground on
    // tiles 60..83.
    ASSERT_EQ(islandList.addIsland(1, 0), 0);
    for (int cx = 4; cx <= 5; ++cx)
        for (int cy = 4; cy <= 5; ++cy)
            theChunkMap.getCell(cx, cy).islandId = 0;
    layRows(60, 60, std::vector<std::string>(24, std::string(24, 'A')));
    const std::set<int> gunTypes = {windArcherType, sunArcherType, rainCannonType, thunderArcherType, thunderCannonType};
    for (int t : gunTypes)
    {
        defineType(t, gEMPLACEMENT, TYPE_FLAG_HAS_HIT_POINTS | TYPE_FLAG_MAY_DROP_ON_ISLE, 2, 2);
        // Some guns' canons name their frame by letter, variation 0.
        giveLetterFrames(t);
        // Setting the variation to 0 in the keys lets the guns find their pictures by letter; with
        // the numbers giveLetterFrames may have put there the lookup could miss.
        for (FrameKey& k : getType(t)->frameKeys)
            k.k[2] = 0;
        getType(t)->defaultFrame = 0;
        getType(t)->maxHitPoints = 40;
    }
    // Players 1 and 3 have a subscriber; player 2 has none.
    for (int id : {1, 3})
        getPlayer(id)->subId = 1000 + id;
    inBattleMode = 1;

    using Gun = std::tuple<int, int, float, float>; // owner, type, x, y
    // Each call starts from the same board: old guns are removed and the spots rewritten, since
    // tiles marked by the previous guns would push the new ones elsewhere. The result is sorted
    // because the order in the squid table is no part of what is compared.
    auto createRandomGuns = [&] {
        forEachSquidEntry([&](int, Squid& q) {
            if (!q.isFree() && !q.isDead() && gunTypes.count(q.getType()))
                q.destroySquid(0);
        });
        Spot::clear();
        spots(60, 60, 83, 83, 2);
        handleCommandEvent(InputEvent{static_cast<int32_t>(cmdCreateRandomGuns), 0, 0});
        std::vector<Gun> guns;
        forEachSquidEntry([&](int, Squid& q) {
            const MainSquid* m = q.isFree() || q.isDead() ? nullptr : q.asMainSquid();
            if (m && gunTypes.count(m->getType()))
                guns.emplace_back(m->getOwner(), m->getType(), m->getPos().x, m->getPos().y);
        });
        std::sort(guns.begin(), guns.end());
        return guns;
    };

    const std::vector<Gun> first = createRandomGuns();
    // Ten guns in all, and below a full set of five types for both players, together leave no room
    // for a second gun of one type or for a gun of player 2.
    ASSERT_EQ(first.size(), 10u) << "five for each of the two subscribed players";
    for (int id : {1, 3})
    {
        std::set<int> types;
        for (const auto& [owner, type, x, y] : first)
            if (owner == id)
            {
                types.insert(type);
                EXPECT_TRUE(x >= 48 && x <= 112 && y >= 48 && y <= 112) << "in the geyser area";
            }
        EXPECT_EQ(types, gunTypes) << "one of each type for player " << id;
    }
    // Equality covers owner, type and exact position, so the command has to start its random
    // sequence afresh on each call and not carry on from the last one.
    EXPECT_EQ(createRandomGuns(), first) << "the same guns in the same places again";

    // Not in a battle: the invariant fails and nothing is laid.
    inBattleMode = 0;
    const int before = reports();
    // The guns of the earlier call are destroyed at the start of the helper, so an empty result
    // means that this command laid none.
    EXPECT_TRUE(createRandomGuns().empty());
    EXPECT_EQ(reports(), before + 1);
    for (int id : {1, 3})
        *getPlayer(id) = Player{};
    // Genus 0 and 1 x 1 tiles put the gun types out of use again, since the type table is shared
    // with the tests that follow.
    for (int t : gunTypes)
        defineType(t, 0, 0, 1, 1);
}

} // namespace
