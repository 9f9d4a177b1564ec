/// @file Piece cells: the pictures of one content form fitted into the cell, its stock
/// label, the blink of a new form, the presses that select it and its info menu.
#include "ui/CombatGump.h"

#include "core/clock.h"
#include "core/commands.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/state.h"
#include "core/xlat.h"
#include "display/sound.h"
#include "pieces/money.h"
#include "ui/PictureGump.h"
#include "ui/StyleText.h"
#include "ui/cursor.h"
#include "ui/menu.h"
#include "ui/piecegump.h"
#include "ui/ui.h"
#include "units/mission.h"
#include "world/CanonDecoder.h"
#include "world/MainSquid.h"
#include "world/forms.h"
#include "world/squidTable.h"
#include "net/Player.h"

#include <algorithm>

namespace
{

/// The stock label stands this far above the picture's lower edge.
constexpr float STOCK_LABEL_RISE = 10.0f;
constexpr int STOCK_FONT = 0;

// The code is compared with its modifier bits masked off, so a press with Shift or Ctrl held still
// counts, while the release of the same button does not.
bool isButtonPress(const InputEvent& e, int32_t button)
{
    return (e.code & EVENT_WITHOUT_MODIFIERS) == button && !(e.code & IE_RELEASE);
}

/// The form of a cell while the sid still holds a live content form.
ContentForm* liveForm(int sid)
{
    // The cell keeps the sid rather than a pointer, so each use looks the form up again and has to
    // cope with null. Type 0 and types from numTypes up are refused too, which keeps the later
    // lookups by type in range.
    ContentForm* f = getContentForm(sid);
    if (!f || f->isFree() || f->isDead() || f->contentType <= 0 || f->contentType >= numTypes)
        return nullptr;
    return f;
}

} // namespace

CombatGump::CombatGump(float w, float h, int formSid)
    : Gump(GUMP_TYPE_COMBAT, w, h, GF_SHOWN | GF_LOOK | GF_MOUSE | GF_COMMANDS), contentSid(formSid)
{
}

void CombatGump::place(float px, float py, Gump* newParent, int placeFlags)
{
    MX_ASSERT_TEXT(!(flags & GF_DEAD), "!(flags & GF_DEAD)");
    // Gump::place comes first because layout() places the pictures as children of this cell.
    // Placing a cell again therefore rebuilds its children.
    Gump::place(px, py, newParent, placeFlags);
    layout();
}

int CombatGump::pictureStyle() const
{
    const ContentForm* f = liveForm(contentSid);
    if (!f) return CELL_STYLE_PLAIN;
    // Unavailable wins over unaffordable, and the price is only asked about for forms with one of
    // the CFF_PRICED bits.
    if (f->contentFlags & CFF_UNAVAILABLE) return CELL_STYLE_CARRIED;
    if ((f->contentFlags & CFF_PRICED) && !f->isAffordable()) return CELL_STYLE_UNAFFORDABLE;
    return CELL_STYLE_PLAIN;
}

void CombatGump::layout()
{
    // The old children go before the form is checked, so a cell whose form has died ends up empty
    // instead of showing a stale picture.
    killChildren();
    ContentForm* f = liveForm(contentSid);
    if (!MX_ASSERT_TEXT(f != nullptr, "isSidRobust( contentSid )")) return;
    const int type = f->contentType;
    const RiftType& t = *getType(type);
    // A piece of canons shows the canon its q names; any other its gump frame.
    int canons = 0;
    const bool canonPiece = getCanonTable(type, &canons) != nullptr;
    // With gumpFrame 3 a piece without canons shows frame 3; with gumpFrame -1 it falls back to
    // the form's q, as a canon piece does.
    const int frame = !canonPiece && t.gumpFrame >= 0 ? t.gumpFrame : f->getQ();

    int box[4];
    int tileW = 0, tileH = 0;
    getCanonBounds(box, type, frame, 0, &tileW, &tileH, 0);
    // Empty bounds leave nothing to fit: the cell stays without pictures and pictureScale keeps
    // its last value.
    if (box[2] <= box[0] || box[3] <= box[1]) return;
    const float boxW = float(box[2] - box[0]), boxH = float(box[3] - box[1]);
    float s = fixedScale;
    // The tighter side decides the scale, and the added 2 leaves a margin around the box. A 98 x
    // 48 box in a 50 x 50 cell gives max(100 / 50, 50 / 50) = 2, so s is 0.5 and the picture takes
    // 49 x 24. The inner max calls avoid dividing by a zero size.
    if (s <= 0.0f)
        s = 1.0f /
            std::max((boxW + 2.0f) / std::max(width, 1.0f), (boxH + 2.0f) / std::max(height, 1.0f));
    pictureScale = s;
    // Subtracting box[0] * s centres the box itself rather than the drawing origin. With width 50,
    // boxW 98, box[0] -10 and s 0.5, ox is 0.5 + 5 = 5.5, which puts the box's left edge at 0.5.
    const float ox = (width - boxW * s) / 2.0f - float(box[0]) * s;
    const float oy = (height - boxH * s) / 2.0f - float(box[1]) * s;

    const uint32_t style = uint32_t(pictureStyle());
    const bool bridge = t.genus & gBRIDGE;
    const bool frameGiven = !canonPiece && frame >= 0 && frame < t.numFrames;
    CanonDecoder cd(type, frame, 0, 0.0f, 0.0f, frameGiven);
    // The first tile is the origin: the others are placed by their distance from it, wherever the
    // decoder's points begin.
    const BoardCoord first = cd.getPoint();
    PictureGump* last = nullptr;
    for (; cd.isValid(); cd.next())
    {
        int cellFrame = cd.getFrame();
        if (cellFrame < 0) continue;
        if (bridge) cellFrame = bridgeFrameForValue(type, cellFrame, f->value);
        auto* picture = new PictureGump(type, cellFrame, style);
        picture->scale = s;
        picture->setSize(picture->width, picture->height);
        const BoardCoord p = cd.getPoint();
        const float cellX = (p.x - first.x) * float(TILE_PIXELS_X),
                    cellY = (p.y - first.y) * float(TILE_PIXELS_Y);
        picture->place(ox + (cellX - picture->offsetX) * s, oy + (cellY - picture->offsetY) * s,
                       this, PLACE_NO_CLAMP);
        last = picture;
    }

    // last is still null when the decoder gave no usable frame, and there is then no picture to
    // hang the label on.
    if (useProductTimers && (f->contentFlags & CFF_TELEPORT) && last)
    {
        char text[32];
        xlatSprintf(text, "~w~E%d", int(f->value));
        auto* label = new StyleLabelGump(0, 0, STOCK_FONT, 0);
        label->addStyledText(text);
        label->fitToText(0, 0);
        // The label is aligned to the last picture's lower right corner, but no further out than
        // the cell's own edges.
        const float right = std::min(last->x + last->displayWidth, width);
        const float bottom = std::min(last->y + last->displayHeight, height);
        label->place(std::max(0.0f, right - label->width), bottom - STOCK_LABEL_RISE, this,
                     PLACE_NO_CLAMP);
    }

    // layout() runs at every placing, and CFF_NEW stays set until the blink ends. Without the
    // flashCount test, a cell placed again in mid-blink would start over.
    if ((f->contentFlags & CFF_NEW) && flashCount == 0)
    {
        flashCount = CELL_BLINK_STEPS;
        nextFlash = now() + CELL_BLINK_SECONDS;
        setIdling(true);
    }
}

void CombatGump::idle()
{
    if (flashCount <= 0 || now() < nextFlash) return;
    invalidate();
    // Four steps make hidden, shown, hidden, shown. CELL_BLINK_STEPS should stay even so that the
    // last toggle leaves the cell visible.
    flags ^= GF_SHOWN;
    --flashCount;
    nextFlash = now() + CELL_BLINK_SECONDS;
    if (flashCount == 0)
    {
        flags |= GF_SHOWN;
        // The form may have died during the blink, so it is looked up again. Clearing the flag
        // keeps the next layout() from blinking once more.
        if (ContentForm* f = liveForm(contentSid)) f->contentFlags &= uint16_t(~CFF_NEW);
        setIdling(false);
    }
    invalidate();
}

bool CombatGump::hitsPicture(int px, int py) const
{
    // px, py are screen points; the pictures test their parent's coordinates.
    const GumpPoint local = screenToLocal(float(px), float(py));
    // The type test must precede the static_cast, since the stock label is a child of the cell as
    // well.
    for (const Gump* c = child; c; c = c->next)
        if (c->gumpType == GUMP_TYPE_PICTURE &&
            static_cast<const PictureGump*>(c)->hitTest(int(local.x), int(local.y)))
            return true;
    return false;
}

int CombatGump::handleEvent(const InputEvent& event, int px, int py)
{
    const bool left = isButtonPress(event, IE_LEFT_BUTTON),
               right = isButtonPress(event, IE_RIGHT_BUTTON);
    if (!left && !right) return 0;
    // While the cursor carries a ghost the press is left unhandled, so that it can still serve for
    // something other than selecting.
    if (cursorGhostShown() || !liveForm(contentSid)) return 0;
    if (hitsOnPicturesOnly && !hitsPicture(px, py)) return 0;
    if (left)
    {
        if (isTutorialAt(1, 'A'))
            showTell("NoBridgeYet");
        else
            passEventUp(InputEvent{cmdCanonGumpSelected, contentSid, uniqueHandle}, px, py);
        return 1;
    }
    // The parents get the right press first. The menu opens only if none of them took it and their
    // handling did not leave a ghost on the cursor.
    if (!passEventUp(InputEvent{cmdCanonGumpRightSelected, contentSid, uniqueHandle}, px, py) &&
        !cursorGhostShown())
        openInfoMenu(px, py);
    return 1;
}

void CombatGump::openInfoMenu(int x, int y)
{
    ContentForm* f = liveForm(contentSid);
    // The form is checked before the menu is pushed, so a dead form never leaves an empty menu
    // behind.
    if (!f || !pushFancyMenu()) return;
    playSound("opengump.wav");
    const int type = f->contentType;
    showTypeInfo(type, 0, myPlayerId());
    char line[160];
    xlatSprintf(line, translateText("Цена: ~i%d~[IfortGump.3]~.\n"), int(getTypeCost(type)));
    addMenuText(line);
    if (!f->isAffordable()) addMenuText(translateText("~r~EНе хватает Энергии для постройки!\n"));
    // Salvage acts on this one form and so carries its sid; the help entry below carries the type.
    if (!inEditMode && (f->contentFlags & CFF_SALVAGEABLE))
    {
        xlatSprintf(line, translateText("В утиль за  %d~[IfortGump.3]"),
                    int(getSalvageValue(type, 0)));
        addMenuItem(line, cmdSalvage, contentSid, 1, 1);
    }
    if (!helpWord.empty()) addMenuItem(helpWord.c_str(), cmdForceHelp, type, 1, 1);
    showMenuOnSid(contentSid, x, y);
}
