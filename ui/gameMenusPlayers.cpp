/// @file The menus about players: the list of a battle's players and the menu of one
/// player (status, priest, alliances, reliability, chat and gifts). Names, addresses
/// and allies come from other peers and the root server: they go into the styled labels
/// quoted, so that their "~" escapes show as text and play, link or colour nothing.
#include "ui/gameMenus.h"

#include "core/commands.h"
#include "core/format.h"
#include "core/state.h"
#include "core/xlat.h"
#include "net/Player.h"
#include "net/ch.h"
#include "net/chat.h"
#include "net/metaDisplay.h"
#include "net/playerIdent.h"
#include "display/Screen.h"
#include "pieces/money.h"
#include "ui/MenuGump.h"
#include "ui/StyleText.h"
#include "ui/gameOptions.h"
#include "ui/menu.h"
#include "units/mission.h"
#include "units/priest.h"
#include "world/RiftTypeNumbers.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace
{

/// The most games the menu reports.
constexpr int MAX_GAMES_SHOWN = 32700;

/// The host of "host" or "host:port" when it is a dotted IPv4 address, else "".
std::string ipHostOf(const char* address)
{
    // Only the text before the first colon is parsed, and without a colon find gives npos and the
    // whole string stays. A null address becomes the empty string, which fails at the end because
    // no part was read.
    std::string host(address ? address : "");
    host = host.substr(0, host.find(':'));
    int parts = 0, digits = 0, value = 0;
    for (char c : host)
    {
        // The cast matters because isdigit is undefined for a negative char, which a byte above
        // 127 can be.
        if (std::isdigit(static_cast<unsigned char>(c)))
        {
            value = value * 10 + (c - '0');
            // The check follows each digit, so value never grows past four digits. "256" fails on
            // its value and "0001" on its length, while "007" passes.
            if (++digits > 3 || value > 255)
                return "";
        }
        else if (c == '.' && digits > 0 && parts < 3)
            ++parts, digits = 0, value = 0;
        else
            return "";
    }
    // Three dots and at least one digit after the last are needed: "1.2.3" ends with parts at 2
    // and gives "".
    return parts == 3 && digits > 0 ? host : "";
}

/// A line of the title with one remote text quoted into the translated format.
void addQuotedLine(const char* format, const char* remote)
{
    // The format must hold exactly one %s, also after translation. The quoting covers only the
    // remote text, so escapes in the format itself still work.
    addMenuText(formatString(translateText(format), quoteStyleText(remote ? remote : "")).c_str());
}

/// The lobby's record of a subscriber, or null.
const ChalPlayer* chalPlayerOf(int subId, int& index)
{
    // On a match index stays at the slot found, 1 to 39. The caller needs it for the reliability
    // lookup and to recognise the local player.
    for (index = 1; index < 40; ++index)
        if (const ChalPlayer* p = getChalPlayer(index); p && p->isValid() && int(p->subId) == subId)
            return p;
    index = 0;
    return nullptr;
}

// Death is tested before capture, so a priest for whom both hold is shown as dead. The word is
// untranslated; the caller translates it.
const char* priestWord(int playerId)
{
    if (isPriestDead(playerId))
        return "Мертв";
    if (isPriestCaptured(playerId))
        return "В плену";
    return "Живой";
}

/// Status, priest and alliances of a battle's player.
void addBattleLines(const Player& record, int playerId, bool single)
{
    // A computer player counts as online through its own flag, without being logged in.
    const bool online = (record.flags & PF_LOGGED_IN) || (record.flags & PF_IS_AI);
    if (!single)
        addMenuText(translateText(online ? "Статус: ~iОнлайн~.\n" : "Статус: ~r~EDISCONNECTED~.\n"));
    addMenuText(formatString(translateText("Жрец  : ~i%s~.\n"), translateText(priestWord(playerId))).c_str());
    bool any = false;
    for (int other = 1; other < MAX_PLAYERS; ++other)
    {
        // The list goes by this player's own side of each alliance. Someone who is allied to the
        // player without being allied back does not appear.
        if (other == playerId || !isLoggedIn(other) || !record.isAlly(other))
            continue;
        const Player* ally = getPlayer(other);
        std::string line = formatString(translateText("В союзе  с  ~i%s~."), quoteStyleText(playerName(other)));
        // If player 2 is allied to 3 but 3 is not to 2, the menu of 2 shows 3 with the one-way
        // mark. The line break is added afterwards, so the mark stays on the ally's line.
        if (!ally || !ally->isAlly(playerId))
            line += translateText("(One-Way)");
        addMenuText((line + "\n").c_str());
        any = true;
    }
    if (!any)
        addMenuText(translateText("Без Союзников.\n"));
}

} // namespace

// Builds the menu between pushFancyMenu and popMenu and returns what popMenu gives, or null when
// there is nobody to show. The player is known either as a lobby record or as a battle record,
// never both, and the blocks below test which of the two is set.
MenuGump* buildPlayerMenu(int subscriberId)
{
    if (subscriberId == INVALID_SUBSCRIBER_ID)
        return nullptr;
    const bool single = inSinglePlayerMission();
    int chalIndex = 0;
    const ChalPlayer* chal = inMetamapMode ? chalPlayerOf(subscriberId, chalIndex) : nullptr;
    Player* record = inMetamapMode ? nullptr : findPlayerBySubId(subscriberId);
    if (!chal && !record)
        return nullptr;
    // In the lobby there is no battle player number, so this is 0; the blocks that use it run only
    // with a battle record.
    const int playerId = record ? record->getPlayerId() : 0;
    const bool local = record ? playerId == myPlayerId() : chalIndex == myChalPlayerId();
    // The menu is pushed only after the lookups succeeded, so the early returns above leave no
    // half-built menu open. Past this point every path must reach popMenu.
    if (!pushFancyMenu())
        return nullptr;

    // The name comes from the mission's record, from the lobby handle, or else from the subscriber
    // number. The first two are cut to 39 bytes plus the terminator.
    char name[40] = {};
    if (record && single)
        std::snprintf(name, sizeof name, "%s", record->name);
    else if (chal)
        std::snprintf(name, sizeof name, "%s", chal->handle);
    else
        nameFromSubId(name, subscriberId);
    addMenuTitle(formatString(translateText("Игрок  %s\n"), quoteStyleText(name)).c_str());

    // A battle record's address is used only in battle mode, a lobby record's always. Anything but
    // a plain dotted address gives an empty string here and no line in the menu.
    const std::string ip = ipHostOf(record && inBattleMode ? record->address : chal ? chal->address : "");
    if (!ip.empty())
        addQuotedLine("IP: %s.\n", ip.c_str());
    if (record && inBattleMode && !inEditMode)
        addBattleLines(*record, playerId, single);
    // In a single player mission only the local player gets the information item. The reliability
    // and game count lines need a lobby record as well.
    if (!single || local)
    {
        if (chal)
        {
            addMenuText(formatString(translateText("Надежность : ~i%d%%~.\n"), getReliability(chalIndex)).c_str());
            // The cap limits only the displayed number: 40000 games show as 32700.
            addMenuText(formatString(translateText("Сыграно Игр : ~i%d~.\n"),
                                     std::min(int(chal->coreData.totalGames), MAX_GAMES_SHOWN))
                            .c_str());
        }
        addMenuItem(translateText("Информ. об Игроке"), cmdViewPlayer, subscriberId, 1, 1);
    }
    if (!local)
    {
        // The current state decides both the check mark and the command, so choosing the item
        // always asks for the opposite state.
        const bool ignored = isSubIdIgnored(subscriberId);
        addMenuCheckItem(ignored, translateText("Не отвечать"), ignored ? cmdAllowChatFrom : cmdBlockChatFrom,
                         subscriberId, 1, 1);
    }
    if (record && inBattleMode)
    {
        addMenuSeparator();
        addMenuItem(translateText("Где НАШ Жрец ?!"), cmdViewPriest, playerId, 1, !isPriestDead(playerId));
        const bool reachable = (record->flags & PF_LOGGED_IN) || (record->flags & PF_IS_AI);
        // Too little money only puts "~r" before the amount; whether the last argument is set
        // depends on the receiver being logged in or a computer player.
        if (!local)
            addMenuItem(formatString(translateText("Посл.%s1000~[IfortGump.3]"), canAfford(1000) ? "" : "~r").c_str(),
                        cmdSendBucks, playerId, 1, reachable);
        // Missions with goals offer no change of alliances.
        if (!local && !(inMission && missionHasGoals()))
        {
            const Player* me = getPlayer(myPlayerId());
            // The local player's own side of the alliance decides, so a player allied only from
            // the other side still gets the request item. The last argument of the break item is
            // the option's value index, 0 for "Нет" and 1 for "Да".
            if (me && me->isAlly(playerId))
                addMenuItem(translateText("Нарушить Союз"), cmdBreakAlliance, playerId, 1,
                            globalBattleOptions.value(OPTION_BREAKABLE_ALLIANCES));
            else
                addMenuItem(translateText("Искать Союзников"), cmdRequestAlliance, playerId, 1, 1);
        }
    }
    return popMenu();
}

// The plain form returns the menu to the caller. The fancy form is placed on the screen here and
// returns null, so null does not mean failure in that case.
MenuGump* buildPlayerListMenu(int fancy)
{
    if (inMetamapMode)
        return nullptr;
    MenuGump* list = fancy ? pushFancyMenu() : pushMenu(0);
    if (!list)
        return nullptr;
    if (fancy)
        addMenuText(translateText("Список Игроков\n"));
    const bool single = inSinglePlayerMission();
    for (int id = 1; id < MAX_PLAYERS; ++id)
    {
        const Player* p = getPlayer(id);
        if (!p || p->subId == INVALID_SUBSCRIBER_ID)
            continue;
        // This must come before buildPlayerMenu, which fixes the priest's word and the priest item
        // from the state at that moment.
        updatePriestState(id);
        std::string label;
        if (!single)
            label = formatRankIcons(p->coreData.rank);
        // Only the name is quoted; the rank icons and the suffixes are the program's own styled
        // text and must keep their escapes.
        label += quoteStyleText(p->name);
        if (!single)
        {
            label += formatString(translateText(", Уров. %d"), p->coreData.getLevel());
            if (p->flags & PF_HOST)
                label += translateText(" - СЕРВЕР");
        }
        const bool reachable = (p->flags & PF_LOGGED_IN) || (p->flags & PF_IS_AI);
        // The argument is evaluated first, so the player's menu is pushed and popped again before
        // addSubMenu adds the row to the list.
        addSubMenu(label.c_str(), buildPlayerMenu(p->subId), reachable, 0);
    }
    if (!fancy)
        return popMenu();
    // The layout has to run before the totals are read for centring. A list 300 wide on a screen
    // 800 wide starts at 250.
    list->layout();
    placeMenu(int(SCREEN_WIDTH - list->totalWidth) / 2, int(SCREEN_HEIGHT - list->totalHeight) / 2, nullptr);
    return nullptr;
}
