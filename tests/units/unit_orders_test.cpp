/// @file Unit orders: the order code and point of a click for walkers and balloons, what
/// a click sends to the game server from a client, and the game server taking move
/// orders only from those who may give them, saying why it refused the others.
#include "carrier_fixture.h"
#include "support/loopback_end.h"
#include "support/trace_capture.h"

#include "core/selection.h"
#include "ui/MenuGump.h"
#include "ui/menu.h"
#include "core/state.h"
#include "world/forms.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{

using namespace carriertest;
using Bytes = std::vector<uint8_t>;

// A single bit in a type's typeFlags. It sits on the type, not on one squid, so setting it changes
// each squid of that type until it is cleared.
constexpr uint32_t TYPE_FLAG_NEVER_PICKS_UP = 0x1000000;

// Each test starts with the same board: two islands with a gap between them and one walker of
// player 1. The peer starts as the game server; a test that needs the client's side calls
// becomeClient, and TearDown turns the peer back.
class UnitOrderTest : public CarrierBoardTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the type, the islands and the unit below are put on
        // the board it prepares.
        CarrierBoardTest::SetUp();
        defineType(buriedType, gBURIED, 0, 1, 1);
        // Player 1's island, and another one that no bridge reaches.
        island(10, 10, 20, 10);
        // The gap in x leaves this island out of a walker's reach, so a click at 42, 12 gives it
        // no order, while a balloon has no need of ground.
        island(40, 10, 10, 10);
        unit = put(sunWalkerType, 15.0f, 15.0f, 1);
    }

    void TearDown() override
    {
        // The selection, the server flags and the fort mode are globals that outlive the fixture.
        // They are put back before the base class tears the board down, or the next test would
        // start as a client or in fort mode.
        deselect();
        // This runs after tests that never called becomeClient too, so closing has to work on an
        // end that was not opened.
        gameServer.close();
        boss = server = 1;
        inFortMode = 0;
        CarrierBoardTest::TearDown();
    }

    /// This peer becomes a client whose connection 9 ends in the test's game server.
    void becomeClient()
    {
        // The receiving end is opened before the flags change, so it is there by the time this
        // peer acts as a client and sends to it.
        gameServer.open(GAME_SERVER_ID, 7741);
        boss = server = 0;
    }

    /// The packets the game server received since the last call.
    std::vector<Bytes> sent() { return gameServer.packets(); }

    MainSquid* unit = nullptr;
    testsupport::LoopbackEnd gameServer;
};

// getOrderCode answers with a code and may also move the point it is given to the place where the
// unit should go. The table covers both, for a walker bound to its island and for a balloon that
// is not.
TEST_F(UnitOrderTest, AClickGivesTheOrderOfWhatLiesAtThePoint)
{
    MainSquid* dais = put(daisType, 26.0f, 18.0f, 1);
    MainSquid* outpost = put(outpostType, 45.0f, 15.0f, 1);
    MainSquid* nugget = put(nuggetType, 20.0f, 12.0f, 0);
    MainSquid* buried = put(buriedType, 22.0f, 12.0f, 0);
    // This nugget lies off both islands, where only the balloon has an order to fetch it.
    MainSquid* sky = put(nuggetType, 60.0f, 60.0f, 0);
    MainSquid* balloon = put(windBalloonType, 12.0f, 18.0f, 1);
    MainSquid* dude = put(squidtest::tDude, 13.0f, 13.0f, 1);
    struct Case
    {
        const char* name;
        MainSquid* who;
        float x, y;
        int code;
        float toX, toY; ///< where the unit is sent (the point itself when negative)
        // Case 1 shows that a full unit treats a nugget as bare ground, but is still sent to a
        // buried item.
        int setUp;      ///< 1 holds a nugget, 2 paralysed, 3 never picks up, 4 nugget on its tile
    } cases[] = {
        {"its own tile", unit, 15.3f, 15.8f, ORDER_NOTHING, -1, -1, 0},
        {"its own tile with a nugget there", unit, 15.0f, 15.0f, ORDER_PICK_UP_HERE, -1, -1, 4},
        {"its own tile while it holds one", unit, 15.0f, 15.0f, ORDER_NOTHING, -1, -1, 1},
        {"bare ground of its island", unit, 18.0f, 16.0f, ORDER_MOVE_PLAIN, -1, -1, 0},
        {"a dais: its approach", unit, 25.0f, 16.0f, ORDER_MOVE, 23.0f, 15.0f, 0},
        {"a nugget to lift", unit, 20.0f, 12.0f, ORDER_GO_PICK_UP, -1, -1, 0},
        {"a nugget while it holds one", unit, 20.0f, 12.0f, ORDER_MOVE_PLAIN, -1, -1, 1},
        {"a buried item while it holds one", unit, 22.0f, 12.0f, ORDER_GO_PICK_UP, -1, -1, 1},
        {"a type that never lifts anything", unit, 20.0f, 12.0f, ORDER_MOVE_PLAIN, -1, -1, 3},
        {"the other island's bare ground", unit, 42.0f, 12.0f, ORDER_NOTHING, -1, -1, 0},
        {"the other island's outpost", unit, 45.0f, 15.0f, ORDER_MOVE, 45.0f, 15.0f, 0},
        {"paralysed", unit, 18.0f, 16.0f, ORDER_NOTHING, -1, -1, 2},
        {"no carrier", dude, 18.0f, 16.0f, ORDER_NOTHING, -1, -1, 0},
        {"a balloon over the sky", balloon, 70.0f, 70.0f, ORDER_MOVE_PLAIN, -1, -1, 0},
        {"a balloon to a nugget in the sky", balloon, 60.0f, 60.0f, ORDER_GO_PICK_UP, -1, -1, 0},
        {"a balloon to a dais", balloon, 25.0f, 16.0f, ORDER_MOVE, 23.0f, 15.0f, 0},
    };
    // The cases share one board, so whatever a case sets up is undone at the end of its turn.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int sid = c.who->getSid();
        int extra = 0;
        if (c.setUp == 1)
            extra = c.who->addContainedType(nuggetType, 0, CFF_WHOLE, 0, 0);
        if (c.setUp == 2)
            c.who->stateFlags |= sfPARALYZED;
        if (c.setUp == 3)
            getType(c.who->getType())->typeFlags |= TYPE_FLAG_NEVER_PICKS_UP;
        MainSquid* underfoot = c.setUp == 4 ? put(nuggetType, 15.0f, 15.0f, 0) : nullptr;
        // A fresh copy for each case, because getOrderCode writes the destination back into it. A
        // click at 25, 16 on the dais at 26, 18 comes back as 23, 15, three tiles less on both
        // axes.
        BoardCoord point(c.x, c.y);
        EXPECT_EQ(getOrderCode(sid, point), c.code);
        // A negative toX means the case checks the code only.
        if (c.toX >= 0.0f)
        {
            EXPECT_EQ(point.x, c.toX);
            EXPECT_EQ(point.y, c.toY);
        }
        // The held nugget has to go, or the next case would find the unit already carrying one.
        if (extra)
            getSquid(extra)->destroySquid(0);
        if (underfoot)
            underfoot->destroySquid(0);
        // ~ yields an int, so the cast brings the mask back to eight bits. Clearing the flag is
        // harmless in cases that did not set it.
        c.who->stateFlags &= static_cast<uint8_t>(~sfPARALYZED);
        // The flag would otherwise stay on the type and change the later cases for each unit that
        // shares it.
        getType(c.who->getType())->typeFlags &= ~TYPE_FLAG_NEVER_PICKS_UP;
    }
    (void)dais, (void)outpost, (void)nugget, (void)buried, (void)sky;

    // Shown on the pointer: the code, or the plain move when forced.
    EXPECT_EQ(getOrderCursor(unit->getSid(), BoardCoord(20.0f, 12.0f), 0), ORDER_GO_PICK_UP);
    // At the same point as above, a last argument of 1 overrides the nugget lying there.
    EXPECT_EQ(getOrderCursor(unit->getSid(), BoardCoord(20.0f, 12.0f), 1), ORDER_MOVE_PLAIN);
}

// Looks at the outgoing side only: the loopback end records packets and carries nothing out, so
// the units stay where they are from case to case. Moves go out as packet 64 and keep the
// selection; a pick-up on the spot goes out as 79 and, like a click that orders nothing, clears
// it.
TEST_F(UnitOrderTest, AClientsClickSendsTheOrderThatTheGameServerCarriesOut)
{
    // Placed outside the area balloons are held to. A click on its own tile at 3, 2 is therefore
    // still a move, to 7, 5.
    MainSquid* balloon = put(windBalloonType, 3.0f, 2.0f, 1);
    put(nuggetType, 15.0f, 15.0f, 0);
    // Belongs to player 2, yet the client sends its move all the same. Ownership is judged by the
    // game server, as the next test shows.
    MainSquid* enemy = put(sunWalkerType, 18.0f, 18.0f, 2);
    becomeClient();
    struct Case
    {
        const char* name;
        MainSquid* who;
        float x, y;
        int code;
        int packet;    ///< the type sent to the game server, 0 none
        float sx, sy;  ///< the point it carries
        bool selected; ///< still selected afterwards
    } cases[] = {
        {"a move rounds the point up", unit, 17.2f, 16.0f, ORDER_MOVE_PLAIN, 64, 18.0f, 16.0f, true},
        {"a balloon is held off the top left corner", balloon, 3.0f, 2.0f, ORDER_MOVE_PLAIN, 64, 7.0f, 5.0f, true},
        {"a pick-up on its own tile", unit, 15.0f, 15.0f, ORDER_PICK_UP_HERE, 79, 0, 0, false},
        {"nothing to do there", unit, 42.0f, 12.0f, ORDER_NOTHING, 0, 0, 0, false},
        {"a unit of another player: the game server decides", enemy, 19.0f, 18.0f, ORDER_MOVE_PLAIN, 64, 19.0f, 18.0f,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Selected anew each time, because issueUnitOrder works only with a selected unit and some
        // cases end with none.
        selectSquid(c.who->getSid(), 1, 1);
        ASSERT_EQ(getSelectedSid(), c.who->getSid());
        EXPECT_EQ(issueUnitOrder(c.who->getSid(), BoardCoord(c.x, c.y)), c.code);
        const std::vector<Bytes> out = sent();
        // An ASSERT, since out[0] is read below and must exist.
        ASSERT_EQ(out.size(), c.packet ? 1u : 0u);
        if (c.packet)
        {
            // The second byte of a packet holds its type.
            EXPECT_EQ(out[0][1], c.packet);
            if (c.packet == 64)
            {
                // MxPacket::at takes a writable pointer, hence the cast; the packet is only read
                // here.
                MxMoveSquid m(MxPacket::at(const_cast<uint8_t*>(out[0].data())));
                EXPECT_EQ(m.sid(), c.who->getSid());
                // The point is rounded up, not to the nearest: 17.2 arrives as 18.
                EXPECT_EQ(m.x(), c.sx);
                EXPECT_EQ(m.y(), c.sy);
                EXPECT_EQ(m.flag(), 0);
            }
        }
        EXPECT_EQ(getSelectedSid() != 0, c.selected);
        deselect();
    }
    // Without a selected unit a click orders nothing.
    EXPECT_EQ(issueUnitOrder(unit->getSid(), BoardCoord(18.0f, 16.0f)), ORDER_NOTHING);
    EXPECT_TRUE(sent().empty());
}

// The game server's side of a move. An accepted order shows as a path process for the unit, a
// refused one as a trace line naming its sid, and each case must give exactly one of the two.
TEST_F(UnitOrderTest, TheGameServerTakesAMoveOnlyFromThoseWhoMayGiveIt)
{
    TraceCapture trace;
    MainSquid* falling = put(sunWalkerType, 16.0f, 12.0f, 1);
    MainSquid* waiting = put(sunWalkerType, 17.0f, 12.0f, 1);
    // The delay is counted in game time, and no frames run during the cases, so it is still in
    // force when this unit's turn comes.
    startDropDelay(waiting->getSid(), 5.0);
    MainSquid* dude = put(squidtest::tDude, 13.0f, 13.0f, 1);
    static_cast<Carrier*>(falling)->fall();
    // Makes sure the fall has begun; otherwise the refusal expected below would test nothing.
    ASSERT_TRUE(isFalling(falling->getSid()));
    struct Case
    {
        const char* name;
        // from is the player who gives the order, which need not be the owner of sid.
        int sid, from;
        float x, y;
        bool fortMode, walks;
    } cases[] = {
        {"its owner", unit->getSid(), 1, 18.0f, 16.0f, false, true},
        {"another player", unit->getSid(), 2, 18.0f, 16.0f, false, false},
        {"anyone in fort mode", unit->getSid(), 2, 18.0f, 16.0f, true, true},
        {"a point that is not a number", unit->getSid(), 1, std::nanf(""), 16.0f, false, false},
        {"an endless point", unit->getSid(), 1, 18.0f, INFINITY, false, false},
        {"a falling unit", falling->getSid(), 1, 18.0f, 16.0f, false, false},
        {"a unit under a drop delay", waiting->getSid(), 1, 18.0f, 16.0f, false, false},
        {"no carrier", dude->getSid(), 1, 18.0f, 16.0f, false, false},
        {"no squid at all", 31999, 1, 18.0f, 16.0f, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Ends the walk an earlier case started. Without this, the owner's accepted order would
        // leave a path that makes the refused order of player 2 look accepted. The range check
        // comes first because 31999 is no squid and must not be looked up.
        if (c.sid > 0 && c.sid < numSquids && !getSquid(c.sid)->isFree())
            if (PathProcess* p = getPathProcess(c.sid))
                p->kill(0);
        inFortMode = c.fortMode ? 1 : 0;
        // Only text added after this offset counts, since several cases use the same sid and an
        // earlier refusal would match again.
        const size_t before = trace.text().size();
        order(c.from, c.sid, c.x, c.y);
        inFortMode = 0;
        EXPECT_EQ(findPathProcess(c.sid) != 0, c.walks);
        const bool traced = trace.text().find("move order for sid " + std::to_string(c.sid), before) != std::string::npos;
        EXPECT_EQ(traced, !c.walks) << "a refusal says so";
    }
    // Under the drop delay for five seconds, then free to go.
    frames(5.2);
    order(1, waiting->getSid(), 18.0f, 16.0f);
    EXPECT_NE(findPathProcess(waiting->getSid()), 0);
}

// Tells a missing entry from a disabled one: the owner who lacks money, is paralysed or must wait
// still sees the bomb's entry, greyed, while another player's unit shows no drop entry. The bomb's
// help is there in each case.
TEST_F(UnitOrderTest, TheMenuOffersToDropWhatTheUnitCarriesWhileItMay)
{
    defineType(bombExplodeSmallType, gBOMB, 0, 1, 1);
    getType(bombExplodeSmallType)->cost = 300.0f;
    MainSquid* enemy = put(sunWalkerType, 18.0f, 18.0f, 2);
    struct Case
    {
        const char* name;
        MainSquid* who;
        // Set against the bomb's cost of 300: 1000 is enough, 100 is not.
        float money;
        int setUp;       ///< 1 paralysed, 2 under a drop delay
        int dropBomb;    ///< the bomb's drop entry: -1 none, 0 disabled, 1 enabled
        bool dropHeld;   ///< the held nugget has a drop entry
    } cases[] = {
        {"the local player's unit", unit, 1000.0f, 0, 1, true},
        {"a bomb it cannot pay for", unit, 100.0f, 0, 0, true},
        {"paralysed", unit, 1000.0f, 1, 0, true},
        {"waiting after a drop", unit, 1000.0f, 2, 0, true},
        {"another player's unit", enemy, 1000.0f, 0, -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int sid = c.who->getSid();
        const int bomb = c.who->addContainedType(bombExplodeSmallType, 0, CFF_CARGO, 0, 0);
        const int nugget = c.who->addContainedType(nuggetType, 0, CFF_WHOLE, 0, 0);
        setMoney(c.money);
        if (c.setUp == 1)
            c.who->stateFlags |= sfPARALYZED;
        if (c.setUp == 2)
            startDropDelay(sid, 5.0);
        // buildMenu adds its items to the menu pushed here, so the push has to come first and m is
        // read before the menu is popped and killed.
        MenuGump* m = pushMenu(0);
        c.who->buildMenu();
        int dropBomb = -1;
        bool dropHeld = false, help = false;
        for (int i = 0; i < m->numItems; ++i)
        {
            const MenuItem& item = m->items[i];
            // The entry packs two sids into one value, the bomb in the upper sixteen bits and the
            // carrier in the lower. Bomb 5 on carrier 3 would give 5 * 65536 + 3 = 327683.
            if (item.command == cmdCarrierDrop && item.value == ((bomb << 16) | sid))
                dropBomb = (item.flags & MF_DISABLED) ? 0 : 1;
            // For the held nugget the upper half is zero, so the value is the carrier's sid alone.
            dropHeld = dropHeld || (item.command == cmdCarrierDrop && item.value == sid);
            help = help || (item.command == cmdForceHelp && item.value == bombExplodeSmallType);
        }
        popMenu()->kill();
        EXPECT_EQ(dropBomb, c.dropBomb);
        EXPECT_EQ(dropHeld, c.dropHeld);
        EXPECT_TRUE(help) << "the carried bomb's help";
        c.who->stateFlags &= static_cast<uint8_t>(~sfPARALYZED);
        cancelDropDelay(sid);
        frames(0.1);
        // Both contents are made anew for each case, so they are removed here; leftovers would add
        // entries to the next menu.
        getSquid(bomb)->destroySquid(0);
        getSquid(nugget)->destroySquid(0);
    }
}

// Checks dropCargo on a client: it returns whether a request went out, and a refused bomb leaves a
// trace line instead. Only the bomb starts a drop delay and clears the selection; asking to drop
// the nugget does neither.
TEST_F(UnitOrderTest, ADroppedBombIsAskedForOnlyWhileTheUnitCanMoveAndPay)
{
    defineType(bombExplodeSmallType, gBOMB, 0, 1, 1);
    getType(bombExplodeSmallType)->cost = 300.0f;
    const int sid = unit->getSid();
    const int nugget = unit->addContainedType(nuggetType, 0, CFF_WHOLE, 0, 0);
    const int bomb = unit->addContainedType(bombExplodeSmallType, 0, CFF_CARGO, 0, 0);
    becomeClient();
    TraceCapture trace;
    struct Case
    {
        const char* name;
        // Zero names no particular item; dropCargo then picks the nugget and passes over the bomb,
        // which is why 100 in money is enough.
        int item;
        float money;
        bool paralysed;
        int sentItem; ///< the item packet 80 names, 0 none sent
        bool waits;   ///< a drop delay runs afterwards
    } cases[] = {
        {"a bomb it cannot pay for", bomb, 100.0f, false, 0, false},
        {"a bomb while paralysed", bomb, 1000.0f, true, 0, false},
        {"the first thing that is no bomb", 0, 100.0f, false, nugget, false},
        {"a bomb", bomb, 1000.0f, false, bomb, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        setMoney(c.money);
        if (c.paralysed)
            unit->stateFlags |= sfPARALYZED;
        selectSquid(sid, 1, 1);
        const size_t before = trace.text().size();
        EXPECT_EQ(dropCargo(sid, c.item), c.sentItem != 0);
        unit->stateFlags &= static_cast<uint8_t>(~sfPARALYZED);
        const std::vector<Bytes> out = sent();
        ASSERT_EQ(out.size(), c.sentItem ? 1u : 0u);
        if (c.sentItem)
        {
            MxPacket80 p(MxPacket::at(const_cast<uint8_t*>(out[0].data())));
            EXPECT_EQ(p.carrierSid(), sid);
            // For item 0 the packet carries the sid that dropCargo chose, not the zero it was
            // given.
            EXPECT_EQ(p.contentSid(), c.sentItem);
        }
        else
            EXPECT_NE(trace.text().find("drop of a bomb by sid", before), std::string::npos) << "a refusal says so";
        EXPECT_EQ(hasDropDelay(sid), c.waits);
        EXPECT_EQ(getSelectedSid() == 0, c.waits) << "a bomb dropped deselects the unit";
        deselect();
    }
}

// Plain numbers in and out, so no board is needed. Below, the top is y + reach; above, it is y -
// reach - height. With y 400, reach 48 and height 200, below would end at 648, past 480, while
// above starts at 152 and fits.
TEST(ContainerMenu, TheMenuOpensBelowTheUnitUnlessThatSticksOutFurther)
{
    struct Case
    {
        // Where neither side fits, the smaller overhang wins. With 300, 48 and 400, below ends at
        // 748, 268 too far, and above starts at -148, only 148 too far.
        int y, reach, height, top;
    } cases[] = {
        {100, 48, 200, 148}, // room below
        {400, 48, 200, 152}, // sticks out below, fits above
        {240, 0, 480, 240},  // as far out either way: below
        {300, 48, 400, -148}, // out both ways, less above
        {50, 32, 440, 82},   // out both ways, less below
        {440, 32, 300, 108}, // fits above
    };
    for (const auto& c : cases)
        EXPECT_EQ(containerMenuTop(c.y, c.reach, c.height, 480), c.top) << c.y << " " << c.reach << " " << c.height;
}

// A bomb takes the unit's own foot point, while a nugget needs a free place nearby. An invalid
// coordinate is the answer both when there is no room and when the sid names no squid, so callers
// must test isValid before using the spot.
TEST_F(UnitOrderTest, ABombDropsAtTheUnitsFootAndAPieceWithNoRoomNowhere)
{
    defineType(bombExplodeSmallType, gBOMB, 0, 1, 1);
    const BoardCoord foot = findCarrierDropSpot(unit->getSid(), bombExplodeSmallType);
    EXPECT_EQ(foot.x, unit->getFootOrigin().x);
    EXPECT_EQ(foot.y, unit->getFootOrigin().y);
    // A unit in the sky with nothing around it has nowhere to put a nugget down.
    MainSquid* balloon = put(windBalloonType, 80.0f, 80.0f, 1);
    EXPECT_FALSE(findCarrierDropSpot(balloon->getSid(), nuggetType).isValid());
    EXPECT_FALSE(findCarrierDropSpot(31999, nuggetType).isValid());
}

} // namespace
