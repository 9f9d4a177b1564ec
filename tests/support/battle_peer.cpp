/// @file A headless battle peer for the network tests: the game's own start-up services,
/// state machine, packet handlers, player records, login, keep-alive, server board and
/// client board on the dummy drivers, driven by commands on standard input and
/// reporting on standard output, one line an event.
///
///   battle_peer host DIR PORT PLAYERS CS     a game server whose own player is 1
///   battle_peer client DIR PORT SUBID CS     a player who joins over TCP
///   battle_peer image DIR PORT SUBID CS FILE  writes the stripped image of a new fort
///   battle_peer battler DIR PORT SUBID CS SEED  a client whose fort is its player's
///                      in the headless battle of SEED (tools/battle)
///   battle_peer battlehost DIR PORT PLAYERS CS SEED  a host whose forts are made so,
///                      its own and those of the players that may log in over its loopback
///   battle_peer lobby DIR PORT SUBID CS BPORT [KEY=VALUE...]  searches the LAN for a
///                      root server (broadcasts on BPORT of the loopback), with settings
///
/// BATTLE_PEER_SEED, when set, is the program-wide generator's state as the battle
/// begins; BATTLE_PEER_CLOCK_SCALE runs the clock that many times as fast.
/// PORT is the game server port of every peer. The host takes a client list of the
/// subscribers 1001..1000+PLAYERS and hosts the battle; a client is sent to the game
/// server on 127.0.0.1 as a lobby's battle server packet sends it.
/// Commands: populate, destroy N, verify (on whichever peer is the game server now),
/// checksum (the board checksum, "CHECKSUM hex"), status, zones, battery, shatter SID, effects, setmoney N, money, bucks PLAYER (the
/// SendBucks command), send108 TO FROM KIND AMOUNT (a money packet as written, to the
/// game server), the lobby's chal (its mirror), join BATTLE SLOT, ready and start (the
/// side panel's buttons), describe TEXT, the walk commands of battle_peer_walks.h, quit.
/// Lines out: "CHAL ...", "PRESSED", "PRESS refused", "PKT type", "FORT id count ok|mismatch|server",
/// "REPLY accepted id", "STATE name", "VERIFIED differences", "STATUS ...", "ZONES ...",
/// "CHAT sender text" (a chat line made safe to show), "PLAYERS-READY bits" (a client's ready flags from the game server), "CLOSED", "PLACED sid", "SHATTERED sid", "EFFECTS anims shrapnel" (the most seen at
/// once since the last asking), "MONEY amount", "READY". The laying commands are those of
/// battle_peer_lay.cpp, the geyser and placement commands those of battle_peer_geysers.cpp, the gun
/// commands those of battle_peer_guns.cpp, the computer-player commands those of battle_peer_ai.cpp,
/// the temple commands those of battle_peer_temple.cpp, the battle's end those of battle_peer_end.cpp.
/// Each frame runs the computer players of this process before the processes, as the game does.
#include "battle_peer.h"

#include "ai/ai.h"
#include "core/ClientMain.h"
#include "ui/Gump.h"
#include "net/lag.h"
#include "core/format.h"
#include "core/ConfigInterface.h"
#include "core/battleLogin.h"
#include "core/lobby.h"
#include "core/InputEvent.h"
#include "core/Kernel.h"
#include "core/UserInput.h"
#include "core/UserInputHandler.h"
#include "core/commands.h"
#include "core/MemStream.h"
#include "core/clock.h"
#include "core/fortIdentity.h"
#include "core/options.h"
#include "core/random.h"
#include "core/state.h"
#include "display/effects.h"
#include "core/trace.h"
#include "net/chat.h"
#include "net/metaDisplay.h"
#include "net/ClientBoard.h"
#include "net/MuxletStream.h"
#include "net/Player.h"
#include "net/badges.h"
#include "net/boardChecksum.h"
#include "net/battleStatus.h"
#include "net/ch.h"
#include "net/muxletRegistry.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/packets.h"
#include "net/serverboard.h"
#include "pieces/money.h"
#include "pieces/gunSquids.h"
#include "pieces/barrier.h"
#include "pieces/blocker.h"
#include "pieces/bombs.h"
#include "pieces/fence.h"
#include "ui/ButtonGump.h"
#include "ui/fortSpec.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/SquidHash.h"
#include "world/forms.h"
#include "world/graph.h"
#include "world/islandList.h"
#include "world/spot.h"
#include "world/squidTable.h"
#include "world/template.h"
#include "world/transmit.h"
#include "world/unit.h"
#include "battle_peer_walks.h"
#include "tools/battle/battleRun.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace battlepeer
{

void say(const char* format, ...)
{
    // A line of its own, whatever the trace left unfinished before it.
    std::printf("\n");
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace battlepeer

namespace
{

using battlepeer::say;

int expectedPlayers = 2;
std::vector<int> populated;
PacketHandler realHandler[MX_NUM_PACKET_TYPES] = {};

/// What the tests read of the login's answers, said before the game takes them.
void reportLoginPacket(MxPacket* p)
{
    if (p->type() == MxLoginReply::TYPE)
    {
        MxLoginReply r(p);
        say("REPLY %d %d", r.accepted(), r.playerId());
    }
    else if (p->type() == MxDebugFlags::TYPE)
    {
        MxDebugFlags f(p);
        say("FLAGS %d %d %d %d %d %d %d", f.generatorTimer(), f.hackMove(), f.noDamage(), f.shootMyFriends(),
            f.fillAmount(), f.combatGumpColumns(), f.combatGumpRows());
    }
    else if (p->type() == MxReady::TYPE && !server)
    {
        // The players the game server knows ready, and its start signal (the top bit).
        say("PLAYERS-READY %u", static_cast<uint32_t>(MxReady(p).readyBits()));
    }
    else if (p->type() == MxChat::TYPE && !server)
    {
        // What the chat window would show of it.
        MxChat c(p);
        char text[512];
        c.textText(text, sizeof text);
        say("CHAT %d %s", c.senderSubscriberId(), sanitizeChatText(text).c_str());
    }
    else if (p->type() == MxFortData::TYPE)
    {
        MxFortData f(p);
        // The game server built every island itself when it took the fort.
        say("FORT %d %d %s", f.playerId(), f.predictableCount(),
            server ? "server" : f.predictableCount() == predictableCount ? "ok" : "mismatch");
    }
}

/// Every packet a handler takes is reported first, then handled as the game does.
void reportingHandler(int id, MuxletStream* stream, MxPacket* packet)
{
    say("PKT %d", packet->type());
    reportLoginPacket(packet);
    if (PacketHandler h = realHandler[packet->type()])
        h(id, stream, packet);
}

/// A fort of one home territory, saved as the current fort.
void makeFort(const char* name, int subId)
{
    setCurFort(name);
    battle::writeFortFile(subId, randomState);
}

/// The game's own handler of tells, which takes every tell but the marker below.
PacketHandler gameTellHandler = nullptr;

/// The verification's end marker that the host's command sends as a tell.
void onTell(int id, MuxletStream* stream, MxPacket* p)
{
    char text[64];
    MxTell(p).tellText(text, sizeof text);
    if (std::strcmp(text, "VerifyDone") == 0)
    {
        endVerificationLap();
        say("VERIFIED %d", verifyDifferences());
    }
    else if (gameTellHandler)
        gameTellHandler(id, stream, p);
}

/// The most effect squids and shrapnel systems of this peer seen at once.
int peakAnims = 0, peakShrapnel = 0;

void notePeaks()
{
    int anims = 0, shrapnel = 0;
    for (int sid = 1; sid < FIRST_SERVER_SID; ++sid)
    {
        const Squid& s = *getSquid(sid);
        if (s.isFree() || s.isDead())
            continue;
        anims += s.getType() == animType;
        shrapnel += s.getType() == flyingShrapnelSystemProcessType;
    }
    peakAnims = std::max(peakAnims, anims);
    peakShrapnel = std::max(peakShrapnel, shrapnel);
}

void shatter(int sid)
{
    Squid& s = *getSquid(sid);
    if (sid >= FIRST_SERVER_SID && sid < numSquids && !s.isFree())
        s.destroySquid(pfKILLED | (1 << pfATTACKER_SHIFT));
    say("SHATTERED %d", sid);
}

// --- the host's commands --------------------------------------------------------------

MainSquid* place(int typeNum, float x, float y, int owner, int hitPoints = -1)
{
    Squid* s = createSquid(typeNum, allocSERVER);
    MainSquid* m = s ? s->asMainSquid() : nullptr;
    if (!m)
        return nullptr;
    m->setOwner(owner);
    if (hitPoints >= 0)
        m->setHitPoints(hitPoints);
    m->popTo(x, y, 0);
    populated.push_back(m->getSid());
    return m;
}

void populate()
{
    // Bridges at whole tiles (the coder's short case), units at fractions, a priest
    // with hit points, a carried item and a depend link.
    for (int i = 0; i < 30; ++i)
        place(bridgeType, 100.0f + i % 10, 120.0f + i / 10, 1 + i % 2);
    for (int i = 0; i < 8; ++i)
        place(dudeType, 60.5f + i * 1.25f, 70.25f, 1);
    MainSquid* priest = place(priestType, 90.5f, 90.5f, 2, getType(priestType)->getMaxHitPoints() / 2 + 300);
    MainSquid* walker = place(sunWalkerType, 95.0f, 95.0f, 1);
    if (priest && walker)
    {
        walker->addContainedType(nuggetType, 300, CFF_CARGO, 0, 3);
        addDepend(walker->getSid(), priest->getSid());
    }
    say("POPULATED %d", static_cast<int>(populated.size()));
}

void destroySome(int n)
{
    for (int i = 0; i < n && !populated.empty(); ++i)
    {
        const int sid = populated.back();
        populated.pop_back();
        if (!getSquid(sid)->isFree())
            getSquid(sid)->destroySquid(0);
    }
    say("DESTROYED %d", n);
}

void verifyAll()
{
    battle::sendVerificationWalk();
    say("VERIFY-SENT");
}

void status()
{
    std::string line = "STATUS";
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        line += " " + std::to_string(getPlayer(id)->flags) + "/" + std::to_string(getPlayer(id)->allyMask);
    int live = 0;
    for (int sid = FIRST_SERVER_SID; sid < numSquids; ++sid)
        live += !getSquid(sid)->isFree();
    line += " squids " + std::to_string(live) + " differences " + std::to_string(verifyDifferences());
    line += " me " + std::to_string(myPlayerId()) + " state " + stateName(curState.state);
    say("%s", line.c_str());
}

/// The lobby's zone table: "ZONES id:friends ..." for the records in use.
void zones()
{
    std::string line = "ZONES";
    for (int z = 1; z < NUM_ZONE_RECORDS && zoneTable[z].zoneId != 0; ++z)
    {
        line += " " + std::to_string(zoneTable[z].zoneId) + ":";
        for (int32_t f : zoneTable[z].friendSubIds)
            if (f != 0)
                line += std::to_string(f) + ",";
    }
    say("%s", line.c_str());
}

/// The lobby's mirror: "CHAL me battles players", battles as "id:[slot players]" and
/// players as "id:name:battle/slot:flags".
void chal()
{
    std::string line = "CHAL " + std::to_string(myChalPlayerId());
    for (int b = 1; b < CL_NUM_CHAL_BATTLES; ++b)
        if (const ChalBattle* r = getChalBattle(b); r->isValid())
        {
            line += " B" + std::to_string(b) + ":[";
            for (int s = 0; s < MAX_PLAYER_PER_BATTLE; ++s)
                line += (s ? " " : "") + std::to_string(r->playerIds[s]);
            line += "]'" + std::string(r->description) + "'";
        }
    for (int id = 1; id < CL_NUM_CHAL_PLAYERS; ++id)
        if (const ChalPlayer* p = getChalPlayer(id); p->isValid())
            line += " P" + std::to_string(id) + ":" + p->handle + ":" + std::to_string(p->battle) + "/" +
                    std::to_string(p->slot) + ":" + std::to_string(p->flags);
    say("%s", line.c_str());
}

/// The local player's row of the lobby's side panel, which is made when first asked for.
BattleSlotRow* myStatusRow()
{
    BattleStatusGump* panel = battleStatusGump();
    if (!panel)
    {
        panel = createBattleStatusGump(200, 400);
        panel->flags |= GF_SHOWN;
        panel->place(440, 40, rootGump, PLACE_NO_CLAMP);
    }
    refreshBattleStatusGump();
    for (BattleSlotRow* r : panel->rows)
        if ((r->flags & GF_SHOWN) && r->playerId == myChalPlayerId())
            return r;
    return nullptr;
}

/// Presses a button of the side panel as a click would.
void pressButton(ButtonGump* b)
{
    if (!b || (b->buttonFlags & BMF_DISABLED))
    {
        say("PRESS refused");
        return;
    }
    if (b->buttonFlags & BMF_TOGGLE)
        b->setState(b->state ? 0 : 1);
    b->passEventUp(cmdButtonPress, b->uniqueHandle, b->state);
    say("PRESSED");
}

/// The lobby commands; answers whether the line was one.
bool lobbyCommand(const std::string& line)
{
    int battle = 0, slot = 0;
    if (line == "chal")
        chal();
    else if (std::sscanf(line.c_str(), "join %d %d", &battle, &slot) == 2)
        sendChalJoinBattle((battle << 8) | slot);
    else if (line == "ready" || line == "start")
    {
        BattleSlotRow* row = myStatusRow();
        pressButton(!row ? nullptr : line == "ready" ? static_cast<ButtonGump*>(row->ready) : row->start);
    }
    else if (line.rfind("describe ", 0) == 0)
        sendChalBattleUpdate(-1, line.c_str() + 9, 0);
    else
        return false;
    return true;
}

/// The money commands; answers whether the line was one.
bool moneyCommand(const std::string& line)
{
    if (line == "money")
        say("MONEY %d", static_cast<int>(getMoney()));
    else if (line.rfind("setmoney ", 0) == 0)
        setMoney(static_cast<float>(std::atoi(line.c_str() + 9)));
    else if (line.rfind("bucks ", 0) == 0)
        handleCommandEvent(InputEvent{static_cast<int32_t>(cmdSendBucks), 0, std::atoi(line.c_str() + 6)});
    else if (line.rfind("send108 ", 0) == 0)
    {
        int to = 0, from = 0, kind = 0, amount = 0;
        if (std::sscanf(line.c_str() + 8, "%d %d %d %d", &to, &from, &kind, &amount) == 4)
            sendMoneyPacket(to, from, kind, amount);
    }
    else
        return false;
    return true;
}

void sayLine(const std::string& line)
{
    say("%s", line.c_str());
}

bool command(const std::string& line)
{
    if (line == "quit")
        return false;
    if (moneyCommand(line) || lobbyCommand(line) || battlepeer::layCommand(line) || battlepeer::geyserCommand(line) ||
        battlepeer::gunCommand(line) || battlepeer::bombCommand(line) || battlepeer::flyerCommand(line) ||
        battlepeer::aiCommand(line))
        return true;
    if (battlepeer::workshopCommand(line) || battlepeer::templeCommand(line) || battlepeer::endCommand(line))
        return true;
    if (walkpeer::command(line, server, sayLine))
        return true;
    if (line == "status")
        status();
    else if (line == "zones")
        zones();
    else if (line == "lanid")
        say("LANID %u", lanQueryId());
    else if (server && line == "populate")
        populate();
    else if (server && line.rfind("destroy ", 0) == 0)
        destroySome(std::atoi(line.c_str() + 8));
    else if (server && line == "verify")
        verifyAll();
    else if (server && line == "battery")
    {
        MainSquid* m = place(windBatteryType, 80.0f, 80.0f, 1, getType(windBatteryType)->getMaxHitPoints());
        say("PLACED %d", m ? m->getSid() : 0);
    }
    else if (server && line.rfind("shatter ", 0) == 0)
        shatter(std::atoi(line.c_str() + 8));
    else if (line == "checksum")
        say("CHECKSUM %016llx", static_cast<unsigned long long>(boardChecksum()));
    else if (line == "waiting")
        say("WAITING %d", isLoginWaitRunning() ? 1 : 0);
    else if (line == "effects")
    {
        say("EFFECTS %d %d", peakAnims, peakShrapnel);
        peakAnims = peakShrapnel = 0;
    }
    return true;
}

void startServices(const char* dir)
{
    battle::startServices(dir, {});
    // The verification's marker comes as a tell; the game's tells go on to its handler.
    gameTellHandler = packetHandler(MxTell::TYPE);
    registerPacketHandler(MxTell::TYPE, onTell);
    for (int t = MX_LAST_STREAM_TYPE + 1; t < MX_NUM_PACKET_TYPES; ++t)
        if (packetHandler(t))
        {
            realHandler[t] = packetHandler(t);
            registerPacketHandler(t, reportingHandler);
        }
}

/// The host's battle: a client list of the players, taken as the lobby would send it.
void hostBattle(int players)
{
    if (!battle::hostBattle(players, false))
        say("HOST refused");
}

/// A client's battle: the game server's address as a lobby's battle server packet.
void joinBattle()
{
    uint8_t buffer[MxBattleServer::FIXED_SIZE];
    MxBattleServer mx(buffer, sizeof buffer);
    mx.battleId(1);
    mx.addressText("127.0.0.1");
    handleBattleServer(CHALLENGE_SERVER_ID, nullptr, mx.packet());
}

/// A clock that runs scale times as fast as the real one (tests of long timeouts).
int clockScale = 1;
uint64_t scaledTicks()
{
    return monotonicNs() / 1000000ull * static_cast<uint64_t>(clockScale);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6)
    {
        std::fprintf(stderr, "usage: battle_peer host|client DIR PORT PLAYERS|SUBID CS\n");
        return 2;
    }
    // A battle host is a host whose forts are made as the headless battle makes them.
    const bool battleHost = std::strcmp(argv[1], "battlehost") == 0;
    const bool isHost = battleHost || std::strcmp(argv[1], "host") == 0;
    const char* dir = argv[2];
    const int port = std::atoi(argv[3]);
    const int fourth = std::atoi(argv[4]);
    // SIGTERM ends the peer, as scripts that started it in the background expect: SDL
    // would turn it into a quit event, which nothing here reads, and the peer would run
    // on after its script has gone.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    if (const char* scale = std::getenv("BATTLE_PEER_CLOCK_SCALE"))
        clockScale = std::atoi(scale) > 1 ? std::atoi(scale) : 1;
    if (clockScale > 1)
        setClockSources(scaledTicks, nullptr);
    startServices(dir);
    csOption = std::atoi(argv[5]);
    gameServerPort = port;
    setConfigString("gameServerPort", argv[3]);
    inSingle = 0;

    const int subId = isHost ? 1001 : fourth;
    char name[32];
    std::snprintf(name, sizeof name, "Fort%d", subId);
    mySubId = subId;
    xlatSnprintf(mySubHandle, sizeof mySubHandle, "%s", name);
    setMyPlayerId(1, 1);
    // The fort is written as a battle writes it (its money chunk is a battle's).
    inBattleMode = 1;
    makeFort(name, subId);

    if (std::strcmp(argv[1], "image") == 0)
    {
        // The stripped fort image of a new fort, for a peer that logs in on its own.
        Template fort;
        fort.open(curFortSpecName());
        MemStream stripped;
        fort.makeStrippedImage(stripped);
        fort.close();
        FILE* out = std::fopen(argv[6 < argc ? 6 : 5], "wb");
        if (!out || std::fwrite(stripped.buffer, 1, stripped.end, out) != static_cast<size_t>(stripped.end))
            return 1;
        std::fclose(out);
        return 0;
    }

    inBattleMode = 0;
    if (battleHost || std::strcmp(argv[1], "battler") == 0)
    {
        // The fort this player has in the headless battle of that seed, made as a new
        // player's fort is made, descended with its home territory.
        const int seed = argc > 6 ? std::atoi(argv[6]) : 1;
        // A battle host also keeps the other players' forts, for players that log in
        // over its own loopback.
        for (int id = battleHost ? fourth : 0; id >= 2; --id)
            battle::makeFort(battle::subscriberOf(id), battle::fortSeed(seed, id));
        battle::makeFort(subId, battle::fortSeed(seed, subId - battle::subscriberOf(0)));
        setCurFort(name);
        setMyPlayerId(1, 1);
    }
    // A test fixes the program-wide generator here: the game server's battle set-up draws
    // from it (the archipelago's land share), which a new fort would seed from the clock.
    if (const char* seed = std::getenv("BATTLE_PEER_SEED"))
        randomState = static_cast<uint32_t>(std::strtoul(seed, nullptr, 10));
    if (isHost)
    {
        expectedPlayers = fourth;
        hostBattle(expectedPlayers);
    }
    else if (std::strcmp(argv[1], "lobby") == 0 && argc > 6)
    {
        // The lobby by the LAN search, its broadcasts kept on the loopback.
        setConfigString("rootServerBroadcastPort", argv[6]);
        setConfigString("lanBroadcastAddress", "127.255.255.255");
        setConfigString("useIPAsLanProtocol", "1");
        for (int i = 7; i < argc; ++i)
            if (const char* eq = std::strchr(argv[i], '='))
                setConfigString(std::string(argv[i], static_cast<size_t>(eq - argv[i])).c_str(), eq + 1);
        interpretOptions();
        enterState.state = S_META_INIT;
        enterState.serverNum = -1;
        stateEntryObserver = [](int state) { say("STATE %s", stateName(state)); };
        runStateMachine();
    }
    else
        joinBattle();
    say("READY");

    stateEntryObserver = [](int state) { say("STATE %s", stateName(state)); };
    MuxletStream* watched = nullptr;
    uint32_t watchedProtocol = 0;
    std::string input;
    for (;;)
    {
        updateFrameClock();
        updateState();
        pumpTransceivers();
        updateLag();
        keepAliveTick();
        loginWait(0);
        runComputerPlayers();
        runProcesses();
        battlepeer::templeFrame();
        battlepeer::endFrame();
        walkpeer::trackFrame(sayLine);
        notePeaks();
        flushTransceivers();
        // The frame's trace lines reach the tests now, not with the next report.
        flushTrace();
        // The game server's connection ended (a new one may take its place at once).
        // A freed stream's memory may hold the next one: its protocol tells them apart.
        MuxletStream* link = isTransceiverOpen(GAME_SERVER_ID) ? getTransceiver(GAME_SERVER_ID) : nullptr;
        const uint32_t protocol = link ? getTransceiverAddress(GAME_SERVER_ID).flags & SA_PROTOCOLS : 0;
        if (watched && (link != watched || protocol != watchedProtocol))
            say("CLOSED");
        watched = link;
        watchedProtocol = protocol;
        pollfd in{0, POLLIN, 0};
        if (poll(&in, 1, 2) > 0)
        {
            char chunk[256];
            const ssize_t n = read(0, chunk, sizeof chunk);
            if (n <= 0)
                break;
            input.append(chunk, static_cast<size_t>(n));
            for (size_t nl; (nl = input.find('\n')) != std::string::npos;)
            {
                const std::string line = input.substr(0, nl);
                input.erase(0, nl + 1);
                if (!command(line))
                {
                    closeAllTransceivers();
                    return 0;
                }
            }
        }
    }
    closeAllTransceivers();
    return 0;
}
