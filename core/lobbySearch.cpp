/// @file Finding a root server on the local network: queries broadcast over UDP until a
/// root server answers or the launch time comes, the launch of a root server of our
/// own (the machine with the lowest query id launches), and connecting to either.
#include "core/lobby.h"

#include "core/BaseFile.h"
#include "core/ClientMain.h"
#include "core/InputEvent.h"
#include "core/commands.h"
#include "core/ConfigInterface.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/options.h"
#include "core/state.h"
#include "core/trace.h"
#include "core/winUtil.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/packetSource.h"
#include "platform/system.h"
#include "ui/ui.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

uint32_t queryId = 0;

/// Seconds until the first launch, between queries, and the postponements.
constexpr double LAUNCH_AFTER = 5.0;
constexpr double QUERY_INTERVAL = 0.5;
constexpr double LOWER_ID_POSTPONES = 12.0;
constexpr double WINDOW_POSTPONES = 4.0;
constexpr double CHOICE_POSTPONES = 3.0;
constexpr double CHOICE_QUERY_AFTER = 1.0;
/// The kinds of packet 102.
constexpr int LAN_QUERY = 0;
constexpr int LAN_ANSWER = 1;
/// Where the launch looks for the root server program, relative to the install
/// directory, in this order.
const char* const LAUNCH_DIRECTORIES[] = {"debug/", "../r/debug/", "../../r/debug/", "r/debug/", "", "../"};
/// The broadcast address of the LAN search, unless the setting "lanBroadcastAddress"
/// names another (a test on one machine names the loopback's).
constexpr const char* DEFAULT_BROADCAST = "255.255.255.255";

double nextQueryTime()
{
    return now() + QUERY_INTERVAL + (std::rand() % 100) / 1000.0;
}

const char* protocolName()
{
    return useIPAsLanProtocol ? "IP" : "IPX";
}

void tellf(const char* format)
{
    tellMessage(format, protocolName());
}

/// The first root server program found, as a path to start; empty when none.
std::string findRootServerProgram()
{
    const char* exe = getConfigString("rootServerExe");
    if (!exe || !*exe)
        return {};
    std::string base = getBasePath() ? getBasePath() : ".";
    if (!base.empty() && base.back() != '/')
        base += '/';
    for (const char* dir : LAUNCH_DIRECTORIES)
    {
        const std::string path = base + dir + exe;
        if (fileExists(path.c_str()))
            return path;
    }
    return {};
}

void enterFindServer()
{
    tellf("Ищу локальный %s Сервер.");
    startLanSearch();
    launchTimer = now() + LAUNCH_AFTER;
    queryTimer = nextQueryTime();
    setGamePalette(getConfigString("chalPal"));
    pendState.state = S_META_AWAITING_FIND_SERVER;
}

void enterAwaitingFindServer()
{
    if (now() >= queryTimer)
    {
        sendLanQuery();
        queryTimer = nextQueryTime();
    }
    if (launchTimer != 0.0 && now() >= launchTimer)
    {
        launchTimer = 0.0;
        if (rootServerWindowExists())
            launchTimer = now() + WINDOW_POSTPONES;
        else
        {
            pendState.state = S_META_LAUNCH_SERVER;
            return;
        }
    }
    nextState.state = S_META_AWAITING_FIND_SERVER;
}

void enterFoundServer()
{
    tellf("Найден %s Сервер.");
    closeBroadcast();
    connectRootServer(enterState.lanServerAddress, enterState.lanServerNumber, true);
    nextState.state = S_META_CHAL_AWAITING_CONNECT;
    nextState.zone = 1;
}

void enterLaunchServer()
{
    tellf("Стали Локальным %s Сервером");
    closeBroadcast();
    const std::string program = findRootServerProgram();
    if (!program.empty() && runProgramArgs({program, "lan"}, false))
        nextState.state = S_META_AWAITING_LAUNCH_SERVER;
    else
        nextState.state = S_META_FIND_SERVER;
}

/// This machine's address on the local network: the setting "lanAddress" when it names
/// one (a machine on several networks), else the first address of the machine.
SocketAddress ownLanAddress()
{
    const char* text = getConfigString("lanAddress");
    SocketAddress own;
    if (text && *text && parseSocketAddress(own, text, 0) == 0 && own.ip() != 0)
        return own;
    return getLocalLanAddress();
}

void enterAwaitingLaunchServer()
{
    const SocketAddress own = ownLanAddress();
    if (own.ip() != 0)
    {
        connectRootServer(formatSocketAddress(own, 0, 0, 0), 0, true);
        pendState.state = S_META_CHAL_AWAITING_CONNECT;
        pendState.zone = 1;
    }
    else
    {
        tellMessage("Не получили доступа.");
        setPendingState(S_META_UNCONNECTED);
    }
}

} // namespace

uint32_t lanQueryId()
{
    return queryId;
}

void startLanSearch()
{
    openBroadcast();
    // The calendar clock in milliseconds, not the game clock: the game clock counts its
    // milliseconds from the second the program started, so two machines started in one
    // second and searching after the same delay would draw one id, and neither would
    // give way. The process id parts two copies on one machine searching in one
    // millisecond.
    std::srand(static_cast<unsigned>(platformWallMs()) ^ (platformProcessId() * 2654435761u));
    const uint32_t a = std::rand() & 0xFF, b = std::rand() & 0xFF, c = std::rand() & 0xFF, d = std::rand() & 0xFF;
    queryId = (a << 24) | (b << 8) | (c << 16) | d;
    sendLanQuery();
}

void sendLanQuery()
{
    if (!getTransceiver(UDP_BROADCAST_ID))
        return;
    uint8_t buffer[MxLanQuery::FIXED_SIZE];
    MxLanQuery q(buffer, sizeof buffer);
    q.kind(LAN_QUERY);
    q.queryId(static_cast<int32_t>(queryId));
    const char* text = getConfigString("lanBroadcastAddress");
    SocketAddress to;
    parseSocketAddress(to, text && *text ? text : DEFAULT_BROADCAST, rootServerBroadcastPort);
    to.setPort(rootServerBroadcastPort);
    sendDatagram(UDP_BROADCAST_ID, q.packet(), to);
}

void handleLanQuery(int transceiverId, MuxletStream*, MxPacket* packet)
{
    MxLanQuery q(packet);
    if (q.kind() == LAN_ANSWER)
    {
        // Only a search in progress takes an answer, and only one naming a port.
        const int port = q.queryId();
        if (curState.state != S_META_AWAITING_FIND_SERVER || port <= 0 || port > 0xFFFF)
        {
            refusePacket(transceiverId, "MxLanQuery", "no search awaits it, or no port");
            return;
        }
        enterState = curState;
        enterState.clientList = nullptr;
        enterState.state = S_META_FOUND_SERVER;
        xlatSnprintf(enterState.lanServerAddress, sizeof enterState.lanServerAddress, "%s",
                     formatSocketAddress(getTransceiverAddress(transceiverId), 0, 0, 0));
        enterState.lanServerNumber = port;
        runStateMachine();
    }
    else if (q.kind() == LAN_QUERY)
    {
        if (static_cast<uint32_t>(q.queryId()) < queryId && launchTimer != 0.0)
            launchTimer = now() + LOWER_ID_POSTPONES;
    }
}

void launchRootServerChoice(int choice)
{
    switch (choice)
    {
    case 1:
        enterState = curState;
        enterState.clientList = nullptr;
        enterState.state = S_META_LAUNCH_SERVER;
        runStateMachine();
        break;
    case 0:
        launchTimer = now() + CHOICE_POSTPONES;
        queryTimer = now() + CHOICE_QUERY_AFTER;
        break;
    case 2:
        postCommand(cmdLeaveBattle, 2, 0);
        break;
    default:
        break;
    }
}

void enterLanSearchState(int state)
{
    switch (state)
    {
    case S_META_FIND_SERVER: enterFindServer(); break;
    case S_META_AWAITING_FIND_SERVER: enterAwaitingFindServer(); break;
    case S_META_FOUND_SERVER: enterFoundServer(); break;
    case S_META_LAUNCH_SERVER: enterLaunchServer(); break;
    case S_META_AWAITING_LAUNCH_SERVER: enterAwaitingLaunchServer(); break;
    default: break;
    }
}
