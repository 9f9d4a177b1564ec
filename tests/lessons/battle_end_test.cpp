/// @file How a single-player battle against a computer player ends, in the game itself:
/// a lesson whose opponent plays, its priest or the player's taken by the altar, the
/// victory or defeat the lesson then tells, and the tell's button back to the start
/// screen with the lesson's fort file untouched; and the demo's computer players, who
/// build workshops of their own.
#include "lesson_game.h"

#include "ai/ai.h"
#include "core/InputEvent.h"
#include "core/commands.h"
#include "core/state.h"
#include "net/Player.h"
#include "ui/ButtonGump.h"
#include "ui/Gump.h"
#include "ui/TellGump.h"
#include "units/priest.h"
#include "units/tutorial.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/squidTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace
{

using lessontest::LessonGame;

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SinglePlayerEnds : public LessonGame
{
protected:
    /// The player's priest goes as the burning altar takes it at a sacrifice's end, and
    /// every player's priest state is brought up to date as the ritual does.
    static void sacrifice(int player)
    {
        MainSquid* priest = getMainSquid(findPriest(player));
        ASSERT_NE(priest, nullptr);
        priest->destroySquid(0);
        for (int id = 1; id <= 8; ++id)
            updatePriestState(id);
    }
    /// The tell box the mission showed last.
    TellGump* lastTell() const
    {
        TutorialMission* t = tutorial();
        return t ? dynamic_cast<TellGump*>(findGump(t->currentTell)) : nullptr;
    }
    /// Presses the box's button with the label, as the player's click does.
    static bool press(TellGump* box, const char* label)
    {
        for (int i = 0; i < box->numButtons; ++i)
            if (box->buttons[i].gump && std::string(box->buttons[i].gump->getLabel()) == label)
            {
                const InputEvent e{cmdButtonPress, box->buttons[i].gump->uniqueHandle, 0};
                return box->handleEvent(e, 0, 0) == 1;
            }
        return false;
    }
};

TEST_F(SinglePlayerEnds, ALessonTellsTheVictoryOrDefeatOfItsSacrificeAndLeadsBackToTheStartScreen)
{
    struct Case
    {
        const char* what;
        int victim;
        const char* tell;
        const char* heading;
        const char* button;
    } cases[] = {
        {"the opponent's priest sacrificed", 2, "BadTeamDead", "Победа!", "В меню"},
        {"the player's priest sacrificed", 1, "Failed", "Поражение", "Выйти"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string fortBefore = fileText(home / "d" / "Lesson4.fort");
        ASSERT_FALSE(fortBefore.empty());
        ASSERT_TRUE(startLesson(4));
        closeTell();
        frames(75 * 5);
        ASSERT_NE(getAi(2), nullptr) << "the opponent plays";
        ASSERT_FALSE(isPriestDead(1));
        ASSERT_FALSE(isPriestDead(2));

        sacrifice(c.victim);
        EXPECT_TRUE(isPriestDead(c.victim));
        for (int i = 0; i < 75 && (shownTells().empty() || shownTells().back() != c.tell); ++i)
            frame();
        ASSERT_FALSE(shownTells().empty());
        EXPECT_EQ(shownTells().back(), c.tell);
        TellGump* box = lastTell();
        ASSERT_NE(box, nullptr);
        EXPECT_NE(box->text.find(c.heading), std::string::npos) << box->text;

        ASSERT_TRUE(press(box, c.button));
        for (int i = 0; i < 75 * 5 && curState.state != S_FORT_BLANK; ++i)
            frame();
        EXPECT_EQ(tutorial(), nullptr) << "the mission ended";
        EXPECT_EQ(curState.state, S_FORT_BLANK) << "the start screen's blank state";
        EXPECT_EQ(getAi(2), nullptr) << "its computer player went with it";
        EXPECT_EQ(fileText(home / "d" / "Lesson4.fort"), fortBefore) << "a single-player battle writes no fort";
        closeDialogs();
        frames(10);
    }
}

TEST_F(SinglePlayerEnds, TheDemosFourComputerPlayersEachBuildAWorkshop)
{
    postCommandText(cmdStartDemo, 0, "DemoStormRages");
    for (int i = 0; i < 75 * 10 && !(tutorial() && tutorial()->started); ++i)
        frame();
    ASSERT_TRUE(tutorial() && tutorial()->started);
    frames(75);
    closeDialogs();
    const auto workshopsOf = [](int player) {
        int n = 0;
        for (int sid = 1; sid < numSquids; ++sid)
            if (const MainSquid* m = getMainSquid(sid); m && !m->isFree() && !m->isDead() &&
                                                        m->getOwner() == player && (m->getGenus() & gFACTORY))
                ++n;
        return n;
    };
    const auto allBuilt = [&] {
        for (int id = 1; id <= 4; ++id)
            if (workshopsOf(id) == 0)
                return false;
        return true;
    };
    for (int i = 0; i < 75 * 180 && !allBuilt(); ++i)
        frame();
    for (int id = 1; id <= 4; ++id)
        EXPECT_GT(workshopsOf(id), 0) << "player " << id;
}

} // namespace
