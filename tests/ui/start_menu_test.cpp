/// @file The start screen: which buttons it shows and where, what each posts, its help
/// pop-up, and the demo that starts after 45 idle seconds only with the option autoDemo.
#include "widget_fixture.h"

#include "core/ClientMain.h"
#include "core/commands.h"
#include "core/options.h"
#include "ui/ButtonGump.h"
#include "ui/MenuGump.h"
#include "ui/startMenu.h"
#include "ui/ui.h"

using namespace uitest;

namespace
{

// Tests get their menu from open(), which also stores its handle, and then check the gump's fields
// or what a press leaves in the input ring. A press goes to the gumps through press(), and
// postedCommand() reads the resulting command back. The handle matters because the screen may go
// away during a frame: a null from findGump(handle) shows that it has gone, where the old pointer
// could not be used. The options are read from globals and the configuration, so a test sets them
// before it calls open().
class StartMenu : public WidgetFixture
{
protected:
    // autoDemo and introFlag are globals and outlive the fixture, so without this reset a test's
    // options would carry over into the next one.
    void TearDown() override
    {
        autoDemo = 0;
        introFlag = 0;
        WidgetFixture::TearDown();
    }
    // A null from findGump passes through the cast unchanged, so callers can test the result.
    StartMenuGump* open()
    {
        handle = openStartMenu();
        return static_cast<StartMenuGump*>(findGump(handle));
    }
    /// The labels of the shown buttons, row by row ("|" between the rows).
    static std::string rows(const StartMenuGump* menu)
    {
        std::string out;
        // A negative rowY means that no button has been met yet, so the first label gets no
        // separator. Buttons at y 100, 100 and 140 give "A B|C". A button that the options hide is
        // null and leaves no trace in the string.
        float rowY = -1;
        for (int i = 0; i < START_MENU_BUTTONS; ++i)
            if (const TextButtonGump* b = menu->button(i))
            {
                if (rowY >= 0)
                    out += b->y != rowY ? "|" : " ";
                rowY = b->y;
                out += b->getLabel();
            }
        return out;
    }
    /// Presses the button as the button itself reports it, straight to the gumps.
    static void press(StartMenuGump* menu, int index)
    {
        // The button must exist, as its handle is read without a check; a test that presses the
        // editor or intro button has to switch its option on first.
        deliver(cmdButtonPress, menu->button(index)->uniqueHandle, 0);
    }
    /// The first command waiting in the ring, with its value and text.
    static std::tuple<int32_t, int, std::string> postedCommand()
    {
        // Events ahead of the command are read and dropped, while those behind it stay in the ring
        // for the next call. An event with code 0 means that the ring is empty.
        for (InputEvent e = getNextEvent(false); e.code; e = getNextEvent(false))
            if (e.code & COMMAND_BIT)
            {
                const char* text = commandText(e.y);
                return {e.code & EVENT_WITHOUT_MODIFIERS, e.y, text ? text : ""};
            }
        return {0, 0, ""};
    }
    int handle = 0;
};

TEST_F(StartMenu, TheButtonsTheOptionsAllowStandInTwoCentredRows)
{
    struct Case
    {
        bool edit, intro;
        const char* rows;
    } const cases[] = {
        {false, false, "Кампания Сетевая Демо Помощь|Авторы Опции Выход"},
        {true, false, "Кампания Сетевая Демо Помощь|Редакт. Авторы Опции Выход"},
        {true, true, "Кампания Сетевая Демо Помощь|Редакт. Обзор Авторы Опции Выход"},
    };
    for (const Case& c : cases)
    {
        // Both options are in place before open(), because every case builds a new screen from
        // them.
        setConfigString("mayEditMissions", c.edit ? "1" : "0");
        introFlag = c.intro;
        StartMenuGump* menu = open();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(rows(menu), c.rows);
        EXPECT_EQ(menu->depth, START_MENU_DEPTH);
        EXPECT_EQ(topDialog(), menu);
        EXPECT_EQ(menu->width, 640);
        // The bounds start at the opposite edges of the 640 pixels, so the first button of the
        // upper row replaces both.
        float widest = 0, left = 640, right = 0;
        for (int i = 0; i < START_MENU_BUTTONS; ++i)
            if (const TextButtonGump* b = menu->button(i))
            {
                widest = std::max(widest, b->width);
                // The upper row holds the same four buttons in every case, which is why the span
                // below is four widths and three gaps. With a width of 100 and a gap of 10 that
                // would be 430.
                if (b->y == START_ROW_Y[0])
                {
                    left = std::min(left, b->x);
                    right = std::max(right, b->x + b->width);
                }
            }
        for (int i = 0; i < START_MENU_BUTTONS; ++i)
            if (const TextButtonGump* b = menu->button(i))
                EXPECT_EQ(b->width, widest) << b->getLabel();
        EXPECT_EQ(right - left, 4 * widest + 3 * START_BUTTON_GAP);
        // A row of 431 leaves 209 pixels, which whole-pixel margins can split only into 104 and
        // 105, hence the tolerance of one.
        EXPECT_NEAR(left, 640 - right, 1.0) << "centred";
        menu->kill();
        frame(0);
    }
}

TEST_F(StartMenu, ButtonsPostTheirCommands)
{
    setConfigString("mayEditMissions", "1");
    introFlag = 1;
    struct Case
    {
        int button;
        int32_t command;
        int value;
        const char* text;
    } const cases[] = {
        {START_CAMPAIGN, cmdTell, 0, "Campaign"}, {START_NETWORK, cmdGoMultiplayer, 0, ""},
        {START_DEMO, cmdTell, 0, "Demoville"},    {START_EDITOR, cmdAskEditFort, 0, ""},
        {START_INTRO, cmdPlayIntro, 0, ""},       {START_CREDITS, cmdTell, 0, "Credits"},
        {START_QUIT, cmdRequestQuitApp, 0, ""},
    };
    StartMenuGump* menu = open();
    for (const Case& c : cases)
    {
        press(menu, c.button);
        const auto [command, value, text] = postedCommand();
        EXPECT_EQ(command, c.command) << c.button;
        // For a command with a text the value is the handle of the kept text, which is not known
        // beforehand, so the number is compared only where no text is expected.
        if (!*c.text)
            EXPECT_EQ(value, c.value) << c.button;
        EXPECT_EQ(text, c.text) << c.button;
    }
    EXPECT_NE(findGump(handle), nullptr) << "the screen stays until the state leaves it";
}

TEST_F(StartMenu, HelpOpensItsPopUpUnderTheButtonAsADialog)
{
    StartMenuGump* menu = open();
    press(menu, START_HELP);
    // The cast gives null if the top dialog is not a menu, and the assertion then stops the test
    // before its fields are read.
    auto* popup = dynamic_cast<MenuGump*>(topDialog());
    ASSERT_NE(popup, nullptr);
    // A smaller depth is nearer to the viewer.
    EXPECT_LT(popup->depth, menu->button(START_HELP)->depth) << "in front of the start screen";
    EXPECT_EQ(popup->numItems, 3);
    EXPECT_EQ(popup->items[0].command, cmdForceHelp);
    EXPECT_STREQ(commandText(popup->items[0].value), "F1Help");
    EXPECT_EQ(popup->items[1].command, cmdTechHelp);
    EXPECT_TRUE(popup->items[1].flags & MF_DISABLED) << "no technical help program is configured";
    EXPECT_STREQ(commandText(popup->items[2].value), "About");
    const TextButtonGump* b = menu->button(START_HELP);
    EXPECT_EQ(popup->y, b->y + b->height);
    EXPECT_TRUE(popup->menuFlags & MF_CLOSE_ON_MISS);
}

TEST_F(StartMenu, TheDemoStartsAfterFortyFiveIdleSecondsOnlyWithAutoDemo)
{
    struct Case
    {
        const char* what;
        int autoDemo;
        bool movePointer;
        bool starts;
    } const cases[] = {
        {"idle with autoDemo", 1, false, true},
        {"autoDemo off", 0, false, false},
        {"the pointer moving keeps pushing it back", 1, true, false},
    };
    for (const Case& c : cases)
    {
        autoDemo = c.autoDemo;
        open();
        frame(0);
        // Sixty frames of one second go well past the limit. The check at second 40 comes after 41
        // frames, so the screen must still be there.
        for (int second = 0; second < 60; ++second)
        {
            if (c.movePointer)
                pointTo(100 + second % 2, 100);
            frame(1.0);
            if (second == 40)
                EXPECT_NE(findGump(handle), nullptr) << c.what << ": not before 45 s";
        }
        EXPECT_EQ(findGump(handle) == nullptr, c.starts) << c.what;
        if (c.starts)
            EXPECT_NE(traced().find("DemoStormRages"), std::string::npos) << c.what << ": the demo was asked for";
        // Where no demo started the screen is still open, and it has to go before the next case
        // opens its own.
        if (Gump* g = findGump(handle))
            g->kill();
        frame(0);
    }
}

} // namespace
