/// @file The headless battle's run: the game server hosts a battle of its own player and
/// the loopback players, every player becomes a computer player once the battle runs,
/// and frames go by on a clock of fixed steps until the battle end check decides the
/// battle or the game-time limit passes.
#include "tools/battle/battleRun.h"

#include "ai/Ai.h"
#include "ai/ai.h"
#include "ui/Gump.h"
#include "core/ConfigInterface.h"
#include "core/InputEvent.h"
#include "core/Kernel.h"
#include "core/battleLogin.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/options.h"
#include "core/random.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/Player.h"
#include "net/boardChecksum.h"
#include "net/lag.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/GunProcess.h"
#include "pieces/battleEnd.h"
#include "pieces/dais.h"
#include "ui/fortSpec.h"
#include "ui/ui.h"
#include "units/carrier.h"
#include "units/nugget.h"
#include "units/priest.h"
#include "world/bridge.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/forms.h"
#include "world/graph.h"
#include "world/Squid.h"
#include "world/squidTable.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <typeinfo>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace battle
{
namespace
{

namespace fs = std::filesystem;

/// The clock of the run: milliseconds that advance only by frames, from a calendar
/// moment that the seed chooses (the game seeds some generators from the clock).
uint64_t clockMs = 0;
int64_t calendarMs = 0;
uint64_t battleTicks()
{
    return clockMs;
}
int64_t battleWallMs()
{
    return calendarMs + static_cast<int64_t>(clockMs);
}
int64_t battleWallSeconds()
{
    return battleWallMs() / 1000;
}

/// The monotonic clock of the run, which work sliced by real time reads (the computer
/// players' scans): it moves 20 us a reading, so that the slices, and what follows from
/// when a scan ends, are the same on every run.
uint64_t readingsNs = 0;
uint64_t countedNs()
{
    return readingsNs += 20'000;
}

/// The frames of the game's 75 a second: 13 or 14 ms each, 1000 ms every 75. With a
/// pace, each frame waits until pace times the wall-clock time since the first has
/// gone by, so that a peer in another process, whose clock runs pace times as fast,
/// keeps step; without one the frames follow each other at once.
int64_t frameNumber = 0;
int framePace = 0;
int64_t firstPacedFrame = 0;
std::chrono::steady_clock::time_point firstPacedTime;
void advanceFrame()
{
    ++frameNumber;
    clockMs = 1'000'000 + static_cast<uint64_t>(frameNumber * 1000 / 75);
    if (framePace <= 0)
        return;
    if (firstPacedFrame == 0)
    {
        firstPacedFrame = frameNumber;
        firstPacedTime = std::chrono::steady_clock::now();
    }
    const int64_t frames = frameNumber - firstPacedFrame;
    std::this_thread::sleep_until(firstPacedTime + std::chrono::microseconds(frames * 1'000'000 / 75 / framePace));
}

/// One pass of the game's main loop without window, sound or interface: the state
/// machine, the connections, the login wait, the computer players, the processes, the
/// bridges and geysers, and the battle end check.
void gamePass()
{
    updateFrameClock();
    updateState();
    pumpTransceivers();
    flushTransceivers();
    updateLag();
    keepAliveTick();
    loginWait(0);
    Bridge::tick();
    runComputerPlayers();
    runProcesses();
    updateGeysers();
    checkBattleEnd();
    flushTransceivers();
    // Nobody reads the commands that the game posts for its interface.
    clearInputEvents();
}

/// The living players' list, " 1 3 4", of the players 1..players whose priests live.
std::string livingPlayers(int players)
{
    std::string out;
    for (int id = 1; id <= players; ++id)
        if (getPriestState(id) != PRIEST_DEAD)
            out += " " + std::to_string(id);
    return out;
}

/// The player's live world squids among the game server's.
int squidsOf(int playerId)
{
    int n = 0;
    for (int sid = FIRST_SERVER_SID; sid < numSquids; ++sid)
    {
        const Squid& s = *getSquid(sid);
        n += !s.isFree() && !s.isForm() && !s.isDead() && s.owner == playerId;
    }
    return n;
}

/// With battleStatus: each player's money, priest hit points, guns and what they aim at.
void traceStatus(int players)
{
    for (int id = 1; id <= players; ++id)
    {
        int hurt = 0;
        int guns = 0, aimed = 0, atEnemy = 0, atNone = 0, walkers = 0, maxRange = 0;
        std::string aims, places;
        for (int sid = FIRST_SERVER_SID; sid < numSquids; ++sid)
        {
            const Squid& s = *getSquid(sid);
            if (s.isFree() || s.isForm() || s.isDead() || s.owner != id)
                continue;
            const RiftType* t = s.getRiftType();
            hurt += s.hitPoints > 0 && s.hitPoints < t->maxHitPoints;
            if (std::string(s.getTypeName()).find("Walker") != std::string::npos)
                ++walkers;
            if (t->group != grARCHER && t->group != grCANNON)
                continue;
            ++guns;
            maxRange = std::max(maxRange, int(t->range));
            if (const GunProcess* g = gunProcessOfGun(sid); g && g->target())
            {
                ++aimed;
                const Squid& tg = *getSquid(g->target());
                atEnemy += tg.owner != 0 && tg.owner != id;
                atNone += tg.owner == 0;
                if (aims.size() < 200)
                    aims += std::string(" ") + tg.getTypeName() + "/" + std::to_string(tg.owner);
            }
            if (places.size() < 400)
                places += " " + std::string(s.getTypeName()) + "@" + std::to_string(int(s.x)) + "," +
                          std::to_string(int(s.y));
        }
        const int priest = findPriest(id);
        int nuggets = 0, geysers = 0;
        for (int sid = FIRST_SERVER_SID; sid < numSquids; ++sid)
        {
            const Squid& s = *getSquid(sid);
            if (s.isFree() || s.isForm() || s.isDead())
                continue;
            nuggets += std::string(s.getTypeName()) == "nugget";
            geysers += std::string(s.getTypeName()) == "geyser";
        }
        float nearestGun = 1e9f;
        for (int sid = FIRST_SERVER_SID; priest && sid < numSquids; ++sid)
        {
            const Squid& s = *getSquid(sid);
            if (s.isFree() || s.isForm() || s.isDead() || s.owner == id || s.owner == 0)
                continue;
            if (s.getRiftType()->group != grARCHER && s.getRiftType()->group != grCANNON)
                continue;
            const float dx = s.x - getSquid(priest)->x, dy = s.y - getSquid(priest)->y;
            nearestGun = std::min(nearestGun, std::sqrt(dx * dx + dy * dy));
        }
        if (priest)
            std::printf("  priest at %.1f,%.1f nearest enemy gun %.1f tiles, nuggets on board %d geysers %d\n", getSquid(priest)->x,
                        getSquid(priest)->y, nearestGun, nuggets, geysers);
        std::printf("  guns at:%s\n", places.c_str());
        if (const Ai* ai = getAi(id))
        {
            std::printf("  goal %d homeGraph %d enemyGraph %d geysers %d joined %d yet %d givenUp %d enoughGeysers %d "
                        "enoughCollectors %d dearest %d enemyPriest %d earned %lld spent %lld carriers:",
                        ai->goal, ai->homeGraph, ai->enemyGraph, ai->geysers.count, ai->joinedGeysers.count,
                        ai->yetToConnect.count, ai->givenUpGeysers.count, ai->enoughGeysers, ai->enoughCollectors,
                        ai->dearestCost, ai->enemyPriest, (long long)ai->earned, (long long)ai->spent);
            for (int i = 0; i < ai->carriers.count; ++i)
            {
                const Squid& c = *getSquid(ai->carriers.at(i));
                std::printf(" %.0f,%.0f/g%d/%s", c.x, c.y, c.graphNum,
                            c.getHead() ? getSquid(c.getHead())->getTypeName() : "-");
            }
            int joinedHome = 0;
            for (int i = 0; i < ai->joinedGeysers.count; ++i)
                joinedHome += getSidGraphNum(ai->joinedGeysers.at(i)) == ai->homeGraph;
            std::printf(" joined on the home graph %d ineligible %d", joinedHome, ai->ineligibleGeysers.count);
            std::printf("\n  attack: bridge end %.0f,%.0f aim %.0f,%.0f refused starts %d budget %d hand %d/%d",
                        ai->bridgeEnd.x, ai->bridgeEnd.y, ai->attackAim.x, ai->attackAim.y, ai->refusedStarts.count,
                        ai->attackBudget, ai->hand.state, ai->hand.pieceCount);
            std::printf("\n  carrier types:");
            for (int i = 0; i < ai->carrierTypes.count; ++i)
                std::printf(" %s%s", getType(ai->carrierTypes.at(i))->name.c_str(),
                            ai->layableFormOf(ai->carrierTypes.at(i), true) ? "" : " (not layable)");
            std::printf("\n  build %d dais %d spot %.0f,%.0f scan type %d salvage %.0f factories %d:", ai->chooseBuildType(),
                        ai->daisSid, ai->priestBuildSpot.x, ai->priestBuildSpot.y, ai->siteScan.type, ai->salvageTime,
                        ai->factories.count);
            if (ai->daisSid)
            {
                const Squid& d = *getSquid(ai->daisSid);
                const int altar = d.isFree() ? 0 : d.findAltarHere();
                if (const Dais* dd = dynamic_cast<const Dais*>(&d); dd && !d.isFree())
                    std::printf(" stage %d rune pending %d reward %d priest here %d", dd->getNumBridgesMissing(),
                                dd->isRunePending(), dd->getRewardType(), dd->findPriest());
                std::printf(" dais at %.0f,%.0f altar %d q %d altarOfEnemy %d holdsPriest %d sacrificeAllowed %d", d.x, d.y,
                            altar, altar ? getSquid(altar)->getQ() : -1, isAltarQOf(ai->enemyPlayerId, ai->daisSid),
                            d.findContainedType(CFF_WHOLE, priestType, 0) != 0, canSacrificeAt(ai->daisSid, ai->myPriest));
            }
            std::printf("\n  getters:");
            for (int i = 0; i < ai->priestGetters.count; ++i)
            {
                const Squid& c = *getSquid(ai->priestGetters.at(i));
                std::printf(" %d %s at %.0f,%.0f%s", ai->priestGetters.at(i), c.getTypeName(), c.x, c.y,
                            c.isFree() || c.isDead() ? " (gone)" : "");
            }
            if (ai->enemyPriest)
                std::printf(" enemy priest %d at %.0f,%.0f graph %d", ai->enemyPriest, getSquid(ai->enemyPriest)->x,
                            getSquid(ai->enemyPriest)->y, getSquid(ai->enemyPriest)->graphNum);
            std::printf("\n");
        }
        std::printf("t=%.0f p%d money %d priest %d hp %d state %d hurt %d guns %d aimed %d atEnemy %d atNone %d walkers %d range %d:%s\n",
                    frameGameTime, id, aiMoney(id), priest, priest ? getSquid(priest)->hitPoints : -1,
                    getPriestState(id), hurt, guns, aimed, atEnemy, atNone, walkers, maxRange, aims.c_str());
    }
    std::fflush(stdout);
}

/// After the end of a battle with a player in another process: the game server keeps
/// its connections served, without frames, until its standard input closes, so that
/// the player reads everything it was sent.
void serveUntilInputCloses()
{
    for (;;)
    {
        pumpTransceivers();
        flushTransceivers();
        pollfd in{0, POLLIN, 0};
        if (poll(&in, 1, 10) > 0)
        {
            char chunk[256];
            if (read(0, chunk, sizeof chunk) <= 0)
                return;
        }
    }
}

} // namespace

int run(const char* data, const char* dir, const ConfigLines& lines)
{
    // Every path is taken whole now: the game's start-up moves the working directory.
    const fs::path home = fs::absolute(dir);
    std::error_code error;
    fs::remove_all(home, error);
    fs::create_directories(home, error);
    fs::copy(fs::absolute(data) / "d", home / "d", fs::copy_options::recursive, error);
    if (error)
    {
        std::fprintf(stderr, "cirrovex_battle: no data set in %s/d: %s\n", data, error.message().c_str());
        return 1;
    }
    int seed = 1;
    for (const auto& [key, value] : lines)
        if (key == "battleSeed")
            seed = std::atoi(value.c_str());
    calendarMs = 1'800'000'000'000ll + static_cast<int64_t>(static_cast<uint32_t>(seed) % 100'000u) * 86'400'000ll;
    advanceFrame();
    setClockSources(battleTicks, battleWallSeconds);
    setWallMsSource(battleWallMs);
    setPacingSources(countedNs, nullptr);

    startServices(home.c_str(), lines);
    // Nobody answers a box here, and an open one would hold the battle's end: the tells
    // of the local player's brain go to the trace.
    interfaceOpensTells = 0;
    openTraceFile((home / "battle-trace.txt").c_str());
    const int players = getConfigInt("battlePlayers");
    const int limit = getConfigInt("battleSeconds");
    const int tcpPlayer = getConfigInt("battleTcpPlayer");
    const int checks = getConfigInt("battleChecks");
    framePace = getConfigInt("battlePace");
    if (players < 2 || players > 8 || limit <= 0 || (tcpPlayer != 0 && (tcpPlayer < 2 || tcpPlayer > players)) ||
        checks < 0 || framePace < 0)
    {
        std::fprintf(stderr,
                     "cirrovex_battle: battlePlayers must be 2..8 (is %d), battleSeconds above 0 (is %d), "
                     "battleTcpPlayer 0 or 2..battlePlayers (is %d), battleChecks and battlePace 0 or more\n",
                     players, limit, tcpPlayer);
        return 2;
    }
    inSingle = 0;
    mySubId = subscriberOf(1);
    xlatSnprintf(mySubHandle, sizeof mySubHandle, "Fort%d", mySubId);
    setMyPlayerId(1, 1);
    for (int id = players; id >= 1; --id)
        makeFort(subscriberOf(id), fortSeed(seed, id));
    char own[32];
    std::snprintf(own, sizeof own, "Fort%d", mySubId);
    setCurFort(own);
    randomState = static_cast<uint32_t>(seed) * 69069u + 1u;
    hostBattle(players);

    std::printf("battle of %d computer players, seed %d, limit %d game seconds\n", players, seed, limit);
    std::fflush(stdout);
    LoopbackPlayers loopback;
    bool loggedIn = false, brains = false;
    double start = 0.0, lastCheck = 0.0, lastStatus = 0.0;
    const int statusEvery = getConfigInt("battleStatus");
    const int woundAt = getConfigInt("battleWoundAt");
    const int liftAt = getConfigInt("battleLiftAt");
    bool lifted = false;
    bool decidedSeen = false;
    int priestLowest[9] = {99999, 99999, 99999, 99999, 99999, 99999, 99999, 99999, 99999};
    int checksSent = 0;
    const auto check = [&checksSent] {
        sendVerificationWalk();
        std::printf("check %d: the verification walk went to every player\n", ++checksSent);
        std::fflush(stdout);
    };
    std::string outcome;
    // A battle that never starts ends too: the login wait's own limit and a margin.
    const int64_t lastFrame = int64_t(limit + getConfigInt("loginTimeout") + 600) * 75;
    while (outcome.empty())
    {
        advanceFrame();
        gamePass();
        loopback.frame();
        if (!loggedIn && (getPlayer(1)->flags & PF_LOGGED_IN))
        {
            loopback.logIn(2, players, gameServerPort, tcpPlayer);
            loggedIn = true;
            if (tcpPlayer)
            {
                std::printf("serving player %d on TCP port %d\n", tcpPlayer, gameServerPort);
                std::fflush(stdout);
            }
        }
        // The battle begins once the login wait has taken every player.
        if (!brains && curState.state == S_BATT_RUNNING && !awaitingBattleStart)
        {
            for (int id = 1; id <= players; ++id)
            {
                learnFortTechnology(id, subscriberOf(id));
                makeAi(id);
                if (getAi(id))
                    getAi(id)->reporting = getConfigInt("battleReporting");
            }
            if (getConfigInt("battleCrankMoney"))
                crankAiMoney();
            brains = true;
            start = lastCheck = frameGameTime;
            trace(29, "The headless battle runs: %d computer players from %.2f s\n", players, frameGameTime);
        }
        // A probe: the last player's brain stops once its temple stands, so that the
        // player keeps an island graph of its own but lays nothing more.
        if (brains && getConfigInt("battleIdleVictim"))
            if (Ai* victim = getAi(players); victim && victim->homeVortex)
                victim->settings.off = 1;
        // A probe: from battleWoundAt game seconds on, the last player's priest is kept
        // at 2 to 4 hit points while it stands free, so that its heal never lifts it over half.
        if (brains && woundAt > 0 && frameGameTime - start >= woundAt && getPriestState(players) == PRIEST_FREE)
            if (const int p = findPriest(players); p && getMainSquid(p)->hitPoints > 4)
            {
                MainSquid* m = getMainSquid(p);
                const int hp = m->hitPoints;
                const int left = m->takeDamage(hp - 2, 1, 0);
                std::printf("t=%.1f probe: priest of %d hurt from %d to %d hp (answer %d)\n", frameGameTime, players, hp,
                            m->hitPoints, left);
            }
        // A probe: at battleLiftAt game seconds the first player's first carrier lifts the
        // last player's wounded priest, as a carrier that walked to it would, so that the
        // first player's brain builds its dais and sacrifices it without the walk there.
        if (brains && liftAt > 0 && !lifted && frameGameTime - start >= liftAt)
            if (const Ai* attacker = getAi(1); attacker && attacker->carriers.count > 0)
                if (const int p = findPriest(players); p && mayCapturePriest(attacker->carriers.at(0), p))
                {
                    lifted = pickUp(attacker->carriers.at(0), p);
                    std::printf("t=%.1f probe: carrier %d of 1 lifts the priest of %d (%d)\n", frameGameTime,
                                attacker->carriers.at(0), players, lifted);
                }
        if (brains && statusEvery > 0)
            for (int id = 1; id <= players && id < 9; ++id)
                if (const int p = findPriest(id))
                {
                    const int hp = getSquid(p)->hitPoints;
                    if (hp < priestLowest[id])
                    {
                        priestLowest[id] = hp;
                        std::printf("t=%.1f priest of %d at %.1f,%.1f falls to %d hp (owner %d)\n", frameGameTime, id,
                                    getSquid(p)->x, getSquid(p)->y, hp, getSquid(p)->owner);
                    }
                }
        if (brains && statusEvery > 0 && frameGameTime - lastStatus >= statusEvery)
        {
            lastStatus = frameGameTime;
            traceStatus(players);
        }
        if (brains && checks > 0 && frameGameTime - lastCheck >= checks)
        {
            lastCheck = frameGameTime;
            check();
        }
        if (brains && statusEvery > 0 && !decidedSeen && isBattleDecided())
        {
            decidedSeen = true;
            std::printf("t=%.1f the battle is decided; the game server waits for its logged-in clients to leave\n",
                        frameGameTime);
        }
        if (battleResult != 0)
            outcome = battleResult == 5   ? "draw"
                      : battleResult == 3 ? "left before its end"
                      : battleResult == 4 ? "not started, the login failed"
                                          : "victory of player" + livingPlayers(players);
        else if (brains && frameGameTime - start >= limit)
            outcome = "undecided at the limit of " + std::to_string(limit) +
                      " game seconds, no side able to win yet, players living" + livingPlayers(players);
        else if (frameNumber > lastFrame)
            outcome = "not started, the battle's login did not end";
    }
    if (statusEvery > 0)
    {
        std::printf("end: inBattleMode %d inSingle %d server open %d dead:", inBattleMode, inSingle,
                    isTransceiverOpen(GAME_SERVER_ID));
        for (int id = 1; id <= 8; ++id)
            std::printf(" %d", isPriestDead(id));
        std::printf(" topDialog %p isBattleRunning %d", static_cast<void*>(topDialog()), isBattleRunning());
        if (topDialog())
            std::printf(" dialog %s", typeid(*topDialog()).name());
        std::printf(" link 2 gone %d logged-in flags 1 %d 2 %d", loopback.gone(2), getPlayer(1)->flags & PF_LOGGED_IN, getPlayer(2)->flags & PF_LOGGED_IN);
        std::printf(" allies 1-2 %d 2-1 %d leaving %d decided %d subIds", getPlayer(1)->isAlly(2), getPlayer(2)->isAlly(1), leavingBattle, isBattleDecided());
        for (int id = 1; id <= 8; ++id)
            std::printf(" %d", int(getPlayer(id)->subId));
        std::printf("\n");
    }
    for (int id = 1; id <= players; ++id)
        std::printf("player %d: priest %s, %d squids, money %d\n", id,
                    getPriestState(id) == PRIEST_FREE       ? "free"
                    : getPriestState(id) == PRIEST_CAPTURED ? "captured"
                                                            : "dead",
                    squidsOf(id), aiMoney(id));
    if (checks > 0)
        check();
    const uint64_t checksum = boardChecksum();
    flushTrace();
    std::printf("outcome %s checksum %016" PRIx64 "\n", outcome.c_str(), checksum);
    std::fflush(stdout);
    if (tcpPlayer)
        serveUntilInputCloses();
    closeAllTransceivers();
    return 0;
}

} // namespace battle
