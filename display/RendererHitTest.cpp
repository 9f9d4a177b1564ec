/// @file The pixel-exact hit test of a world squid's picture.
#include "display/Renderer.h"

#include "display/Screen.h"
#include "display/ShapeTable.h"
#include "display/VFXDraw.h"
#include "world/MainSquid.h"

// Tests a screen point by drawing the squid's picture into the test buffer, cleared to 255, and
// reading back the one pixel under the point. Points left of or above the frame, and types flagged
// opaque, are decided from the frame header alone, without drawing.
int MainSquid::hitTest(int screenX, int screenY)
{
    const RiftType* type = getRiftType();
    const int base = getBaseFrame();
    const int shown = base != -1 ? base : frame;
    FrameHeader h;
    if (!type->shapes || !type->getFrameHeader(shown, h))
        return 0;
    ScreenPos sc;
    sc.fromBoard(x, y);
    const int left = sc.x - h.hx - type->hotFootX;
    const int top = sc.y - h.hy - type->hotFootY;
    const int dx = screenX - left, dy = screenY - top;
    if (dx < 0 || dy < 0)
        return 0;
    if (type->typeFlags & TYPE_FLAG_OPAQUE_COLLIDE)
        return dx < h.w && dy < h.h;

    DrawTargetSave saved;
    saved.redirectToTestBuffer();
    if (!(stateFlags & sfOVDRAW))
        ::drawShape(type->shapes, frame, h.hx, h.hy);
    else
    {
        if (base != -1)
            ::drawShape(type->shapes, base, h.hx, h.hy);
        drawExtra(h.hx, h.hy);
    }
    // Drawing at (hx, hy) puts the frame's corner at (0, 0), so dx and dy index the buffer
    // directly. The bounds are tested first; a point 200 or more pixels in counts as a miss.
    const bool hit = dx < TEST_BUFFER_WIDTH && dy < TEST_BUFFER_HEIGHT && testBuffer[dy * TEST_BUFFER_WIDTH + dx] != 255;
    saved.restore();
    return hit;
}
