/// @file The game state machine: state ids, the records that carry a state and its
/// parameters, the mode and role flags, and the requests that change the mode.
#pragma once

#include "core/fortIdentity.h"

#include <cstdint>

enum GameStateId : int32_t
{
    S_INVALID = 0,
    S_FORT_INIT,
    S_FORT_CREATE,
    S_FORT_BLANK,
    S_FORT_RUNNING,
    S_FORT_CHECK_STATE,
    S_FORT_META_INIT,
    S_BATT_INIT,
    S_BATT_CONNECT,
    S_BATT_AWAITING_CONNECT,
    S_BATT_AWAITING_REPLY,
    S_BATT_LOGIN_DENIED,
    S_VERSION_DIFF,
    S_BATT_REPLY,
    S_BATT_RUNNING,
    S_BATT_SERVER_TAKEOVER,
    S_BATT_AWAITING_RECONNECT_REPLY,
    S_BATT_RECONNECT_REPLY,
    S_BATT_RECONNECT_DENIED,
    S_META_INIT,
    S_META_UNCONNECTED,
    S_META_ROOT_CONNECT,
    S_META_ROOT_AWAITING_CONNECT,
    S_META_ROOT_AWAITING_REPLY,
    S_META_ROOT_REPLY,
    S_META_CHAL_CONNECT,
    S_META_CHAL_AWAITING_CONNECT,
    S_META_CHAL_AWAITING_REPLY,
    S_META_CHAL_REPLY,
    S_META_CHAL_CONNECTED,
    S_META_CHAL_AWAITING_MOVE_REPLY,
    S_META_CHAL_MOVE_REPLY,
    S_META_CHAL_LOGIN_DENIED,
    S_META_CHAL_CONNECTED_MONITOR,
    S_META_FIND_SERVER,
    S_META_AWAITING_FIND_SERVER,
    S_META_FOUND_SERVER,
    S_META_LAUNCH_SERVER,
    S_META_AWAITING_LAUNCH_SERVER,
    S_GAME_INIT,
    S_GAME_INTRO,
    S_GAME_INTRO_DONE,
    S_GAME_STARTUP,
    NUM_GAME_STATES
};

/// The traced name of a state id ("S_INVALID" for ids outside the table).
const char* stateName(int state);

/// A state id with the parameters that travel with it.
struct StateRecord
{
    int32_t state = S_INVALID;
    int32_t spare = 0;
    char lanServerAddress[40] = {};
    int32_t lanServerNumber = 0;
    int32_t zone = 0;
    int32_t loginReply = 0;
    int32_t denialTell = 0;
    int32_t directToChallenge = 0;
    int32_t serverNum = 0;
    Terr territory;
    char battleAddress[40] = {};
    int32_t battlePort = 0;
    /// Heap copy of a client list this machine takes over; freed by S_BATT_INIT.
    uint8_t* clientList = nullptr;
    int32_t reconnect = 0;
    int32_t savedMoney = 0;
    int32_t playIntro = 0;
};

extern StateRecord nextState, enterState, curState, pendState, prevState;

/// Mode and role flags; at most one of the three modes is set.
extern int inFortMode, inBattleMode, inMetamapMode;
extern int server, boss, inEditMode, inSingle, playerIdKnown;

/// Battle values: 0 none, 1 victory, 2 defeat, 3 left, 4 login failed (the battle-end
/// check's `battleOutcome`, which adds 5 for a draw).
extern int battleResult;
/// The technology won by a sacrifice, 0 none (`lastWonTechnology` of the temple).
extern int wonTechnologyType;
extern char backdropName[64];
/// leavingBattle: set when the battle is being left (`battleLeft` of the battle-end
/// check), cleared by the game reset before the next battle's login.
extern int hostingBattle, reconnecting, awaitingBattleStart, battleStarted, leavingBattle;
/// Game-clock deadlines (0: not running).
extern double connectDeadline, launchTimer, queryTimer;
/// Counters set by other modules; updateState serves them in metamap mode.
extern int metaIslandsRequest, metaDisplayRequest;
/// Added to on every reset (the minimap and the renderer read it).
extern int boardGeneration;

/// Once per frame: serves the meta display requests and enters a requested state.
void updateState();
/// Enters enterState and every state chained through setPendingState.
void runStateMachine();
/// Chains a state to be entered before runStateMachine returns.
void setPendingState(int state);

void requestStartupState();
void gotoGameInit();
void gotoGameIntro();
void gotoFortBlank();
void gotoFortMeta();
void gotoRootConnect();
void gotoFortInit();
/// Whether the program's global text list holds a text (an ascended island's owner then
/// stays on the board).
bool hasListText();
void sailToChallengeZone(int zone);
bool isNextStateRequested();
bool isBattleRunning();
/// The way out of a battle or the lobby.
void leaveToFort();
/// Ends the current mode; keepHost keeps the connections a hosting server needs.
void resetGame(bool keepHost);
/// From window destruction: ends an active mode once; answers 1.
int leaveModeOnExit();
/// Loads the game palette of that name unless it is loaded already; answers the
/// colour tables' result, 0 when nothing changed.
int setGamePalette(const char* name);

class MuxletStream;
struct MxPacket;
/// The handler of a connection's end (packet type 2): closes the connection, except
/// the game server's own connection 9 on the game server.
void handleStreamTerminated(int transceiverId, MuxletStream* stream, MxPacket* packet);
/// Hands the command ModeChange with the mode (1 fort, 2 battle, 3 a battle running,
/// 4 metamap) to the gumps again.
void redispatchModeChange(int mode);

/// Watches every state entered (tests and diagnostics); null for none.
extern void (*stateEntryObserver)(int state);

// Entry works, one per state family (state*.cpp).
void enterFortState(int state);
void enterBattleState(int state);
void enterMetaState(int state);
void enterStartupState(int state);
/// Set by an entry work that ends runStateMachine at once, leaving curState alone.
extern bool stateReturnEarly;
