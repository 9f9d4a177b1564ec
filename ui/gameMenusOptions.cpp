/// @file The options menu with its check items over configuration keys, and the debug,
/// language, root server and font menus.
#include "ui/gameMenus.h"

#include "core/InputEvent.h"
#include "core/clock.h"
#include "core/commands.h"
#include "core/ConfigInterface.h"
#include "core/mainloop.h"
#include "core/options.h"
#include "core/state.h"
#include "core/xlat.h"
#include "display/Screen.h"
#include "display/fonts.h"
#include "display/sound.h"
#include "net/lobbyLists.h"
#include "ui/MenuGump.h"
#include "ui/StyleText.h"
#include "ui/menu.h"

#include <algorithm>

#include <cstring>
#include <string>

namespace
{

/// A check item that turns a configuration key over: checked while the key reads
/// nonzero, posting Config with "key=0" then, else "key=1".
void addConfigCheckItem(const char* label, const char* key, int show = 1, int enabled = 1)
{
    // Leaves before the key is read and before a command text is kept for nothing.
    if (!show)
        return;
    // Any nonzero value counts as on, so a key at 2 is posted as 0 and the next turn sets it to 1,
    // not back to 2.
    const bool on = getConfigInt(key) != 0;
    const std::string line = std::string(key) + (on ? "=0" : "=1");
    // The line is a local string, while the command is posted after this function has returned;
    // hence keepCommandText.
    addMenuCheckItem(on, label, cmdConfig, keepCommandText(line.c_str()), 1, enabled);
}

/// A submenu of the five volume levels, the current one checked.
void addVolumeMenu(const char* label, int command, int current, int enabled)
{
    // Without a menu of its own the levels would be added to the caller's menu, so the whole
    // submenu is dropped instead.
    if (!pushMenu(0))
        return;
    char item[32];
    // The level is both the number in the label and the command's argument. A current volume
    // outside 1..5 leaves no level checked.
    for (int level = 1; level <= 5; ++level)
        addMenuCheckItem(current == level, xlatSprintf(item, translateText("Уровень %d"), level), command, level, 1,
                         enabled);
    MenuGump* levels = popMenu();
    // The label is translated here, so callers pass it untranslated, unlike those of
    // addConfigCheckItem. The levels are already popped, so the submenu goes to the caller's menu.
    addSubMenu(translateText(label), levels, enabled, 0);
}

/// The root servers after the local search, at most MAX_SERVER_MENU_ENTRIES: their
/// names come from list files and the root server's welcome, so they are shown as text.
void addServerEntries(const char* localLabel)
{
    // -1 stands for the local search; the listed servers use their index from 0 up.
    addMenuCheckItem(curServer == -1, translateText(localLabel), cmdSetServer, -1, 1, 1);
    const int count = std::min(getRootServerCount(), MAX_SERVER_MENU_ENTRIES);
    for (int i = 0; i < count; ++i)
    {
        // One byte more than the field length, zeroed, leaves room for the terminator and makes an
        // unset name read as empty.
        char address[ROOT_SERVER_FIELD + 1] = {}, name[ROOT_SERVER_FIELD + 1] = {};
        // A server that cannot be read is skipped without renumbering, so i still fits curServer
        // and the command's argument.
        if (!getRootServer(i, address, sizeof address, name, sizeof name, nullptr))
            continue;
        // A server without a name is listed by its address.
        const std::string shown = quoteStyleText(name[0] ? name : address);
        addMenuCheckItem(curServer == i, shown.c_str(), cmdSetServer, i, 1, 1);
    }
}

} // namespace

MenuGump* buildOptionsMenu()
{
    if (!pushMenu(0))
        return nullptr;
    // In Direct Draw mode the menu offers its settings and the way back to a window; otherwise one
    // item leads to Direct Draw, greyed when it is not installed.
    if (screenModeFlags & SM_DIRECT_DRAW)
    {
        addMenuItem(translateText("Настр. Direct Draw"), cmdTell, keepCommandText("AdjustDirectDraw"), 1, 1);
        addMenuItem(translateText("Режим Окна"), cmdScreenModeAbsChange, SM_WINDOW_FALLBACK, 1, 1);
    }
    else
        addMenuItem(translateText("Direct Draw / Весь экран"), cmdTell, keepCommandText("DirectDrawManager"), 1,
                    ddrawInstalled);
    addMenuSeparator();
    // Read once as the enabled state of everything up to the next separator. The check marks still
    // come from the keys, so a greyed item can be checked.
    const int sound = isSoundOn() ? 1 : 0;
    addConfigCheckItem(translateText("Звук Вкл."), "sound", 1, sound);
    addConfigCheckItem(translateText("Музыка Вкл."), "music", 1, sound);
    addConfigCheckItem(translateText("Шум Ветра"), "playWind", 1, sound);
    addConfigCheckItem(translateText("Реверс Звука Л/П"), "swapLeftRightSpeakers", 1, sound);
    addVolumeMenu("Звуковые Эффекты", cmdChangeSoundVolume, soundVolume, sound);
    addVolumeMenu("Музыка", cmdChangeMusicVolume, musicVolume, sound);
    addMenuSeparator();
    addConfigCheckItem(translateText("Прокрутка в Полном Экране"), "edgeScroll");
    // The third argument decides whether the item is shown at all, not whether it is greyed.
    addConfigCheckItem(translateText("Курсор по сетке"), "cursorSnapToGrid", inBattleMode || inEditMode);
    addConfigCheckItem(translateText("Авто-Демо"), "autoDemo");
    addConfigCheckItem(translateText("Советы при запуске игры"), "tellTips");
    // Shown only in a single-player mission or the editor.
    addMenuCheckItem(isPaused(), translateText("Пауза - ~iShift-F9~."), cmdPause, 0,
                     inSinglePlayerMission() || inEditMode, 1);
    return popMenu();
}

MenuGump* buildLanguageMenu()
{
    if (!pushMenu(0))
        return nullptr;
    const int current = getCurrentLanguage();
    // The index is the language number in all three uses: the comparison, the name and the
    // command's argument.
    for (int i = 0; i < 6; ++i)
        addMenuCheckItem(current == i, translatedLanguageName(i), cmdSetLanguage, i, 1, 1);
    return popMenu();
}

MenuGump* buildDebugMenu()
{
    if (!pushMenu(0))
        return nullptr;
    addSubMenu(translateText("Select Language"), buildLanguageMenu(), 1, 0);
    addMenuSeparator();
    // Each of these three posts the value it is compared with, so at most one is checked.
    addMenuCheckItem(highPriorityValue == 0, "Normal Priority (DEBUG)", cmdChangePriority, 0, 1, 1);
    addMenuCheckItem(highPriorityValue == 1, "High Priority (DEBUG)", cmdChangePriority, 1, 1, 1);
    addMenuCheckItem(highPriorityValue == 2, "Highest Priority (DEBUG)", cmdChangePriority, 2, 1, 1);
    addMenuSeparator();
    // The fourth argument is the show flag: the item is absent, not greyed, unless server is set.
    addMenuItem(translateText("Create Random Guns (DEBUG)"), cmdCreateRandomGuns, 0, server, 1);
    addMenuItem("Dump Piece List (DEBUG)", cmdCreateHelpList, 0, 1, 1);
    addMenuItem("Dump Process List (DEBUG)", cmdDumpProcessList, 0, 1, 1);
    addMenuSeparator();
    addMenuItem("Mission: Skip to next TellAt - ~iCtrl-Shift-F8~. (DEBUG)", cmdMissionNextTellAt, 0, 1, 1);
    addMenuItem("Mission: Jump to next Stage - ~iCtrl-Shift-F7~. (DEBUG)", cmdMissionNextStage, 0, 1, 1);
    addMenuItem("Advance Rank by 1", cmdAdvanceRank, 1, 1, 1);
    addMenuItem("Advance Rank by 20", cmdAdvanceRank, 20, 1, 1);
    addMenuSeparator();
    // The arguments run 3, 0, 1, 2 down the menu, so an item's position does not give its number.
    addMenuItem("CHEAT Get Sun tech", cmdCheatAllTechnology, 3, 1, 1);
    addMenuItem("CHEAT Get Wind tech", cmdCheatAllTechnology, 0, 1, 1);
    addMenuItem("CHEAT Get Rain tech", cmdCheatAllTechnology, 1, 1, 1);
    addMenuItem("CHEAT Get Thunder tech", cmdCheatAllTechnology, 2, 1, 1);
    addMenuSeparator();
    addConfigCheckItem(translateText("Muxlet Record During Battle"), "muxletRecordDuringBattleToggle");
    addMenuItem(translateText("Force server death"), cmdForceServerDeath, 0, server, 1);
    addConfigCheckItem(translateText("Allow Reconnect"), "allowReconnectToggle");
    // The label and the argument both carry the seconds; change them together.
    addMenuItem(translateText("Stall for 12 seconds"), cmdStall, 12, 1, 1);
    addMenuItem(translateText("Stall for 15 seconds"), cmdStall, 15, 1, 1);
    return popMenu();
}

MenuGump* buildServerMenu()
{
    if (!pushMenu(0))
        return nullptr;
    addServerEntries("Найти локальный");
    return popMenu();
}

MenuGump* buildServerChoiceMenu()
{
    MenuGump* m = pushFancyMenu();
    // The menu itself is returned here, unlike with pushMenu, so its flags can be set before items
    // are added.
    if (!m)
        return nullptr;
    m->menuFlags |= MF_CLOSE_ON_MISS;
    addMenuText(translateText("~E~Выбор Сервера\n"));
    addMenuItem(translateText("Добавить новый..."), cmdAddServer, 0, 1, 1);
    addServerEntries("Найти Локальный");
    return popMenu();
}

MenuGump* buildFontMenu()
{
    // The cheat test comes first: a menu pushed before a failed test would stay on the stack.
    if (!cheatMode() || !pushMenu(0))
        return nullptr;
    const char* current = getFontFaceName();
    // Faces past MAX_MENU_ITEMS are not listed.
    const int faces = std::min(getWindowsFaceCount(), MAX_MENU_ITEMS);
    for (int i = 0; i < faces; ++i)
    {
        const char* face = getWindowsFaceName(i);
        if (!face)
            continue;
        const std::string shown = quoteStyleText(face);
        // The comparison uses the raw face name, since quoting may alter the shown one. The
        // command gets the index i, which skipped faces do not shift. With no current face name
        // nothing is checked.
        addMenuCheckItem(current && std::strcmp(current, face) == 0, shown.c_str(), cmdChangeFontFace, i, 1, 1);
    }
    return popMenu();
}
