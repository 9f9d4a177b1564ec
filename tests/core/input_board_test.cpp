/// @file The input handler on the board: releases lost outside the window, scrolling
/// while the drag key is held, what a press does in each cursor mode, and the commands
/// that leave a battle, step the tips and take a money gift.
#include "core/ClientMainWindow.h"
#include "core/ConfigInterface.h"
#include "core/InputEvent.h"
#include "core/UserInput.h"
#include "core/battleLogin.h"
#include "core/clock.h"
#include "core/options.h"
#include "core/selection.h"
#include "display/Renderer.h"
#include "net/ClientBoard.h"
#include "net/packetCatalogue.h"
#include "net/mxtrans.h"
#include "pieces/money.h"
#include "units/mission.h"
#include "world/squid_fixture.h"

#include "state_test_support.h"

#include <climits>
#include <vector>

using namespace squidtest;

namespace
{

// Filled by keep() through inputEventHook as the handler takes events. It gathers over several
// passes, so tests clear it just before the pass they want to look at.
std::vector<InputEvent> taken;
void keep(const InputEvent& e)
{
    taken.push_back(e);
}

// Packs a pointer place as mouse messages carry it, y in the upper 16 bits and x in the lower:
// at(320, 240) is 240 * 65536 + 320 = 15728960. A negative x would overwrite the y part, so both
// must be zero or more.
int64_t at(int x, int y)
{
    return (int64_t(y) << 16) | x;
}

class BoardInputTest : public SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        clearWindowMessages();
        clearInputEvents();
        // The board takes the keys and the pointer only without a dialog: the message
        // boxes earlier tests opened go.
        killGumpsExceptType();
        flushGumpKillList();
        resetSelection();
        taken.clear();
        inputEventHook = keep;
        windowActive = 1;
        createRenderer();
        // A game screen built by an earlier test leaves its board view behind.
        viewRect = ViewArea{};
        // The view is reset before it is centred, so that screen places turn into the same board
        // places in every test. The pointer then starts at 320, 240, the point from which the drag
        // distances below are measured.
        viewBox = ViewBox{};
        centerViewOn(128, 128);
        pointAt(320, 240);
    }
    void TearDown() override
    {
        // The hook goes first, so nothing the rest of the clean-up does is recorded.
        inputEventHook = nullptr;
        clearInputEvents();
        resetSelection();
        SquidTest::TearDown();
    }
    // Sets the stored pointer place and sends the move message too, so that code reading either
    // one sees the same point.
    static void pointAt(int x, int y)
    {
        windowPointerX = x;
        windowPointerY = y;
        windowProc(WM_MOUSEMOVE, 0, at(x, y));
    }
    /// The codes the handler took, without the pointer moves.
    static std::vector<int32_t> codesTaken()
    {
        std::vector<int32_t> out;
        for (const InputEvent& e : taken)
            out.push_back(e.code);
        return out;
    }
};

TEST_F(BoardInputTest, AReleaseLostOutsideTheWindowIsPostedWhenThePointerComesBack)
{
    struct Case
    {
        int down, up; ///< the button's messages
        int32_t button;
        // When false the button is still held as the pointer returns, and no release may be made
        // up for it.
        bool releasedOutside;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, WM_LBUTTONUP, IE_LEFT_BUTTON, true},
        {WM_RBUTTONDOWN, WM_RBUTTONUP, IE_RIGHT_BUTTON, true},
        {WM_LBUTTONDOWN, WM_LBUTTONUP, IE_LEFT_BUTTON, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        clearInputEvents();
        windowProc(c.down, 0, at(320, 240));
        // The press has to be taken here, so that the handler knows the button is down before the
        // pointer leaves.
        processInput();
        windowProc(WM_MOUSELEAVE, 0, 0);
        processInput();
        if (c.releasedOutside)
        {
            // The window never tells this release: only the button's state shows it.
            windowProc(c.up, 0, at(700, 10));
            // Empties the queue without passing the events to the handler. The release is lost as
            // an event, while the button's state already says it is up.
            while (getNextEvent(false).code != 0)
            {
            }
        }
        // Drops what the press and the leaving recorded, so that what follows is due to the
        // pointer's return alone.
        taken.clear();
        pointAt(100, 90);
        processInput();
        const std::vector<int32_t> expected = c.releasedOutside ? std::vector<int32_t>{c.button | IE_RELEASE}
                                                                : std::vector<int32_t>{};
        EXPECT_EQ(codesTaken(), expected);
        if (c.releasedOutside)
        {
            EXPECT_EQ(taken[0].x, 100) << "at the pointer's present place";
            EXPECT_EQ(taken[0].y, 90);
        }
        // Lets go of the button in the case that still holds it, so that the next case starts with
        // it up.
        windowProc(c.up, 0, at(100, 90));
    }
}

// The view moves by an eighth of the pointer's distance from 320, 240. At 600, 400 that is 280 / 8
// = 35 across and 160 / 8 = 20 down, and Shift keeps the 35 and drops the 20. An x of 900 counts
// as 640, which gives 320 / 8 = 40.
TEST_F(BoardInputTest, HoldingTheDragKeyScrollsTowardThePointerAndTakesNoEvent)
{
    struct Case
    {
        int x, y;
        bool shift;
        int dx, dy; ///< pixels the view moves
    };
    const Case cases[] = {
        {600, 240, false, 35, 0},   // (600 - 320) / 8
        {600, 400, false, 35, 20},
        {600, 400, true, 35, 0},    // with Shift only the larger axis
        {320, 0, false, 0, -30},
        {900, 240, false, 40, 0},   // clamped to the view box
    };
    edgeScroll = 0; // the pointer stands at the edges too
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << (c.shift ? " shift" : ""));
        clearInputEvents();
        // Brings the target back to the view's present place, so that the distances do not add up
        // from case to case.
        theRenderer->scrollBy(0, 0);
        pointAt(c.x, c.y);
        windowProc(WM_KEYDOWN, VK_MENU, 0);
        if (c.shift)
            windowProc(WM_KEYDOWN, VK_SHIFT, 0);
        inEditMode = 1;
        // A command and a key are queued before the pass, to show that dragging discards both
        // kinds instead of leaving them for later.
        postCommand(cmdPause, 0, 0);
        postInputEvent('a', c.x, c.y);
        taken.clear();
        EXPECT_EQ(processInput(), 0);
        // The view moves toward its target at the next frame.
        EXPECT_EQ(theRenderer->targetX - theRenderer->view.scrollPixX, c.dx);
        EXPECT_EQ(theRenderer->targetY - theRenderer->view.scrollPixY, c.dy);
        EXPECT_TRUE(taken.empty());
        EXPECT_EQ(pendingInputEvents(), 0) << "the queue is dropped";
        EXPECT_FALSE(isPaused()) << "the pause command was dropped with it";
        inEditMode = 0;
    }
    // No key-up message was sent for the drag key or Shift. Clearing the input lets go of them,
    // which is why the pointer at 600 no longer scrolls the view.
    clearInputEvents();
    theRenderer->scrollBy(0, 0);
    pointAt(600, 240);
    processInput();
    EXPECT_EQ(theRenderer->targetX, theRenderer->view.scrollPixX) << "released, the key scrolls no more";
    // Edge scrolling is a global setting, so it is switched on again for the tests that follow.
    edgeScroll = 1;
}

TEST_F(BoardInputTest, APressOnTheBoardDoesWhatTheCursorModeSays)
{
    MainSquid* mine = popNew(tDude, 0, 0);
    ASSERT_TRUE(mine);
    defineType(tDude, gWALKER, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
    const int x = 200, y = 150;
    // The unit order carries a whole tile, hence the rounding. The expected values come from the
    // same conversion the board uses, so they hold as long as the view does not move between here
    // and the presses.
    BoardCoord tile = screenToBoardCoord(x, y);
    tile.roundDown();
    const BoardCoord exact = screenToBoardCoord(x, y);
    // The sail command packs its place into one number, x in the upper 16 bits and y in the lower,
    // with fractions cut off. A place of 130.6, 127.2 would be 130 * 65536 + 127 = 8519807.
    const int packed = (int(exact.x) << 16) | (int(exact.y) & 0xFFFF);
    struct Case
    {
        const char* what;
        int mode;
        int32_t press;
        std::vector<int32_t> commands; ///< command codes posted (and taken in the same pass)
        std::vector<int> values;       ///< their second values
        int modeAfter;
    };
    // Sailing ends its mode after one press, while a unit order stays in force for further
    // presses. The last two rows post no command, so their lists are empty and the change of mode
    // is all there is to see.
    const Case cases[] = {
        {"an island move sails there", CURSOR_ISLAND_MOVE, IE_LEFT_BUTTON, {cmdChalSailPos}, {packed}, CURSOR_NORMAL},
        {"a unit order names the tile", CURSOR_UNIT_ORDER, IE_LEFT_BUTTON, {cmdWorldDestSelected},
         {int(tile.y)}, CURSOR_UNIT_ORDER},
        {"a right press ends any mode", CURSOR_UNIT_ORDER, IE_RIGHT_BUTTON, {}, {}, CURSOR_NORMAL},
        {"a copy with nothing under the pointer ends the mode", CURSOR_COPY_SQUID, IE_LEFT_BUTTON, {}, {},
         CURSOR_NORMAL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        clearInputEvents();
        // Selected anew for each case, so that none depends on the selection the one before it
        // left.
        selectSquid(mine->getSid());
        setCursorMode(c.mode);
        pointAt(x, y);
        postInputEvent(c.press, x, y);
        taken.clear();
        processInput();
        std::vector<int32_t> commands;
        std::vector<int> values;
        for (const InputEvent& e : taken)
            if (e.code & COMMAND_BIT)
            {
                commands.push_back(e.code);
                values.push_back(e.y);
            }
        EXPECT_EQ(commands, c.commands);
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(getCursorMode(), c.modeAfter);
    }
    // The last case was the copy with nothing to copy, so the selection must still be the one made
    // before it.
    EXPECT_EQ(getSelectedSid(), mine->getSid()) << "the copy mode leaves the selection";
}

class HandlerCommandTest : public StateTest
{
protected:
    void SetUp() override
    {
        StateTest::SetUp();
        clearInputEvents();
        // No battle an earlier test began leaves its counting time running.
        resetBattleValues();
    }
    void TearDown() override
    {
        clearInputEvents();
        // A test that leaves a battle sets this flag, and it would otherwise stay set for the
        // tests that follow.
        leavingBattle = 0;
        StateTest::TearDown();
    }
    // Sends the command through the queue and handles it in one pass, so the effects can be
    // checked on return. The first value is always 0, and p travels as the second.
    static void run(int command, int p)
    {
        postCommand(command, 0, p);
        processInput();
    }
};

TEST_F(HandlerCommandTest, TheTipNumberStepsBackwardAndForwardWithoutLeavingItsRange)
{
    const struct
    {
        const char* before;
        int p;
        int after;
    } cases[] = {{"5", 1, 4}, {"0", 1, 0}, {"5", 2, 6}, {"5", 3, 6}, {"5", 0, 5}, {"2147483647", 2, 0}};
    // A p of 1 steps back and stops at 0, 2 and 3 both step forward, and 0 leaves the number
    // alone. The largest int has no successor, so stepping forward from it starts again at 0
    // instead of overflowing.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.before << " with " << c.p);
        setConfigString("tipNumber", c.before);
        run(cmdTellTip, c.p);
        EXPECT_EQ(getConfigInt("tipNumber"), c.after);
    }
}

TEST_F(HandlerCommandTest, LeavingABattleCountsTheGameOnlyInANetworkBattle)
{
    struct Case
    {
        const char* what;
        int battle, known, single, p;
        int completed; ///< games completed after, from 3
        int leaving;
        int next;      ///< the state requested
    };
    // A p of 0 only asks, so nothing changes and the requested state stays the default. The count
    // rises from 3 to 4 for p of 1 or 9, and only with the player known and no single-player
    // mission. The other rows leave the battle without counting it. Both p of 2 and a
    // single-player mission lead to S_FORT_BLANK, the rest to S_FORT_META_INIT.
    const Case cases[] = {
        {"asking first", 1, 1, 0, 0, 3, 0, StateRecord{}.state},
        {"a retreat", 1, 1, 0, 1, 4, 1, S_FORT_META_INIT},
        {"a retreat that drops the state file", 1, 1, 0, 9, 4, 1, S_FORT_META_INIT},
        {"to the empty fort screen", 1, 1, 0, 2, 3, 1, S_FORT_BLANK},
        {"after the state file is gone", 1, 1, 0, 3, 3, 1, S_FORT_META_INIT},
        {"before the player is known", 1, 0, 0, 1, 3, 1, S_FORT_META_INIT},
        {"a single-player mission", 1, 1, 1, 1, 3, 1, S_FORT_BLANK},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The handler reads and writes globals, so every value a row depends on is set again
        // before its command runs.
        nextState = StateRecord{};
        leavingBattle = 0;
        battleResult = 0;
        inBattleMode = c.battle;
        playerIdKnown = c.known;
        inSingle = inMission = c.single;
        *myCoreData() = CoreData{};
        myCoreData()->completedGames = 3;
        run(cmdLeaveBattle, c.p);
        EXPECT_EQ(myCoreData()->completedGames, c.completed);
        EXPECT_EQ(leavingBattle, c.leaving);
        EXPECT_EQ(nextState.state, c.next);
    }
    inBattleMode = inSingle = inMission = playerIdKnown = 0;
}

// A client accepts a gift from the game server only, while the host accepts one from a player
// whose id matches the sender named in the packet. In both roles the length must be exact. An
// accepted gift of 1000 takes the money from 100 to 1100, and a refused one leaves it at 100.
TEST_F(HandlerCommandTest, AMoneyGiftIsTakenOnlyFromWhoMaySendItToWhomItNames)
{
    struct Case
    {
        const char* what;
        int isServer, from, receiver, sender, amount, length;
        float money; ///< the local player's money after, from 100
    };
    const int full = MxPacket108::FIXED_SIZE;
    const Case cases[] = {
        {"from the game server to this player", 0, GAME_SERVER_ID, 1, 3, 1000, full, 1100},
        {"from the game server to another", 0, GAME_SERVER_ID, 4, 3, 1000, full, 100},
        {"no positive amount", 0, GAME_SERVER_ID, 1, 3, -1000, full, 100},
        {"short", 0, GAME_SERVER_ID, 1, 3, 1000, full - 1, 100},
        {"long", 0, GAME_SERVER_ID, 1, 3, 1000, full + 1, 100},
        {"to the host's own player", 1, 3, 1, 3, 1000, full, 1100},
        {"a sender that is not the connection's", 1, 3, 1, 5, 1000, full, 100},
        {"to a player who is not logged in", 1, 3, 6, 3, 1000, full, 100},
        {"from a player to a client", 0, 3, 1, 3, 1000, full, 100},
    };
    // Players 1 and 3 are logged in and 6 is not, which is what the row naming receiver 6 relies
    // on.
    getPlayer(3)->flags |= PF_LOGGED_IN;
    getPlayer(1)->flags |= PF_LOGGED_IN;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        server = c.isServer;
        setMoney(100.0f);
        uint8_t buffer[64] = {};
        MxPacket108 gift(buffer, sizeof buffer);
        gift.recipient(static_cast<uint8_t>(c.receiver));
        gift.sender(static_cast<uint8_t>(c.sender));
        gift.kind(0);
        gift.amount(c.amount);
        MxPacket* packet = gift.packet();
        // Set after the fields are written, so that the short and long rows differ from a good
        // packet in their length alone.
        packet->setLength(c.length);
        // Called directly and not through a connection, so the row can choose the connection's id
        // apart from the sender written in the packet.
        handleMoneyPacket(c.from, nullptr, packet);
        EXPECT_FLOAT_EQ(getMoney(), c.money);
    }
    server = 0;
    getPlayer(3)->flags = getPlayer(1)->flags = 0;
}

} // namespace
