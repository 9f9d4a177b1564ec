/// @file A headless battle peer for the network tests: the game's own start-up services,
/// packet handlers, player records, server board and client board on the dummy drivers,
/// driven by commands on standard input and reporting on standard output, one line a
/// event. The client's half of the login (sending the request, taking the login begin,
/// the forts and the archipelago) is scripted here as a joining player's program does it.
///
///   battle_peer host DIR PORT PLAYERS CS     a game server whose own player is 1
///   battle_peer client DIR PORT SUBID CS     a player who joins over TCP
///   battle_peer image DIR PORT SUBID CS FILE  writes the stripped image of a new fort
///
/// Host commands: populate, destroy N, verify, status, battery, shatter SID, effects,
/// quit. Client commands: status, effects, quit. Lines out: "PKT type", "FORT id count
/// ok|mismatch", "REPLY accepted id", "VERIFIED differences", "STATUS ...", "PLACED sid",
/// "SHATTERED sid", "EFFECTS anims shrapnel" (the most seen at once since the last
/// asking), "READY".
#include "core/ClientMain.h"
#include "core/Kernel.h"
#include "core/MemStream.h"
#include "core/clock.h"
#include "core/fortIdentity.h"
#include "core/options.h"
#include "core/state.h"
#include "core/trace.h"
#include "display/effects.h"
#include "net/ClientBoard.h"
#include "net/MuxletStream.h"
#include "net/Player.h"
#include "net/badges.h"
#include "net/muxletRegistry.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/packets.h"
#include "net/serverboard.h"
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

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

bool isHost = false;
int expectedPlayers = 2;
std::vector<int> populated;
PacketHandler realHandler[MX_NUM_PACKET_TYPES] = {};

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
}

/// Every packet a handler takes is reported first, then handled as the game does.
void reportingHandler(int id, MuxletStream* stream, MxPacket* packet)
{
    say("PKT %d", packet->type());
    if (PacketHandler h = realHandler[packet->type()])
        h(id, stream, packet);
}

void ignore(int, MuxletStream*, MxPacket*) {}

/// A fort of one home territory, saved as the current fort.
void makeFort(const char* name, int subId)
{
    setCurFort(name);
    Template& fort = templateSlot(1);
    fort.close();
    fort.create(curFortSpecName());
    Terr list[NUM_TERRITORIES];
    initRandomTag(list[0], 7);
    list[0].setChunkCoords(1, 1);
    list[0].flags |= TERR_IN_USE | TERR_HOME;
    fort.writeSubscriber(subId, name);
    fort.writeTerrList(list);
    fort.write();
    fort.close();
}

// --- the client's scripted half of the login ---------------------------------------

void onLoginReply(int, MuxletStream*, MxPacket* p)
{
    MxLoginReply r(p);
    say("REPLY %d %d", r.accepted(), r.playerId());
}

void onLoginBegin(int, MuxletStream*, MxPacket* p)
{
    const int id = MxLoginBegin(p).yourPlayerId();
    if (id < FIRST_REAL_PLAYER || id > LAST_REAL_PLAYER)
        return;
    setMyPlayerId(id, id);
    templateSlot(id).open(curFortSpecName());
    say("BEGIN %d", id);
}

void onFortData(int, MuxletStream*, MxPacket* p)
{
    MxFortData f(p);
    const int id = f.playerId();
    if (id < FIRST_REAL_PLAYER || id > LAST_REAL_PLAYER)
        return;
    const bool inOrder = f.predictableCount() == predictableCount;
    // The game server built every island itself when it took the fort.
    if (server)
    {
        say("FORT %d %d %s", id, f.predictableCount(), "server");
        return;
    }
    if (id != myPlayerId())
    {
        Template& fort = templateSlot(id);
        fort.close();
        fort.create(battleFortSpecName(id), true);
        fort.loadStrippedImage(f.fortFileData(), f.fortFileCount());
    }
    makeBattleIsland(id);
    say("FORT %d %d %s", id, f.predictableCount(), inOrder ? "ok" : "mismatch");
}

void onTell(int, MuxletStream*, MxPacket* p)
{
    char text[64];
    MxTell(p).tellText(text, sizeof text);
    if (std::strcmp(text, "VerifyDone") == 0)
        say("VERIFIED %d", verifyDifferences());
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
    for (int sid = FIRST_SERVER_SID; sid < numSquids; ++sid)
    {
        sendVerify(sid);
        if (sid % 500 == 0)
            flushTransceivers();
    }
    uint8_t buffer[64];
    MxTell t(buffer, sizeof buffer);
    t.tellText("VerifyDone");
    broadcastToPlayers(t.packet());
    flushTransceivers();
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
    say("%s", line.c_str());
}

bool command(const std::string& line)
{
    if (line == "quit")
        return false;
    if (line == "status")
        status();
    else if (isHost && line == "populate")
        populate();
    else if (isHost && line.rfind("destroy ", 0) == 0)
        destroySome(std::atoi(line.c_str() + 8));
    else if (isHost && line == "verify")
        verifyAll();
    else if (isHost && line == "battery")
    {
        MainSquid* m = place(windBatteryType, 80.0f, 80.0f, 1, getType(windBatteryType)->getMaxHitPoints());
        say("PLACED %d", m ? m->getSid() : 0);
    }
    else if (isHost && line.rfind("shatter ", 0) == 0)
        shatter(std::atoi(line.c_str() + 8));
    else if (line == "effects")
    {
        say("EFFECTS %d %d", peakAnims, peakShrapnel);
        peakAnims = peakShrapnel = 0;
    }
    return true;
}

void startServices(const char* dir)
{
    installDirectoryOverride = dir;
    setWorkingDirectory(dir);
    loadOptions("");
    initFullTime();
    initPacketTables();
    registerPackets();
    for (int t = MX_LAST_STREAM_TYPE + 1; t < MX_NUM_PACKET_TYPES; ++t)
        if (packetHandler(t))
        {
            realHandler[t] = packetHandler(t);
            registerPacketHandler(t, reportingHandler);
        }
    initPlayers();
    initKernel();
    initTypes();
    registerWorldSquidClasses();
    registerEffectFactories();
    initTransceivers();
    initSquids(NUM_SQUIDS);
    SquidHash::reinit();
    Spot::init();
    initSidGrid();
    allocGraphs();
    clearBadgeTable();
    lagPattern = plainLagPattern;
}

/// The client side's packets that the scripted login takes.
void registerClientScript()
{
    const std::pair<int, PacketHandler> script[] = {
        {MxLoginReply::TYPE, onLoginReply},     {MxLoginBegin::TYPE, onLoginBegin},
        {MxFortData::TYPE, onFortData},         {MxTell::TYPE, onTell},
        {MxBattleOptions::TYPE, ignore},        {MxCreateArchipelago::TYPE, ignore},
        {MxDebugFlags::TYPE, ignore},
    };
    for (auto [type, handler] : script)
    {
        realHandler[type] = handler;
        registerPacketHandler(type, reportingHandler);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6)
    {
        std::fprintf(stderr, "usage: battle_peer host|client DIR PORT PLAYERS|SUBID CS\n");
        return 2;
    }
    isHost = std::strcmp(argv[1], "host") == 0;
    const char* dir = argv[2];
    const int port = std::atoi(argv[3]);
    const int fourth = std::atoi(argv[4]);
    startServices(dir);
    csOption = std::atoi(argv[5]);
    inBattleMode = 1;
    inSingle = 0;
    registerClientScript();

    const int subId = isHost ? 1001 : fourth;
    char name[32];
    std::snprintf(name, sizeof name, "Fort%d", subId);
    mySubId = subId;
    makeFort(name, subId);

    std::vector<uint8_t> login;
    std::vector<uint8_t> image;
    {
        Template fort;
        fort.open(curFortSpecName());
        MemStream stripped;
        fort.makeStrippedImage(stripped);
        fort.close();
        image.assign(stripped.buffer, stripped.buffer + stripped.end);
        login.resize(MxLoginRequest::FIXED_SIZE + 64 + image.size());
        MxLoginRequest r(login.data(), static_cast<int>(login.size()));
        r.subscriberId(subId);
        r.nameText(name);
        r.fortFilePut(image.data(), static_cast<int>(image.size()));
        login.resize(r.length());
    }
    if (std::strcmp(argv[1], "image") == 0)
    {
        // The stripped fort image of a new fort, for a peer that logs in on its own.
        FILE* out = std::fopen(argv[6 < argc ? 6 : 5], "wb");
        if (!out || std::fwrite(image.data(), 1, image.size(), out) != image.size())
            return 1;
        std::fclose(out);
        return 0;
    }

    if (isHost)
    {
        expectedPlayers = fourth;
        server = boss = 1;
        for (int id = 1; id <= expectedPlayers; ++id)
        {
            Player& p = *getPlayer(id);
            p.subId = 1000 + id;
            std::snprintf(p.name, sizeof p.name, "Fort%d", 1000 + id);
        }
        getPlayer(1)->flags |= PF_HOST;
        setMyPlayerId(1, 1);
        serveOnPort(port);
        openLocalPair(port);
    }
    else
    {
        server = boss = 0;
        char address[48];
        std::snprintf(address, sizeof address, "tcp,127.0.0.1:%d", port);
        if (!connectTransceiver(GAME_SERVER_ID, address, port, nullptr))
            say("CONNECT failed");
    }
    say("READY");

    bool loginSent = false;
    std::string input;
    for (;;)
    {
        updateFrameClock();
        if (!loginSent && isTransceiverOpen(GAME_SERVER_ID) && isTransceiverWritable(GAME_SERVER_ID) > 0)
        {
            sendToTransceiver(GAME_SERVER_ID, MxPacket::at(login.data()));
            loginSent = true;
        }
        pumpTransceivers();
        runProcesses();
        notePeaks();
        flushTransceivers();
        if (!isHost && loginSent && !isTransceiverOpen(GAME_SERVER_ID))
        {
            say("CLOSED");
            loginSent = false;
        }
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
