/// @file Battle states: connecting to the battle's game server, the login reply,
/// reconnection to a new server.
#include "core/ConfigInterface.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/options.h"
#include "core/battleLogin.h"
#include "display/Renderer.h"
#include "display/music.h"
#include "display/soundAmbient.h"
#include "net/chat.h"
#include "net/lag.h"
#include "net/lobbyLists.h"
#include "pieces/money.h"
#include "ui/ui.h"
#include "units/guide.h"
#include "units/mission.h"
#include "world/islandTile.h"
#include "world/template.h"
#include "core/random.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/SocketAddress.h"
#include "net/mxtrans.h"
#include "net/Player.h"
#include "net/playerPackets.h"
#include "ui/fortSpec.h"

#include <cstdio>
#include <cstring>

namespace
{
/// Seconds the battle connection may stay unwritable.
constexpr double CONNECT_SECONDS = 30.0;

/// A connection tell naming the server by the IPv4 text of its address (empty for an
/// address of another family), with the seconds left when given.
void tellf(const char* format, const char* address, int seconds = -1)
{
    const char* host = ipv4HostText(address);
    // The sign of seconds picks the argument list, so a format with a count needs a value of 0 or
    // more.
    if (seconds < 0)
        tellMessage(format, host);
    else
        tellMessage(format, host, seconds);
}

void backToBlank()
{
    // Otherwise the fort entry could still show the picture of a won technology when coming from a
    // battle state.
    wonTechnologyType = 0;
    nextState.state = S_FORT_BLANK;
}

/// The in-battle fields of the fort state record: server IPv4 at 4, port at 8, battle
/// counter at 10, game time at 12, the territory taken down at 16.
void markFortInBattle(uint8_t* record, int territory)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    const char* text = enterState.battleAddress;
    // Skips any text before the first digit. Unless four numbers below 256 follow, the address is
    // stored as 0.
    while (*text && !(*text >= '0' && *text <= '9'))
        ++text;
    uint32_t ip = 0;
    if (std::sscanf(text, "%u.%u.%u.%u", &a, &b, &c, &d) == 4 && a < 256 && b < 256 && c < 256 && d < 256)
        ip = a | (b << 8) | (c << 16) | (d << 24);
    std::memcpy(record + 4, &ip, 4);
    uint16_t port = static_cast<uint16_t>(enterState.battlePort);
    std::memcpy(record + 8, &port, 2);
    uint16_t battles = 0;
    std::memcpy(&battles, record + 10, 2);
    // The counter has 16 bits, so 65535 is followed by 0.
    ++battles;
    std::memcpy(record + 10, &battles, 2);
    uint32_t seconds = static_cast<uint32_t>(gameTime());
    std::memcpy(record + 12, &seconds, 4);
    record[16] = static_cast<uint8_t>(territory);
}

void enterBattleInit()
{
    setParallaxDivisor(1);
    backdropName[0] = '\0';
    bool reconnect = enterState.reconnect != 0;
    // Read before resetGame and put back after it, so a reconnection carries the paused time and
    // the won technology across the reset; a fresh battle starts without them.
    double keptPause = reconnect ? getPausedTime() : 0.0;
    int keptTechnology = reconnect ? wonTechnologyType : 0;
    // The reset ends the previous mode's hosting; the battle being entered keeps its own.
    const int hosting = hostingBattle;
    resetGame(true);
    hostingBattle = hosting;
    hideChatGump();
    if (reconnect)
    {
        setPausedTime(keptPause);
        wonTechnologyType = keptTechnology;
    }
    inBattleMode = 1;
    resetMusicMood();
    if (inMission && inSingle)
        Guide::pauseMission();
    if (simulconnect)
        serveOnPort(gameServerPort);
    if (hostingBattle)
    {
        takeClientList(enterState.clientList);
        delete[] enterState.clientList;
        // Copying a StateRecord copies only this pointer, so nextState and pendState refer to the
        // same block. All three are cleared after the delete, or a later state would inherit a
        // dangling pointer.
        enterState.clientList = nullptr;
        nextState.clientList = nullptr;
        pendState.clientList = nullptr;
        startLagSampling(getTransceiver(GAME_SERVER_ID));
    }
    resetView();
    playerIdKnown = 0;
    redispatchModeChange(2);
    scheduleAmbientSoundSoon();
    // Chained, so the first connection attempt follows in this same run, once the rest of this
    // function is done.
    setPendingState(S_BATT_CONNECT);
    pendState.spare = 20;
    if (reconnect)
    {
        tellMessage("Нет соединения с Сервером.  Соединяюсь с новым Сервером.");
        // From here on the connection tells use their reconnection wording.
        reconnecting = 1;
        // The battle goes on with the fort it was entered with unless another is pending.
        if (pendingFortName()[0] != '\0')
        {
            // A local copy keeps the name independent of whatever setCurFort does to the pending
            // one.
            char name[256];
            xlatSnprintf(name, sizeof name, "%s", pendingFortName());
            setCurFort(name);
        }
    }
    else if (inSingle)
        tellMessage("Инициализация.");
    else
    {
        if (server)
            drawArchipelagoVariation();
        clearContactFlags(CONTACT_ALLY);
        tellf("Соединяюсь с Сервером. %s", enterState.battleAddress);
    }
    setGamePalette(getConfigString("battlePal"));
}

void enterAwaitingConnect()
{
    // -1 stands for a closed connection, 0 for one that is open but not yet writable.
    int writable = isTransceiverOpen(GAME_SERVER_ID) ? isTransceiverWritable(GAME_SERVER_ID) : -1;
    if (writable <= 0 && !server && isTransceiverWritable(-1) > 0)
    {
        logTimed("line = %d transIsConn=%d\n", __LINE__, writable);
        // A client takes over a writable connection waiting under id -1. The battle slot is closed
        // first to make room, and writable is set by hand so that the login can go out in this
        // same pass.
        closeTransceiver(GAME_SERVER_ID);
        acceptPendingTransceiver(-1, GAME_SERVER_ID);
        writable = 1;
    }
    // Tested before the login is sent, so a connection that becomes writable too late is given up
    // as well. Zeroing the deadline lets the next battle start a fresh 30 seconds.
    if (connectDeadline != 0.0 && now() >= connectDeadline)
    {
        connectDeadline = 0.0;
        backToBlank();
        stateReturnEarly = true;
        return;
    }
    // Asked again because the takeover above may have changed the slot.
    bool open = isTransceiverOpen(GAME_SERVER_ID) != 0;
    if (open && writable > 0)
    {
        sendLoginRequest();
        showConnectedText();
        setPendingState(S_BATT_AWAITING_REPLY);
    }
    else if (open && writable == 0)
    {
        // Whole seconds, cut down: 12.9 left shows 12. The clamp to 0 below matters, since tellf
        // reads a negative count as no count and would leave the %d without its argument.
        int left = static_cast<int>(connectDeadline - frameNow);
        tellf(reconnecting ? "Повторное Соединение с  Срв %s - Счетчик   %d."
                           : "Соединяюсь с Сервером %s     - Счетчик   %d.",
              enterState.battleAddress, left < 0 ? 0 : left);
        // Requests itself through nextState, so the connection is polled once per update. Chaining
        // would repeat the check within one frame until the chain limit stopped it.
        nextState.state = S_BATT_AWAITING_CONNECT;
    }
    else
    {
        logTimed("line=%d transIsOpen=%d con=%d\n", __LINE__, open ? 1 : 0, writable);
        closeTransceiver(GAME_SERVER_ID);
        // Retries at once with the deadline still running, so failed attempts share the same 30
        // seconds. The connect state goes on through nextState, which keeps the retries from
        // piling up in one chain.
        setPendingState(S_BATT_CONNECT);
    }
}

void enterBattleReply()
{
    connectDeadline = 0.0;
    closeTellMessage();
    if (!server)
        startLagSampling(getTransceiver(GAME_SERVER_ID));
    Template& fort = myTemplate();
    // If the fort cannot be opened, the battle goes on without the mark in its state record.
    if (fort.isOpen() || fort.open(curFortSpecName()))
    {
        uint8_t* record = fort.getState();
        // One assignment sets the in-battle bit and clears the territory-away bit, leaving the
        // other bits of the byte as they were.
        record[0] = static_cast<uint8_t>((record[0] | FORT_STATE_IN_BATTLE) & ~FORT_STATE_TERRITORY_AWAY);
        markFortInBattle(record, descendedTerritory);
        fort.write();
    }
    redispatchModeChange(3);
    updateWindowTitle();
    // Later states must not inherit the reconnection. enterState keeps its flag, which decides
    // below whether the saved money is restored.
    pendState.reconnect = 0;
    nextState.reconnect = 0;
    setPendingState(S_BATT_RUNNING);
    if (enterState.reconnect)
        setMoney(static_cast<float>(enterState.savedMoney));
    if (isTransceiverOpen(GAME_SERVER_ID))
    {
        startLoginWait();
        refreshChatGump(0);
    }
    else
        backToBlank();
}
} // namespace

void enterBattleState(int state)
{
    switch (state)
    {
    case S_BATT_INIT:
        enterBattleInit();
        break;
    case S_BATT_CONNECT:
        // Only a deadline that is not running is started, so a retry neither extends the time nor
        // repeats the tell.
        if (connectDeadline == 0.0)
        {
            connectDeadline = now() + CONNECT_SECONDS;
            if (!inSingle)
                tellf(reconnecting ? "Повторное Соединение с Срв. %s" : "Соединяюсь с Сервером %s",
                      enterState.battleAddress);
        }
        connectTransceiver(GAME_SERVER_ID, enterState.battleAddress, enterState.battlePort, nullptr);
        // Left to the next update, which gives the connection time to become writable before it is
        // checked.
        nextState.state = S_BATT_AWAITING_CONNECT;
        break;
    case S_BATT_AWAITING_CONNECT:
        enterAwaitingConnect();
        break;
    case S_BATT_AWAITING_REPLY:
        // Keeps requesting this state while the connection is open; a closed connection ends the
        // wait and leads back to the blank fort.
        if (isTransceiverOpen(GAME_SERVER_ID))
            nextState.state = S_BATT_AWAITING_REPLY;
        else
        {
            tellMessage("Соединение с Сервером нарушено.");
            backToBlank();
        }
        break;
    case S_BATT_LOGIN_DENIED:
        tellMessage("Необходим вход на Срв.\n");
        enterState.reconnect = pendState.reconnect = nextState.reconnect = 0;
        backToBlank();
        break;
    case S_BATT_REPLY:
        enterBattleReply();
        break;
    case S_BATT_SERVER_TAKEOVER:
        startServerMigration();
        pendState.state = S_BATT_AWAITING_RECONNECT_REPLY;
        break;
    case S_BATT_RECONNECT_REPLY:
        trace(29, "Повтор принят\n");
        pendState.state = S_BATT_RUNNING;
        break;
    case S_BATT_RECONNECT_DENIED:
        trace(29, "Необходим повтор\n");
        backToBlank();
        break;
    default: // S_VERSION_DIFF, S_BATT_RUNNING and S_BATT_AWAITING_RECONNECT_REPLY wait
        break;
    }
}

void handleStreamTerminated(int transceiverId, MuxletStream*, MxPacket*)
{
    // Only a client can lose its host this way; on the server this id is its own loopback
    // connection.
    if (!server && transceiverId == GAME_SERVER_ID)
        markHostGone();
    // The game server's own connection 9 is its loopback client: it stays.
    if (!(transceiverId == GAME_SERVER_ID && server))
        closeTransceiver(transceiverId);
    // Only ids in the real player range have a player to update. The player loses the logged-in
    // and ready flags and gains the gone flag before the broadcast, so the others receive the new
    // flags.
    if (server && transceiverId >= FIRST_REAL_PLAYER && transceiverId <= LAST_REAL_PLAYER)
    {
        Player& p = *getPlayer(transceiverId);
        p.flags = (p.flags & ~(PF_LOGGED_IN | PF_READY)) | PF_GONE;
        broadcastPlayerInfo(transceiverId);
        clearLastHeardFrame(transceiverId);
    }
    // Losing the root server while its reply is awaited falls back to the unconnected state,
    // unless a reply or a version difference is already requested; overwriting that would lose the
    // answer.
    if (transceiverId == ROOT_SERVER_ID && curState.state == S_META_ROOT_AWAITING_REPLY &&
        nextState.state != S_META_ROOT_REPLY && nextState.state != S_VERSION_DIFF)
        nextState.state = S_META_UNCONNECTED;
}
