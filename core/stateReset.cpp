/// @file resetGame: ends the current mode across every subsystem in a fixed order.
#include "core/clock.h"
#include "core/crashState.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "ai/ai.h"
#include "core/IntList.h"
#include "core/Kernel.h"
#include "core/battleLogin.h"
#include "core/fortBoard.h"
#include "core/lobby.h"
#include "core/selection.h"
#include "display/music.h"
#include "display/playerColors.h"
#include "display/sound.h"
#include "net/ch.h"
#include "net/lag.h"
#include "net/lobbyLists.h"
#include "net/metaDisplay.h"
#include "pieces/money.h"
#include "ui/Gump.h"
#include "ui/battleScreen.h"
#include "ui/cursor.h"
#include "units/gem.h"
#include "units/nugget.h"
#include "units/mission.h"
#include "units/priest.h"
#include "world/DamageableMoney.h"
#include "world/MainSquid.h"
#include "world/bridge.h"
#include "world/islandList.h"
#include "world/template.h"
#include "core/state.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"
#include "world/terrainBuilder.h"
#include "world/typeCounts.h"
#include "world/unit.h"

namespace
{
/// Seconds between two writes of the state file.
constexpr double STATE_FILE_INTERVAL = 10.0;

// Ends whichever mode is running and leaves a neutral base on which the caller raises its own
// mode. resetGame closes connections, restarts the clock, saves the local fort, then clears the
// board and the tables. The mode flags are zeroed after that, because the save and the clearing
// still read them to learn what is being left. Callers therefore set mode, server and boss after
// the call, not before.
void closeConnections(bool keepHost)
{
    if (keepHost)
    {
        // When this program hosts the battle, the players' connections survive and the one to the
        // game server is closed. Otherwise it is the other way round.
        if (hostingBattle)
            closeTransceiver(GAME_SERVER_ID);
        else
            for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
                closeTransceiver(id);
    }
    else
    {
        closeAllTransceivers();
        closeAllPlayerTransceivers();
    }
    // The keepHost branch touches neither lobby connection, so both are closed here for either
    // case.
    closeTransceiver(ROOT_SERVER_ID);
    closeTransceiver(CHALLENGE_SERVER_ID);
    hostingBattle = 0;
}

bool oneModeAtMost()
{
    // The sum works because each flag is 0 or 1. A total of 0 is allowed too, as at start-up.
    return inFortMode + inBattleMode + inMetamapMode <= 1;
}

// Must run before clearBoard, which closes all templates.
void saveLocalTemplate()
{
    // Before the first mode (at start-up) no local player, so no local template, exists.
    if (myPlayerId() == INVALID_PLAYER_ID)
        return;
    Template& fort = myTemplate();
    // A mission's fort is never written while the mission runs.
    if (!fort.isOpen() || inMission)
        return;
    // A fort under the editor is not saved. A battle fort is saved only outside single play and
    // while the battle is actually running.
    if (inFortMode && !inEditMode)
        fort.saveFort();
    else if (inBattleMode && !inSingle && curState.state == S_BATT_RUNNING)
        fort.saveBattle();
}

void clearBoard()
{
    for (int player = 1; player <= 8; ++player)
    {
        clearTempleSids(player);
        deleteAi(player);
        clearPriestState(player);
    }
    closeAllTemplates();
    clearChunkMap(0);
    // The flag still describes the mode being left, since resetGame clears it later.
    if (inMetamapMode)
        clearMetaSquids();
    clearContacts();
    deselect();
}

/// The values of other subsystems that one game leaves behind for the next.
void resetPerGameValues()
{
    resetBattleValues();
    killRefundPercent = DEFAULT_KILL_REFUND_PERCENT;
    setBatteryRange(DEFAULT_BATTERY_RANGE);
    archipelagoMade = 0;
    lastLostSquidPos = invalidCoord;
    resetFortEditorValues();
}

void clearTables()
{
    resetPerGameValues();
    resetPlayers();
    killAllProcesses();
    killGumpsExceptType();
    flushGumpKillList();
    rebuildRootGump();
    resetPlayerColorSlots();
    playerIdKnown = 0;
    setMyPlayerId(0, 1);
    // At the first reset there may be no squid table yet; an existing one is set up again at its
    // present size.
    if (numSquids > 0)
        initSquidTable(numSquids);
    clearTypeCounts();
    resetBridgeTimers();
    Spot::clear();
    resetMusicMood();
    emptyRegisteredLists();
    SquidHash::reinit();
    islandList.clear();
    clearChunkMap(0);
    rebuildGraphs();
    stopLoopingSounds();
    initPlayers();
    clearBattleTerritory();
}
} // namespace

void resetGame(bool keepHost)
{
    closeConnections(keepHost);
    MX_ASSERT_TEXT(oneModeAtMost(),
                   "(!inFortMode && !inBattleMode && !inMetamapMode) || (inFortMode && !inBattleMode && "
                   "!inMetamapMode) || (!inFortMode && inBattleMode && !inMetamapMode) || (!inFortMode && "
                   "!inBattleMode && inMetamapMode)");

    // The call is repeated until it no longer answers above 0, so a clock paused several times
    // over does not stay paused.
    while (resumeClock() > 0)
    {
    }
    clearCursorSid();
    stopLagSampling();
    resetPausedTime();

    setLobbyZone(0);
    pendingBuriedDrops = 0;
    resetGeyserState();
    leavingBattle = 0;
    clearLastHeardFrames();
    awaitingBattleStart = 1;

    saveLocalTemplate();
    clearBoard();
    clearTables();

    wonTechnologyType = 0;
    reconnecting = 0;
    // A mission counts as single play, so the flag survives the reset exactly when a mission is
    // on.
    inSingle = inMission;
    inFortMode = inBattleMode = inMetamapMode = inEditMode = 0;
    // After the modes: the fort editor would keep its 100000.
    setMoney(0.0f);
    // clearTables set the player number to 0. It becomes 1 again except in the two connected lobby
    // states, where the number is left alone.
    if (curState.state != S_META_CHAL_CONNECTED && curState.state != S_META_CHAL_CONNECTED_MONITOR)
        setMyPlayerId(1, 1);

    interpretOptions();
    ++boardGeneration;
    // The next write is due one interval from now: at 50.0 seconds the timer is set to 60.0.
    stateFileTimer = now() + STATE_FILE_INTERVAL;
    battleStarted = 0;
    stopLoginWait();
    connectDeadline = 0.0;
    resetBattleJoinTracking();
    server = 0;
    boss = 0;
}
