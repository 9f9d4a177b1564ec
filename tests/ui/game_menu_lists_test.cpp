/// @file The lists that tells build into their menus: the fort list over a directory of
/// real fort files (current, corrupt, unreadable, foreign and of another kind), the menus
/// of files matched by a pattern, the technologies a dais offers and the sacrifice tell.
#include "dataset_harness.h"
#include "menu_texts.h"

#include "core/ConfigInterface.h"
#include "core/InputEvent.h"
#include "core/commands.h"
#include "core/fortIdentity.h"
#include "core/state.h"
#include "display/fonts.h"
#include "net/Player.h"
#include "ui/MenuGump.h"
#include "ui/fortSpec.h"
#include "ui/gameMenus.h"
#include "ui/menu.h"
#include "ui/ui.h"
#include "units/mission.h"
#include "units/technology.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/squidTable.h"
#include "world/template.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace uitest;

namespace
{

namespace fs = std::filesystem;

// Checks the functions that append entries to the menu on top of the menu stack, and the counts
// behind them, against files written for each test. SetUp empties two scratch directories and
// points the fort path setting at one of them, so the forts written there are what the next list
// build finds. The usual course is to write files, push a menu, call the function under test, read
// the items back and kill the popped menu. The fort list and the player ids are globals, which is
// why SetUp and TearDown both reset them.
class MenuLists : public DataSetHarness
{
protected:
    void SetUp() override
    {
        DataSetHarness::SetUp();
        initFonts(nullptr);
        fs::remove_all("d/menuforts");
        fs::remove_all("d/menulist");
        fs::create_directories("d/menuforts");
        fs::create_directories("d/menulist");
        theConfiguration.append("fortSpec = \"d\\menuforts\\{local.1}.fort\"");
        theConfiguration.append("missionSpec = \"d\\missions\\{local.1}.cfg\"");
        forgetTellTexts();
        setMyPlayerId(1, 1);
        // Forts written with subscriber 4711 count as the player's own, so one written with 99 is
        // listed as foreign.
        mySubId = 4711;
        closeAllTemplates();
        initFortNames();
        // The list is kept between calls until this flag is set; without it a list left by an
        // earlier test could be answered for the emptied directory.
        fortListStale = true;
        inSingle = inMission = 0;
    }
    void TearDown() override
    {
        // A failed ASSERT leaves its test with menus still on the stack. popMenu hands them over
        // one at a time and answers null once the stack is empty.
        while (MenuGump* m = popMenu())
            m->kill();
        flushGumpKillList();
        closeAllTemplates();
        initFortNames();
        fortListStale = true;
        mySubId = -1;
        setMyPlayerId(INVALID_PLAYER_ID, 0);
        fs::remove_all("d/menuforts");
        fs::remove_all("d/menulist");
        forgetTellTexts();
        DataSetHarness::TearDown();
    }

    /// A real fort file of that kind, state byte and subscriber.
    static void writeFort(const char* name, int kind, uint8_t stateByte, int subId)
    {
        Template fort;
        fort.create(fortSpecName(name));
        // The state byte, the kind and the subscriber have to be set before write to reach the
        // file. A failed ASSERT in here ends only this helper; the calling test goes on.
        fort.getState()[0] = stateByte;
        fort.getState()[FORT_STATE_KIND] = uint8_t(kind);
        fort.writeSubscriber(subId, "owner");
        ASSERT_EQ(fort.write(), 1) << name;
        fort.close();
    }
    static void writeFile(const std::string& path, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a list is built from it. Binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << text;
    }
    /// The items of the menu on top of the stack as (text, flags).
    static std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        const MenuGump* m = currentMenu();
        for (int i = 0; m && i < m->numItems; ++i)
            out.push_back(shownText(m->items[i]));
        return out;
    }
};

using Texts = std::vector<std::string>;

// Seven files are written and five are listed: Mission is of kind 1 and drops out of a list of
// kind 0, and Home.bak lacks the fort extension.
TEST_F(MenuLists, TheFortListMarksCurrentCorruptUnreadableAndForeignForts)
{
    writeFort("Home", 0, 0, 4711);
    writeFort("Broken", 0, FORT_STATE_LOADING, 4711);
    writeFort("Theirs", 0, 0, 99);
    writeFort("Mission", 1, 0, 4711);
    writeFile("d/menuforts/Junk.fort", "not a fort");
    writeFile("d/menuforts/~r~EBold.fort", "not a fort either");
    writeFile("d/menuforts/Home.bak", "no fort file");
    ASSERT_TRUE(setPendingFortName("Home"));

    struct Expected
    {
        std::string name;
        int flags;
    };
    ASSERT_EQ(buildFortList(0), 5);
    std::vector<Expected> got;
    for (int i = 0; i < 5; ++i)
        got.push_back({fortListName(i), fortListFlags(i)});
    // The order of the list is not part of the check, so the entries are sorted by name first. '~'
    // comes after the letters, which puts ~r~EBold last in the expected table.
    std::sort(got.begin(), got.end(), [](const Expected& a, const Expected& b) { return a.name < b.name; });
    const std::vector<std::pair<std::string, int>> want = {
        {"Broken", FORT_CORRUPT}, {"Home", 0}, {"Junk", FORT_UNREADABLE}, {"Theirs", FORT_FOREIGN},
        {"~r~EBold", FORT_UNREADABLE}};
    for (size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_EQ(got[i].name, want[i].first);
        EXPECT_EQ(got[i].flags, want[i].second) << got[i].name;
    }

    ASSERT_NE(pushMenu(0), nullptr);
    // The loop has no step of its own: addFortListItem takes the index by reference and moves it
    // on.
    for (int index = 0; index < 5;)
        addFortListItem(index);
    const MenuGump* m = currentMenu();
    for (int i = 0; i < m->numItems; ++i)
    {
        const MenuItem& item = m->items[i];
        const std::string name = valueText(item);
        SCOPED_TRACE(name);
        EXPECT_EQ(item.command, cmdReadFort);
        EXPECT_EQ(bool(item.flags & MF_CHECKED), name == "Home") << "the pending fort while none is current";
        const std::string text = shownText(item);
        if (name == "Broken")
            EXPECT_EQ(text, "Broken (CORRUPT)");
        else
            EXPECT_EQ(text, name) << "a hostile file name shows as it stands";
        if (name == "Junk")
        {
            // front() needs an element, so an empty item has to end the test here.
            ASSERT_FALSE(item.styled.empty());
            EXPECT_NE(static_cast<const TextRun&>(*item.styled.front()).context.color, 0) << "in red";
        }
    }
    popMenu()->kill();

    // Kind 2 takes the mission forts only while missions may be edited.
    EXPECT_EQ(buildFortList(2), 0);
    theConfiguration.append("mayEditMissions = 1");
    fortListStale = true;
    ASSERT_EQ(buildFortList(2), 1);
    EXPECT_STREQ(fortListName(0), "Mission");
}

TEST_F(MenuLists, TheFortListIsReadAgainOnlyWhenStale)
{
    writeFort("Home", 0, 0, 4711);
    ASSERT_EQ(buildFortList(0), 1);
    writeFort("Second", 0, 0, 4711);
    // Second is already on the disk, yet the count stays 1 until the flag is set and the directory
    // is read again.
    EXPECT_EQ(buildFortList(0), 1) << "not stale: the list stays";
    fortListStale = true;
    EXPECT_EQ(buildFortList(0), 2);
}

// The files sort as alpha, b2, beta, gamma, since '2' comes before 'e'. Hence the separator from
// b2 lands between the two titles, gamma without a title shows its file name without the
// extension, and skip.txt does not match the pattern.
TEST_F(MenuLists, AFileListOffersEveryMatchingFileByItsTitle)
{
    writeFile("d/menulist/beta.cfg", "title = \"Второй\"\n");
    writeFile("d/menulist/alpha.cfg", "title = \"Первый\"\nstart = \"AlphaRun\"\n");
    writeFile("d/menulist/gamma.cfg", "other = 1\n");
    writeFile("d/menulist/b2.cfg", "title = \"--\"\n");
    writeFile("d/menulist/skip.txt", "title = \"never\"\n");
    ASSERT_NE(pushMenu(0), nullptr);
    // The inner {local.1} stands for the store of the file at hand. For alpha the value first
    // becomes {alpha.fileName}:{alpha.index} and then a text that starts with "alpha.cfg:".
    addFileListMenu("d\\menulist\\*.cfg", cmdMissionBegin, "{{local.1}.fileName}:{{local.1}.index}");
    EXPECT_EQ(texts(), (Texts{"Первый", "-", "Второй", "gamma"})) << "sorted by name, a \"--\" title separates";
    const MenuGump* m = currentMenu();
    ASSERT_EQ(m->numItems, 4);
    EXPECT_EQ(m->items[0].command, cmdMissionBegin);
    // Ten characters cover the file name and the colon; the index behind them is left unchecked.
    EXPECT_EQ(valueText(m->items[0]).substr(0, 10), "alpha.cfg:");
    EXPECT_EQ(valueText(m->items[3]).substr(0, 10), "gamma.cfg:");
    popMenu()->kill();

    // The stores stay and a second menu reuses them.
    ASSERT_NE(pushMenu(0), nullptr);
    addFileListMenu("d\\menulist\\a*.cfg", cmdMissionBegin, "{alpha.start}");
    ASSERT_EQ(currentMenu()->numItems, 1);
    EXPECT_EQ(valueText(currentMenu()->items[0]), "AlphaRun");
    popMenu()->kill();
}

TEST_F(MenuLists, AFileListTakesOnlyPatternsOfTheDataDirectories)
{
    writeFile("d/menulist/alpha.cfg", "title = \"Первый\"\n");
    for (const char* pattern : {"..\\*.cfg", "d\\..\\..\\*", "/etc/*", "\\d\\menulist\\*.cfg", "c:\\*.cfg",
                                "d\\{x}\\*.cfg", "d\\menulist\\~*.cfg", ""})
    {
        SCOPED_TRACE(pattern);
        ASSERT_NE(pushMenu(0), nullptr);
        addFileListMenu(pattern, cmdMissionBegin, "x");
        EXPECT_EQ(currentMenu()->numItems, 0);
        popMenu()->kill();
    }
    // The trace is searched once after the loop, so this shows that a refusal was reported, not
    // that each pattern was.
    EXPECT_NE(traced().find("no pattern of the data directories"), std::string::npos);
}

TEST_F(MenuLists, TechnologiesAreCountedByThemeAndLevel)
{
    // A null list only counts. Theme 4 and level -1 set no limit, so this is the total that the
    // partial counts are held against.
    const int all = countTechnologies(nullptr, 4, -1);
    ASSERT_GT(all, 0);
    int byTheme = 0, byLevel = 0;
    for (int theme = 0; theme < 4; ++theme)
        byTheme += countTechnologies(nullptr, theme, -1);
    for (int level = 0; level <= 2; ++level)
        byLevel += countTechnologies(nullptr, 4, level);
    EXPECT_LE(byTheme, all) << "theme 4 takes the types of no weather as well";
    EXPECT_EQ(byLevel, all);
    // countTechnologies is given no length, so the buffer must be sized by a count with the same
    // theme and level.
    std::vector<int> list(static_cast<size_t>(all), 0);
    ASSERT_EQ(countTechnologies(list.data(), 4, -1), all);
    EXPECT_EQ(std::count(list.begin(), list.end(), int(priestType)), 0);

    const int known = countKnownTechnologies(nullptr, 4, -1);
    const int before = reports();
    EXPECT_EQ(countTechnologies(nullptr, 4, 3), 0);
    EXPECT_EQ(reports(), before + 1) << "a level past 2 is a caller's fault";
    EXPECT_EQ(known, 0);
}

TEST_F(MenuLists, ADaisOffersTheTechnologiesOfItsLevelAndItsUpgrade)
{
    Squid* s = createSquid(daisType, allocCLIENT);
    ASSERT_NE(s, nullptr);
    MainSquid* dais = getMainSquid(s->getSid());
    ASSERT_NE(dais, nullptr);
    if (dais->hasLevel())
        dais->setLevel(1);
    const int level = dais->getLevel();
    ASSERT_NE(pushMenu(0), nullptr);
    addThemeTechnologies(dais->getSid(), 0);
    int offered = 0;
    // A dais offers the technologies of the levels below its own, with 2 as the highest because
    // level 3 is reported as a fault. At level 1 only level 0 counts, which the labels show as
    // (Level 1).
    for (int l = 0; l < level && l <= 2; ++l)
        offered += countTechnologies(nullptr, 0, l);
    EXPECT_EQ(currentMenu()->numItems, offered);
    for (int i = 0; i < currentMenu()->numItems; ++i)
    {
        EXPECT_EQ(currentMenu()->items[i].command, cmdRequestTechnology);
        EXPECT_NE(shownText(currentMenu()->items[i]).find("(Level 1)"), std::string::npos);
    }
    popMenu()->kill();

    ASSERT_NE(pushMenu(0), nullptr);
    // The id goes in with bits 16 to 30 set as well, and the menu must still end with the upgrade
    // and the nugget entry.
    addTechnologyMenu(dais->getSid() | 0x7FFF0000);
    const Texts items = texts();
    ASSERT_GE(items.size(), 6u);
    EXPECT_EQ(items[items.size() - 1], "Get 5,000 <pic>");
    EXPECT_EQ(currentMenu()->items[currentMenu()->numItems - 1].value, int(nuggetType));
    EXPECT_NE(items[items.size() - 2].find("Улучшить Алтарь до Урв"), std::string::npos);
    popMenu()->kill();
}

TEST_F(MenuLists, TheSacrificeTellNamesTheDaisAndItsLevel)
{
    Squid* s = createSquid(daisType, allocCLIENT);
    ASSERT_NE(s, nullptr);
    showSacrificeTell(s->getSid());
    // rfind with position 0 looks only at the start, so this tests a prefix; the rest of the name
    // is left open.
    EXPECT_EQ(std::string(lastTellName()).rfind("SacrificeMenu", 0), 0u) << lastTellName();
    inSingle = inMission = 1;
    closeTellMessage();
    // Taken after the close, so an unchanged handle means that the second call opened no tell.
    const int handle = openTellGumpHandle();
    showSacrificeTell(s->getSid());
    EXPECT_EQ(openTellGumpHandle(), handle) << "nothing in a single-player mission";
    // TearDown of this fixture does not clear these two flags, so the test puts them back itself.
    inSingle = inMission = 0;
}

} // namespace
