/// @file The pixel box of a piece's pictures, the frames of bridge cells by age, and the
/// rising amount pop-up.
#include "ui/piecegump.h"

#include "core/clock.h"
#include "display/Screen.h"
#include "display/ShapeTable.h"
#include "ui/TextureGump.h"
#include "world/CanonDecoder.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/squidTable.h"

#include <algorithm>

namespace
{

constexpr int AMOUNT_DEPTH = -40;
/// The pop-up's speed changes by this many pixels per frame for every second it has stood.
constexpr float AMOUNT_ACCELERATION = -2.0f;

// Turns a type number outside the table into 0, which the callers test before they call getType.
int typeNumIfValid(int typeNum)
{
    return typeNum > 0 && typeNum < numTypes ? typeNum : 0;
}

} // namespace

int interfacePanelType()
{
    return defaultPanelType ? defaultPanelType : int(fortGumpType);
}

void getCanonBounds(int* rect, int typeNum, int canon, int rotation, int* tileWidth,
                    int* tileHeight, int)
{
    *tileWidth = TILE_PIXELS_X;
    *tileHeight = TILE_PIXELS_Y;
    // The box starts inside out so that the first picture sets its left and top through min. Right
    // and bottom start at 0 and so never become negative, even when all pictures lie left of or
    // above the origin.
    rect[0] = rect[1] = 1000;
    rect[2] = rect[3] = 0;
    typeNum = typeNumIfValid(typeNum);
    // The tile size is already written here, so a caller gets it for an invalid type too.
    if (!typeNum) return;
    const RiftType& t = *getType(typeNum);
    if (!t.shapes) return;
    int count = 0;
    // For a type without a canon table, canon is taken as a frame number when it is within the
    // type's frames, and the decoder is told so.
    const bool frameGiven = !getCanonTable(typeNum, &count) && canon >= 0 && canon < t.numFrames;
    // Placed at the origin, the cells' points are their offsets in tiles from the first.
    CanonDecoder cd(typeNum, canon, rotation, 0.0f, 0.0f, frameGiven);
    // Read before the loop advances the decoder; a first cell without a picture is still the
    // origin for the others.
    const BoardCoord first = cd.getPoint();
    for (; cd.isValid(); cd.next())
    {
        const int frame = cd.getFrame();
        if (frame < 0) continue;
        const FrameHeader f = readFrameHeader(t.shapes, frame);
        const BoardCoord p = cd.getPoint();
        const int px = int((p.x - first.x) * TILE_PIXELS_X),
                  py = int((p.y - first.y) * TILE_PIXELS_Y);
        // The hot spot is the picture's point that falls on the cell: for a cell one column to the
        // right (px 16) with hx 8 and hotFootX 3, left is 16 - (8 - 3) = 11, and a width of 20
        // puts right at 31.
        const int left = px - (f.hx - t.hotFootX), top = py - (f.hy - t.hotFootY);
        rect[0] = std::min(rect[0], left);
        rect[1] = std::min(rect[1], top);
        rect[2] = std::max(rect[2], left + f.w);
        rect[3] = std::max(rect[3], top + f.h);
    }
}

// Looks for a sibling picture with the same letter and second key as the plain frame. The cracked
// one is filed 10 variants higher (variant 2 becomes 12), the hard one under the same variant. A
// frame without a key comes back unchanged.
int bridgeFrameForValue(int typeNum, int frame, int value)
{
    typeNum = typeNumIfValid(typeNum);
    if (!typeNum || frame < 0 || frame >= int(getType(typeNum)->frameKeys.size())) return frame;
    const RiftType& t = *getType(typeNum);
    const FrameKey& k = t.frameKeys[size_t(frame)];
    int found = -1;
    if (value == 1)
        found = t.tryFindFrameWithFlags(k.letter(), k.second(), k.variant() + 10, FRAME_CRACKED);
    else if (value == 3)
        found = t.tryFindFrameWithFlags(k.letter(), k.second(), k.variant(), FRAME_HARD);
    return found >= 0 ? found : frame;
}

// --- The amount pop-up -----------------------------------------------------------------------

AmountPopupGump::AmountPopupGump(int amount) : StyleLabelGump(GUMP_TYPE_AMOUNT, 0, 0, 3, 0)
{
    char text[64];
    xlatSprintf(text, "~3~E~y%d~[IfortGump.3]", amount);
    addStyledText(text);
    fitToText(0, 0);
    depth = AMOUNT_DEPTH;
    flags |= GF_OWN_DEPTH;
    startTime = lastTime = now();
    setIdling(true);
}

void AmountPopupGump::idle()
{
    const double t = now();
    // The time counts from the start, not from the last frame, so the speed itself grows faster
    // and faster: frames at 0.1, 0.2 and 0.3 s give -0.2, -0.6 and -1.2 pixels per frame. Negative
    // is upward.
    speed += AMOUNT_ACCELERATION * float(t - startTime);
    lastTime = t;
    // Called on both sides of the move, so that the place it leaves and the place it reaches are
    // both redrawn.
    invalidate();
    y += speed;
    invalidate();
    int sx, sy;
    screenPos(sx, sy);
    // Tested on screen coordinates, since y is relative to the parent. Above the top the whole
    // label must be gone; at the bottom its upper edge decides.
    if (float(sy) + height < 0.0f || sy > SCREEN_HEIGHT) kill();
}

AmountPopupGump* showAmountPopup(int amount, int x, int y, int anchorSid)
{
    if (!rootGump) return nullptr;
    auto* popup = new AmountPopupGump(amount);
    // A squid that is missing, invalid or already free cannot carry the label, which then starts
    // at the given point. With a usable squid x and y are not read.
    if (anchorSid && getSquid(anchorSid) && getSquid(anchorSid)->isValid() &&
        !getSquid(anchorSid)->isFree())
    {
        popup->anchorToSid(anchorSid);
        popup->place(0, 0, rootGump, PLACE_NO_CLAMP);
    }
    else
        popup->place(float(x), float(y), rootGump, PLACE_NO_CLAMP);
    return popup;
}
