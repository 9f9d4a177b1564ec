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
#include "units/guide.h"
#include "units/nugget.h"
#include "units/tutorial.h"
#include "world/bridge.h"

#include <fstream>
#include <regex>

namespace lessontest
{
namespace
{

namespace fs = std::filesystem;

/// The game's clock: milliseconds that move only with the frames, from a fixed moment.
uint64_t clockMs = 1'000'000;
uint64_t ticks() { return clockMs; }
int64_t wallMs() { return 1'800'000'000'000ll + static_cast<int64_t>(clockMs); }
int64_t wallSeconds() { return wallMs() / 1000; }

} // namespace

void LessonGame::SetUp()
{
    home = fs::absolute("game");
    std::error_code error;
    fs::create_directories(home, error);
    fs::copy(fs::path(CIRROVEX_BINARY_DIR) / "d", home / "d", fs::copy_options::recursive, error);
    ASSERT_FALSE(error) << "copy of the data set: " << error.message();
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
    return dynamic_cast<TutorialMission*>(Guide::mission());
}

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

} // namespace lessontest
