/// @file The world's side of shapeToBuffer: a squid's frame, base frame, type shapes and
/// extra drawing, read from the squid table.
#include "display/ShapeToBuffer.h"

#include "world/MainSquid.h"
#include "world/squidTable.h"

namespace
{

void drawSquidExtra(int sid, int x, int y)
{
    if (MainSquid* s = getMainSquid(sid))
        s->drawExtra(x, y);
}

} // namespace

bool describeWorldSquid(int sid, SquidPicture& out)
{
    MainSquid* s = getMainSquid(sid);
    if (!s || s->isFree())
        return false;
    const RiftType* t = s->getRiftType();
    if (!t || !t->shapes)
        return false;
    out.shapes = t->shapes;
    out.frame = s->getFrame();
    out.numFrames = t->numFrames;
    out.overrideDraw = (s->stateFlags & sfOVDRAW) != 0;
    out.baseFrame = out.overrideDraw ? s->getBaseFrame() : -1;
    out.colourRow = shapeToBufferHooks.ownerColours
                        ? shapeToBufferHooks.ownerColours(t->getTypeNum(), s->getOwner())
                        : nullptr;
    out.shapeOffsetX = t->hotFootX;
    out.shapeOffsetY = t->hotFootY;
    out.drawExtra = drawSquidExtra;
    return true;
}
