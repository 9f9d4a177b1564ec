/// @file The menu bar at the top of the board view and its game, editor, view and help
/// menus, and the test whether leaving a battle now counts as fleeing.
#include "ui/gameMenus.h"

#include "core/ClientMain.h"
#include "core/ConfigInterface.h"
#include "core/InputEvent.h"
#include "core/commands.h"
#include "core/options.h"
#include "core/state.h"
#include "core/xlat.h"
#include "display/Renderer.h"
#include "display/Screen.h"
#include "net/Player.h"
#include "pieces/battleEnd.h"
#include "pieces/money.h"
#include "ui/Gump.h"
#include "ui/MenuGump.h"
#include "ui/battleScreen.h"
#include "ui/menu.h"

#include <algorithm>
#include "units/guide.h"
#include "units/mission.h"
#include "units/priest.h"
#include "world/RiftTypeNumbers.h"

// Builds the menu bar and its drop-down menus from the mode flags and options that hold at that
// moment. openMainMenu kills the bar whose handle is kept here, then has buildMenuBar push a new
// bar and hang the submenus on it. Each builder pushes its own menu, adds items to whatever menu
// is on top and pops it again, so every successful push needs its pop or later items land in the
// wrong menu. Labels, check marks and enabled states are worked out while building, which is also
// when isEarlyLeave decides how leaving a battle is worded.
int mainMenuHandle = 0;

namespace
{

/// An item whose value is a text (a tell's name, a configuration line): the text is
/// kept for the command the item posts.
void addTextItem(const char* label, int command, const char* text, int show = 1, int enabled = 1, int checked = 0)
{
    // Tested before the call, so that keepCommandText keeps no text for an item that is not shown.
    if (show)
        addMenuCheckItem(checked, label, command, keepCommandText(text), 1, enabled);
}

/// The view menu's check item that turns "useBanners" over.
void addBannersItem()
{
    // The item posts the opposite of what it shows: with useBanners at 1 it is checked and posts
    // "useBanners=0".
    const bool on = getConfigInt("useBanners") != 0;
    addTextItem(translateText("Властелины Островов   - ~iF7~."), cmdConfig, on ? "useBanners=0" : "useBanners=1", 1, 1,
                on);
}

} // namespace

bool inSinglePlayerMission()
{
    return inSingle && inMission;
}

bool isEarlyLeave(int requireOpponents)
{
    if (requireOpponents && countLoggedInPlayers() <= 1)
        return false;
    const int me = myPlayerId();
    // Without a priest there is nothing left to flee with. The sid found here is also what
    // isPriestImmobile needs below.
    const int priest = findPriest(me);
    if (!priest)
        return false;
    const Player* record = getPlayer(me);
    // A missing player record skips the temple test, and the answer then rests on isBattleOver
    // alone.
    if (record && record->firstTempleSid == 0)
    {
        // Without a temple a player who cannot build one, or whose priest cannot reach
        // a place for it, has already lost: leaving is no flight.
        if (getMoney() < getTypeCost(windVortexType) || isPriestImmobile(priest))
            return false;
    }
    return !isBattleOver();
}

MenuGump* buildGameMenu()
{
    if (!pushMenu(0))
        return nullptr;
    const bool single = inSinglePlayerMission();
    const bool demo = single && isDemoMode();
    if (inEditMode)
    {
        addMenuItem(translateText("Test Battle"), cmdTestBattle, 0, 1, 1);
        addTextItem(translateText("Main Menu"), cmdTell, "LeaveEditMode");
        addMenuSeparator();
    }
    // The same command serves both directions: argument 0 above starts the test battle, 1 returns
    // to editing.
    if (single && isTestBattle())
    {
        addMenuItem(translateText("Return to Editing"), cmdTestBattle, 1, 1, 1);
        addMenuSeparator();
    }
    if (single)
    {
        if (!demo)
        {
            addMenuItem(translateText("Просмотр целей Миссии  - ~iF8~."), cmdMissionReview, 0, 1, 1);
            addMenuSeparator();
        }
        // A demo uses the mission's commands under other labels; for the abort the argument also
        // differs, 1 for a demo and 0 for a mission.
        addMenuItem(translateText(demo ? "Демо с начала" : "Миссию с начала"), cmdMissionRestart, 0, 1, 1);
        addMenuItem(translateText(demo ? "Закончить" : "Покинуть Миссию"), cmdMissionAbort, demo ? 1 : 0, 1, 1);
    }
    // Single-player missions are left out because they got their own leaving items above.
    // denyAscend hides the way out here and in the metamap, but not the quit item.
    if (inBattleMode && !single && !denyAscend)
    {
        // Label and tell are both chosen from this one result, so the wording matches what is
        // posted. With 1 passed, a player who is alone in the game gets the normal leave.
        const bool early = isEarlyLeave(1);
        addTextItem(translateText(early ? "Позорно Бежать" : "Гордо Уйти"), cmdTell, early ? "LeaveEarly" : "LeaveNormal");
        const int me = myPlayerId();
        const Player* record = getPlayer(me);
        const bool offered = record && (record->flags & PF_DRAW_OFFERED);
        addMenuCheckItem(offered, translateText("Объявить Ничью"), cmdDeclareDraw, 0, 1, !isPriestDead(me));
    }
    if (inMetamapMode && !denyAscend)
        addMenuItem(translateText("Main Menu"), cmdLeaveBattle, 1, 1, 1);
    addMenuSeparator();
    addMenuItem(translateText("Выход"), cmdRequestQuitApp, 0, 1, 1);
    return popMenu();
}

MenuGump* buildEditorMenu()
{
    if (!pushMenu(0))
        return nullptr;
    addMenuItem(translateText("Save as..."), cmdNewFort, 1, 1, 1);
    addMenuItem(translateText("Add Island"), cmdBadgeSelect, 0, 1, 1);
    // The bridge menu lies on top of the editor menu until its popMenu, so addSubMenu must come
    // after that pop to reach the editor menu. If the push fails, the editor menu simply goes
    // without it.
    if (pushMenu(0))
    {
        addMenuItem(translateText("Cracked"), cmdSetAllBridge, 0, 1, 1);
        addMenuItem(translateText("Normal"), cmdSetAllBridge, 1, 1, 1);
        addMenuItem(translateText("Hard"), cmdSetAllBridge, 2, 1, 1);
        MenuGump* bridges = popMenu();
        addSubMenu(translateText("Set All Bridge"), bridges, 1, 0);
    }
    return popMenu();
}

MenuGump* buildViewMenu()
{
    if (!pushMenu(0))
        return nullptr;
    const bool single = inSinglePlayerMission();
    // The metamap takes precedence over the fort and battle items; with none of the three modes
    // set the menu comes out empty.
    if (inMetamapMode)
    {
        addMenuItem(translateText("Окно Диалога   - ~iF3~."), cmdToggleBottomGump, 2, 1, !single);
        addMenuItem(translateText("Refresh Zones"), cmdMetaRefresh, 0, 1, 1);
    }
    else if (inFortMode || inBattleMode)
    {
        addMenuCheckItem(hideBuildingsOn(), translateText("Спрятать постр.- ~iF2~."), cmdToggleHideBuildings, 0, 1, 1);
        addMenuItem(translateText("Окно Диалога   - ~iF3~."), cmdToggleBottomGump, 2, 1, 1);
        addMenuItem(translateText("Где НАШ Храм?    - ~iF4~."), cmdViewHome, 0, 1, 1);
        addMenuItem(translateText("Где НАШ Жрец?    - ~iF5~."), cmdViewPriest, myPlayerId(), 1, 1);
        addMenuItem(translateText("Что МЫ знаем?  - ~iF6~."), cmdShowTechnology, 0, !inEditMode, 1);
        addBannersItem();
        addMenuItem(translateText("Показать ЦЕЛИ МИССИИ      - ~iF8~."), cmdMissionReview, 0,
                    inMission && missionHasGoals(), 1);
        addMenuItem(translateText("Список Игроков   - ~iF9~."), cmdShowPlayerList, 1, 1, 1);
    }
    return popMenu();
}

MenuGump* buildHelpMenu()
{
    if (!pushMenu(0))
        return nullptr;
    addTextItem(translateText("Общая Помощь - ~iF1~."), cmdForceHelp, "F1Help");
    addMenuItem(translateText("Техническая"), cmdTechHelp, 0, 1, hasTechHelp());
    addMenuSeparator();
    addTextItem(translateText("Версия"), cmdTell, "About");
    return popMenu();
}

int buildMenuBar()
{
    MenuGump* bar = pushMenuBar();
    if (!bar)
        return 0;
    const bool single = inSinglePlayerMission();
    // The builder runs as an argument, so it has pushed and popped its own menu before addSubMenu
    // is entered, and the bar is on top again.
    addSubMenu(translateText("Игра"), buildGameMenu(), 1, 0);
    if (inEditMode)
        addSubMenu(translateText("Редакт."), buildEditorMenu(), 1, 0);
    addSubMenu(translateText("Разное"), buildViewMenu(), 1, 0);
    addSubMenu(translateText("Опции  "), buildOptionsMenu(), 1, 0);
    if (inBattleMode)
        addSubMenu(translateText("Игроки"), buildPlayerListMenu(0), 1, 0);
    if (cheatMode())
    {
        addSubMenu("Debug", buildDebugMenu(), 1, 0);
        addSubMenu("Font", buildFontMenu(), 1, 0);
    }
    addSubMenu(helpWord.c_str(), buildHelpMenu(), 1, 0);
    // pushMenu stands last in the condition: a menu is pushed only when the body, which pops it,
    // is sure to run.
    if (single && userCheat == USER_CHEAT_CODE && pushMenu(0))
    {
        addMenuItem("Get 10,000", cmdChangeMoney, 10000, 1, 1);
        addSubMenu("Cheat", popMenu(), 1, 0);
    }
    // The bar spans the board view, right of the left column when it is on the screen.
    const int left = std::max(0, std::min(int(boardViewRectF().left), SCREEN_WIDTH - 1));
    // left was clamped to 0..SCREEN_WIDTH - 1, so the bar is at least one pixel wide. With a
    // screen width of 800 and a board view starting at 150, it is 650 wide.
    bar->setMenuSize(float(SCREEN_WIDTH - left), bar->totalHeight);
    placeMenu(left, 0, nullptr);
    return bar->uniqueHandle;
}

void openMainMenu()
{
    // The old bar must go first: once the handle is overwritten, the bar could no longer be found
    // through it. If building fails, the handle ends up 0.
    killGumpAndClearHandle(mainMenuHandle);
    mainMenuHandle = buildMenuBar();
}
