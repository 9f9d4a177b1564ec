/// @file A computer player's debug entries in a menu: shown only with the soft-assert
/// switch, its state lines, the reporting and debug switches, and parameter items whose
/// values are the codes AiParamSet decodes, checked at the current value.
#include "ui/style_fixture.h"

#include "ai/Ai.h"
#include "ai/ai.h"
#include "core/InputEvent.h"
#include "core/commands.h"
#include "core/options.h"
#include "core/state.h"
#include "net/Player.h"
#include "ui/MenuGump.h"
#include "ui/menu.h"

#include <cstring>

using namespace uitest;

namespace
{

class AiDebugMenu : public StyleFixture
{
protected:
    void SetUp() override
    {
        StyleFixture::SetUp();
        initPlayers();
        setMyPlayerId(1, 1);
        inBattleMode = 1;
        makeAi(2);
    }
    void TearDown() override
    {
        while (MenuGump* m = popMenu())
            m->kill();
        showSoftAsserts = 0;
        deleteAllAis();
        inBattleMode = 0;
        initPlayers();
        StyleFixture::TearDown();
    }
    static MenuGump* childOf(const MenuGump& m, const char* label)
    {
        for (int i = 0; i < m.numItems; ++i)
            if (std::strstr(m.items[i].label, label))
                return dynamic_cast<MenuGump*>(findGump(m.items[i].childHandle));
        return nullptr;
    }
};

TEST_F(AiDebugMenu, EntriesAppearOnlyWithTheSoftAssertSwitch)
{
    ASSERT_NE(pushMenu(0), nullptr);
    addAiDebugMenu(2);
    EXPECT_EQ(currentMenuItemCount(), 0);
    showSoftAsserts = 1;
    addAiDebugMenu(3); // no brain
    EXPECT_EQ(currentMenuItemCount(), 0);
    addAiDebugMenu(2);
    // Not initialised yet, its money, its goal, reporting and the two sub-menus.
    EXPECT_EQ(currentMenuItemCount(), 6);
}

TEST_F(AiDebugMenu, TheItemsPostTheSwitchesAndTheParameterCodes)
{
    showSoftAsserts = 1;
    ASSERT_NE(pushMenu(0), nullptr);
    addAiDebugMenu(2);
    MenuGump& menu = *currentMenu();
    const MenuItem& reporting = menu.items[3];
    EXPECT_EQ(reporting.command, cmdToggleReporting);
    EXPECT_EQ(reporting.value, 2);

    MenuGump* debug = childOf(menu, "AI Debug");
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->numItems, 7);
    EXPECT_EQ(debug->items[0].command, cmdToggleDebug);

    MenuGump* parameters = childOf(menu, "AI Parameters");
    ASSERT_NE(parameters, nullptr);
    ASSERT_EQ(parameters->numItems, 5);
    MenuGump* collectors = childOf(*parameters, "aiCollectors");
    ASSERT_NE(collectors, nullptr);
    ASSERT_EQ(collectors->numItems, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(collectors->items[i].command, cmdAiParamSet);
    EXPECT_EQ(collectors->items[2].value, 2 | 3 << 4 | 10 << 16);
    EXPECT_TRUE(collectors->items[1].flags & MF_CHECKED) << "6, the brain's collectors now";
    EXPECT_FALSE(collectors->items[2].flags & MF_CHECKED);

    // What the items post does what they say.
    setAiParam(collectors->items[2].value);
    EXPECT_EQ(getAi(2)->settings.collectors, 10);
    aiDebugToggle(InputEvent{cmdToggleReporting, 0, 2});
    EXPECT_EQ(getAi(2)->reporting, 1);
    const int before = aiDebugLevel[dbgBUILD];
    aiDebugToggle(InputEvent{cmdToggleDebug, 0, dbgBUILD});
    EXPECT_NE(aiDebugLevel[dbgBUILD], before);
    aiDebugToggle(InputEvent{cmdToggleDebug, 0, dbgBUILD});
    EXPECT_EQ(aiDebugLevel[dbgBUILD], before);
    aiDebugToggle(InputEvent{cmdToggleDebug, 0, 99}); // no such switch: nothing
}

} // namespace
