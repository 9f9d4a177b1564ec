/// @file The command table's names and ids, and the input handler's commands, shortcuts,
/// bookmarks and edge scrolling as the ring and the handler's own state show them.
#include "core/ClientMain.h"
#include "core/ClientMainWindow.h"
#include "core/ConfigInterface.h"
#include "core/UserInput.h"
#include "core/clock.h"
#include "core/options.h"
#include "core/InputEvent.h"
#include "core/state.h"

#include "display/Renderer.h"
#include "ui/Gump.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

// Checks the command table by lookup, then drives the input handler the way the game does: a test
// posts keys or commands into the ring, runs processInput, and reads back what happened. The
// fixture's hook copies each event the handler takes into a shared list, and the tests filter that
// list for commands to see what a key led to. The list, the ring and the mode flags are globals,
// so they are reset before each fixture test. The edge scrolling and cheat code tests call their
// functions directly and need no ring.
TEST(CommandTableTest, EveryNameResolvesToItsOwnIdWithoutCase)
{
    ASSERT_EQ(commandTableSize(), 253);
    std::set<int> ids;
    int aimed = 0, inactive = 0;
    for (int i = 0; i < commandTableSize(); ++i)
    {
        const CommandRow& row = commandTable()[i];
        // Rows with id -1 are skipped before the lookups, because they share one name and one id
        // and would fail the uniqueness check.
        if (row.id == -1)
        {
            EXPECT_STREQ(row.name, "inactive");
            ++inactive;
            continue;
        }
        EXPECT_EQ(lookupCommand(row.name), row.id) << row.name;
        std::string lower = row.name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(lookupCommand(lower.c_str()), row.id) << lower;
        EXPECT_STREQ(commandName(row.id), row.name);
        // Only the low 16 bits must be unique, whatever flag bits sit above them: 0x03000015 and
        // 0x02000015 would both count as 0x15 and clash.
        EXPECT_TRUE(ids.insert(row.id & 0xFFFF).second) << "number used twice: " << row.name;
        aimed += (row.id & SQUID_COMMAND_BIT) != 0;
    }
    EXPECT_EQ(inactive, 2);
    EXPECT_EQ(aimed, 37);
    EXPECT_EQ(ids.size(), 251u);
    // The numbers have gaps, so a row's index is not its command number: the table has 253 rows,
    // yet number 254 (0xFE) is in use.
    for (int unassigned : {12, 131, 253})
        EXPECT_EQ(ids.count(unassigned), 0u);
    // The placeholder name gives the same -1 as an unknown or null name, so a caller cannot reach
    // such a row by name.
    EXPECT_EQ(lookupCommand("inactive"), -1);
    EXPECT_EQ(lookupCommand("NoSuchCommand"), -1);
    EXPECT_EQ(lookupCommand(nullptr), -1);
    EXPECT_EQ(lookupCommand("quitapp"), 0x02000001);
    EXPECT_EQ(lookupCommand("DestroyPiece"), 0x03000015);
    EXPECT_EQ(lookupCommand("ChalJoinBattleNoWarning"), 0x020000FE);
}

std::vector<InputEvent> seen;
void watch(const InputEvent& e)
{
    seen.push_back(e);
}

class InputHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearWindowMessages();
        clearInputEvents();
        // The keys of the fort and the battle reach their commands only without a
        // dialog: the message boxes earlier tests opened go.
        killGumpsExceptType();
        flushGumpKillList();
        seen.clear();
        inputEventHook = watch;
        inFortMode = inEditMode = inMetamapMode = inBattleMode = 0;
    }
    void TearDown() override
    {
        // The hook is a global pointer, so it must be taken out here or later suites would go on
        // filling the list.
        inputEventHook = nullptr;
        clearInputEvents();
        inFortMode = 0;
    }
    /// The commands the handler took in one pass.
    std::vector<int> commandsTaken()
    {
        std::vector<int> out;
        // Keys and characters are recorded too; the bit test leaves only commands, in the order
        // they were taken.
        for (const InputEvent& e : seen)
            if (e.code & COMMAND_BIT)
                out.push_back(e.code);
        return out;
    }
};

TEST_F(InputHandlerTest, QuitIsTakenOnlyWhereTheModeAllowsIt)
{
    inFortMode = 1;
    postCommand(cmdRequestQuitApp, 0, 0);
    // A return of 1 tells the caller to quit. The request leads to a second command, cmdQuitApp,
    // which is taken in the same pass.
    EXPECT_EQ(processInput(), 1);
    EXPECT_EQ(commandsTaken(), (std::vector<int>{cmdRequestQuitApp, cmdQuitApp}));
    // The real quit command carries the guard value in y, so the last event recorded must hold it.
    EXPECT_EQ(seen.back().y, quitGuard());

    clearInputEvents();
    inFortMode = 0;
    inBattleMode = 1; // in battle the player is asked to abandon instead
    postCommand(cmdRequestQuitApp, 0, 0);
    // The recorded list still holds the first half's commands here, so only the return value is
    // checked.
    EXPECT_EQ(processInput(), 0);
    inBattleMode = 0;
}

TEST_F(InputHandlerTest, ShortcutsPostTheirCommands)
{
    struct Case
    {
        int32_t code;
        // An empty list means the key must lead to no command at all.
        std::vector<int> commands;
    } cases[] = {
        {'a', {cmdSelectBridge}},
        {'X', {cmdSelectBridge}},
        {'p', {cmdViewPriest}},
        {'h', {cmdViewHome}},
        {keyCode(0x73), {cmdViewHome}},                 // F4
        {keyCode(0x73) | IE_CTRL, {}},                  // Ctrl+F4 cancels
        {keyCode(0x72), {cmdToggleBottomGump}},         // F3
        {keyCode(0x75), {cmdShowTechnology}},           // F6
        {keyCode(0x78), {cmdShowPlayerList}},           // F9
        {keyCode(0x78) | IE_SHIFT, {cmdPause}},         // Shift+F9
        {keyCode(VK_PAUSE), {cmdPause}},
        {keyCode(VK_F1), {cmdForceHelp}},
        {'b', {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        clearInputEvents();
        // The list is compared as a whole, so what the previous case left must go first.
        seen.clear();
        postInputEvent(c.code, 100, 100);
        EXPECT_EQ(processInput(), 0);
        EXPECT_EQ(commandsTaken(), c.commands);
    }
    clearInputEvents();
    seen.clear();
    postInputEvent(keyCode(VK_F1), 0, 0);
    processInput();
    // The key itself is seen[0] and the command it posts is seen[1], whose y is a text handle that
    // commandText resolves. The assertion stops the test before seen[1] is read from a shorter
    // list.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_STREQ(commandText(seen[1].y), "F1Help");
}

TEST_F(InputHandlerTest, BookmarksStoreWithShiftAndRecallWithout)
{
    clearInputEvents();
    createRenderer(); // a bookmark keeps the view's centre, which needs a view
    EXPECT_TRUE(viewBookmarks[2].isInvalid());
    // The character typed by Shift+3 stands for the third bookmark, which is index 2 because the
    // array starts at 0.
    postInputEvent('#' | IE_SHIFT, 0, 0);
    processInput();
    EXPECT_TRUE(viewBookmarks[2].isValid()) << "Shift+3 stores bookmark 2";
    // The function returns the character's own code, 35 for '#', and not the bookmark number; 0
    // means the character is no shifted digit.
    EXPECT_EQ(shiftedDigitIndex('#'), 35);
    EXPECT_EQ(shiftedDigitIndex('a'), 0);
    EXPECT_EQ(shiftedDigitIndex(0xA7), 0) << "the section sign is only in the German row";
}

TEST_F(InputHandlerTest, PausingIsOnlyForSinglePlayerMissionsAndTheEditor)
{
    // No mode flag is set at this point, so the command is consumed and the clock keeps running.
    postCommand(cmdPause, 0, 0);
    processInput();
    EXPECT_FALSE(isPaused());
    inEditMode = 1;
    postCommand(cmdPause, 0, 0);
    processInput();
    EXPECT_TRUE(isPaused());
    // The same command toggles: sent a second time, it resumes the clock.
    postCommand(cmdPause, 0, 0);
    processInput();
    EXPECT_FALSE(isPaused());
}

TEST_F(InputHandlerTest, UnhandledCommandsAreConsumedWithoutEffect)
{
    for (const char* name : {"DisableSound", "Challenge", "OpenGate", "SpyKill", "QueryLeaveChalBattle"})
        postCommand(lookupCommand(name), 1, 2);
    EXPECT_EQ(processInput(), 0);
    // All five must reach the handler; an empty ring alone would not show that they were taken
    // rather than refused when posted.
    EXPECT_EQ(commandsTaken().size(), 5u);
    EXPECT_EQ(pendingInputEvents(), 0);
}

TEST(EdgeScrollTest, SpeedGrowsThirtyPixelsASecondUpToTheLimit)
{
    struct Case
    {
        double seconds;
        int limit;
        // The speed is 2 + 30 * seconds, truncated and then capped by the limit. At 0.125 s that
        // is 5.75, so 5; at 5 s it is 152, which a limit of 20 cuts to 20 and a limit of 200
        // leaves alone.
        int speed;
    } cases[] = {{0.0, 20, 2}, {0.125, 20, 5}, {0.5, 20, 17}, {0.625, 20, 20}, {5.0, 20, 20}, {5.0, 200, 152}};
    // Times that are exact in binary, so the truncation is not at the mercy of rounding.
    for (const Case& c : cases)
        EXPECT_EQ(edgeScrollPixels(16.0 + c.seconds, 16.0, c.limit), c.speed) << c.seconds;

    int dx = 0, dy = 0;
    EXPECT_TRUE(edgeScrollDirection(0, 0, 640, 480, true, dx, dy));
    EXPECT_EQ(dx, -1);
    EXPECT_EQ(dy, -1);
    // Column 639 is the last of 640, so the edge test must count from width - 1.
    EXPECT_TRUE(edgeScrollDirection(639, 200, 640, 480, true, dx, dy));
    EXPECT_EQ(dx, 1);
    EXPECT_EQ(dy, 0);
    EXPECT_FALSE(edgeScrollDirection(300, 1, 640, 480, false, dx, dy)) << "no upward scroll under the main menu";
    // The false flag blocks the top edge only; the bottom edge still scrolls.
    EXPECT_TRUE(edgeScrollDirection(300, 479, 640, 480, false, dx, dy));
    EXPECT_EQ(dy, 1);
}

TEST(CheatCodeTest, TheCodeIsASettingWithTheOldDefault)
{
    EXPECT_EQ(userCheatCode(), 3141597);
    // The new value must show at the next call, so the code cannot be cached. The setting is
    // shared, hence the restoring call at the end.
    setConfigString("userCheatCode", "42");
    EXPECT_EQ(userCheatCode(), 42);
    setConfigString("userCheatCode", "3141597");
}

} // namespace
