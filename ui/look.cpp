/// @file Look pop-ups.
#include "ui/look.h"

#include "core/clock.h"
#include "core/format.h"
#include "core/xlat.h"
#include "display/Renderer.h"
#include "display/palette.h"
#include "world/squidTable.h"

namespace
{

// Turns a line of styled text into a gump that destroys itself. The two gump notes go through
// showBelow, which ties the pop-up to its owner's rectangle, while showSquidLook attaches it to a
// squid; both paths construct a LookGump and place it under rootGump. The constructor sets the
// deadline and turns idling on, and idle() kills the pop-up at the first step after that deadline.
constexpr int LOOK_FONT = 6;
/// The label's margins, and where its text starts inside it.
constexpr int MARGIN_W = 6, MARGIN_H = 4;
constexpr int TEXT_DX = 3, TEXT_DY = 2;
/// How far below the given point the notes of a gump appear.
constexpr int NOTE_BELOW = 20;

LookGump* showBelow(int x, int y, Gump* owner, const char* text)
{
    auto* look = new LookGump(translateText(text));
    look->owner = owner;
    // With a null owner no leave rectangle is set, and the pop-up stays until its deadline or
    // until something else kills it.
    if (owner)
    {
        const GumpRect r = owner->screenRect();
        look->closeWhenPointerLeaves(float(r.left), float(r.top), float(r.right), float(r.bottom));
    }
    look->place(float(x), float(y + NOTE_BELOW), rootGump, 0);
    return look;
}

} // namespace

LookGump::LookGump(const char* s) : StyleLabelGump(GUMP_TYPE_LOOK, 0, 0, LOOK_FONT, 0), text(s ? s : "")
{
    textContext = TextContext{};
    textContext.font = LOOK_FONT;
    textContext.color = colorBlack;
    textContext.shadowColor = colorWhite;
    textContext.shadowDx = textContext.shadowDy = 1;
    addStyledText(text.c_str());
    fitToText(MARGIN_W, MARGIN_H);
    // The deadline check lives in idle(), so the label needs idling on to expire by itself.
    setIdling(true);
    closeTime = now() + LOOK_SECONDS;
    flags |= GF_TRANSIENT;
    depth = zoLOOKGUMP;
}

void LookGump::idle()
{
    if (now() >= closeTime)
        kill();
}

void LookGump::paint()
{
    int x0, y0;
    screenPos(x0, y0);
    drawMarkupLine(line, x0 + TEXT_DX, y0 + TEXT_DY);
}

int showSquidLook(int sid, const char* text)
{
    char line[256];
    xlatSprintf(line, "~0~w~E%s", text ? text : "");
    auto* look = new LookGump(line);
    look->attachToSid(sid);
    int sx = 0, sy = 0;
    // A number outside 1..numSquids - 1 never reaches the table; the pop-up is then placed at (0,
    // 0).
    if (sid > 0 && sid < numSquids)
    {
        const Squid* s = getSquid(sid);
        ScreenPos p;
        p.fromBoard(s->x, s->y);
        sx = p.x;
        sy = p.y;
    }
    look->place(float(sx), float(sy), rootGump, 0);
    return 1;
}

void showNoEnergyLook(int x, int y, Gump* owner)
{
    showBelow(x, y, owner, "~0~w~EНе хватает энергии для постройки");
}

void showNoneInInventoryLook(int x, int y, Gump* owner)
{
    showBelow(x, y, owner, "~0~w~ENone in inventory");
}

int showGumpLook(int, const char*, const InputEvent&, Gump*)
{
    return 0;
}

void updateLook() {}
