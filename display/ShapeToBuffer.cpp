/// @file shapeToBuffer: the frame (or base frame and extra drawing) at the view zoom,
/// through the owner's colours.
#include "display/ShapeToBuffer.h"

#include "display/Raster.h"
#include "display/RasterTarget.h"
#include "display/ShapeTable.h"
#include "display/VFXDraw.h"

#include <cstdlib>
#include <cstring>

// Renders one squid's picture into a new malloc block of palette bytes that the caller frees.
// shapeToBuffer asks the hooks for the squid's description and the view zoom; drawSquidPicture
// then sizes the block from the frame header, makes it the drawing target and draws into it
// through drawFrame. Whatever cannot be drawn ends in the small placeholder block instead.
ShapeToBufferHooks shapeToBufferHooks;

namespace
{

constexpr int PLACEHOLDER_SIZE = 8;

uint8_t* placeholder(int* width, int* height, int* hotX, int* hotY)
{
    *width = *height = PLACEHOLDER_SIZE;
    *hotX = *hotY = PLACEHOLDER_SIZE / 2;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(PLACEHOLDER_SIZE * PLACEHOLDER_SIZE));
    if (block)
        std::memset(block, 255, PLACEHOLDER_SIZE * PLACEHOLDER_SIZE);
    return block;
}

// The product is taken in 64 bits so that it cannot overflow before the shift. The shift rounds
// down, not towards zero: at zoom 0x8000 (one half) 3 becomes 1 and -3 becomes -2.
int scaled(int value, int32_t zoom)
{
    return int((int64_t(value) * zoom) >> 16);
}

/// One frame with its hot spot at (x, y) of the current target, through the owner's
/// colours when there are any, scaled when the zoom is not 1.0.
void drawFrame(const SquidPicture& p, int frame, int x, int y, int32_t zoom)
{
    // drawSquidPicture checks only the current frame, so this is the range test for baseFrame.
    if (frame < 0 || frame >= shapeTableCount(p.shapes))
        return;
    // The translated draws take no table argument, so the row must be set before them.
    if (p.colourRow)
        setTranslationTable(p.colourRow);
    if (zoom == RASTER_UNIT_SCALE)
    {
        if (p.colourRow)
            drawShapeTranslated(p.shapes, frame, x, y);
        else
            drawShape(p.shapes, frame, x, y);
    }
    else if (p.colourRow)
    {
        drawShapeScaledTranslated(p.shapes, frame, x, y, 0, zoom, zoom);
    }
    else
    {
        drawShapeScaled(p.shapes, frame, x, y, 0, zoom, zoom);
    }
}

} // namespace

uint8_t* drawSquidPicture(int sid, const SquidPicture& p, int32_t zoom, int* width, int* height,
                          int* hotX, int* hotY)
{
    if (!p.shapes || p.frame < 0 || p.frame >= p.numFrames || p.frame >= shapeTableCount(p.shapes))
        return placeholder(width, height, hotX, hotY);
    // Size and hot spot come from the current frame even when overrideDraw shows the base frame.
    const FrameHeader f = readFrameHeader(p.shapes, p.frame);
    const int w = scaled(f.w, zoom), h = scaled(f.h, zoom);
    // A low zoom can shrink a side to nothing: 1 pixel at zoom 0x8000 scales to 0.
    if (w <= 0 || h <= 0)
        return placeholder(width, height, hotX, hotY);
    uint8_t* block = static_cast<uint8_t*>(std::malloc(size_t(w) * size_t(h)));
    if (!block)
        return placeholder(width, height, hotX, hotY);
    std::memset(block, 255, size_t(w) * size_t(h));
    const int hx = scaled(f.hx, zoom), hy = scaled(f.hy, zoom);
    {
        // The inner scope ends the saver's life as soon as the drawing is done.
        RasterTargetSaver target(block, w, h);
        // An override-draw squid shows its base frame (in its owner's colours too).
        if (p.overrideDraw)
        {
            if (p.baseFrame != -1)
                drawFrame(p, p.baseFrame, hx, hy, zoom);
            if (p.drawExtra)
                p.drawExtra(sid, hx, hy);
        }
        else
        {
            drawFrame(p, p.frame, hx, hy, zoom);
        }
    }
    *width = w;
    *height = h;
    *hotX = hx + scaled(p.shapeOffsetX, zoom);
    *hotY = hy + scaled(p.shapeOffsetY, zoom);
    return block;
}

uint8_t* shapeToBuffer(int sid, int* width, int* height, int* hotX, int* hotY)
{
    SquidPicture picture;
    if (!shapeToBufferHooks.describeSquid || !shapeToBufferHooks.describeSquid(sid, picture))
        return placeholder(width, height, hotX, hotY);
    const int32_t zoom = shapeToBufferHooks.viewZoom ? shapeToBufferHooks.viewZoom() : RASTER_UNIT_SCALE;
    return drawSquidPicture(sid, picture, zoom, width, height, hotX, hotY);
}
