/// @file The game for the lesson tests: start-up over a copy of the data set, the passes
/// of the main loop, the lesson's start and its tells.
#include "lesson_game.h"

#include "ai/ai.h"
#include "core/InputEvent.h"
#include "core/Kernel.h"
#include "core/battleLogin.h"
#include "core/clock.h"
#include "core/commands.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "pieces/battleEnd.h"
#include "tools/battle/battleRun.h"
#include "ui/Gump.h"
#include "ui/gumpState.h"
#include "units/guide.h"
#include "units/nugget.h"
#include "units/tutorial.h"
#include "pieces/lay.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/bridge.h"
#include "world/islandList.h"
#include "world/squidTable.h"
#include "world/SquidHash.h"

#include <fstream>
#include <regex>
#include <set>

namespace lessontest
{
namespace
{

namespace fs = std::filesystem;

/// The game's clock: milliseconds that move only with the frames, from a fixed moment.
uint64_t clockMs = 1'000'000;
uint64_t ticks() { return clockMs; }
// Wall time is the frame clock plus a fixed offset, so both move in step: at the starting
// 1,000,000 ms it reads 1,800,001,000,000 ms, and wallSeconds 1,800,001,000.
int64_t wallMs() { return 1'800'000'000'000ll + static_cast<int64_t>(clockMs); }
int64_t wallSeconds() { return wallMs() / 1000; }

/// The live world squids of the type.
std::set<int> squidsOfType(int type)
{
    std::set<int> out;
    for (int sid = 1; sid < numSquids; ++sid)
        if (const MainSquid* m = getMainSquid(sid); m && !m->isFree() && !m->isDead() && m->getType() == type)
            out.insert(sid);
    return out;
}

/// The one squid of the type that is not among those before; 0 when none is new.
int newOne(int type, const std::set<int>& before)
{
    // The set is ordered, so if several are new the lowest sid is the answer.
    for (int sid : squidsOfType(type))
        if (!before.count(sid))
            return sid;
    return 0;
}

} // namespace

void LessonGame::SetUp()
{
    home = fs::absolute("game");
    std::error_code error;
    fs::create_directories(home, error);
    // Without an overwrite option, a file already in the target makes the copy fail, so a test
    // needs a working directory that holds no earlier copy.
    fs::copy(fs::path(CIRROVEX_BINARY_DIR) / "d", home / "d", fs::copy_options::recursive, error);
    ASSERT_FALSE(error) << "copy of the data set: " << error.message();
    // The clock sources go in before the services start, so that any time read during start-up
    // through them already comes from the test's clock.
    setClockSources(ticks, wallSeconds);
    setWallMsSource(wallMs);
    battle::startServices(home.c_str(), {{"tracelevel", "29"}});
    openTraceFile((home / "trace.txt").c_str());
    inSingle = 0;
    setMyPlayerId(1, 1);
}

void LessonGame::TearDown()
{
    closeTraceFile();
}

// The one place that moves clockMs. It does so before updateFrameClock, so the rest of the pass
// works with the new time; a test that runs no frames stands still in time.
void LessonGame::frame()
{
    // 75 frames a second.
    clockMs += (clockMs % 3 == 0) ? 14 : 13;
    updateFrameClock();
    updateState();
    pumpTransceivers();
    flushTransceivers();
    updateGuide();
    processInput();
    keepAliveTick();
    loginWait(0);
    Bridge::tick();
    flushGumpKillList();
    idleGumps();
    runComputerPlayers();
    runProcesses();
    updateGeysers();
    checkBattleEnd();
    // A second flush, so that anything queued for the connections since the first one leaves in
    // this frame and not in the next.
    flushTransceivers();
}

void LessonGame::frames(int count)
{
    for (int i = 0; i < count; ++i)
        frame();
}

bool LessonGame::startLesson(int lesson)
{
    const std::string name = "Lesson" + std::to_string(lesson);
    postCommandText(cmdMissionBegin, 0, name.c_str());
    // The command is only posted, so the mission appears while frames run; 750 of them, about ten
    // seconds of game time, are allowed.
    for (int i = 0; i < 75 * 10; ++i)
    {
        frame();
        if (TutorialMission* t = tutorial(); t && t->started && t->currentTell)
            return true;
    }
    return false;
}

TutorialMission* LessonGame::tutorial() const
{
    // Null both when no mission runs and when the running one is of another kind than a tutorial.
    return dynamic_cast<TutorialMission*>(Guide::mission());
}

// Rereads the whole trace on each call, so the list is cumulative and a tell shown twice is in it
// twice. It depends on the trace's wording: a line with Lesson1 shows the tell "A.". yields A.
// with its full stop.
std::vector<std::string> LessonGame::shownTells()
{
    flushTrace();
    std::ifstream in(home / "trace.txt", std::ios::binary);
    static const std::regex shown(R"re(The mission \S+ shows the tell "([^"]*)"\.)re");
    std::vector<std::string> out;
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, shown))
            out.push_back(m[1].str());
    return out;
}

void LessonGame::closeTell()
{
    if (TutorialMission* t = tutorial())
        if (Gump* box = findGump(t->currentTell))
            box->kill();
}

void LessonGame::closeDialogs()
{
    // Walks a copy of the list, so that a kill that changes the list cannot upset the loop.
    for (Gump* dialog : std::vector<Gump*>(gumpstate::dialogs))
        if (dialog)
            dialog->kill();
}

std::set<int> LessonGame::squidsOf(int type)
{
    return squidsOfType(type);
}

int LessonGame::layOnIsland(int type, int island, int player)
{
    // A missing island answers 0 without recording a test failure, unlike the two failures below,
    // so the caller has to check the sid.
    if (!islandList.exists(island))
        return 0;
    const BoardRect r = islandList.getRect(island);
    const float mx = (r.x0 + r.x1) / 2, my = (r.y0 + r.y1) / 2;
    float bestX = 0, bestY = 0, best = -1;
    for (int y = int(r.y0); y <= int(r.y1); ++y)
        for (int x = int(r.x0); x <= int(r.x1); ++x)
        {
            if (!getType(type)->checkPlacement(0, float(x), float(y), 0, player, 0))
                continue;
            // Squared distance is enough for comparing. The strict test keeps the first of equals:
            // around a middle of (15, 15), (15, 14) wins over (14, 15) because its row is scanned
            // first.
            const float d = (x - mx) * (x - mx) + (y - my) * (y - my);
            if (best < 0 || d < best)
                best = d, bestX = float(x), bestY = float(y);
        }
    if (best < 0)
        return ADD_FAILURE() << getType(type)->name << " finds no place on island " << island, 0;
    // Must be taken before laying: the call's result is used only as success or failure, and the
    // sid is found by comparing the squids before and after.
    const std::set<int> before = squidsOfType(type);
    if (!tryLayPiece(type, bestX, bestY, player, 0, 0, LAY_FINISHED, 0.0, 0))
        return ADD_FAILURE() << getType(type)->name << " not laid", 0;
    return newOne(type, before);
}

int LessonGame::layAt(int type, float x, float y, int player)
{
    const std::set<int> before = squidsOfType(type);
    if (!layPiece(type, x, y, player, 0, 0, LAY_FINISHED, 0.0, 0))
        return ADD_FAILURE() << getType(type)->name << " not laid at " << x << ", " << y, 0;
    return newOne(type, before);
}

void LessonGame::layBridges(int count)
{
    // Far out in the sky, one apart: they fall, but they were built.
    static float x = 20;
    // x is static and carries on between calls, so pieces never share a place: a call for 8 uses
    // 20 to 34, and the next begins at 36.
    for (int i = 0; i < count; ++i, x += 2)
        EXPECT_EQ(layPiece(bridgeType, x, 200.0f, 1, 0, 0, LAY_FINISHED, 0.0, 0), 1);
}

bool LessonGame::bridgeRow(int x, int y, int dx, int dy, int island, int tiles)
{
    // Empty tiles are only gathered here and laid once the island is met, so a row that is blocked
    // or too short leaves nothing on the board.
    std::vector<std::pair<int, int>> open;
    for (int i = 0; i < tiles; ++i, x += dx, y += dy)
    {
        const MainSquid* m = getMainSquid(getGridSid(x, y));
        if (m && m->getIslandId() == island)
        {
            // A piece continues up and down; turned a quarter, left and right.
            for (const auto& [tx, ty] : open)
                if (!layPiece(bridgeType, float(tx), float(ty), 1, 0, dx ? 2 : 0, LAY_FINISHED, 0.0, 0))
                    return false;
            return true;
        }
        // Occupied tiles before the first gap are stepped over, which lets a row start within a
        // larger piece; after a gap, one that is not of the island blocks the row.
        if (!m)
            open.emplace_back(x, y);
        else if (!open.empty())
            return false;
    }
    return false;
}

int LessonGame::makeSquidAt(int type, float x, float y, int owner)
{
    Squid* made = createSquid(type, allocSERVER);
    MainSquid* m = made ? made->asMainSquid() : nullptr;
    // Covers both a squid that was not created and one that is no MainSquid.
    if (!m)
        return ADD_FAILURE() << "no " << getType(type)->name << " made", 0;
    m->setOwner(owner);
    m->popTo(x, y, pfCREATE);
    return m->getSid();
}

// Takes the first fitting tile in row order, not the one nearest the middle. The rectangle can
// cover tiles outside the island, hence the island test at the tile's centre: tile (12, 7) is
// tested, and the priest put, at (12.5, 7.5).
int LessonGame::neutralPriestOn(int island)
{
    const BoardRect r = islandList.getRect(island);
    for (int y = int(r.y0); y <= int(r.y1); ++y)
        for (int x = int(r.x0); x <= int(r.x1); ++x)
            if (islandList.getIslandIdAt({x + 0.5f, y + 0.5f}) == island &&
                getType(priestType)->checkPlacement(0, float(x), float(y), 0, 0, 0))
                return makeSquidAt(priestType, x + 0.5f, y + 0.5f, 0);
    return ADD_FAILURE() << "no place for a priest on island " << island, 0;
}

} // namespace lessontest
