/// @file Every lesson led through its steps in the game itself, each step moved on by
/// what the step asks of the player: the commands the game posts (the home view, a
/// crystal eaten, a piece dropped, a carrier's pick-up, the altar and the sacrifice, a
/// missile's hit) and the pieces, research, selections and money it counts, until the
/// lesson shows the tell after its last step.
#include "lesson_game.h"

#include "core/InputEvent.h"
#include "core/commands.h"
#include "core/selection.h"
#include "net/Player.h"
#include "pieces/money.h"
#include "ui/Gump.h"
#include "pieces/workshop.h"
#include "units/priest.h"
#include "units/nugget.h"
#include "units/tutorial.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/islandList.h"
#include "world/squidTable.h"
#include "world/SquidHash.h"

#include <functional>
#include <map>

namespace
{

using lessontest::LessonGame;

class LessonSteps : public LessonGame, public ::testing::WithParamInterface<int>
{
protected:
    /// The island of the player's priest, and the opponent's.
    int homeIsland() { return islandList.getIslandIdAt(getMainSquid(findPriest(1))->getPos()); }
    int opponentIsland() { return getPlayer(2)->island; }

    /// A workshop of the type on the home island that has researched the types.
    int workshopWith(int workshopType, std::initializer_list<int> products)
    {
        const int sid = layOnIsland(workshopType, homeIsland());
        for (int type : products)
            sendResearchRequest(sid, type);
        frames(75);
        return sid;
    }
    /// Pieces of the type on the home island until the player has as many as stand.
    void matchCount(int type)
    {
        for (int i = 0; i < 20 && countOf(type, -1) > countOf(type, 1); ++i)
            layOnIsland(type, homeIsland());
    }
    /// The live squids of the type of the owner (-1: of everybody).
    static int countOf(int type, int owner)
    {
        int n = 0;
        for (int sid = 1; sid < numSquids; ++sid)
            if (const MainSquid* m = getMainSquid(sid);
                m && !m->isFree() && !m->isDead() && m->getType() == type && (owner < 0 || m->getOwner() == owner))
                ++n;
        return n;
    }
    /// Every squid of the type gone, as if shot down.
    static void destroyAll(int type)
    {
        for (int sid = 1; sid < numSquids; ++sid)
            if (MainSquid* m = getMainSquid(sid); m && !m->isFree() && !m->isDead() && m->getType() == type)
                m->destroySquid(pfKILLED);
    }

    /// Waits for the step's tell and reads it: closed, then frames until the game runs.
    void readStepTell(char letter)
    {
        const std::string tell = std::string(1, letter) + ".";
        for (int i = 0; i < 75 * 5 && (shownTells().empty() || shownTells().back() != tell); ++i)
            frame();
        ASSERT_EQ(shownTells().back(), tell);
        closeTell();
        frames(10);
    }
    /// Frames until the lesson moves past the step (tells that come up in between are
    /// read and closed); false when it does not within the time.
    bool waitPast(char letter, int seconds)
    {
        for (int i = 0; i < 75 * seconds; ++i)
        {
            if (tutorialStep != letter)
                return true;
            if (TutorialMission* t = tutorial(); t && t->pausedByMission && findGump(t->currentTell))
                closeTell();
            frame();
        }
        return tutorialStep != letter;
    }

    using Act = std::function<void(LessonSteps&)>;
    static const std::map<int, std::vector<Act>>& plans();
};

void post(int command, int x = 0, int y = 0)
{
    postCommand(command, x, y);
}

int typeNamed(const char* name)
{
    return findTypeNum(name);
}

const std::map<int, std::vector<LessonSteps::Act>>& LessonSteps::plans()
{
    static const std::map<int, std::vector<Act>> table = {
        {1,
         {
             [](LessonSteps&) { post(cmdViewHome); },
             [](LessonSteps& g) { g.layBridges(8); },
             [](LessonSteps& g) { g.layBridges(11); },
             [](LessonSteps& g) {
                 // A row of bridges from a geyser the step placed to the temple's island.
                 bool joined = false;
                 for (int sid : recentGeysers)
                     if (const MainSquid* geyser = getMainSquid(sid); geyser && !joined)
                         for (const auto& [dx, dy] : {std::pair{0, -1}, {0, 1}, {-1, 0}, {1, 0}})
                             if (!joined)
                                 joined = g.bridgeRow(int(geyser->x) + dx, int(geyser->y) + dy, dx, dy, g.homeIsland(), 24);
                 EXPECT_TRUE(joined) << "no geyser in a straight line of the island";
             },
             [](LessonSteps&) { setMoney(250); },
             [](LessonSteps&) { setMoney(650); },
         }},
        {2,
         {
             [](LessonSteps& g) { g.layOnIsland(typeNamed("windVortex"), g.homeIsland()); },
             [](LessonSteps& g) { g.layOnIsland(typeNamed("sunFactory"), g.homeIsland()); },
             [](LessonSteps& g) {
                 const int factory = *squidsOf(typeNamed("sunFactory")).begin();
                 sendResearchRequest(factory, typeNamed("sunArcher"));
             },
             [](LessonSteps& g) { g.layOnIsland(typeNamed("sunArcher"), g.homeIsland()); },
             [](LessonSteps& g) { g.layOnIsland(typeNamed("sunArcher"), g.homeIsland()); },
             [](LessonSteps& g) { selectSquid(getPlayer(1)->firstTempleSid, 1); },
             [](LessonSteps& g) {
                 g.layOnIsland(typeNamed("sunArcher"), g.homeIsland());
                 g.layOnIsland(typeNamed("sunArcher"), g.homeIsland());
             },
             [](LessonSteps&) { post(cmdSalvage, *squidsOf(typeNamed("sunArcher")).begin()); },
         }},
        {3,
         {
             [](LessonSteps&) { post(cmdStormCrystalEaten); },
             [](LessonSteps& g) {
                 // A row of bridges from the player's island to the neighbour's.
                 const BoardRect r = islandList.getRect(g.homeIsland());
                 bool joined = false;
                 for (int y = int(r.y0); y < int(r.y1) && !joined; ++y)
                     for (int x = int(r.x1); x > int(r.x0) && !joined; --x)
                         if (const MainSquid* m = getMainSquid(getGridSid(x, y)); m && m->getIslandId() == g.homeIsland())
                         {
                             joined = g.bridgeRow(x + 1, y, 1, 0, g.opponentIsland(), 48);
                             break;
                         }
                 EXPECT_TRUE(joined) << "no row of open sky between the islands";
             },
             [](LessonSteps& g) { g.workshopWith(typeNamed("sunFactory"), {typeNamed("sunArcher")}); },
             [](LessonSteps& g) {
                 sendResearchRequest(*squidsOf(typeNamed("sunFactory")).begin(), typeNamed("windBattery"));
             },
             [](LessonSteps& g) {
                 const BoardRect r = islandList.getRect(g.opponentIsland());
                 post(cmdPieceDropped, g.layAt(typeNamed("sunArcher"), (r.x0 + r.x1) / 2, r.y1 - 4));
             },
             [](LessonSteps&) {
                 MainSquid* priest = getMainSquid(findPriest(2));
                 priest->takeDamage(priest->getMaxHitPoints(), 1, 0);
             },
             [](LessonSteps& g) {
                 const int walker = g.layOnIsland(sunWalkerType, g.homeIsland());
                 post(cmdCarrierAboutToPickup, g.neutralPriestOn(g.homeIsland()), walker);
             },
         }},
        {4,
         {
             [](LessonSteps& g) {
                 g.workshopWith(typeNamed("sunFactory"), {typeNamed("sunArcher"), typeNamed("windBattery")});
             },
             [](LessonSteps& g) { g.matchCount(typeNamed("sunCannon")); },
             [](LessonSteps& g) { g.workshopWith(typeNamed("sunFactory"), {typeNamed("sunCannon")}); },
             [](LessonSteps& g) { g.matchCount(typeNamed("sunArcher")); },
             [](LessonSteps& g) {
                 const int walker = g.layOnIsland(sunWalkerType, g.homeIsland());
                 post(cmdCarrierAboutToPickup, g.neutralPriestOn(g.homeIsland()), walker);
             },
             [](LessonSteps& g) { g.layOnIsland(typeNamed("dais"), g.homeIsland()); },
             [](LessonSteps&) { post(cmdPriestDropOnAltar); },
             [](LessonSteps&) { post(cmdSacrificeDone); },
         }},
        {5,
         {
             [](LessonSteps&) { post(cmdMissileHitTarget, typeNamed("thunderCannonMissile"), typeNamed("sunBlocker")); },
             [](LessonSteps& g) {
                 g.workshopWith(typeNamed("sunFactory"), {typeNamed("sunArcher"), typeNamed("sunCannon")});
                 g.workshopWith(typeNamed("sunFactory"), {typeNamed("sunBlocker"), typeNamed("windBattery")});
             },
             [](LessonSteps& g) { selectSquid(g.layOnIsland(typeNamed("sunAviary"), g.homeIsland()), 1); },
             [](LessonSteps& g) {
                 g.matchCount(typeNamed("thunderCannon"));
                 g.matchCount(typeNamed("sunAviary"));
             },
             [](LessonSteps& g) {
                 const MainSquid* mine = getMainSquid(findPriest(1));
                 post(cmdCarrierAboutToPickup, g.makeSquidAt(typeNamed("bombExplodeSmall"), mine->x + 2, mine->y, 0));
             },
             [](LessonSteps&) { post(cmdSacrificeDone); },
         }},
        {6,
         {
             [](LessonSteps& g) {
                 g.layOnIsland(typeNamed("windBattery"), g.homeIsland());
                 g.layOnIsland(typeNamed("windBalloon"), g.homeIsland());
             },
             [](LessonSteps&) { post(cmdStormCrystalEaten); },
             [](LessonSteps& g) { g.workshopWith(typeNamed("windFactory"), {typeNamed("windArcher")}); },
             [](LessonSteps& g) { g.layOnIsland(typeNamed("windArcher"), g.homeIsland()); },
             [](LessonSteps&) {
                 for (const char* name : {"sunArcher", "sunAviary", "thunderCannon"})
                     destroyAll(typeNamed(name));
             },
         }},
    };
    return table;
}

TEST_P(LessonSteps, LeadFromTheFirstStepToTheLastTell)
{
    const int lesson = GetParam();
    ASSERT_TRUE(startLesson(lesson));
    const std::vector<Act>& acts = plans().at(lesson);
    ASSERT_EQ(static_cast<int>(acts.size()), lessonStepCount(lesson));
    for (size_t i = 0; i < acts.size(); ++i)
    {
        const char letter = static_cast<char>('A' + i);
        SCOPED_TRACE(std::string("step ") + letter);
        ASSERT_EQ(tutorialStep, letter);
        readStepTell(letter);
        acts[i](*this);
        ASSERT_TRUE(waitPast(letter, 30)) << "the step did not move on";
    }
    const std::string last = std::string(1, static_cast<char>('A' + acts.size())) + ".";
    for (int i = 0; i < 75 * 5 && shownTells().back() != last; ++i)
        frame();
    EXPECT_EQ(shownTells().back(), last) << "the lesson's last tell, with its buttons to go on";
    // Nothing else spoke up: no warning of a lost temple or workshop, no event of the
    // opponent's temple or priest, no failure.
    std::vector<std::string> steps;
    for (size_t i = 0; i <= acts.size(); ++i)
        steps.push_back(std::string(1, static_cast<char>('A' + i)) + ".");
    EXPECT_EQ(shownTells(), steps);
}

INSTANTIATE_TEST_SUITE_P(EveryLesson, LessonSteps, ::testing::Range(1, 7),
                         [](const auto& info) { return "Lesson" + std::to_string(info.param); });

} // namespace
