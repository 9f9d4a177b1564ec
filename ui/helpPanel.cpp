/// @file The help panel: its parts and layout, opening it as a dialog, its buttons,
/// keys and history, and the piece list written through it.
#include "ui/helpPanel.h"

#include "core/BaseFile.h"
#include "core/InputEvent.h"
#include "core/commands.h"
#include "core/trace.h"
#include "core/winUtil.h"
#include "core/xlat.h"
#include "display/Renderer.h"
#include "display/palette.h"
#include "ui/ButtonGump.h"
#include "ui/HtmlGump.h"
#include "ui/PictureGump.h"
#include "ui/StyleText.h"
#include "ui/TextureGump.h"
#include "ui/startMenu.h"
#include "ui/ui.h"
#include "units/technology.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// The unique handle of the open panel, 0 for none. A handle is kept and not a pointer because a
// killed gump is deleted at the next flush, after which a lookup by handle simply finds nothing.
int panelHandle = 0;
int returnCommand = 0;
char returnText[HELP_RETURN_TEXT + 1] = {};

/// Keys the panel scrolls its text with.
constexpr int VK_PAGE_UP = 0x21, VK_PAGE_DOWN = 0x22, VK_ARROW_UP = 0x26, VK_ARROW_DOWN = 0x28;
/// The frames around the text, the picture and the buttons.
constexpr int MARGIN = 15, BUTTON_GAP = 10, BUTTON_ROW_H = 34;
constexpr float TEXT_INSET = 2, TEXT_INSET_LEFT = 6;
/// How much wider than its label the sacrifice's button is.
constexpr float SACRIFICE_BUTTON_SCALE = 1.2f;

// True for key presses alone: commands and releases are ruled out before the low 24 bits are
// compared with the key's code.
bool isKey(const InputEvent& e, int vk)
{
    return !(e.code & (COMMAND_BIT | IE_RELEASE)) && (e.code & 0x00FFFFFF) == keyCode(vk);
}

// The button is fitted to its label at once, because layOut() adds up the widths to centre the
// row.
TextButtonGump* button(const char* label)
{
    auto* b = new TextButtonGump(0, 0, translateText(label), 0, nullptr);
    b->fitToLabel();
    return b;
}

TextureGump* frame(int colour)
{
    return new TextureGump(0, 0, TF_FILL | TF_EDGES | TF_SUNKEN | uint32_t(colour), GF_SHOWN, 0, 0);
}

/// Whether the text is all digits: a type number.
bool isNumber(const char* text)
{
    // Null and empty text are not numbers; handleEvent() and openHelp() rely on this when they
    // pass a topic that may be null.
    if (!text || !*text)
        return false;
    for (const char* c = text; *c; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

} // namespace

// Creates the parts without placing them; that waits for place(), which calls layOut(). A
// technology other than 0 turns "OK" into "Sacrifice" and adds the cancel button, which otherwise
// stays null.
HelpGump::HelpGump(int technology)
    : Gump(GUMP_TYPE_HELP, HELP_W, HELP_H, GF_SHOWN | GF_COMMANDS), sacrificeTechnology(technology)
{
    const int colour = findNearestColor(55, 51, 54);
    background = new FramedGump(HELP_W, HELP_H);
    textFrame = frame(colour);
    pictureFrame = frame(colour);
    buttonFrame = frame(colour);
    text = new HtmlGump();
    okButton = button(technology ? "Sacrifice" : "OK");
    if (technology)
        okButton->setSize(okButton->width * SACRIFICE_BUTTON_SCALE, okButton->height);
    backButton = button("Назад");
    if (technology)
        cancelButton = button("Отмена");
}

HelpGump::~HelpGump()
{
    // A panel that goes with the other gumps, without being closed, forgets as much.
    if (panelHandle == uniqueHandle)
    {
        // Reached only when close() has not run for this panel, since close() zeroes the handle.
        // The comparison also keeps a panel destroyed late from wiping the history and return
        // action of a newer one.
        panelHandle = 0;
        helpHistory().clear();
        returnCommand = 0;
        returnText[0] = '\0';
    }
}

// The shared state goes before the base class closes the gump. Whoever needs the return action
// afterwards has to copy it first, as back() does.
void HelpGump::close(int arg)
{
    if (panelHandle == uniqueHandle)
    {
        panelHandle = 0;
        helpHistory().clear();
        returnCommand = 0;
        returnText[0] = '\0';
    }
    Gump::close(arg);
}

// Takes each part out of its place and puts it back, so it can run again whenever a picture comes
// or goes. The button row starts at 350 - 15 - 34 = 301. The text starts at 15 + 157 + 15 = 187
// beside a picture and at 15 without one, which makes its frame 248 or 420 wide.
void HelpGump::layOut()
{
    voidIfPlaced(background);
    background->place(0, 0, this, PLACE_NO_CLAMP);
    const bool pictured = picture != nullptr;
    const float textLeft = pictured ? float(HELP_PICTURE_X + HELP_PICTURE_W + MARGIN) : float(MARGIN);
    const float rowTop = HELP_H - MARGIN - BUTTON_ROW_H;
    voidIfPlaced(textFrame);
    textFrame->setSize(HELP_W - MARGIN - textLeft, rowTop - HELP_PICTURE_Y - BUTTON_GAP);
    textFrame->place(textLeft, HELP_PICTURE_Y, background, PLACE_NO_CLAMP);
    voidIfPlaced(text);
    // Inside the frame's sunken edge, with room on the left so that the lines do not
    // start on the edge itself.
    text->setSize(textFrame->width - TEXT_INSET_LEFT - TEXT_INSET, textFrame->height - 2 * TEXT_INSET);
    text->place(TEXT_INSET_LEFT, TEXT_INSET, textFrame, PLACE_NO_CLAMP);
    // Done with or without a picture, so that the frame of the last piece does not stay behind on
    // a page that has none.
    voidIfPlaced(pictureFrame);
    if (pictured)
    {
        pictureFrame->setSize(HELP_PICTURE_W, HELP_PICTURE_H);
        pictureFrame->place(HELP_PICTURE_X, HELP_PICTURE_Y, background, PLACE_NO_CLAMP);
        voidIfPlaced(picture);
        // The space inside the frame is 153 by 122. A larger picture would give a negative margin,
        // which the maximum with 0 turns into starting at the inset.
        const float inner = HELP_PICTURE_W - 2 * HELP_PICTURE_INSET, innerH = HELP_PICTURE_H - 2 * HELP_PICTURE_INSET;
        // Centred: the picture's frame is drawn at its hot spot's offset from its place.
        picture->place(HELP_PICTURE_INSET + std::max(0.0f, (inner - picture->width) / 2) - picture->offsetX,
                       HELP_PICTURE_INSET + std::max(0.0f, (innerH - picture->height) / 2) - picture->offsetY,
                       pictureFrame, PLACE_NO_CLAMP);
    }
    voidIfPlaced(buttonFrame);
    buttonFrame->setSize(HELP_W - 2 * MARGIN, BUTTON_ROW_H);
    buttonFrame->place(MARGIN, rowTop, background, PLACE_NO_CLAMP);
    // The buttons in a row in the middle, 10 pixels apart.
    TextButtonGump* row[3] = {okButton, backButton, cancelButton};
    float total = 0;
    int count = 0;
    // The gap is added before each button but the first. Widths of 60, 50 and 70 give 180 + 20 =
    // 200, so in the 420 wide frame the row starts at 110.
    for (TextButtonGump* b : row)
        if (b)
            total += b->width + (count++ ? BUTTON_GAP : 0);
    float x = (buttonFrame->width - total) / 2;
    for (TextButtonGump* b : row)
    {
        if (!b)
            continue;
        voidIfPlaced(b);
        b->place(x, (BUTTON_ROW_H - b->height) / 2, buttonFrame, PLACE_NO_CLAMP);
        x += b->width + BUTTON_GAP;
    }
}

void HelpGump::place(float px, float py, Gump* newParent, int placeFlags)
{
    Gump::place(px, py, newParent, placeFlags);
    layOut();
}

// A type number decides the topic by itself; a name is tried as a type through typeOfTopic(). With
// neither, the topic stays empty, nothing enters the history and buildHelpPage() picks the mode's
// default.
void HelpGump::showTopic(int typeNum, const char* name)
{
    std::string topic = name ? name : "";
    if (typeNum > 0)
    {
        const RiftType* type = getType(typeNum);
        topic = (type ? type->name : std::string()) + translateText("Type");
    }
    else if (!topic.empty())
        typeNum = typeOfTopic(topic.c_str());
    std::vector<std::string>& history = helpHistory();
    // Only the newest entry is compared, so showing the same page again adds nothing, while an
    // older visit may be listed twice. The name asked for is recorded, before it may be swapped
    // for the piece's own topic.
    if (!topic.empty() && (history.empty() || history.front() != topic))
        history.insert(history.begin(), topic);
    // A name that only leads to a piece shows the piece's own page.
    if (typeNum > 0 && !helpTopicExists(topic.c_str()))
        topic = getType(typeNum)->name + translateText("Type");

    // The table is filled anew for each page; cleared first, it keeps no links of the page before.
    std::memset(text->links, 0, sizeof text->links);
    buildHelpPage(topic.c_str(), typeNum, text->converted, sizeof text->converted, text->links, sizeof text->links,
                  dump);
    text->origin = LinkOrigin::LocalData;

    if (picture)
    {
        // The killed picture lives on until the flush, so the pointer is dropped here to keep
        // layOut() from placing it again.
        picture->kill();
        picture = nullptr;
    }
    const RiftType* type = typeNum > 0 ? getType(typeNum) : nullptr;
    if (type && type->gumpFrame != -1 && typeNum != battleIslandType && typeNum != challengeIslandType)
        picture = new PictureGump(typeNum, type->gumpFrame, PICTURE_NO_PLAYER_COLOURS);
    text->showText(text->converted);
    // The picture may have come or gone, which changes the layout. A panel that is still void
    // needs nothing here, as place() lays it out.
    if (!(flags & GF_VOID))
    {
        makeVoid();
        reposition();
    }
}

void HelpGump::scrollText(int pixels)
{
    if (text && text->textGump)
        text->textGump->scrollBy(pixels);
}

// The front entry is the page on show. From C, B, A the first erase leaves B, A; B is then taken
// off as well and opened again, which gives B, A once more. With the last entry gone, the panel
// closes and posts the return action.
void HelpGump::back()
{
    std::vector<std::string>& history = helpHistory();
    if (history.empty())
    {
        close(0);
        return;
    }
    history.erase(history.begin());
    if (!history.empty())
    {
        // Opening it again puts it back at the front.
        const std::string previous = history.front();
        history.erase(history.begin());
        autoOpenUrl(previous.c_str(), LinkOrigin::LocalData);
        return;
    }
    // Both are copied before close(), which clears them.
    const int command = returnCommand;
    const std::string textValue = returnText;
    close(0);
    if (command)
        postCommandText(command, 0, textValue.c_str());
}

int HelpGump::handleEvent(const InputEvent& event, int px, int py)
{
    const int32_t code = event.code & EVENT_WITHOUT_MODIFIERS;
    if (code == cmdHelp || code == cmdForceHelp)
    {
        // The event's y holds either the handle of a kept command text or a plain type number from
        // 1 to 255. The text is tried first; digits below 256 in it also mean a type, and no text
        // at all leads to the default page.
        const char* value = commandText(event.y);
        if (!value && event.y > 0 && event.y < 256)
            showTopic(event.y, nullptr);
        else if (isNumber(value) && std::atoi(value) < 256)
            showTopic(std::atoi(value), nullptr);
        else
            showTopic(0, value);
        return 1;
    }
    if (code == cmdButtonPress)
    {
        if (okButton && event.x == okButton->uniqueHandle)
        {
            // Only the OK button of a confirming panel announces the technology; cancelling, going
            // back or pressing outside closes or turns the page without it.
            if (sacrificeTechnology)
                announceNewTechnology(sacrificeTechnology);
            close(0);
        }
        else if (cancelButton && event.x == cancelButton->uniqueHandle)
            close(0);
        else if (backButton && event.x == backButton->uniqueHandle)
            back();
        else
            return 0;
        return 1;
    }
    if (code == cmdSTGTextLeftClicked)
    {
        text->followLink(event.y);
        return 1;
    }
    // A press outside gets here because accepts() lets the top dialog take every event, wherever
    // the pointer is.
    if (code == IE_LEFT_BUTTON && !(event.code & IE_RELEASE) && !screenRect().contains(px, py))
    {
        close(0);
        return 1;
    }
    if (isKey(event, VK_PAGE_UP) || isKey(event, VK_PAGE_DOWN))
    {
        const int page = text ? int(text->height) : 0;
        scrollText(isKey(event, VK_PAGE_UP) ? -page : page);
        return 1;
    }
    if (isKey(event, VK_ARROW_UP) || isKey(event, VK_ARROW_DOWN))
    {
        scrollText(isKey(event, VK_ARROW_UP) ? -HELP_ARROW_STEP : HELP_ARROW_STEP);
        return 1;
    }
    return Gump::handleEvent(event, px, py);
}

// --- Opening ---------------------------------------------------------------------------------

HelpGump* helpPanel()
{
    // findGump() passes over dead gumps, so a panel that was killed but not yet flushed already
    // counts as closed.
    return panelHandle ? dynamic_cast<HelpGump*>(findGump(panelHandle)) : nullptr;
}

// Transient gumps are killed even if another dialog then prevents the opening. An open panel is
// reused with its history, and the technology counts only when a new panel is made.
HelpGump* openHelp(const char* topic, int force, int sacrificeTechnology)
{
    killTransientGumps();
    HelpGump* panel = helpPanel();
    Gump* dialog = topDialog();
    // The start screen is a dialog itself: its help opens in front of it.
    if (dialog && dialog != panel && dialog->gumpType != GUMP_TYPE_START_MENU)
        return panel;
    if (!rootGump)
        return nullptr;
    if (!panel)
    {
        panel = new HelpGump(sacrificeTechnology);
        panelHandle = panel->uniqueHandle;
        // With a tell open, going back past the first topic leads to that tell again.
        if (tellOpen())
            setHelpReturn(cmdTell, lastTellName());
        const int viewW = viewRect.right - viewRect.left;
        panel->place(float(viewRect.left + (viewW - HELP_W) / 2), HELP_TOP, rootGump, 0);
        panel->addDepth(HELP_DEPTH_CHANGE + panel->depth);
        panel->setDialog(true);
    }
    InputEvent command{force ? cmdForceHelp : cmdHelp, 0, 0};
    // Digits below 256 travel as the number itself, other topics as a handle from
    // keepCommandText(), and null as 0. This mirrors how handleEvent() reads y.
    if (isNumber(topic) && std::atoi(topic) < 256)
        command.y = std::atoi(topic);
    else
        command.y = topic ? keepCommandText(topic) : 0;
    // Called directly and not queued, so the page is built by the time the panel is returned.
    panel->handleEvent(command, 0, 0);
    return panel;
}

void setHelpReturn(int command, const char* textValue)
{
    returnCommand = command;
    std::strncpy(returnText, textValue ? textValue : "", HELP_RETURN_TEXT);
    // strncpy() writes no terminator when the text fills all 80 characters.
    returnText[HELP_RETURN_TEXT] = '\0';
}

// --- The piece list ----------------------------------------------------------------------------

void dumpPieceList()
{
    // Walks the types by showing each one's page in a real panel, whose dump collects the
    // description and the raw section as buildHelpPage() makes them.
    HelpGump* panel = openHelp(nullptr, 1);
    if (!panel)
        return;
    std::string list = "<html>\n";
    panel->dump = &list;
    const int panelId = panel->uniqueHandle;
    for (int t = 1; t < numTypes; ++t)
    {
        const RiftType* type = getType(t);
        if (!type || type->genus == 0)
            continue;
        panel->showTopic(0, (type->name + "Type").c_str());
        list += "<p>\n";
        // Each page kills the picture before it; flushing in every round keeps them from piling
        // up. The flush may also destroy the panel, so its handle is checked before the pointer is
        // used again, and the list is then dropped unwritten.
        flushGumpKillList();
        if (findGump(panelId) != panel)
            return;
    }
    list += "</html>\n";
    // The list is local to this function, so the panel must not keep pointing at it.
    panel->dump = nullptr;
    if (!saveWholeFile(PIECE_LIST_FILE, list.data(), int64_t(list.size())))
        trace(9, "The piece list \"%s\" could not be written.\n", PIECE_LIST_FILE);
    panel->close(0);
    showTell("pieceDump");
}
