/// @file The help panel over the generated help file and types: which page a topic
/// shows, the piece's description and picture, the history that "Назад" walks back to
/// the return action, the refusals while another dialog is open, and the piece list read
/// back by Python's HTML parser.
#include "dataset_harness.h"

#include "core/state.h"
#include "display/fonts.h"
#include "ui/ButtonGump.h"
#include "ui/HtmlGump.h"
#include "ui/PictureGump.h"
#include "ui/TextureGump.h"
#include "ui/helpPanel.h"
#include "ui/startMenu.h"
#include "ui/ui.h"
#include "world/RiftType.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace
{

using namespace uitest;

// Opens the help panel by topic, then reads its converted text, its child gumps and the event
// queue to see what it did. Calling openHelp while a panel is up feeds the new topic to that same
// panel, so tests may keep the pointer until the panel closes. Mode flags, default panel type,
// view and history live outside the panel, which is why set-up and tear-down put several of them
// back.
class HelpPanelTest : public DataSetHarness
{
protected:
    void SetUp() override
    {
        DataSetHarness::SetUp();
        initFonts(nullptr);
        defaultPanelType = fortGumpType;
        defaultPanelFrame = 0;
        theConfiguration.append("Quick Help Spec = \"d\\help.html\"");
        theConfiguration.append("influence = \"Мана\"");
        theConfiguration.append("missionSpec = \"d\\missions\\{local.1}.cfg\"");
        // Both are forgotten once the configuration lines are in, so no text read under earlier
        // settings can answer a topic.
        forgetTellTexts();
        forgetHelpFile();
        inFortMode = inBattleMode = inMetamapMode = 0;
        viewRect = ViewArea{0, 0, 640, 384};
    }
    // The modes and the default panel type are globals, so they go back to zero and do not reach
    // the next test.
    void TearDown() override
    {
        inFortMode = inBattleMode = inMetamapMode = 0;
        forgetHelpFile();
        defaultPanelType = 0;
        DataSetHarness::TearDown();
    }

    // Gives an empty string when no panel is open, so a search in it fails the expectation instead
    // of following a null pointer.
    static std::string page() { return helpPanel() ? helpPanel()->text->converted : std::string(); }
    // Presses three pixels inside the button's corner and lets a pass run after the press and
    // after the release, so each is handled in turn. The final flush destroys whatever the click
    // closed, so the button and its panel may be gone on return. A null button ends only this
    // helper, not the calling test.
    static void click(TextButtonGump* b)
    {
        ASSERT_NE(b, nullptr);
        const GumpRect r = b->screenRect();
        press(r.left + 3, r.top + 3);
        pass();
        release(r.left + 3, r.top + 3);
        pass();
        flushGumpKillList();
    }
};

TEST_F(HelpPanelTest, ATopicShowsItsPageOrThePieceItNames)
{
    struct Case
    {
        const char* what;
        int battle, meta;
        const char* topic;
        const char* type; ///< the piece described, null for none
        const char* shows;
    };
    // The stem is the topic without its Help or Type ending: "archer" names no type itself but
    // "sunArcher" does, and "battery" leads to "windBattery" in the same way. With a null topic
    // the page depends on the mode flags.
    const Case cases[] = {
        {"a written page", 0, 0, "minimapGumpHelp", nullptr, "Вся битва в малом виде"},
        {"a type's page by its name", 0, 0, "sunArcherType", "sunArcher", "Прчн: "},
        {"the stem names a type with \"sun\" in front", 0, 0, "archerType", "sunArcher", "Дист. :"},
        {"the stem names a type with \"wind\" in front", 0, 0, "batteryHelp", "windBattery", "Стихия"},
        {"a type number", 0, 0, "70", nullptr, "Стихия"},
        {"no page", 0, 0, "noSuchTopic", nullptr, "No help information available"},
        {"no topic in the fort", 0, 0, nullptr, nullptr, "Острова в облаках"},
        {"no topic in battle", 1, 0, nullptr, nullptr, "Победа"},
        {"no topic in the lobby", 0, 1, nullptr, nullptr, "Здесь собираются игроки"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The modes must be set before the panel opens, because a null topic picks its page by
        // them.
        inBattleMode = c.battle, inMetamapMode = c.meta;
        HelpGump* panel = openHelp(c.topic, 1);
        ASSERT_NE(panel, nullptr);
        EXPECT_NE(page().find(c.shows), std::string::npos) << page();
        if (c.type)
        {
            EXPECT_EQ(typeOfTopic(c.topic), findTypeNum(c.type));
            EXPECT_NE(page().find(getType(findTypeNum(c.type))->getDescription()), std::string::npos);
        }
        // Closing and flushing gives each case a new panel; otherwise the next topic would go to
        // the one still open.
        panel->close(0);
        flushGumpKillList();
    }
    // Taking the ending off leaves an empty stem, which must not match a type.
    EXPECT_EQ(typeOfTopic("Help"), 0);
    EXPECT_EQ(reports(), 0) << traced();
}

TEST_F(HelpPanelTest, APieceWithAPictureShowsItInItsFrame)
{
    const int archer = findTypeNum("sunArcher");
    ASSERT_GT(archer, 0);
    // Guards the data: the picture checks below count on a type whose gumpFrame is set.
    ASSERT_NE(getType(archer)->gumpFrame, -1);
    HelpGump* panel = openHelp("sunArcherType", 1);
    ASSERT_NE(panel->picture, nullptr);
    EXPECT_EQ(panel->picture->type, archer);
    EXPECT_EQ(panel->picture->parent, panel->pictureFrame);
    EXPECT_EQ(int(panel->pictureFrame->x), HELP_PICTURE_X);
    EXPECT_EQ(int(panel->pictureFrame->width), HELP_PICTURE_W);
    // The text's x is relative to its frame, so both are added before comparing with the picture's
    // right edge.
    EXPECT_GT(panel->text->x + panel->textFrame->x, float(HELP_PICTURE_X + HELP_PICTURE_W)) << "the text beside it";

    // The panel object stays the same, so the old picture must be removed and its pointer cleared.
    openHelp("minimapGumpHelp", 1);
    EXPECT_EQ(panel->picture, nullptr) << "a page without a piece has no picture";
    const int battleIsland = findTypeNum("battleIsland");
    // The type number is passed as text; this piece has no picture although the topic names a
    // type.
    openHelp(std::to_string(battleIsland).c_str(), 1);
    EXPECT_EQ(panel->picture, nullptr);
}

TEST_F(HelpPanelTest, BackWalksTheHistoryAndThenPostsTheReturnAction)
{
    // The history keeps the newest topic in front, so it reads in the reverse of this order.
    for (const char* topic : {"introHelp", "F1Help", "minimapGumpHelp"})
        openHelp(topic, 1);
    openHelp("minimapGumpHelp", 1); // the same topic again is not kept twice
    EXPECT_EQ(helpHistory(), (std::vector<std::string>{"minimapGumpHelp", "F1Help", "introHelp"}));
    setHelpReturn(cmdTell, "Blank");
    HelpGump* panel = helpPanel();
    // Kept because the panel cannot be read after it closes, while its handle can still be looked
    // up.
    const int handle = panel->uniqueHandle;

    // Each step drops the front entry and shows the one behind it: first the F1 page, then the
    // intro. The third step finds nothing older.
    click(panel->backButton);
    EXPECT_NE(page().find("Клавиша F1"), std::string::npos);
    click(panel->backButton);
    EXPECT_NE(page().find("Острова в облаках"), std::string::npos);
    // The button's report straight to the panel, so that the posted command stays queued.
    clearInputEvents();
    panel->handleEvent(InputEvent{cmdButtonPress, panel->backButton->uniqueHandle, 0}, 0, 0);
    flushGumpKillList();
    EXPECT_EQ(findGump(handle), nullptr) << "the last step closes the panel";
    EXPECT_TRUE(helpHistory().empty());
    // The queue may hold other events, so it is drained to the end and the matching command kept.
    // Modifier bits are masked off before comparing, and a zero event remains if none was posted.
    InputEvent posted{};
    while (pendingInputEvents())
        if (const InputEvent e = getNextEvent(false); (e.code & EVENT_WITHOUT_MODIFIERS) == cmdTell)
            posted = e;
    EXPECT_EQ(posted.code & EVENT_WITHOUT_MODIFIERS, cmdTell);
    // The event's y carries a text handle, which commandText turns back into the argument.
    EXPECT_STREQ(commandText(posted.y), "Blank");

    // Closed by its button, a panel forgets its history and return action.
    openHelp("introHelp", 1);
    setHelpReturn(cmdTell, "Blank");
    clearInputEvents();
    click(helpPanel()->okButton);
    EXPECT_EQ(helpPanel(), nullptr);
    EXPECT_EQ(pendingInputEvents(), 0);
    // A new panel has one topic in its history, so "back" closes it at once and would post any
    // return action that had survived.
    openHelp("introHelp", 1);
    clearInputEvents();
    helpPanel()->handleEvent(InputEvent{cmdButtonPress, helpPanel()->backButton->uniqueHandle, 0}, 0, 0);
    EXPECT_EQ(helpPanel(), nullptr);
    EXPECT_EQ(pendingInputEvents(), 0) << "no return action was left behind";
}

TEST_F(HelpPanelTest, ALinkOpensItsTopicAndAPressOutsideCloses)
{
    HelpGump* panel = openHelp("introHelp", 1);
    // Link numbers start at 1, so 0 can stand for "not found", and the loop ends at the first
    // match.
    int number = 0;
    for (int n = 1; n < HTML_LINKS_SIZE && !number; ++n)
        if (const char* target = panel->text->linkTarget(n); target && std::string(target) == "F1Help")
            number = n;
    ASSERT_GT(number, 0) << "the intro page links to the page on help";
    // The number of the clicked link travels in the event's last field.
    panel->handleEvent(InputEvent{cmdSTGTextLeftClicked, 0, number}, 0, 0);
    EXPECT_NE(page().find("Клавиша F1"), std::string::npos);
    EXPECT_EQ(helpHistory().front(), "F1Help");

    const GumpRect r = panel->screenRect();
    press(r.left + 5, r.top + 5);
    pass();
    EXPECT_EQ(helpPanel(), panel) << "a press inside keeps it";
    // Ten pixels right of the panel but still within its height, so only the horizontal position
    // puts this press outside.
    press(r.right + 10, r.bottom - 5);
    pass();
    EXPECT_EQ(helpPanel(), nullptr);
}

TEST_F(HelpPanelTest, ItOpensInFrontOfTheStartScreenAndItsPopUps)
{
    auto* start = new StartMenuGump;
    start->place(0, 0, rootGump, PLACE_NO_CLAMP);
    // Another open dialog normally keeps the help from opening; the start screen is an exception.
    start->setDialog(true);
    ASSERT_EQ(topDialog(), start);
    HelpGump* panel = openHelp("F1Help", 1);
    ASSERT_NE(panel, nullptr) << "the start screen lets its help open";
    EXPECT_EQ(topDialog(), panel);
    EXPECT_LT(panel->depth, start->depth) << "in front of the start screen";
    panel->close(0);
    flushGumpKillList();
    EXPECT_EQ(topDialog(), start);
}

TEST_F(HelpPanelTest, ItOpensOnlyOverItselfAndSitsAsADialogOverTheView)
{
    ProbeGump* other = probe("name dialog", 100, 100, 50, 50);
    // An ordinary dialog makes openHelp return null, and taking it off the dialog stack is enough
    // to lift the refusal.
    other->setDialog(true);
    EXPECT_EQ(openHelp("introHelp", 1), nullptr);
    other->setDialog(false);

    HelpGump* panel = openHelp("introHelp", 1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(topDialog(), panel);
    // Centred in the view, which set-up made 640 wide.
    EXPECT_EQ(int(panel->x), (640 - HELP_W) / 2);
    EXPECT_EQ(int(panel->y), HELP_TOP);
    EXPECT_EQ(panel->depth, -156);
    EXPECT_EQ(openHelp("F1Help", 1), panel) << "an open panel takes the next topic";
    EXPECT_EQ(panel->cancelButton, nullptr);
}

TEST_F(HelpPanelTest, ASacrificeIsConfirmedOrCancelled)
{
    // The third argument turns the page into a confirmation: the OK button is relabelled and a
    // cancel button appears, which an ordinary help page lacks.
    HelpGump* panel = openHelp("sunArcherType", 1, findTypeNum("sunArcher"));
    ASSERT_NE(panel->cancelButton, nullptr);
    EXPECT_STREQ(panel->okButton->getLabel(), "Sacrifice");
    click(panel->cancelButton);
    EXPECT_EQ(helpPanel(), nullptr);
}

TEST_F(HelpPanelTest, ThePieceListHoldsOneSectionPerPieceForAnHtmlParser)
{
    // The directory is emptied first, so a list left by an earlier run cannot satisfy the check
    // for the file.
    const std::filesystem::path dir = std::filesystem::current_path() / "piece_list";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "d");
    // The list is written under the first base path, which keeps it out of the build directory set
    // as the second.
    setBasePath(dir.c_str());
    setSecondBasePath(buildDir().c_str());
    std::string names;
    // Number 0 and types of genus 0 are left out. The remaining names, each with a space in front,
    // become the script's arguments.
    for (int t = 1; t < numTypes; ++t)
        if (getType(t)->genus != 0)
            names += " " + getType(t)->name;
    ASSERT_FALSE(names.empty());

    dumpPieceList();
    EXPECT_EQ(helpPanel(), nullptr) << "the panel closes when the list is written";
    EXPECT_TRUE(tellOpen()) << "the tell says where the list went";
    const std::filesystem::path file = dir / PIECE_LIST_FILE;
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string command = "python3 " + std::string(CIRROVEX_SOURCE_DIR) + "/tests/ui/check_piece_list.py " +
                                file.string() + names;
    // The script's exit status is the verdict: anything but zero fails the test.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Прчн: <c>"), std::string::npos) << "each section carries the piece's description";
    setSecondBasePath(nullptr);
    std::filesystem::remove_all(dir);
}

} // namespace

namespace
{

using namespace uitest;

TEST_F(HelpPanelTest, ThePanelDrawsItsPageAndPicture)
{
    HelpGump* panel = openHelp("sunArcherType", 1);
    fullFrame();
    writeScreen("ui", "help_panel");
    const GumpRect r = panel->screenRect();
    // Counts the distinct pixel values in a rectangle whose right and bottom edges are excluded. A
    // flat area gives 1, so higher counts show that something was drawn.
    auto colours = [](int l, int t, int rr, int b) {
        std::set<uint8_t> seen;
        for (int y = t; y < b; ++y)
            for (int x = l; x < rr; ++x)
                seen.insert(pixel(x, y));
        return seen.size();
    };
    const GumpRect pic = panel->pictureFrame->screenRect();
    const GumpRect txt = panel->textFrame->screenRect();
    // The two-pixel inset keeps the frame's border from adding to the count.
    EXPECT_GT(colours(pic.left + 2, pic.top + 2, pic.right - 2, pic.bottom - 2), 8u) << "the piece's picture";
    EXPECT_GT(colours(txt.left + 2, txt.top + 2, txt.right - 2, txt.top + 60), 2u) << "the page's first lines";
    // The strip ends six pixels short of the panel, and a single colour there shows that nothing
    // spilled out to its left.
    EXPECT_EQ(colours(0, 0, r.left - 6, 30), 1u) << "beside the panel only the background";
}

} // namespace
