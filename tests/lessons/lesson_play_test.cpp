/// @file The lessons played in the game itself: each lesson's battle started from its
/// mission file on the fort the data set ships, as the guide starts it, with the
/// player's priest and temple and the opponent's island, priest, temple and computer
/// player in place.
#include "lesson_game.h"

#include "ai/ai.h"
#include "core/state.h"
#include "net/Player.h"
#include "units/priest.h"
#include "world/MainSquid.h"
#include "world/squidTable.h"
#include "world/islandList.h"

#include <gtest/gtest.h>

namespace
{

using lessontest::LessonGame;

struct LessonStart
{
    int lesson;
    bool playerTemple; ///< the lesson counts the player's temple from the start
    bool opponentPlays; ///< the opponent's brain stays (not "ai2Off")
};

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

} // namespace
