/// @file The game's menus: the entries of the menu bar and the game menu in every mode,
/// the options' check items that turn configuration keys over, and the menu bar that a
/// player opens with Escape.
#include "tests/units/mission_fixture.h"
#include "tests/ui/menu_texts.h"

#include "core/options.h"
#include "net/Player.h"
#include "net/lobbyLists.h"
#include "ui/MenuGump.h"
#include "ui/StyleText.h"
#include "ui/gameMenus.h"
#include "ui/menu.h"

#include <functional>
#include <string>
#include <vector>

using namespace missiontest;
using uitest::shownText;

namespace
{

// Builds the game's menus in each mode and compares their labels, commands, values and flags with
// what that mode should offer. The mode is a set of global flags, joined by the state of Guide for
// missions, so a test sets the flags first, calls a build function and then kills the menu. Most
// checks go through labels and findItem, which read the items of a living menu. Posted commands
// and keys take effect only when a frame is run. A second fixture adds two allied players for the
// menus that show names, addresses and alliances.
class MenuMission : public Mission
{
};
// The initializer registers the type before the tests run, and SetUp asserts the result. The
// mission file written there names "MenuProbe", so starting it creates a MenuMission through this
// function.
const bool menuMissionRegistered =
    registerMissionType("MenuProbe", [] { return static_cast<Mission*>(new MenuMission); });

std::vector<std::string> labels(const MenuGump* m)
{
    std::vector<std::string> out;
    // A null menu gives an empty list, so a menu that was not built fails the comparison of labels
    // instead of crashing the test.
    for (int i = 0; m && i < m->numItems; ++i)
        out.push_back(shownText(m->items[i]));
    return out;
}

/// The text of a fancy menu's title, its lines joined by line breaks; picture elements
/// show as "<pic>".
std::string titleText(const MenuGump* m)
{
    std::string text;
    if (!m || !m->titleGump || !m->titleGump->buffer)
        return text;
    const StyleText& title = *m->titleGump->buffer;
    for (int i = 0; i <= title.lineCount(); ++i)
    {
        for (const auto& e : title.line(i))
            text += e->isText() ? static_cast<const TextRun&>(*e).text : std::string("<pic>");
        if (i < title.lineCount())
            text += "\n";
    }
    return text;
}

/// The item of a menu whose text is label, or null.
const MenuItem* findItem(const MenuGump* m, const std::string& label)
{
    // The first match wins when two items share a label. The pointer leads into the menu's own
    // items, so it must not be used after the menu is killed.
    for (int i = 0; m && i < m->numItems; ++i)
        if (shownText(m->items[i]) == label)
            return &m->items[i];
    return nullptr;
}

// A missing item answers an empty text, so the comparison fails with a readable message.
std::string valueText(const MenuItem* item)
{
    return item ? uitest::valueText(*item) : "";
}

// Starts each test with the mode flags at zero and no players, so that a test sets only the flags
// its mode needs. TearDown clears the same globals again, because they outlive the fixture.
class GameMenus : public MissionFixture
{
protected:
    void SetUp() override
    {
        MissionFixture::SetUp();
        ASSERT_TRUE(menuMissionRegistered);
        writeMission("Probe", "missionType = \"MenuProbe\"\ntitle = \"Проба\"\n");
        helpWord = "Помощь";
        initPlayers(); // no player takes part, so no priest lives
        inFortMode = inBattleMode = inMetamapMode = inEditMode = inSingle = 0;
        denyAscend = 0;
        userCheat = cheatOption = 0;
    }
    void TearDown() override
    {
        while (MenuGump* m = popMenu())
            m->kill();
        // Kills a bar that the Escape test left open when it ended early, so the next test does
        // not start with one.
        killGumpAndClearHandle(mainMenuHandle);
        flushGumpKillList();
        initPlayers();
        inFortMode = inBattleMode = inMetamapMode = inEditMode = inSingle = 0;
        denyAscend = 0;
        userCheat = cheatOption = 0;
        MissionFixture::TearDown();
    }
    /// A single-player mission of the probe type, with its demo and test-battle flags.
    static void runMission(bool demo, bool testBattle)
    {
        Guide::startMission("Probe");
        // The ASSERT leaves only this helper. The calling test goes on without the battle flags
        // and fails at its labels.
        ASSERT_NE(Guide::mission(), nullptr);
        Guide::setDemo(demo);
        Guide::setTestBattle(testBattle);
        inSingle = 1;
        inBattleMode = 1;
    }
    /// Builds a menu, answers its labels and kills it.
    static std::vector<std::string> built(MenuGump* m)
    {
        // The labels are copied out before the kill, so the result does not depend on the menu any
        // more.
        std::vector<std::string> out = labels(m);
        if (m)
            m->kill();
        return out;
    }
};

using Labels = std::vector<std::string>;

// Each case enters its mode, builds the game menu and the menu bar from the same flags and then
// undoes the mode. The labels are compared whole and in order, with separators and trailing
// spaces, so an entry that is added, moved or renamed must be changed in this table too.
TEST_F(GameMenus, TheGameMenuOffersWhatTheModeAllows)
{
    struct Case
    {
        const char* mode;
        std::function<void()> enter;
        Labels game;
        Labels bar;
    } cases[] = {
        {"editor", [] { inFortMode = inEditMode = 1; }, {"Test Battle", "Main Menu", "-", "Выход"},
         {"Игра", "Редакт.", "Разное", "Опции  ", "Помощь"}},
        {"test battle", [] { runMission(false, true); },
         {"Return to Editing", "-", "Просмотр целей Миссии  - F8", "-", "Миссию с начала", "Покинуть Миссию", "-",
          "Выход"},
         {"Игра", "Разное", "Опции  ", "Игроки", "Помощь"}},
        {"mission", [] { runMission(false, false); },
         {"Просмотр целей Миссии  - F8", "-", "Миссию с начала", "Покинуть Миссию", "-", "Выход"},
         {"Игра", "Разное", "Опции  ", "Игроки", "Помощь"}},
        {"demo", [] { runMission(true, false); }, {"Демо с начала", "Закончить", "-", "Выход"},
         {"Игра", "Разное", "Опции  ", "Игроки", "Помощь"}},
        {"mission with the user cheat", [] { runMission(false, false), userCheat = USER_CHEAT_CODE; },
         {"Просмотр целей Миссии  - F8", "-", "Миссию с начала", "Покинуть Миссию", "-", "Выход"},
         {"Игра", "Разное", "Опции  ", "Игроки", "Debug", "Font", "Помощь", "Cheat"}},
        {"battle", [] { inBattleMode = 1; }, {"Гордо Уйти", "Объявить Ничью", "-", "Выход"},
         {"Игра", "Разное", "Опции  ", "Игроки", "Помощь"}},
        {"battle that denies ascension", [] { inBattleMode = 1, denyAscend = 1; }, {"Выход"},
         {"Игра", "Разное", "Опции  ", "Игроки", "Помощь"}},
        {"meta", [] { inMetamapMode = 1; }, {"Main Menu", "-", "Выход"}, {"Игра", "Разное", "Опции  ", "Помощь"}},
        {"fort", [] { inFortMode = 1; }, {"Выход"}, {"Игра", "Разное", "Опции  ", "Помощь"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        c.enter();
        EXPECT_EQ(built(buildGameMenu()), c.game);
        // buildMenuBar answers a handle, not a pointer, so the bar is looked up first. If the
        // lookup or the cast gives null, built answers an empty list and the comparison fails.
        EXPECT_EQ(built(dynamic_cast<MenuGump*>(findGump(buildMenuBar()))), c.bar);
        Guide::stopMission();
        // Without this reset the flags would add up from case to case: the editor's inEditMode
        // would still be set when the test battle builds its menus.
        inFortMode = inBattleMode = inMetamapMode = inEditMode = inSingle = 0;
        denyAscend = 0;
        userCheat = 0;
        flushGumpKillList();
    }
}

TEST_F(GameMenus, GameMenuItemsPostTheirTellsAndValues)
{
    inFortMode = inEditMode = 1;
    MenuGump* m = buildGameMenu();
    EXPECT_EQ(findItem(m, "Test Battle")->command, cmdTestBattle);
    EXPECT_EQ(findItem(m, "Main Menu")->command, cmdTell);
    // For a cmdTell item the value text is the name of the tell to open.
    EXPECT_EQ(valueText(findItem(m, "Main Menu")), "LeaveEditMode");
    EXPECT_EQ(findItem(m, "Выход")->command, cmdRequestQuitApp);
    m->kill();

    inFortMode = inEditMode = 0;
    runMission(true, false);
    m = buildGameMenu();
    EXPECT_EQ(findItem(m, "Закончить")->command, cmdMissionAbort);
    EXPECT_EQ(findItem(m, "Закончить")->value, 1) << "a demo ends, a mission is left";
    m->kill();
    // The demo has to end before the battle part, which expects the entries of a battle without a
    // mission.
    Guide::stopMission();
    inSingle = 0;

    inBattleMode = 1;
    m = buildGameMenu();
    EXPECT_EQ(valueText(findItem(m, "Гордо Уйти")), "LeaveNormal") << "without a priest leaving is no flight";
    const MenuItem* draw = findItem(m, "Объявить Ничью");
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->command, cmdDeclareDraw);
    EXPECT_TRUE(draw->flags & MF_DISABLED) << "the local player's priest is dead";
    m->kill();
}

// Each key goes through two rounds. It starts at 1, so in round 0 "sound" is checked and carries
// "sound=0"; choosing it makes the key 0. In round 1 it is unchecked, carries "sound=1" and brings
// the key back to 1.
TEST_F(GameMenus, OptionCheckItemsTurnTheirKeysOver)
{
    inBattleMode = 1;
    struct Case
    {
        const char* label;
        const char* key;
        bool needsSound;
    } cases[] = {
        {"Звук Вкл.", "sound", true},
        {"Музыка Вкл.", "music", true},
        {"Шум Ветра", "playWind", true},
        {"Реверс Звука Л/П", "swapLeftRightSpeakers", true},
        {"Прокрутка в Полном Экране", "edgeScroll", false},
        {"Курсор по сетке", "cursorSnapToGrid", false},
        {"Авто-Демо", "autoDemo", false},
        {"Советы при запуске игры", "tellTips", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        setKeyword((std::string(c.key) + " = 1").c_str());
        for (int round = 0; round < 2; ++round)
        {
            const bool on = round == 0;
            MenuGump* m = buildOptionsMenu();
            const MenuItem* item = findItem(m, c.label);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(bool(item->flags & MF_CHECKED), on);
            // A disabled item still carries its command and value. The test posts them itself
            // instead of clicking, so the sound keys turn over as well.
            EXPECT_EQ(bool(item->flags & MF_DISABLED), c.needsSound) << "the tests have no sound device";
            EXPECT_EQ(item->command, cmdConfig);
            EXPECT_EQ(valueText(item), std::string(c.key) + (on ? "=0" : "=1"));
            // What the menu posts when the item is chosen, through the command handler.
            postCommand(item->command, m->uniqueHandle, item->value);
            // item points into this menu, so its command and value have to be posted before the
            // kill.
            m->kill();
            // The posted command waits in the queue until a frame handles it; reading the key
            // before that would show the old value.
            frame(0);
            EXPECT_EQ(getConfigInt(c.key), on ? 0 : 1);
        }
    }
}

TEST_F(GameMenus, OptionsHideWhatTheModeLacks)
{
    inFortMode = 1;
    const Labels fort = built(buildOptionsMenu());
    EXPECT_EQ(std::count(fort.begin(), fort.end(), "Курсор по сетке"), 0);
    EXPECT_EQ(std::count(fort.begin(), fort.end(), "Пауза - Shift-F9"), 0);
    EXPECT_EQ(fort.front(), "Direct Draw / Весь экран");

    // Fort mode stays on, so the two entries that now appear are owed to edit mode alone.
    inEditMode = 1;
    MenuGump* m = buildOptionsMenu();
    EXPECT_NE(findItem(m, "Курсор по сетке"), nullptr);
    EXPECT_NE(findItem(m, "Пауза - Shift-F9"), nullptr);
    EXPECT_TRUE(findItem(m, "Direct Draw / Весь экран")->flags & MF_DISABLED)
        << "the window without a display cannot cover the screen";
    const MenuItem* effects = findItem(m, "Звуковые Эффекты");
    ASSERT_NE(effects, nullptr);
    // The distance from the first item is the index of the entry, which childOf takes to find the
    // submenu.
    const MenuGump* levels = m->childOf(int(effects - m->items));
    EXPECT_EQ(labels(levels), (Labels{"Уровень 1", "Уровень 2", "Уровень 3", "Уровень 4", "Уровень 5"}));
    m->kill();
}

TEST_F(GameMenus, EscapeOpensTheMenuBarAndClosesIt)
{
    inFortMode = 1;
    key(27);
    frame(0);
    auto* bar = dynamic_cast<MenuGump*>(findGump(mainMenuHandle));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->menuFlags & MF_HORZ);
    EXPECT_EQ(bar->screenRect().top, 0);
    EXPECT_EQ(bar->screenRect().right, SCREEN_WIDTH) << "the bar reaches the right edge";
    const GumpRect r = bar->screenRect();
    // The right edge of the last entry: each entry is pitch wide, counted from the left edge of
    // the bar.
    const int last = r.left + int(bar->pitch * float(bar->numItems));
    // Keeps the second probe below inside the bar: last + 10 must be less than SCREEN_WIDTH.
    // Otherwise -1 could come from a point outside the bar and prove nothing about the empty part.
    ASSERT_LT(last, SCREEN_WIDTH - 10) << "a bar wider than its entries";
    EXPECT_EQ(bar->itemAt(InputEvent{}, last - 2, r.top + 5), bar->numItems - 1);
    EXPECT_EQ(bar->itemAt(InputEvent{}, last + 10, r.top + 5), -1) << "no entry past the last one";
    // Saved while the bar is alive, since the second Escape kills it and the pointer must not be
    // used afterwards.
    const int handle = bar->uniqueHandle;
    key(27);
    frame(0);
    EXPECT_EQ(mainMenuHandle, 0);
    EXPECT_EQ(findGump(handle), nullptr);
}

/// Two players of a network battle: the local player 1 and player 2 of that name and
/// address, allied both ways.
class PlayerMenus : public GameMenus
{
protected:
    void SetUp() override
    {
        GameMenus::SetUp();
        // Makes player 1 the local one; its menu lacks the gift and chat entries that the menu of
        // player 2 has.
        setMyPlayerId(1, 1);
        for (int id = 1; id < MAX_PLAYERS; ++id)
            *getPlayer(id) = Player{};
        join(1, "Me", "127.0.0.1:6800");
        join(2, "Vera", "10.0.0.2");
        // An alliance is held by each side on its own, so both calls are needed for a mutual one.
        getPlayer(1)->setAlly(2);
        getPlayer(2)->setAlly(1);
        inBattleMode = 1;
    }
    void TearDown() override
    {
        // The players are globals, so the names and alliances would otherwise reach later tests.
        for (int id = 1; id < MAX_PLAYERS; ++id)
            *getPlayer(id) = Player{};
        setMyPlayerId(INVALID_PLAYER_ID, 0);
        GameMenus::TearDown();
    }
    // Fills a player as if logged in. The subscriber id is 100 plus the player number, so player 2
    // is subscriber 102. snprintf cuts a name or address that is too long for its field and still
    // ends it with a zero.
    static void join(int id, const char* name, const char* address)
    {
        Player* p = getPlayer(id);
        std::snprintf(p->name, sizeof p->name, "%s", name);
        std::snprintf(p->address, sizeof p->address, "%s", address);
        p->subId = 100 + id;
        p->flags |= PF_LOGGED_IN;
    }
};

TEST_F(PlayerMenus, APlayersMenuShowsStatusPriestAlliesAndActions)
{
    // The menu is asked for by subscriber id, 102, while its gift entry carries the player number,
    // 2.
    MenuGump* m = buildPlayerMenu(102);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(titleText(m), "Игрок  Vera\nIP: 10.0.0.2.\nСтатус: Онлайн\nЖрец  : Мертв\nВ союзе  с  Me\n");
    EXPECT_EQ(labels(m), (Labels{"Информ. об Игроке", "Не отвечать", "-", "Где НАШ Жрец ?!", "Посл.1000<pic>",
                                 "Нарушить Союз"}));
    EXPECT_EQ(findItem(m, "Посл.1000<pic>")->command, cmdSendBucks);
    EXPECT_EQ(findItem(m, "Посл.1000<pic>")->value, 2);
    EXPECT_EQ(findItem(m, "Не отвечать")->command, cmdBlockChatFrom);
    m->kill();

    // Clears only the local player's side. Vera still counts Me as an ally, so her menu shows the
    // alliance as one-way, and the menu of Me further down shows no allies at all.
    getPlayer(1)->clearAlly(2);
    getPlayer(2)->flags &= ~PF_LOGGED_IN;
    m = buildPlayerMenu(102);
    EXPECT_EQ(titleText(m), "Игрок  Vera\nIP: 10.0.0.2.\nСтатус: DISCONNECTED\nЖрец  : Мертв\nВ союзе  с  Me(One-Way)\n");
    EXPECT_TRUE(findItem(m, "Посл.1000<pic>")->flags & MF_DISABLED) << "no gift to a player who left";
    EXPECT_NE(findItem(m, "Искать Союзников"), nullptr);
    m->kill();

    m = buildPlayerMenu(101);
    EXPECT_EQ(titleText(m), "Игрок  Me\nIP: 127.0.0.1.\nСтатус: Онлайн\nЖрец  : Мертв\nБез Союзников.\n");
    EXPECT_EQ(labels(m), (Labels{"Информ. об Игроке", "-", "Где НАШ Жрец ?!"})) << "nothing to give oneself";
    m->kill();

    EXPECT_EQ(buildPlayerMenu(555), nullptr) << "an unknown subscriber";
    EXPECT_EQ(buildPlayerMenu(INVALID_SUBSCRIBER_ID), nullptr);
}

// Puts names that contain '~' sequences through the three places that show a player's name: the
// player's own menu, the ally line of another player's menu and the player list. In each the name
// must come out character for character.
TEST_F(PlayerMenus, RemoteNamesShowAsTheyStand)
{
    const char* names[] = {
        "Eve~[Wboom.wav]", "~r~EBig", "Bob~[Iicon.C1]", "~3~", "~", "x~[T1]link~.",
    };
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        std::snprintf(getPlayer(2)->name, sizeof getPlayer(2)->name, "%s", name);
        // The same text serves as the address, so the title must leave out its IP line.
        std::snprintf(getPlayer(2)->address, sizeof getPlayer(2)->address, "%s", name);
        MenuGump* m = buildPlayerMenu(102);
        ASSERT_NE(m, nullptr);
        const std::string title = titleText(m);
        // Position 0 makes this a prefix test: the name has to fill the first line up to the
        // break, with nothing dropped or added.
        EXPECT_EQ(title.rfind("Игрок  " + std::string(name) + "\n", 0), 0u) << title;
        EXPECT_EQ(title.find("<pic>"), std::string::npos);
        EXPECT_EQ(title.find("IP:"), std::string::npos) << "an address that is no IP address is not shown";
        m->kill();

        // The local player's menu names the hostile ally.
        m = buildPlayerMenu(101);
        EXPECT_NE(titleText(m).find("В союзе  с  " + std::string(name) + "\n"), std::string::npos) << titleText(m);
        m->kill();

        m = buildPlayerListMenu(0);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->numItems, 2);
        const std::string label = shownText(m->items[1]);
        EXPECT_NE(label.find(std::string(name) + ", Уров. "), std::string::npos) << label;
        for (const auto& e : m->items[1].styled)
            EXPECT_TRUE(e->isText() || e->link == 0) << "no link from a name";
        m->kill();
        // Three menus are killed for each name; the flush clears them away before the next round
        // builds its own.
        flushGumpKillList();
    }
}

TEST_F(PlayerMenus, TheFancyPlayerListIsCentredAndMarksTheServer)
{
    getPlayer(2)->flags |= PF_HOST;
    EXPECT_EQ(buildPlayerListMenu(1), nullptr) << "placed at once";
    MenuGump* list = nullptr;
    // The build answered null, so the list has to be found among the children of the root gump.
    // Killed gumps can stay linked there until the kill list is flushed, hence the isDead check;
    // the last living menu is taken.
    for (Gump* c = rootGump->child; c; c = c->next)
        if (auto* m = dynamic_cast<MenuGump*>(c); m && !m->isDead())
            list = m;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(titleText(list).rfind("Список Игроков", 0), 0u);
    ASSERT_EQ(list->numItems, 2);
    EXPECT_NE(shownText(list->items[1]).find("Vera, Уров. 0 - СЕРВЕР"), std::string::npos) << shownText(list->items[1]);
    EXPECT_EQ(shownText(list->items[0]).find("СЕРВЕР"), std::string::npos);
    const GumpRect r = list->screenRect();
    // The halves are cut to whole pixels, so the centre may be off by one.
    EXPECT_LE(std::abs((r.left + r.right) / 2 - SCREEN_WIDTH / 2), 1);
    list->kill();
}

TEST_F(PlayerMenus, ServerNamesShowAsTheyStand)
{
    // The fields are separated by semicolons, and the second one is the name that the menu shows.
    ASSERT_GE(addRootServer("evil.example;~[Wboom.wav]Evil;1", 0), 0);
    MenuGump* m = buildServerMenu();
    ASSERT_NE(m, nullptr);
    bool found = false;
    // The list may hold other servers, so the entry is searched for by its label instead of by a
    // fixed index.
    for (int i = 0; i < m->numItems; ++i)
        found = found || shownText(m->items[i]) == "~[Wboom.wav]Evil";
    EXPECT_TRUE(found) << ::testing::PrintToString(labels(m));
    m->kill();
}

} // namespace
