/// @file The mission "Первая буря" played in the game itself on the player's own new fort,
/// begun as the campaign list begins it: its objective first, its rules and criteria,
/// success once the three pieces stand and the money is there, failure at its deadline.
#include "lesson_game.h"

#include "core/InputEvent.h"
#include "core/clock.h"
#include "core/commands.h"
#include "core/state.h"
#include "net/Player.h"
#include "pieces/money.h"
#include "ui/Gump.h"
#include "ui/fortSpec.h"
#include "units/guide.h"
#include "units/mission.h"
#include "units/priest.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/islandList.h"
#include "world/squidTable.h"

#include <fstream>

namespace
{

class FirstStorm : public lessontest::LessonGame
{
protected:
    /// The player's new fort entered, then the mission begun over it; false when its
    /// objective never shows.
    bool begin()
    {
        // A fresh install's own fort: the configured new fort, made on entry.
        setPendingFortName("");
        enterState.state = S_FORT_META_INIT;
        runStateMachine();
        postCommandText(cmdMissionBegin, 0, "FirstStorm");
        for (int i = 0; i < 75 * 5; ++i)
        {
            frame();
            // The objective is read and its button pressed.
            if (!noDialogOpen())
                closeDialogs();
            if (traced("The mission FirstStorm judges 3 criteria; the money is 3000."))
                return true;
        }
        return false;
    }
    bool traced(const std::string& text)
    {
        flushTrace();
        std::ifstream in(home / "trace.txt", std::ios::binary);
        for (std::string line; std::getline(in, line);)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    /// Frames until the mission ends, at most the game seconds; its result's trace.
    std::string runToEnd(int seconds)
    {
        for (int i = 0; i < 75 * seconds && Guide::mission(); ++i)
        {
            frame();
            for (const char* end : {"success", "failure"})
                if (traced(std::string("The mission FirstStorm ends in ") + end + "."))
                    return end;
        }
        return "";
    }
    int home_island() { return islandList.getIslandIdAt(getMainSquid(findPriest(1))->getPos()); }
};

TEST_F(FirstStorm, BeginsOnThePlayersFortWithItsObjectiveAndRules)
{
    ASSERT_TRUE(begin());
    EXPECT_TRUE(inMission);
    EXPECT_TRUE(inBattleMode) << "played in the mission's battle on the player's own fort";
    EXPECT_TRUE(traced("Launching mission \"FirstStorm\""));
    EXPECT_EQ(getMoney(), 3000.0f);
    EXPECT_NE(findPriest(1), 0) << "the fort's priest";
    for (int id = 2; id <= 8; ++id)
        EXPECT_EQ(findPriest(id), 0) << "no opponent: the storm is the foe";
}

TEST_F(FirstStorm, SucceedsOnceItsPiecesStandAndTheMoneyIsThere)
{
    ASSERT_TRUE(begin());
    for (const char* piece : {"sunArcher", "sunCannon", "windBattery"})
        ASSERT_NE(layOnIsland(findTypeNum(piece), home_island()), 0) << piece;
    setMoney(2000);
    EXPECT_EQ(runToEnd(60), "success");
}

TEST_F(FirstStorm, FailsAtItsDeadlineWithAPieceMissing)
{
    ASSERT_TRUE(begin());
    for (const char* piece : {"sunArcher", "windBattery"})
        ASSERT_NE(layOnIsland(findTypeNum(piece), home_island()), 0) << piece;
    setMoney(2000);
    EXPECT_EQ(runToEnd(60), "") << "no end before the deadline";
    EXPECT_EQ(runToEnd(900), "failure");
}

} // namespace
