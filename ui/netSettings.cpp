/// @file The network settings panel: its lines from the configuration, their buttons
/// and the commands they post.
#include "ui/netSettings.h"

#include "core/ClientMain.h"
#include "core/ConfigInterface.h"
#include "core/InputEvent.h"
#include "core/commands.h"
#include "core/fortIdentity.h"
#include "core/options.h"
#include "core/xlat.h"
#include "net/lobbyLists.h"
#include "ui/ButtonGump.h"
#include "ui/MenuGump.h"
#include "ui/StyleText.h"
#include "ui/fortSpec.h"
#include "ui/gameMenus.h"
#include "ui/menu.h"
#include "ui/ui.h"

#include <algorithm>
#include <string>

namespace
{

constexpr float LINE_X = 10, LINE_Y = 30, LINE_GAP = 3, LINE_H = 14;
constexpr float BUTTON_RIGHT = 10, BUTTON_UP = 4, ANSWER_GAP = 10, ANSWER_BOTTOM = 10;
constexpr float TITLE_Y = 8, EDGE = 6;

std::string lineTexts[NET_SETTINGS_LINES];
/// Each line's format and its value unquoted, to shorten a line that does not fit.
const char* lineFormats[NET_SETTINGS_LINES] = {};
std::string lineValues[NET_SETTINGS_LINES];
/// What ends a value cut short.
constexpr const char* CUT_MARK = "...";

/// Only TCP/IP is here: IPX and SPX do not exist on this system.
constexpr bool IPX_PRESENT = false;

TextButtonGump* newButton(const char* label)
{
    auto* b = new TextButtonGump(0, 0, translateText(label), 0, nullptr);
    b->fitToLabel();
    return b;
}

/// The server line's value (a name from list files and root servers, quoted); without
/// TCP/IP or a chosen server, the local search.
std::string serverName()
{
    // The setting, not its variable: the variable follows only when the options are read.
    const int server = getConfigInt("curServer");
    if (!hasIP && server != -1)
        setConfigString("curServer", "-1");
    char address[ROOT_SERVER_FIELD + 1] = {}, name[ROOT_SERVER_FIELD + 1] = {};
    if (hasIP && server >= 0 && getRootServer(server, address, sizeof address, name, sizeof name, nullptr))
        return name[0] ? name : address;
    return translateText("Найти Локальный");
}

/// The line's text with its value, quoted, cut to its first `keep` characters and then
/// marked as cut (the whole value when keep is npos).
std::string lineText(int line, size_t keep = std::string::npos)
{
    char text[256];
    const std::string& value = lineValues[line];
    const std::string shown =
        keep >= value.size() ? quoteStyleText(value.c_str()) : quoteStyleText(value.substr(0, keep).c_str()) + CUT_MARK;
    return xlatSprintf(text, lineFormats[line], shown);
}

void setLine(int line, const char* format, std::string value)
{
    lineFormats[line] = format;
    lineValues[line] = std::move(value);
    lineTexts[line] = lineText(line);
}

void buildLineTexts()
{
    setConfigString("lastMultiplayerFort", curFortName());
    setLine(NET_LINE_GAME, translateText("~yИгра: ~w%s"), curFortName());
    setLine(NET_LINE_PLAYER, translateText("~yИмя Игрока: ~w%s"), mySubHandle);
    setLine(NET_LINE_SERVER, translateText("~yСервер: ~w%s"), serverName());
    // With one protocol present the setting follows it.
    useIPAsLanProtocol = getConfigInt("useIPAsLanProtocol");
    if (!IPX_PRESENT && !useIPAsLanProtocol)
    {
        setConfigString("useIPAsLanProtocol", "1");
        useIPAsLanProtocol = 1;
    }
    setLine(NET_LINE_PROTOCOL, translateText("~yПротокол: ~w%s"), useIPAsLanProtocol ? "TCP/IP" : "SPX/IPX");
}

/// Shows the line in the label; a line wider than room loses characters from the end of
/// its value, which then ends in the cut mark, so that no glyph is cut through.
void showLine(StyleLabelGump& label, int line, float room)
{
    auto show = [&](const std::string& text) {
        label.clear();
        label.addStyledText(text.c_str());
        label.fitToText(0, 0);
    };
    show(lineTexts[line]);
    for (size_t keep = lineValues[line].size(); label.width > room && keep-- > 0;)
        show(lineText(line, keep));
}

void openProtocolMenu(float x, float y)
{
    if (!pushFancyMenu())
        return;
    addMenuText(translateText("Выбор LAN протокола\n"));
    addMenuCheckItem(useIPAsLanProtocol != 0, "TCP/IP", cmdConfig, keepCommandText("useIPAsLanProtocol=1"), 1, 1);
    addMenuCheckItem(useIPAsLanProtocol == 0, "SPX/IPX", cmdTell, keepCommandText("IPXSucks"), 1, 1);
    placeMenu(int(x), int(y), nullptr);
}

} // namespace

const char* netSettingsLineText(int line)
{
    return line >= 0 && line < NET_SETTINGS_LINES ? lineTexts[line].c_str() : "";
}

NetSettingsGump::NetSettingsGump() : FramedGump(GUMP_TYPE_NET_SETTINGS, NET_SETTINGS_W, NET_SETTINGS_H)
{
    flags |= GF_COMMANDS;
    title = new StyleLabelGump(0, 0, 0, 0);
    title->addStyledText(translateText("~w~3~EСетевые Установки"));
    title->fitToText(0, 0);
    for (int i = 0; i < NET_SETTINGS_LINES; ++i)
    {
        lines[i] = new StyleLabelGump(0, LINE_H, 0, 0);
        change[i] = newButton(">");
    }
    connect = newButton("Соедени!");
    back = newButton("Отмена");
    // Unplaced buttons would outlive the panel: the cheat buttons exist only with cheats.
    if (cheatMode())
    {
        testBattle = newButton("TB");
        spare = newButton("SI");
    }
    layout();
}

void NetSettingsGump::layout()
{
    buildLineTexts();
    voidIfPlaced(title);
    title->place(float(int((width - title->width) * 0.5f)), TITLE_Y, this, 0);
    float y = LINE_Y, widest = 0;
    for (int i = 0; i < NET_SETTINGS_LINES; ++i)
    {
        StyleLabelGump* line = lines[i];
        voidIfPlaced(line);
        line->clear();
        line->addStyledText(lineTexts[i].c_str());
        line->fitToText(0, 0);
        line->setSize(line->width, std::max(line->height, LINE_H));
        line->place(LINE_X, y, this, 0);
        widest = std::max(widest, line->width);
        y += line->height + LINE_GAP;
    }
    // The buttons stand in a column right of the longest line; a line too long for the
    // panel is shortened to end before them.
    const float buttonX = std::min(LINE_X + widest + BUTTON_RIGHT, width - change[0]->width - EDGE);
    for (int i = 0; i < NET_SETTINGS_LINES; ++i)
    {
        StyleLabelGump* line = lines[i];
        voidIfPlaced(line);
        const float room = buttonX - BUTTON_RIGHT - LINE_X;
        if (line->width > room)
            showLine(*line, i, room);
        line->setSize(std::min(line->width, room), std::max(line->height, LINE_H));
        line->reposition();
        voidIfPlaced(change[i]);
        change[i]->place(buttonX, line->y - BUTTON_UP, this, 0);
    }
    // Without TCP/IP there is no server to choose; IPX and SPX are never here.
    change[NET_LINE_SERVER]->setEnabled(hasIP != 0);
    change[NET_LINE_PROTOCOL]->setEnabled(IPX_PRESENT && hasIP);

    const float total = connect->width + ANSWER_GAP + back->width;
    const float answerY = height - ANSWER_BOTTOM - connect->height;
    for (TextButtonGump* b : {connect, back, testBattle, spare})
        if (b)
            voidIfPlaced(b);
    connect->place(float(int((width - total) * 0.5f)), answerY, this, 0);
    back->place(connect->x + connect->width + ANSWER_GAP, answerY, this, 0);
    if (testBattle && spare)
    {
        testBattle->place(EDGE, answerY, this, 0);
        spare->place(width - spare->width - EDGE, answerY, this, 0);
    }
}

void NetSettingsGump::pressed(int handle)
{
    if (handle == change[NET_LINE_GAME]->uniqueHandle)
    {
        fortListStale = true;
        showTell("LoadMultiplayer");
    }
    else if (handle == change[NET_LINE_PLAYER]->uniqueHandle)
        postCommand(cmdChangeHandle, 0, 0);
    else if (handle == change[NET_LINE_SERVER]->uniqueHandle)
    {
        const TextButtonGump* b = change[NET_LINE_SERVER];
        if (MenuGump* servers = buildServerMenu())
            servers->place(float(b->screenX), float(b->screenY + int(b->height)), rootGump, 0);
    }
    else if (handle == change[NET_LINE_PROTOCOL]->uniqueHandle)
    {
        const TextButtonGump* b = change[NET_LINE_PROTOCOL];
        openProtocolMenu(float(b->screenX), float(b->screenY + int(b->height)));
    }
    else if (handle == connect->uniqueHandle)
    {
        postCommand(cmdGoMultiplayer, 0, 1);
        kill();
    }
    else if (handle == back->uniqueHandle)
    {
        postCommandText(cmdTell, 0, "BLANK");
        kill();
    }
    else if (testBattle && handle == testBattle->uniqueHandle)
    {
        postCommand(cmdStartTestBattleServer, 0, 0);
        kill();
    }
}

int NetSettingsGump::handleEvent(const InputEvent& event, int px, int py)
{
    const int32_t code = event.code & EVENT_WITHOUT_MODIFIERS;
    if (code == cmdButtonPress)
    {
        pressed(event.x);
        return 1;
    }
    // Either command goes on to whoever else acts on it; a setting is changed only after
    // the panel saw its command, so the panel is laid out again once it is.
    if (code == cmdUpdateMultiplayerOptions)
    {
        layout();
        return 0;
    }
    if (code == cmdConfig)
    {
        postCommand(cmdUpdateMultiplayerOptions, 0, 0);
        return 0;
    }
    return FramedGump::handleEvent(event, px, py);
}
