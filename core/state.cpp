/// @file The state machine's records, flags and loop, and the requests that change
/// the mode.
#include "core/state.h"

#include "core/ClientMain.h"
#include "core/ConfigInterface.h"
#include "core/clock.h"
#include "core/crashState.h"
#include "core/InputEvent.h"
#include "ui/Gump.h"
#include "core/format.h"
#include "core/mxassert.h"
#include "core/fortBoard.h"
#include "core/lobby.h"
#include "display/cloudLayer.h"
#include "display/playerColors.h"
#include "net/Player.h"
#include "display/animator3d.h"
#include "net/battleStatus.h"
#include "net/ch.h"
#include "net/metaDisplay.h"
#include "ui/fortSpec.h"
#include "world/template.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "display/palette.h"

#include <cstring>

// Carries the game from mode to mode through a state machine. Requests write a state id into
// nextState; updateState moves it to enterState and calls runStateMachine, which hands it to the
// entry work of its family. When the work ends, curState moves to prevState and enterState to
// curState, and a state chained in pendState is entered in the same run. An id left in nextState
// instead waits for a later updateState. Entry works read their parameters from enterState,
// because curState still names the state being left.
StateRecord nextState, enterState, curState, pendState, prevState;

int inFortMode = 0, inBattleMode = 0, inMetamapMode = 0;
int server = 0, boss = 0, inEditMode = 0, inSingle = 0, playerIdKnown = 0;
int battleResult = 0;
int wonTechnologyType = 0;
char backdropName[64] = {};
int hostingBattle = 0, reconnecting = 0, awaitingBattleStart = 1, battleStarted = 0, leavingBattle = 0;
double connectDeadline = 0.0, launchTimer = 0.0, queryTimer = 0.0;
int metaIslandsRequest = 0, metaDisplayRequest = 0;
int boardGeneration = 0;
void (*stateEntryObserver)(int state) = nullptr;
bool stateReturnEarly = false;

namespace
{
const char* const kStateNames[NUM_GAME_STATES] = {
    "S_INVALID", "S_FORT_INIT", "S_FORT_CREATE", "S_FORT_BLANK", "S_FORT_RUNNING", "S_FORT_CHECK_STATE",
    "S_FORT_META_INIT", "S_BATT_INIT", "S_BATT_CONNECT", "S_BATT_AWAITING_CONNECT", "S_BATT_AWAITING_REPLY",
    "S_BATT_LOGIN_DENIED", "S_VERSION_DIFF", "S_BATT_REPLY", "S_BATT_RUNNING", "S_BATT_SERVER_TAKEOVER",
    "S_BATT_AWAITING_RECONNECT_REPLY", "S_BATT_RECONNECT_REPLY", "S_BATT_RECONNECT_DENIED", "S_META_INIT",
    "S_META_UNCONNECTED", "S_META_ROOT_CONNECT", "S_META_ROOT_AWAITING_CONNECT", "S_META_ROOT_AWAITING_REPLY",
    "S_META_ROOT_REPLY", "S_META_CHAL_CONNECT", "S_META_CHAL_AWAITING_CONNECT", "S_META_CHAL_AWAITING_REPLY",
    "S_META_CHAL_REPLY", "S_META_CHAL_CONNECTED", "S_META_CHAL_AWAITING_MOVE_REPLY", "S_META_CHAL_MOVE_REPLY",
    "S_META_CHAL_LOGIN_DENIED", "S_META_CHAL_CONNECTED_MONITOR", "S_META_FIND_SERVER",
    "S_META_AWAITING_FIND_SERVER", "S_META_FOUND_SERVER", "S_META_LAUNCH_SERVER",
    "S_META_AWAITING_LAUNCH_SERVER", "S_GAME_INIT", "S_GAME_INTRO", "S_GAME_INTRO_DONE", "S_GAME_STARTUP"};

/// More chained entries than any walk of the table takes: a chain this long loops.
constexpr int MAX_CHAIN = 64;

char lastGamePalette[128] = {};

void runEntryWork(int state)
{
    // S_FORT_CHECK_STATE lies inside the fort range but has no entry work, so it falls through to
    // the assertion at the end, as do S_INVALID and ids past S_GAME_STARTUP.
    if (state >= S_FORT_INIT && state <= S_FORT_META_INIT && state != S_FORT_CHECK_STATE)
    {
        // Entering S_FORT_RUNNING does nothing by itself; the loop just records it as curState.
        if (state != S_FORT_RUNNING)
            enterFortState(state);
    }
    else if (state >= S_BATT_INIT && state <= S_BATT_RECONNECT_DENIED)
        enterBattleState(state);
    else if (state >= S_META_INIT && state <= S_META_AWAITING_LAUNCH_SERVER)
        enterMetaState(state);
    else if (state >= S_GAME_INIT && state <= S_GAME_STARTUP)
        enterStartupState(state);
    else
        MX_ASSERT_TEXT(false, "0");
}
} // namespace

const char* stateName(int state)
{
    return state >= 0 && state < NUM_GAME_STATES ? kStateNames[state] : kStateNames[0];
}

void updateState()
{
    // The camera's steps lay the meta world's islands out again; its landing rebuilds
    // the whole display.
    if (metaViewChanged)
        ++metaIslandsRequest, metaViewChanged = 0;
    if (metaRebuild)
        ++metaDisplayRequest, metaRebuild = 0;
    // Waits while a full display request is pending. With both counters set, the display is
    // rebuilt first and the islands counter is left for a later call. Outside metamap mode neither
    // counter is served.
    if (metaIslandsRequest && !metaDisplayRequest && inMetamapMode)
    {
        updateMetaPlayerIslands();
        metaIslandsRequest = 0;
    }
    if (metaDisplayRequest && inMetamapMode)
    {
        updateMetaDisplay();
        refreshBattleStatusGump();
        // Set to zero rather than counted down, so several requests between two frames cost one
        // rebuild. A request raised by the calls above is absorbed as well.
        metaDisplayRequest = 0;
    }
    if (nextState.state != S_INVALID)
    {
        enterState = nextState;
        nextState.state = S_INVALID;
        runStateMachine();
    }
}

void runStateMachine()
{
    for (int chain = 0;; ++chain)
    {
        // Turns 0 to 63 may enter states; a 65th turn is reported and ends the run with curState
        // at the last state entered.
        if (!MX_ASSERT_TEXT(chain < MAX_CHAIN, "chained states loop"))
        {
            enterState.state = S_INVALID;
            pendState.state = S_INVALID;
            return;
        }
        // Both follow-up records start as copies of the entered one, so the battle address, port
        // and other parameters reach the next state whether it is requested or chained. Only the
        // ids are cleared. A request that an earlier link of the chain left in nextState is
        // overwritten here.
        nextState = enterState;
        pendState = enterState;
        nextState.state = S_INVALID;
        pendState.state = S_INVALID;
        int state = enterState.state;
        logTimed("%s", stateName(state));
        if (stateEntryObserver)
            stateEntryObserver(state);
        stateReturnEarly = false;
        runEntryWork(state);
        // An early end skips the shift below: curState and prevState keep their values and a
        // chained state is not followed. A request in nextState survives for the next updateState,
        // as when the battle connection times out and asks for S_FORT_BLANK.
        if (stateReturnEarly)
        {
            stateReturnEarly = false;
            return;
        }
        // Must follow the entry work. enterFortState, for one, tests curState for S_BATT_RUNNING
        // to decide whether to send its leave notice.
        prevState = curState;
        curState = enterState;
        enterState.state = S_INVALID;
        if (pendState.state == S_INVALID)
            return;
        enterState = pendState;
    }
}

void setPendingState(int state)
{
    // The slot is emptied before each entry work, so a filled one means that the same work chained
    // two states.
    MX_ASSERT_TEXT(pendState.state == S_INVALID, "pendState.state == S_INVALID");
    // Sets the id alone; the other fields keep the values copied from enterState, and a caller
    // that wants different ones writes them to pendState itself.
    pendState.state = state;
}

void requestStartupState()
{
    nextState.state = S_GAME_STARTUP;
    nextState.playIntro = 0;
}

void gotoGameInit()
{
    nextState.state = S_GAME_INIT;
    nextState.playIntro = 0;
}

void gotoGameIntro()
{
    nextState.state = S_GAME_INIT;
    // The intro shares S_GAME_INIT with gotoGameInit; this field alone tells the two requests
    // apart.
    nextState.playIntro = 1;
}

void gotoFortBlank()
{
    nextState.state = S_FORT_BLANK;
}

void gotoFortMeta()
{
    nextState.state = S_FORT_META_INIT;
}

void gotoRootConnect()
{
    nextState.state = S_META_ROOT_CONNECT;
}

/// Whether the program's global list of texts holds any. This program keeps no such
/// list (its texts are tells, which close themselves), so the answer is always no and
/// the local player's ascension always leads back to the fort.
bool hasListText()
{
    return false;
}

void gotoFortInit()
{
    if (inBattleMode && curState.state == S_BATT_RUNNING)
    {
        Template& fort = myTemplate();
        if (fort.isOpen() || fort.open(curFortSpecName()))
        {
            uint8_t* record = fort.getState();
            record[0] &= static_cast<uint8_t>(~FORT_STATE_IN_BATTLE);
            uint32_t seconds = static_cast<uint32_t>(gameTime());
            // Bytes 12 to 15 are the time slot that markFortInBattle also fills: game time cut to
            // whole seconds, so 90.7 is stored as 90.
            std::memcpy(record + 12, &seconds, 4);
            if (countOwnedIslands(myPlayerId()) == 0)
            {
                record[0] &= static_cast<uint8_t>(~FORT_STATE_TERRITORY_AWAY);
                fort.write();
            }
        }
    }
    nextState.state = S_FORT_INIT;
}

bool isNextStateRequested()
{
    return nextState.state != S_INVALID;
}

bool isBattleRunning()
{
    return curState.state == S_BATT_RUNNING;
}

void leaveToFort()
{
    leavingBattle = 1;
    if (inSingle || inEditMode || inMetamapMode)
    {
        // With no result, the blank fort shows its title backdrop instead of a battle outcome.
        battleResult = 0;
        nextState.state = S_FORT_BLANK;
    }
    else if (inBattleMode)
    {
        // A victory or defeat already decided is kept. An undecided battle becomes 3, which the
        // fort entry turns into the tell "BattleOver3" unless it shows a won technology.
        if (battleResult == 0)
            battleResult = 3;
        nextState.state = S_FORT_META_INIT;
    }
    // Cleared in all three records because the machine copies them into one another; a flag left
    // over would make the next battle start as a reconnection.
    nextState.reconnect = 0;
    pendState.reconnect = 0;
    enterState.reconnect = 0;
    deleteStateFile();
}

int leaveModeOnExit()
{
    static bool done = false;
    if (running && (inFortMode || inBattleMode || inMetamapMode) && !done)
    {
        // Set before the reset, so a call that comes back here while the reset runs does not start
        // a second one.
        done = true;
        resetGame(false);
    }
    return 1;
}

void sailToChallengeZone(int zone)
{
    if (!inMetamapMode)
        return;
    sailToZone(zone);
    // Starts from the current record to keep its parameters, then runs the machine directly, so
    // S_META_INIT is entered before this function returns. Calling it from an entry work would
    // overwrite the enterState that work is reading.
    enterState = curState;
    enterState.state = S_META_INIT;
    enterState.directToChallenge = 1;
    enterState.zone = zone;
    clearMetaSquids();
    ZoneRecord saved[NUM_ZONE_RECORDS];
    std::memcpy(saved, zoneTable, sizeof saved);
    runStateMachine();
    // Puts the zone records back as they were before the run, whatever the entry works did to
    // them.
    std::memcpy(zoneTable, saved, sizeof saved);
}

int setGamePalette(const char* name)
{
    trace(29, "инициализация\n");
    if (!name)
        name = "";
    if (std::strcmp(name, lastGamePalette) == 0)
        return 0;
    // The name is remembered before the palette is loaded, so asking for the same name again
    // returns 0 even if this load fails.
    xlatSnprintf(lastGamePalette, sizeof lastGamePalette, "%s", name);
    freeCloudImage();
    setCloudSettings(name);
    loadPalette(getConfigString("GamePalSpec", name));
    return buildColorTables();
}

void redispatchModeChange(int mode)
{
    const InputEvent event{cmdModeChange, 0, mode};
    redispatchGumpEvent(event, 0, 0, 0);
}
