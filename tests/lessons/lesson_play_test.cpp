/// @file The lessons played in the game itself: each lesson's battle started from its
/// mission file on the fort the data set ships, as the guide starts it, with the
/// player's priest and temple and the opponent's island, priest, temple and computer
/// player in place; and the demo with its four computer players.
#include "lesson_game.h"

#include "ai/ai.h"
#include "core/InputEvent.h"
#include "core/commands.h"
#include "units/tutorial.h"
#include "core/state.h"
#include "net/Player.h"
#include "units/priest.h"
#include "world/MainSquid.h"
#include "world/squidTable.h"
#include "world/islandList.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>

namespace
{

using lessontest::LessonGame;

struct LessonStart
{
    int lesson;
    bool playerTemple; ///< the lesson counts the player's temple from the start
    bool opponentPlays; ///< the opponent's brain stays (not "ai2Off")
};

/// A case prints as its lesson, not as its bytes, whose padding may differ from build
/// to build, so that the test's name in CTest stays the same.
void PrintTo(const LessonStart& c, std::ostream* os)
{
    *os << "lesson " << c.lesson;
}

class LessonStarts : public LessonGame, public ::testing::WithParamInterface<LessonStart>
{
};

TEST_P(LessonStarts, WithBothPriestsTemplesAndTheComputerOpponent)
{
    const LessonStart c = GetParam();
    ASSERT_TRUE(startLesson(c.lesson));
    EXPECT_EQ(curState.state, S_BATT_RUNNING);
    const Player& me = *getPlayer(1);
    const Player& opponent = *getPlayer(2);

    const MainSquid* myPriest = getMainSquid(findPriest(1));
    ASSERT_NE(myPriest, nullptr) << "the player's priest";
    EXPECT_EQ(myPriest->getOwner(), 1);
    EXPECT_EQ(me.firstTempleSid != 0, c.playerTemple);
    if (c.playerTemple)
        EXPECT_EQ(me.island, islandList.getIslandIdAt(myPriest->getPos())) << "the temple binds the priest's island";

    const MainSquid* theirPriest = getMainSquid(findPriest(2));
    ASSERT_NE(theirPriest, nullptr) << "the opponent's priest";
    ASSERT_NE(opponent.firstTempleSid, 0) << "the opponent's temple";
    const MainSquid* theirTemple = getMainSquid(opponent.firstTempleSid);
    EXPECT_EQ(theirTemple->getOwner(), 2);
    ASSERT_NE(opponent.island, ISLAND_NONE);
    EXPECT_NE(opponent.island, me.island);
    EXPECT_EQ(islandList.getOwner(opponent.island), 2);
    EXPECT_EQ(islandList.getIslandIdAt(theirPriest->getPos()), opponent.island);
    EXPECT_EQ(islandList.getIslandIdAt(theirTemple->getPos()), opponent.island);
    EXPECT_TRUE(opponent.flags & PF_IS_AI) << "the mission made player 2 a computer player";
    EXPECT_EQ(getAi(2) != nullptr, c.opponentPlays) << "an opponent switched off loses its brain";

    EXPECT_EQ(shownTells(), std::vector<std::string>{"A."}) << "no event tell before the first step's";
}

INSTANTIATE_TEST_SUITE_P(EveryLesson, LessonStarts,
                         ::testing::Values(LessonStart{1, true, false}, LessonStart{2, false, false},
                                           LessonStart{3, true, false}, LessonStart{4, true, true},
                                           LessonStart{5, true, true}, LessonStart{6, true, true}),
                         [](const auto& info) { return "Lesson" + std::to_string(info.param.lesson); });

/// The demo that the start screen runs by itself: four computer players, each on an
/// island of its own with its priest and temple, the local player's among them.
class DemoStarts : public LessonGame
{
};

TEST_F(DemoStarts, WithFourComputerPlayersOnIslandsOfTheirOwn)
{
    postCommandText(cmdStartDemo, 0, "DemoStormRages");
    for (int i = 0; i < 75 * 10 && !(tutorial() && tutorial()->started); ++i)
        frame();
    ASSERT_NE(tutorial(), nullptr);
    ASSERT_TRUE(tutorial()->started);
    std::set<int> islands;
    for (int id = 1; id <= 4; ++id)
    {
        SCOPED_TRACE("player " + std::to_string(id));
        const Player& p = *getPlayer(id);
        const MainSquid* priest = getMainSquid(findPriest(id));
        ASSERT_NE(priest, nullptr);
        ASSERT_NE(p.firstTempleSid, 0);
        EXPECT_EQ(islandList.getOwner(p.island), id);
        EXPECT_EQ(islandList.getIslandIdAt(priest->getPos()), p.island);
        EXPECT_EQ(islandList.getIslandIdAt(getMainSquid(p.firstTempleSid)->getPos()), p.island);
        EXPECT_NE(getAi(id), nullptr) << "in a demo the local player plays by itself too";
        islands.insert(p.island);
    }
    EXPECT_EQ(islands.size(), 4u);
    for (int id = 5; id <= 8; ++id)
        EXPECT_EQ(findPriest(id), 0);
}

} // namespace
