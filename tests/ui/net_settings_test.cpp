/// @file The network settings panel: its lines from the configuration (names from the
/// network quoted), only TCP/IP on this system, and what its buttons post.
#include "widget_fixture.h"

#include "core/ClientMain.h"
#include "core/commands.h"
#include "core/fortIdentity.h"
#include "core/options.h"
#include "net/lobbyLists.h"
#include "ui/ButtonGump.h"
#include "ui/StyleText.h"
#include "ui/netSettings.h"
#include "ui/ui.h"

#include <cstring>

using namespace uitest;

namespace
{

// Fixture for the panel. It saves hasIP, which the tests overwrite, and gives the player a handle
// ending in "~r", so the player line shows whether the name was quoted.
class NetSettings : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        savedIP = hasIP;
        std::strcpy(mySubHandle, "Dana~r");
    }
    void TearDown() override
    {
        hasIP = savedIP;
        mySubHandle[0] = '\0';
        WidgetFixture::TearDown();
    }
    // The cast gives null when the top dialog is of another type or absent, which is why the tests
    // assert the result before using it.
    NetSettingsGump* open()
    {
        openNetworkSettingsDialog();
        return dynamic_cast<NetSettingsGump*>(topDialog());
    }
    // Delivers the press directly to the button and reads the queue up to the first command,
    // dropping other events on the way. The result is the command without its modifier bits and
    // the event's y, which carries its argument. An empty queue gives a pair of zeros.
    static std::pair<int32_t, int> pressAndRead(TextButtonGump* b)
    {
        deliver(cmdButtonPress, b->uniqueHandle, 0);
        for (InputEvent e = getNextEvent(false); e.code; e = getNextEvent(false))
            if (e.code & COMMAND_BIT)
                return {e.code & EVENT_WITHOUT_MODIFIERS, e.y};
        return {0, 0};
    }
    int savedIP = 0;
};

TEST_F(NetSettings, TheLinesShowTheSettingsAndOnlyTcpIp)
{
    struct Case
    {
        int ip;
        int server; ///< -2: the entry added here
        const char* serverLine;
        // The index 99 names no server, so it ends in the same local search as -1. In the last row
        // the entry is valid, but without IP it is ignored and the server button is disabled.
        bool serverButton;
    } const cases[] = {
        {1, -2, "~yСервер: ~wHome~~[Wx]", true},
        {1, -1, "~yСервер: ~wНайти Локальный", true},
        {1, 99, "~yСервер: ~wНайти Локальный", true},
        {0, -2, "~yСервер: ~wНайти Локальный", false},
    };
    for (const Case& c : cases)
    {
        hasIP = c.ip;
        // Starting from 0 proves that opening the panel writes the setting, since 1 is expected
        // below.
        setConfigString("useIPAsLanProtocol", "0");
        const int added = addRootServer("home.example:6800;Home~[Wx]", 0);
        ASSERT_GE(added, 0);
        setConfigString("curServer", std::to_string(c.server == -2 ? added : c.server).c_str());
        NetSettingsGump* panel = open();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->width, NET_SETTINGS_W);
        EXPECT_EQ(panel->height, NET_SETTINGS_H);
        EXPECT_EQ(panel->depth, -160);
        EXPECT_STREQ(netSettingsLineText(NET_LINE_PLAYER), "~yИмя Игрока: ~wDana~~r");
        EXPECT_STREQ(netSettingsLineText(NET_LINE_SERVER), c.serverLine) << c.server;
        EXPECT_STREQ(netSettingsLineText(NET_LINE_PROTOCOL), "~yПротокол: ~wTCP/IP");
        EXPECT_EQ(getConfigInt("useIPAsLanProtocol"), 1) << "the setting follows the one protocol there is";
        EXPECT_EQ(!(panel->change[NET_LINE_SERVER]->buttonFlags & BMF_DISABLED), c.serverButton) << c.server;
        EXPECT_TRUE(panel->change[NET_LINE_PROTOCOL]->buttonFlags & BMF_DISABLED);
        // Without IP the chosen server is also dropped from the configuration, where -1 replaces
        // the index stored above.
        if (!c.ip)
            EXPECT_EQ(getConfigInt("curServer"), -1);
        for (int i = 0; i < NET_SETTINGS_LINES; ++i)
            EXPECT_LT(panel->lines[i]->x + panel->lines[i]->width, panel->change[i]->x) << i;
        // A killed gump leaves at the next frame. A frame of no time removes the panel before the
        // following case opens its own.
        panel->kill();
        frame(0);
    }
}

/// The words a label shows, its runs' texts joined.
std::string shownText(const StyleLabelGump& label)
{
    std::string out;
    // Elements that are not text are skipped, so colour codes do not appear here and a quoted "~~"
    // shows as one "~". The type test has to come before the cast.
    for (const auto& e : label.line)
        if (e->isText())
            out += static_cast<const TextRun&>(*e).text;
    return out;
}

TEST_F(NetSettings, ALineTooLongForThePanelEndsInACutMarkBeforeItsButton)
{
    struct Case
    {
        const char* entry;
        const char* shownStart; ///< what the server line shows first
        bool cut;
    } const cases[] = {
        {"near:6800;Home", "Сервер: Home", false},
        {"far:6800;Сервер на этом компьютере и ещё на одном", "Сервер: Сервер на", true},
        {"odd:6800;~r~[Wx]~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~", "Сервер: ~r~[Wx]~~", true},
    };
    hasIP = 1;
    for (const Case& c : cases)
    {
        const int added = addRootServer(c.entry, 0);
        ASSERT_GE(added, 0) << c.entry;
        setConfigString("curServer", std::to_string(added).c_str());
        NetSettingsGump* panel = open();
        ASSERT_NE(panel, nullptr);
        const StyleLabelGump& line = *panel->lines[NET_LINE_SERVER];
        const std::string shown = shownText(line);
        // A search from the end that may start only at position 0 is a test for the beginning of
        // the string.
        EXPECT_EQ(shown.rfind(c.shownStart, 0), 0u) << shown;
        EXPECT_EQ(shown.size() > 3 && shown.compare(shown.size() - 3, 3, "...") == 0, c.cut) << shown;
        int w = 0, h = 0;
        measureMarkupLine(line.line, w, h);
        // The measured width of the runs must fit the label, so the cut mark itself counts as part
        // of the line and is not clipped.
        EXPECT_LE(float(w), line.width) << "nothing of the line is cut through: " << shown;
        EXPECT_LT(line.x + line.width, panel->change[NET_LINE_SERVER]->x) << shown;
        EXPECT_EQ(std::string(netSettingsLineText(NET_LINE_SERVER)).find("..."), std::string::npos)
            << "the line's text keeps the whole name";
        panel->kill();
        frame(0);
    }
}

TEST_F(NetSettings, TheButtonsPostTheirCommandsAndClose)
{
    hasIP = 1;
    // Counted before the first panel opens, so that the last check can prove that two opened and
    // closed panels freed all their parts.
    const int gumpsBefore = Gump::numGumps;
    NetSettingsGump* panel = open();
    // Changing the name leaves the panel open on top, while connect and back both close it.
    EXPECT_EQ(pressAndRead(panel->change[NET_LINE_PLAYER]), (std::pair<int32_t, int>{cmdChangeHandle, 0}));
    EXPECT_EQ(topDialog(), panel);
    const auto connect = pressAndRead(panel->connect);
    EXPECT_EQ(connect.first, cmdGoMultiplayer);
    EXPECT_EQ(connect.second, 1) << "connect: the network game's second step";
    // The dead state is read before the next frame, because that frame removes the panel and the
    // pointer may not be used after it.
    EXPECT_TRUE(panel->isDead());
    frame(0);

    panel = open();
    const auto back = pressAndRead(panel->back);
    EXPECT_EQ(back.first, cmdTell);
    // The event carries a number that stands for the text, and commandText turns it back into the
    // string.
    EXPECT_STREQ(commandText(back.second), "BLANK");
    EXPECT_TRUE(panel->isDead());
    frame(0);
    EXPECT_EQ(Gump::numGumps, gumpsBefore) << "the closed panel leaves no gump behind";
}

} // namespace
