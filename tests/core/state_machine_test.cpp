/// @file State sequences of the game state machine: start-up and intro, fort entry,
/// chained and requested states, leaving a battle and the reset of a mode.
#include "state_test_support.h"

#include "core/BaseProcess.h"
#include "core/battleLogin.h"
#include "core/lobby.h"
#include "core/Kernel.h"
#include "core/clock.h"
#include "core/trace.h"
#include "support/trace_capture.h"
#include "display/pointer.h"
#include "net/mxtrans.h"
#include "ui/Gump.h"
#include "ui/TellGump.h"
#include "ui/ui.h"
#include "ui/cursor.h"
#include "ui/netSettings.h"
#include "world/forms.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"
#include "net/packetCatalogue.h"
#include "pieces/deck.h"
#include "world/DamageableMoney.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/terrainBuilder.h"
#include "world/typeCounts.h"
#include "world/unit.h"
#include "world/islandList.h"

#include <filesystem>

TEST_F(StateTest, StartupSequencesReachTheFortScreenWithoutLooping)
{
    // Each row gives two settings and the exact list of states entered. With intro "0" the path
    // goes through S_GAME_INIT and passes S_GAME_INTRO_DONE and S_FORT_BLANK twice before
    // S_FORT_RUNNING; a loop would make the list longer than expected.
    struct Case
    {
        const char* intro;
        const char* openFort;
        std::vector<int> states;
    } cases[] = {
        {"1", "0", {S_GAME_STARTUP, S_GAME_INTRO_DONE, S_FORT_BLANK, S_FORT_RUNNING}},
        // No intro movie configured on a first run: the intro counts as seen.
        {"0", "0",
         {S_GAME_STARTUP, S_GAME_INTRO_DONE, S_FORT_BLANK, S_GAME_INIT, S_GAME_INTRO_DONE, S_FORT_BLANK,
          S_FORT_RUNNING}},
        // No tell can offer a fort: the setting opens the player's own fort instead.
        {"1", "1", {S_GAME_STARTUP, S_GAME_INTRO_DONE, S_FORT_BLANK, S_FORT_META_INIT}},
    };
    for (const Case& c : cases)
    {
        // Called again for each row, so that the states recorded and the modes set by one row do
        // not count in the next.
        SetUp();
        setConfigString("intro", c.intro);
        setConfigString("openFortWithoutTell", c.openFort);
        requestStartupState();
        runFrames();
        EXPECT_EQ(enteredStates, c.states) << "intro " << c.intro << ", open fort " << c.openFort;
        EXPECT_EQ(curState.state, c.states.back());
        // The comparison is true for the third row alone, so this also checks that the fort stays
        // closed in the first two.
        EXPECT_EQ(myTemplate().isOpen(), c.states.back() == S_FORT_META_INIT) << "the player's fort is open";
        // Holds for the second row too, which set the value to "0": the run itself must have
        // stored the 1.
        EXPECT_EQ(getConfigInt("intro"), 1);
        EXPECT_TRUE(inFortMode && server && boss);
        EXPECT_FALSE(inBattleMode || inMetamapMode);
    }
    // The last row left this at "1", which would send later tests to the player's own fort.
    setConfigString("openFortWithoutTell", "0");
}

TEST_F(StateTest, PendingStatesChainInOneCallAndRequestsWaitForTheNextFrame)
{
    // The record is filled by hand and the machine called once, without frames, so a state that is
    // merely requested stays visible in nextState.
    enterState.state = S_GAME_INTRO_DONE;
    enterState.zone = 17;
    runStateMachine();
    // S_GAME_INTRO_DONE chains to S_FORT_BLANK at once; S_FORT_RUNNING is only requested.
    EXPECT_EQ(enteredStates, (std::vector<int>{S_GAME_INTRO_DONE, S_FORT_BLANK}));
    EXPECT_EQ(curState.state, S_FORT_BLANK);
    EXPECT_EQ(prevState.state, S_GAME_INTRO_DONE);
    EXPECT_EQ(curState.zone, 17) << "a chained state keeps the parameters";
    EXPECT_EQ(nextState.state, S_FORT_RUNNING);
    EXPECT_EQ(nextState.zone, 17);
    // Both records are empty again after the call; a state left in one of them would be entered a
    // second time.
    EXPECT_EQ(enterState.state, S_INVALID);
    EXPECT_EQ(pendState.state, S_INVALID);
}

TEST_F(StateTest, StatesThatMayNotBeEnteredFailTheInvariantAndChangeNothingElse)
{
    // One real state that may not be entered and two numbers, 43 and -1, passed as plain ints.
    // Each must add exactly one report, request no state and leave the three mode flags clear.
    for (int bad : {static_cast<int>(S_FORT_CHECK_STATE), 43, -1})
    {
        int reports = assertReportCount;
        enterState.state = bad;
        runStateMachine();
        EXPECT_EQ(assertReportCount, reports + 1) << bad;
        EXPECT_EQ(nextState.state, S_INVALID);
        EXPECT_FALSE(inFortMode || inBattleMode || inMetamapMode);
    }
    int reports = assertReportCount;
    // The first call fills the pending slot and is accepted. The second finds it taken and adds
    // the one report expected below.
    setPendingState(S_FORT_BLANK);
    setPendingState(S_FORT_INIT);
    EXPECT_EQ(assertReportCount, reports + 1);
    // Emptied by hand, because no state machine call follows here to use up the pending state.
    pendState.state = S_INVALID;
}

TEST_F(StateTest, FortEntryCreatesTheFortOnceAndLoadsItAfterwards)
{
    nextState.state = S_FORT_INIT;
    runFrames();
    ASSERT_TRUE(std::filesystem::exists("d/HomeFort.fort")) << "the new fort is written";
    EXPECT_TRUE(inEditMode && inSingle && inFortMode);
    EXPECT_EQ(std::string(getConfigString("lastEditFort")), "HomeFort");
    // Kept for comparison with the id found after the fort has been closed and entered again.
    int firstId = mySubId;
    EXPECT_GT(firstId, 64);
    EXPECT_EQ(getConfigInt("registeredSubId"), firstId);
    // Tests the loading bit alone; other bits of the state byte may be set.
    EXPECT_EQ(myTemplate().getState()[0] & FORT_STATE_LOADING, 0) << "loading mark cleared when done";

    // A chunk that nothing in fort entry writes: a fort made anew would lose it.
    myTemplate().file->createSection("Reserved2")->stream.writeByte(0x5A);
    // The marker must be on disk before the close below, since the second entry is to find it by
    // reading the file.
    ASSERT_EQ(myTemplate().write(), 1);
    standInCalls.clear();
    myTemplate().close();
    // Overwritten so that the equality checked later proves the id was restored and not just left
    // in the variable.
    mySubId = -1;
    nextState.state = S_FORT_META_INIT;
    // The gumps are set up before the frames run, because this entry opens a dialog that is
    // checked below.
    initGumps();
    runFrames();
    ASSERT_TRUE(myTemplate().isOpen()) << "the second entry loads the saved fort";
    Section* kept = myTemplate().file->findSection("Reserved2");
    // Exactly one byte was written to the section, so its stream must end at 1.
    ASSERT_TRUE(kept && kept->stream.end == 1) << "the saved fort was read, not made anew";
    EXPECT_EQ(kept->stream.buffer[0], 0x5A);
    EXPECT_EQ(mySubId, firstId) << "the drawn id persists";
    EXPECT_EQ(curState.state, S_FORT_META_INIT);
    ASSERT_NE(topDialog(), nullptr) << "no battle result: the network settings";
    EXPECT_EQ(topDialog()->gumpType, GUMP_TYPE_NET_SETTINGS);
    shutdownGumps();
}

TEST_F(StateTest, TheFortEditorKeepsEverySquidAndEveryPieceTypeUntilTheReset)
{
    // Entered as the editor: a fort read there keeps all it holds, and every type is
    // in the deck without a workshop.
    nextState.state = S_FORT_INIT;
    runFrames();
    ASSERT_TRUE(inEditMode);
    // All 32 bits are set, so no genus is filtered out when the editor reads a fort.
    EXPECT_EQ(fortKeepGenusMask, 0xFFFFFFFFu);
    EXPECT_EQ(fullDeck, 1);

    resetGame(false);
    EXPECT_EQ(fullDeck, 0);
    EXPECT_EQ(fortKeepGenusMask, FORT_KEEP_GENUS_MASK) << "the next fort keeps only its own squids";

    // A player's fort (not the editor) sets neither.
    myTemplate().close();
    nextState.state = S_FORT_META_INIT;
    initGumps();
    runFrames();
    EXPECT_FALSE(inEditMode);
    EXPECT_EQ(fullDeck, 0);
    EXPECT_EQ(fortKeepGenusMask, FORT_KEEP_GENUS_MASK);
    shutdownGumps();
}

TEST_F(StateTest, AnInvalidFortFileIsKeptAsideAndReplaced)
{
    setConfigString("newFort", "HomeFort");
    {
        // Plain text under a fort's name: the file exists and can be opened, but its content is
        // not a fort, which is a different case from a missing file.
        std::FILE* f = std::fopen("d/HomeFort.fort", "wb");
        std::fputs("not a fort", f);
        std::fclose(f);
    }
    // The current and the pending name both point at the broken file, so the entry tries to load
    // it before making a new one.
    setCurFort("HomeFort");
    setPendingFortName("HomeFort");
    nextState.state = S_FORT_INIT;
    runFrames();
    EXPECT_TRUE(std::filesystem::exists("d/HomeFort.fort.bad")) << "the broken file is kept";
    ASSERT_TRUE(myTemplate().isOpen()) << "a new fort replaces it";
    EXPECT_TRUE(myTemplate().isCalled(curFortSpecName()));
    {
        std::FILE* f = std::fopen("d/HomeFort.fort", "rb");
        ASSERT_TRUE(f);
        // The first byte on disk is compared with the version, which shows that the replacement
        // was written out and does not exist in memory alone.
        EXPECT_EQ(std::fgetc(f), TEMPLATE_VERSION) << "the new fort is on disk as a template";
        std::fclose(f);
    }
    EXPECT_EQ(std::string(curFortName()), "HomeFort");
    EXPECT_EQ(curState.state, S_FORT_RUNNING);
}

TEST_F(StateTest, StartUpHidesThePointerWhileItLoadsThePaletteAndShowsItAgain)
{
    static int hiddenWhilePaletteLoads;
    // Stays at -1 if the palette line is never traced, so a missing label is not mistaken for a
    // hide count.
    hiddenWhilePaletteLoads = -1;
    const int before = pointerHideCount();
    // The level and the mirror are shared by the whole program, so both are put back after the one
    // call.
    const int savedLevel = traceLevel;
    traceLevel = 29;
    traceMirror = [](const char* line) {
        if (std::strcmp(line, "init palette\n") == 0)
            hiddenWhilePaletteLoads = pointerHideCount();
    };
    enterState.state = S_GAME_STARTUP;
    // One call is enough to get from S_GAME_STARTUP to S_FORT_BLANK, because the states between
    // are chained and not requested.
    runStateMachine();
    traceMirror = nullptr;
    traceLevel = savedLevel;
    EXPECT_EQ(hiddenWhilePaletteLoads, before + 1) << "hidden once while the title and the palette load";
    EXPECT_EQ(pointerHideCount(), before) << "shown again when the start-up state is done";
    EXPECT_EQ(curState.state, S_FORT_BLANK);
}

TEST_F(StateTest, LeavingABattleShowsTheResultAndDeletesTheStateFile)
{
    // An empty file will do, as the test only asks whether it is gone after leaving the battle.
    std::FILE* f = std::fopen("d/!state.dat", "wb");
    ASSERT_TRUE(f);
    std::fclose(f);
    inBattleMode = 1;
    curState.state = S_BATT_RUNNING;
    // Leaving by hand, with no victory or defeat set, gives result 3 and requests the fort. The
    // result is used up on entry: it picks the backdrop, 3 giving titleMenu, and is 0 afterwards.
    leaveToFort();
    EXPECT_EQ(battleResult, 3);
    EXPECT_EQ(nextState.state, S_FORT_META_INIT);
    EXPECT_FALSE(std::filesystem::exists("d/!state.dat"));
    runFrames();
    EXPECT_EQ(battleResult, 0);
    EXPECT_FALSE(inBattleMode);
    EXPECT_TRUE(inFortMode);
    EXPECT_EQ(std::string(backdropName), "titleMenu");

    struct Case
    {
        int result;
        const char* backdrop;
    } outcomes[] = {{1, "victory"}, {2, "defeat"}};
    for (const Case& c : outcomes)
    {
        // The result is set directly here, without leaveToFort, so that 1 and 2 reach the fort
        // entry and choose their own backdrops.
        battleResult = c.result;
        curState.state = S_BATT_RUNNING;
        nextState.state = S_FORT_META_INIT;
        runFrames();
        EXPECT_EQ(std::string(backdropName), c.backdrop);
        EXPECT_EQ(battleResult, 0);
    }
}

/// A kernel process that notes its deletion as the kernel's kill of every process.
class KillWitness : public BaseProcess
{
public:
    // The process registers itself and the test keeps no pointer to it, so it is the kernel's kill
    // that deletes it.
    KillWitness() { addProcess(this); }
    // The destructor is the moment of observation: it records whether the template was still open
    // and which sid was carried, then reports the step by name.
    ~KillWitness() override
    {
        templateOpenAtKill = myTemplate().isOpen();
        carriedAtKill = cursorSid();
        if (standInCallHook)
            standInCallHook("killAllProcesses");
    }
    // Static, because the values are read after the object is gone. The -1 means the destructor
    // has not run, which differs from 0 for a closed template.
    static inline int templateOpenAtKill = -1;
    static inline int carriedAtKill = -1;
};

/// A gump that reports its destruction under the name of the step that kills it.
class GumpKillWitness : public Gump
{
public:
    GumpKillWitness() : Gump(1, 10, 10, 0) {}
    // The hook is checked because a gump may be destroyed while no test is listening.
    ~GumpKillWitness() override
    {
        if (standInCallHook)
            standInCallHook("killGumpsExceptType");
    }
};

// Sets up one thing for each step of the reset, so that every step has something to undo, and lets
// the two witnesses record the order. The state seen in KillWitness's destructor shows what was
// done before the processes were killed.
TEST_F(StateTest, ResetEndsTheModeInItsFixedOrder)
{
    inFortMode = 1;
    server = boss = 1;
    new KillWitness;
    initGumps();
    new GumpKillWitness;
    myTemplate().create("d/Reset.fort");
    KillWitness::templateOpenAtKill = -1;
    openLocalPair(7721);
    // The hook appends each name as it comes, so positions in standInCalls give the order of the
    // steps.
    standInCallHook = [](const char* name) { standInCalls.emplace_back(name); };
    // A piece on the pointer, taken from a container, on a board of its own.
    initSquids(NUM_SQUIDS);
    SquidHash::reinit();
    Spot::init();
    // The carried piece needs a container it was taken from, since the reset has to put it back
    // there.
    Squid* container = createSquid(dudeType, allocCLIENT);
    ASSERT_NE(container, nullptr);
    setCursorSid(container->addContainedType(dudeType, 0, CFF_TELEPORT, addCLIENT, 0), 0);
    // Checks the setup: if nothing were carried, the later check for 0 would pass without proving
    // anything.
    ASSERT_NE(cursorSid(), 0);
    islandList.addIsland(1, 0);
    // A battle's login in progress: a login wait, a keep-alive heard.
    startLoginWait();
    handleKeepAlive(GAME_SERVER_ID, nullptr, nullptr);
    resetGame(false);
    EXPECT_EQ(KillWitness::carriedAtKill, 0) << "the carried piece goes back before the processes are killed";
    EXPECT_EQ(islandList.getTotal(), 0) << "the island list is emptied";
    EXPECT_EQ(KillWitness::templateOpenAtKill, 0) << "the templates are closed before the processes are killed";
    EXPECT_FALSE(myTemplate().isOpen());
    EXPECT_FALSE(isLoginWaitRunning());
    EXPECT_EQ(lastHeardFrame(GAME_SERVER_ID), 0);
    const char* order[] = {"killAllProcesses", "killGumpsExceptType"};
    // Starting from -1, the first name must be found at index 0 or later and the second after it;
    // 0 and 1 pass, 1 and 0 fail.
    long last = -1;
    for (const char* name : order)
    {
        long at = indexOfCall(name);
        EXPECT_GT(at, last) << name;
        last = at;
    }
    EXPECT_FALSE(inFortMode || server || boss);
    EXPECT_GT(stateFileTimer, now());

    // A second reset with two modes set at once: it must report the broken invariant once and
    // still clear both flags.
    int reports = assertReportCount;
    inFortMode = inBattleMode = 1;
    resetGame(false);
    EXPECT_EQ(assertReportCount, reports + 1) << "two modes at once break the invariant";
    EXPECT_FALSE(inFortMode || inBattleMode);
    // Undoes the table of NUM_SQUIDS entries made above for this test.
    initSquids(0);
}

TEST_F(StateTest, AResetLeavesNothingOfOneGameForTheNext)
{
    // The battle's options choose the kill refund and the batteries' range.
    uint8_t options[BATTLE_OPTION_BYTES] = {};
    // The two bytes are chosen by their position in the option block: index 3 sets the battery
    // range, where 2 gives 30, and index 4 the refund, where 3 gives 100 percent.
    options[3] = 2; // long range
    options[4] = 3; // "100%"
    // Room for the packet's fixed part and the whole option block that dataPut adds.
    uint8_t buffer[MxBattleOptions::FIXED_SIZE + BATTLE_OPTION_BYTES];
    MxBattleOptions packet(buffer, sizeof buffer);
    packet.dataPut(options, BATTLE_OPTION_BYTES);
    handleBattleOptionsPacket(GAME_SERVER_ID, nullptr, packet.packet());
    // Checked before the reset as well, because a handler that ignored the packet would leave the
    // defaults in place and the checks below would prove nothing.
    EXPECT_EQ(killRefundPercent, 100);
    EXPECT_EQ(batteryRange, 30.0f);

    // What one game leaves behind.
    const int type = firstObjectType + 1;
    // Two of the three counters are raised by hand; the sum checked after the reset covers the
    // third as well.
    incBuiltTypeCount(type);
    incLiveTypeCount(type);
    archipelagoMade = 1;
    lastLostSquidPos = BoardCoord{40.5f, 60.5f};
    initResidenceList();
    residenceList.add(6001);

    resetGame(false);
    EXPECT_EQ(getBuiltTypeCount(type) + getCreatedTypeCount(type) + getLiveTypeCount(type), 0) << "type counts";
    EXPECT_EQ(killRefundPercent, DEFAULT_KILL_REFUND_PERCENT);
    EXPECT_EQ(batteryRange, DEFAULT_BATTERY_RANGE);
    // The square is stored apart from the range, so both must be reset together. For the range of
    // 30 set above it would be 900, and a stale value would no longer fit the default range.
    EXPECT_EQ(batteryRangeSquared, DEFAULT_BATTERY_RANGE * DEFAULT_BATTERY_RANGE);
    EXPECT_EQ(archipelagoMade, 0);
    EXPECT_EQ(lastLostSquidPos, invalidCoord);
    EXPECT_EQ(residenceList.count, 0) << "the registered lists are emptied";
}

TEST_F(StateTest, ConnectionTellsNameTheServersIpv4HostAndADeniedLoginItsReason)
{
    // A tell goes to the trace while there is no interface, else into its box.
    struct Case
    {
        int state;
        const char* address;
        // Codes 5 and 3 have texts of their own; 9 stands for a code without one and gives
        // "Unknown error".
        int loginReply;
        const char* tell;
    } const cases[] = {
        {S_BATT_CONNECT, "tcp,127.0.0.1:1,c", 0, "Соединяюсь с Сервером 127.0.0.1"},
        {S_BATT_CONNECT, "mxlocal,*:1,c", 0, "Соединяюсь с Сервером \n"},
        {S_META_CHAL_REPLY, "", 5, "Challenge server login denied:The server is full"},
        {S_META_CHAL_REPLY, "", 3, "Challenge server login denied:Player already logged in"},
        {S_META_CHAL_REPLY, "", 9, "Challenge server login denied:Unknown error"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tell);
        TraceCapture traced;
        // Entering S_BATT_CONNECT sets a deadline, so the one from the row before is cleared
        // first.
        connectDeadline = 0.0;
        enterState = StateRecord{};
        enterState.state = c.state;
        std::snprintf(enterState.battleAddress, sizeof enterState.battleAddress, "%s", c.address);
        enterState.loginReply = c.loginReply;
        runStateMachine();
        // Ends the traced line, so that the second row's text, a blank and then the line end,
        // matches only where no host follows the blank.
        trace(29, "\n");
        std::string shown = traced.text();
        // The tell may be in the trace or in an open box, so the box's text is added and the
        // search covers both.
        if (const Gump* g = findGump(openTellGumpHandle()); g && g->gumpType == GUMP_TYPE_TELL)
            shown += static_cast<const TellGump*>(g)->text;
        EXPECT_NE(shown.find(c.tell), std::string::npos) << shown;
        EXPECT_EQ(shown.find("tcp,"), std::string::npos) << "never the whole address text";
        closeTellMessage();
        closeAllTransceivers();
        // Each state may have requested a follow-up; left in place, it would carry over into the
        // next row.
        nextState = pendState = StateRecord{};
    }
    connectDeadline = 0.0;
}

TEST_F(StateTest, BattleConnectionGivesUpAfterItsDeadline)
{
    enterState.state = S_BATT_CONNECT;
    runStateMachine();
    // Entering the state asks for the waiting state and starts the deadline, which must lie in the
    // future before the test moves it.
    EXPECT_EQ(nextState.state, S_BATT_AWAITING_CONNECT);
    ASSERT_GT(connectDeadline, now());
    // Moved one second into the past, so the timeout is reached at once without waiting.
    connectDeadline = now() - 1.0;
    // Set to a nonzero value so that its clearing by the timeout can be seen.
    wonTechnologyType = 5;
    curState.state = S_BATT_CONNECT;
    updateState();
    EXPECT_EQ(nextState.state, S_FORT_BLANK);
    EXPECT_EQ(wonTechnologyType, 0);
    EXPECT_EQ(curState.state, S_BATT_CONNECT) << "the deadline returns before curState moves";
    // Reset so that the expired deadline does not end a connection in a later test.
    connectDeadline = 0.0;
}
