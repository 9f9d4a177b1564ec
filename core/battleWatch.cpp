/// @file The battle's watch: the login wait until every player is in, the keep-alive
/// packets both ways with their silence warnings, and the move of the game server to
/// another player when the host vanishes.
#include "core/battleLogin.h"

#include "core/ConfigInterface.h"
#include "core/UserInput.h"
#include "core/clock.h"
#include "core/crashState.h"
#include "core/format.h"
#include "core/fortIdentity.h"
#include "core/options.h"
#include "core/state.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "net/ClientBoard.h"
#include "net/MuxletStream.h"
#include "net/Player.h"
#include "net/lag.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/playerPackets.h"
#include "net/serverboard.h"
#include "pieces/battleEnd.h"
#include "pieces/money.h"
#include "ui/Gump.h"
#include "ui/ui.h"
#include "units/gem.h"
#include "units/mission.h"
#include "units/nugget.h"
#include "units/priest.h"
#include "world/squidTable.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// Runs a battle from login to host loss by polling. loginWait(1) arms a deadline in loginTimer,
// and later loginWait(0) calls test it until beginBattle or abortLogin sets it back to 0.0, the
// value that means no wait is running. markHeard stamps the heard tables, which keepAliveTick
// compares with the frame clock to warn of silence. On a client it goes on to markHostGone and
// migrateServer when the game server is lost. migrateServer then either enters the takeover state
// here or prepares nextState to reconnect to another player's machine.
double loginTimer = 0.0;
double loginStart = 0.0;
int loginTimeout = 0;
int loginTellHandle = 0;
int notRestartTell = 0;
double keepAliveTimer = 0.0;
double startedAt = 0.0;
// Whole seconds of now() at the last sign of life, by transceiver id. heardFrame holds the frame
// number of the same moment, and 0 there means nothing was heard yet.
int heardTime[KEEP_ALIVE_IDS] = {};
int heardFrame[KEEP_ALIVE_IDS] = {};
std::string lastStatusText;

/// Seconds of the wait after which the host may start without the missing players.
constexpr double FORCE_START_AFTER = 10.0;

bool keptId(int id)
{
    return id >= 0 && id < KEEP_ALIVE_IDS;
}

// Stamps both clocks because keepAliveTick wants both seconds and frames to have passed before it
// gives up a silent server. Ids outside the table are ignored.
void markHeard(int id)
{
    if (!keptId(id))
        return;
    heardTime[id] = static_cast<int>(now());
    // Frame 0 reads as "never heard".
    heardFrame[id] = frameCount > 0 ? frameCount : 1;
}

// Forgetting the text along with the gump makes the next showLoginStatus open a new tell even if
// its wording is unchanged.
void closeLoginTell()
{
    killGumpAndClearHandle(loginTellHandle);
    lastStatusText.clear();
}

void sendKeepAlive()
{
    uint8_t buffer[MxPacket100::FIXED_SIZE];
    MxPacket100 k(buffer, sizeof buffer);
    k.zero(0);
    if (server)
        broadcastToPlayers(k.packet());
    else
        sendToTransceiver(GAME_SERVER_ID, k.packet());
}

// The order of the tests decides: a player who never logged in is reported as connecting whatever
// the other flags say, and PF_GONE counts only without PF_LOGGED_IN. After a migration a former
// player carries PF_EVER_LOGGED_IN and PF_GONE and so shows as disconnected.
const char* statusWord(uint32_t flags)
{
    if (!(flags & PF_EVER_LOGGED_IN))
        return ": ~iСоединяюсь~.";
    if ((flags & PF_LOGGED_IN) && (flags & PF_READY))
        return ": ~iГотов~.";
    if (flags & PF_LOGGED_IN)
        return ": ~iТрансфер    ~.";
    if (flags & PF_GONE)
        return ": ~iОтсоединился~.";
    return ": ~iОжидаем~.";
}

void showLoginStatus()
{
    std::string list;
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
    {
        const Player& p = *getPlayer(id);
        if (p.subId == INVALID_SUBSCRIBER_ID)
            continue;
        list += p.name;
        list += statusWord(p.flags);
        list += "\n";
    }
    // The fraction is cut off, so a deadline of 100.0 seen at 97.4 shows 2, and 0 already appears
    // during the last second.
    int left = static_cast<int>(loginTimer - frameNow);
    if (left < 0)
        left = 0;
    const char* extra = "";
    if (left == 0)
        extra = translateText("\n\nThere may be Internet traffic, or the Server\nmay have problems. Press Abort to leave.\n"
                              "$ButtonInstant=Abort,LeaveBattle,3\n");
    // Offers the early start once everyone still able to play is ready: with 4 assigned, 1 absent
    // and 3 ready, 4 - 1 equals 3. This replaces the traffic notice if both apply. The button's
    // command has to set forceBattleStart for loginWait to act on it.
    if (server &&
        countAssignedPlayers() - countAbsentPlayers() - countDepartedPlayers() - countDefeatedPlayers() ==
            countReadyPlayers() &&
        frameNow - loginStart > FORCE_START_AFTER)
        extra = "\n\nSome players are not connected and may\nnot make it back. Press Start to begin now."
                "$ButtonInstant=Start,ServerForceBattleStart,0 ";
    char text[1024];
    xlatSnprintf(text, sizeof text, "~.~3%s~*~.\n\n%s\nОсталось врем.: ~i%d~.%s",
                 server ? "Стали Сервером" : "Начинаем Игру", list.c_str(), left, extra);
    // The tell is rebuilt only when its text differs, which the countdown causes about once a
    // second, not on every call.
    if (text == lastStatusText)
        return;
    // Must come before the assignment below, since it clears lastStatusText; the other way round
    // the comparison above would fail on every call and the tell would be reopened each time.
    closeLoginTell();
    lastStatusText = text;
    loginTellHandle = openTellBox(text, 0, 0);
}

/// The battle begins on this machine: the counters, the first geysers, the priests.
void beginBattle()
{
    // After a migration the battle is already under way, so it is not counted again, no slots are
    // freed and no second set of initial geysers is made.
    if (!reconnecting)
    {
        if (!inMission)
        {
            countGamePlayed();
            if (server)
            {
                // A slot whose player never came has no place in the battle.
                for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
                {
                    Player& p = *getPlayer(id);
                    if (p.subId != INVALID_SUBSCRIBER_ID && getPlayerSid(id) == 0 && !(p.flags & PF_EVER_LOGGED_IN))
                    {
                        p.subId = INVALID_SUBSCRIBER_ID;
                        p.flags = 0;
                        broadcastPlayerInfo(id);
                    }
                }
                startBuriedItemDrops();
            }
        }
        if (boss && !inMission)
        {
            serverPrintf("Создаю начальные Гейзеры\n");
            createInitialGeysers();
        }
    }
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        updatePriestState(id);
    // The start flag is used up here, and the zeroed loginTimer below makes further loginWait(0)
    // calls return at once, so one wait begins one battle.
    battleStarted = 0;
    awaitingBattleStart = 0;
    startedAt = now();
    writeStateFile();
    loginTimer = 0.0;
    closeLoginTell();
    if (!inSingle)
        centerViewOnMyPlayer();
}

// Enters the takeover state at once through enterState and runStateMachine, where the reconnecting
// branch of migrateServer only fills nextState. The other fields of the current state carry over.
void takeOverServer()
{
    enterState = curState;
    enterState.state = S_BATT_SERVER_TAKEOVER;
    enterState.clientList = nullptr;
    runStateMachine();
}

/// Whether the tell of that handle is still shown.
bool tellOpen(int handle)
{
    return handle != 0 && findGump(handle) != nullptr;
}

} // namespace

// --- the keep-alive table ------------------------------------------------------------

void clearLastHeardFrames()
{
    for (int id = 0; id < KEEP_ALIVE_IDS; ++id)
        heardTime[id] = heardFrame[id] = 0;
}

void clearLastHeardFrame(int id)
{
    if (keptId(id))
        heardTime[id] = heardFrame[id] = 0;
}

// Answers 0 both for an id outside the table and for one not heard since its entry was cleared.
int lastHeardTime(int id)
{
    return keptId(id) ? heardTime[id] : 0;
}

int lastHeardFrame(int id)
{
    return keptId(id) ? heardFrame[id] : 0;
}

void handleKeepAlive(int transceiverId, MuxletStream*, MxPacket*)
{
    // A connection that has not logged in has no place in the table.
    if (!keptId(transceiverId))
        return;
    markHeard(transceiverId);
    // The third argument is 0 here and 1 in keepAliveTick: a packet from the other side withdraws
    // the silence warning that the tick raised.
    if (server)
        showNetMessage(NET_MESSAGE_PLAYER_SILENT, transceiverId, 0, 0);
    else
        showNetMessage(NET_MESSAGE_SERVER_SILENT, 0, 0, 0);
}

void keepAliveTick()
{
    const int state = curState.state;
    if ((state == S_META_CHAL_CONNECTED || state == S_META_CHAL_CONNECTED_MONITOR) &&
        !isTransceiverOpen(CHALLENGE_SERVER_ID))
        return;
    if (state != S_BATT_RUNNING)
    {
        // Outside a running battle the timer is kept one second ahead, so the first keep-alive
        // goes out about a second after the battle state is entered.
        keepAliveTimer = now() + 1.0;
        return;
    }
    if (now() >= keepAliveTimer)
    {
        sendKeepAlive();
        keepAliveTimer = now() + (server ? SERVER_KEEP_ALIVE_SECONDS : CLIENT_KEEP_ALIVE_SECONDS);
    }
    const int nowSeconds = static_cast<int>(frameNow);
    if (server)
    {
        // Players with no heard frame are skipped, because their zero heardTime would look like a
        // silence as long as the whole clock.
        for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
            if (id != myPlayerId() && isLoggedIn(id) && heardFrame[id] != 0 &&
                nowSeconds - heardTime[id] > SERVER_WARNING_SECONDS && !isBattleOver())
                showNetMessage(NET_MESSAGE_PLAYER_SILENT, id, 1, 0);
        return;
    }
    if (curState.reconnect)
        return;
    const bool heard = heardFrame[GAME_SERVER_ID] != 0;
    const int silent = nowSeconds - heardTime[GAME_SERVER_ID];
    if (heard && silent > CLIENT_WARNING_SECONDS && !isBattleOver())
        showNetMessage(NET_MESSAGE_SERVER_SILENT, 0, 1, 0);
    const bool open = isTransceiverOpen(GAME_SERVER_ID) != 0;
    // A closed connection counts at once, but an open one needs too many silent seconds and too
    // many silent frames. One long stalled frame adds seconds but hardly any frames, so it does
    // not trigger a move by itself.
    const bool gone = !open || (heard && silent > MIGRATION_SECONDS &&
                                frameCount - heardFrame[GAME_SERVER_ID] > MIGRATION_FRAMES);
    if (gone && heard && allowReconnectToggle)
    {
        // Once: the watch starts again when the new server is heard.
        clearLastHeardFrame(GAME_SERVER_ID);
        markHostGone();
        migrateServer(0);
    }
}

// PF_HOST itself stays set, since migrateServer finds the old host by it. The state file is
// written here because migrateServer calls readStateFile before it looks at the flags.
void markHostGone()
{
    for (int id = 0; id < MAX_PLAYERS; ++id)
    {
        Player& p = *getPlayer(id);
        if (p.flags & PF_HOST)
            p.flags = (p.flags & ~(PF_LOGGED_IN | PF_READY)) | PF_GONE;
    }
    writeStateFile();
}

// --- the login wait --------------------------------------------------------------------

void startLoginWait()
{
    loginWait(1);
}

// Ends the wait without touching the battle result or leaving for the fort, unlike abortLogin.
void stopLoginWait()
{
    loginTimer = 0.0;
    closeLoginTell();
}

bool isLoginWaitRunning()
{
    return loginTimer != 0.0;
}

double loginWaitDeadline()
{
    return loginTimer;
}

// 0.0 from the start of a login wait until beginBattle sets it.
double battleStartTime()
{
    return startedAt;
}

void announceBattleStart()
{
    loginTimer = 0.0;
    uint8_t buffer[MxReady::FIXED_SIZE];
    MxReady r(buffer, sizeof buffer);
    // Only bit 31 is set, the start signal that clients wait for; no player's ready bit travels
    // with it.
    r.readyBits(static_cast<int32_t>(0x80000000u));
    broadcastToPlayers(r.packet());
    battleStarted = 1;
}

void abortLogin()
{
    awaitingBattleStart = 1;
    battleStarted = 0;
    battleResult = 4;
    loginTimer = 0.0;
    leaveToFort();
    closeLoginTell();
}

// A nonzero start arms the wait and returns; zero polls it. The client follows the server's start
// signal, while the server decides for itself and tells the others through announceBattleStart.
void loginWait(int start)
{
    if (start)
    {
        logTimed("login status timer start\n");
        loginTimeout = getConfigInt("loginTimeout");
        loginStart = now();
        loginTimer = loginStart + loginTimeout;
        startedAt = 0.0;
        return;
    }
    if (loginTimer == 0.0)
        return;
    if (!server)
    {
        if (!isTransceiverOpen(GAME_SERVER_ID))
        {
            abortLogin();
            return;
        }
        // Refreshed on every poll, so silence is measured from the end of the login and the server
        // counts as heard, without which keepAliveTick would never migrate.
        markHeard(GAME_SERVER_ID);
        // The game server's start (bit 31 of packet 110) begins the battle here.
        if (startFlag)
            battleStarted = 1;
    }
    else
    {
        // Defeated players are not waited for: with 4 assigned and 1 defeated, 3 ready players are
        // enough.
        const bool allReady = countAssignedPlayers() - countDefeatedPlayers() == countReadyPlayers();
        if (battleStarted || allReady || forceBattleStart)
            announceBattleStart();
        else if (now() >= loginTimer)
        {
            // At the deadline a fresh battle needs at least two logged-in players, but a
            // taken-over one goes on even with this player alone.
            if (countLoggedInPlayers() > 1 || reconnecting)
                announceBattleStart();
            else
            {
                abortLogin();
                return;
            }
        }
        forceBattleStart = 0;
    }
    if (inSingle || battleStarted)
        beginBattle();
    else
        showLoginStatus();
}

// --- server migration ------------------------------------------------------------------

void migrateServer(int byCommand)
{
    if (leavingBattle || isBattleOver())
        return;
    awaitingBattleStart = 1;
    closeAllTransceivers();
    closeAllPendingTransceivers();
    // A login wait would take the closed connection for a failed login and send the
    // player home in the same frame: the move to the new server replaces it.
    stopLoginWait();
    readStateFile();
    int host = 0, hosts = 0;
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        if (getPlayer(id)->flags & PF_HOST)
        {
            host = id;
            ++hosts;
        }
    // Without exactly one recorded host there is no starting point for the search below, so the
    // player goes to the fort state instead.
    if (hosts != 1)
    {
        wonTechnologyType = 0;
        nextState.state = S_FORT_BLANK;
        return;
    }
    if (!byCommand && countLoggedInPlayers() == 1)
        for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
            if (isLoggedIn(id) && getPlayer(id)->subId == mySubId)
            {
                takeOverServer();
                return;
            }
    // Walks the ids in a circle from the old host: host 6 gives 7, 8, 1, 2, 3, 4, 5. Machines with
    // the same records therefore pick the same successor. By command the walk starts at the host
    // itself and skips savedPlayerId.
    for (int k = byCommand ? 0 : 1; k <= 7; ++k)
    {
        const int id = (host - 1 + k) % 8 + 1;
        if (!isLoggedIn(id) || (byCommand && id == savedPlayerId))
            continue;
        const Player& candidate = *getPlayer(id);
        if (candidate.subId == mySubId)
        {
            takeOverServer();
            return;
        }
        if (savedPlayerId >= 0)
        {
            mySubId = savedSubId;
            xlatSnprintf(mySubHandle, sizeof mySubHandle, "%s", savedHandle);
            setConfigString("fort.mySubHandle", mySubHandle);
        }
        nextState = curState;
        nextState.state = S_BATT_INIT;
        nextState.clientList = nullptr;
        // The record holds the host and the port of the candidate's own connection to
        // the old server; the new server listens on the game server port.
        xlatSnprintf(nextState.battleAddress, sizeof nextState.battleAddress, "%s", candidate.address);
        if (char* colon = std::strchr(nextState.battleAddress, ':'))
            *colon = '\0';
        nextState.reconnect = 1;
        nextState.battlePort = gameServerPort;
        nextState.savedMoney = static_cast<int32_t>(getMoney());
        trace(29, "Сервера нет, попытаюсь соединиться с    %s\n", candidate.address);
        return;
    }
    // No candidate was left. The tell is shown only if an earlier one is not still open.
    if (!byCommand && !tellOpen(notRestartTell))
    {
        showTell("NotRestart");
        notRestartTell = openTellGumpHandle();
    }
    deleteStateFile();
}

void startServerMigration()
{
    trace(29, "\n");
    // Set before the login wait starts, as loginWait and beginBattle both treat a resumed battle
    // differently.
    reconnecting = 1;
    closeAllTransceivers();
    closeAllPendingTransceivers();
    server = 1;
    boss = 1;
    showNetMessage(NET_MESSAGE_SERVER_SILENT, 0, 0, 0);
    serveOnPort(gameServerPort);
    char text[48];
    std::snprintf(text, sizeof text, "mxlocal,*:%d,cn", gameServerPort);
    // This machine is also a player, so it connects to its own server and sends MxReconnect like
    // any returning client. The port has to be served first.
    auto* stream = new MuxletStream(text, GAME_SERVER_ID, TRANSCEIVER_BUFFER);
    if (stream->isOpen() && setTransceiver(GAME_SERVER_ID, stream))
    {
        stream->setBuffered(1);
        uint8_t buffer[MxReconnect::FIXED_SIZE];
        MxReconnect r(buffer, sizeof buffer);
        r.subscriberId(mySubId);
        sendToTransceiver(GAME_SERVER_ID, r.packet());
    }
    else
        stream->closeStream();
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
    {
        Player& p = *getPlayer(id);
        // Everyone who had been in the battle becomes gone until logging in again. The mask below
        // then drops the rest, so host, logged-in and ready flags of the old server do not count
        // in the new wait.
        if (p.subId != INVALID_SUBSCRIBER_ID && (p.flags & (PF_LOGGED_IN | PF_EVER_LOGGED_IN)))
            p.flags |= PF_EVER_LOGGED_IN | PF_GONE;
        p.flags &= PF_EVER_LOGGED_IN | PF_GONE;
    }
    // A player may log in again before this machine's own reconnect: the forts it is
    // sent are those of the players who were in the battle.
    recountReceivedForts();
    rebuildServerFreeList();
    startLoginWait();
    // Read before stopLagSampling and put back after it, so the pause total survives that call.
    // Were 30 paused seconds lost, gameTime() would jump 30 seconds ahead.
    const double kept = getPausedTime();
    stopLagSampling();
    setPausedTime(kept);
    ++boardGeneration;
}
