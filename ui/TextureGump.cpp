/// @file Panels: texture tiling on the screen grid, the panel painter with its faces and
/// bevels, the panel gump and the framed panel with its corner pieces.
#include "ui/TextureGump.h"

#include "core/mxassert.h"
#include "display/Renderer.h"
#include "display/Screen.h"
#include "display/ShapeTable.h"
#include "display/VFXDraw.h"
#include "display/palette.h"
#include "display/playerColors.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"

#include <algorithm>

// Paints rectangular panels with a stippled, filled or textured face and optional bevelled edges.
// drawPanel picks the face and lets tileTexture lay both the texture and its brightened or
// darkened edge strips. TextureGump keeps the type, frame and flags and passes them to drawPanel
// when painted. FramedGump adds four corner pieces that reach outside the panel, so it works out
// their reach at construction and widens the area it invalidates.
int defaultPanelType = 0;
int defaultPanelFrame = 0;
int menuPanelFrame = 1;

namespace
{

/// Depth of an edge strip.
constexpr int EDGE_STRIP = 2;
/// How far the corner pieces reach beyond the panel: left and above, right and below.
constexpr int CORNER_MARGIN_BEFORE = 1;
constexpr int CORNER_MARGIN_AFTER = 3;

// Rounds towards minus infinity, where C++ division rounds towards zero: -7 by 4 gives -2, not -1.
// Panels that start left of or above the screen's origin need this to begin on the right tile.
int floorDiv(int a, int b)
{
    const int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Null stands for no texture: type 0 and numbers outside the type table give it, and callers test
// for it.
const uint8_t* shapesOf(int typeNum)
{
    if (typeNum <= 0 || typeNum >= numTypes)
        return nullptr;
    return getType(typeNum)->shapes;
}

} // namespace

// The letter is an index from 'A', so 'I' reads entry 8. A bad type or letter gives -1.
int firstFrameOfGroup(int typeNum, char letter)
{
    if (typeNum <= 0 || typeNum >= numTypes || letter < 'A' || letter >= 'A' + numOrientationLetters)
        return -1;
    return getType(typeNum)->firstFrameOf[letter - 'A'];
}

void tileTexture(int left, int top, int right, int bottom, uint32_t flags, int textureType, int textureFrame)
{
    const uint8_t* shapes = shapesOf(textureType);
    if (!shapes)
        return;
    const FrameHeader frame = readFrameHeader(shapes, textureFrame);
    const int w = frame.w, h = frame.h;
    // The steps below are one less than the size, so a frame one pixel wide or high would divide
    // by zero.
    if (w <= 1 || h <= 1)
        return;
    ClipSaver clip(ScreenRect{left, top, right, bottom}, true);
    const ScreenRect area = clipRect;
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    const bool translated = (flags & (TF_BRIGHTEN | TF_DARKEN)) != 0;
    if (translated)
        setTranslationTable((flags & TF_BRIGHTEN) ? BRIGHTENING_TABLE : DARKENING_TABLE);

    // Copies overlap by one pixel and start at multiples of the step from the screen's origin, not
    // the panel's, so neighbouring areas join without a seam. With w 65, left 100 and right 300,
    // the step is 64, the first column 1 and lastX 64 * (1 + 3 + 2) = 384; with a hot spot of 0,
    // the copies at 320 and 384 are skipped.
    const int stepX = w - 1, stepY = h - 1;
    const int firstColumn = floorDiv(left, stepX), firstRow = floorDiv(top, stepY);
    const int lastX = stepX * (firstColumn + floorDiv(right - left, stepX) + 2);
    const int lastY = stepY * (firstRow + floorDiv(bottom - top, stepY) + 2);
    for (int y = stepY * firstRow; y <= lastY; y += stepY)
    {
        // A copy outside the clip would change no pixel: it is skipped.
        if (y - frame.hy >= area.bottom || y - frame.hy + h <= area.top)
            continue;
        for (int x = stepX * firstColumn; x <= lastX; x += stepX)
        {
            if (x - frame.hx >= area.right || x - frame.hx + w <= area.left)
                continue;
            if (translated)
                drawShapeTranslated(shapes, textureFrame, x, y);
            else
                drawShape(shapes, textureFrame, x, y);
        }
    }
}

// Of several face flags, stipple wins over fill and fill over texture. With none of them, only the
// edge lines are drawn.
void drawPanel(int left, int top, int right, int bottom, uint32_t panelFlags, int textureType, int textureFrame)
{
    const int colour = int(panelFlags & TF_COLOUR_MASK);
    if (panelFlags & TF_STIPPLE)
        fillRectStippled(left, top, right, bottom, colour);
    else if (panelFlags & TF_FILL)
        fillRect(left, top, right, bottom, colour);
    else if (panelFlags & TF_TEXTURED)
    {
        tileTexture(left, top, right, bottom, panelFlags, textureType, textureFrame);
        const bool sunken = (panelFlags & TF_SUNKEN) != 0;
        // The strips tile the same texture again in another brightness. As the tiling follows the
        // screen grid, their pattern continues that of the face. A sunken panel swaps the light
        // and dark sides.
        const uint32_t light = panelFlags | (sunken ? TF_DARKEN : TF_BRIGHTEN);
        const uint32_t dark = panelFlags | (sunken ? TF_BRIGHTEN : TF_DARKEN);
        // Later strips cover earlier ones at the corners.
        if (panelFlags & TF_LEFT)
            tileTexture(left, top, left + EDGE_STRIP, bottom, light, textureType, textureFrame);
        if (panelFlags & TF_RIGHT)
            tileTexture(right - EDGE_STRIP, top, right, bottom, dark, textureType, textureFrame);
        if (panelFlags & TF_TOP)
            tileTexture(left, top, right, top + EDGE_STRIP, light, textureType, textureFrame);
        if (panelFlags & TF_BOTTOM)
            tileTexture(left, bottom - EDGE_STRIP, right, bottom, dark, textureType, textureFrame);
        return;
    }
    // Coloured and faceless panels: one-pixel lines on the outermost rows and columns.
    const int lightColour = findNearestColor(255, 255, 255), darkColour = findNearestColor(128, 128, 128);
    // right and bottom lie just outside the panel: from left 10 to right 50, the lines run on
    // columns 10 and 49.
    if (panelFlags & TF_LEFT)
        drawLine(left, top, left, bottom - 1, lightColour);
    if (panelFlags & TF_TOP)
        drawLine(left, top, right - 1, top, lightColour);
    if (panelFlags & TF_RIGHT)
        drawLine(right - 1, top, right - 1, bottom - 1, darkColour);
    if (panelFlags & TF_BOTTOM)
        drawLine(left, bottom - 1, right - 1, bottom - 1, darkColour);
}

// --- TextureGump ------------------------------------------------------------------------------

TextureGump::TextureGump(float w, float h, uint32_t flags, int gumpFlags, int type, int frame)
    : TextureGump(GUMP_TYPE_TEXTURE, w, h, flags, gumpFlags, type, frame)
{
}

TextureGump::TextureGump(int gumpClass, float w, float h, uint32_t flags, int gumpFlags, int type, int frame)
    : Gump(gumpClass, w, h, gumpFlags), textureType(type), textureFrame(frame), panelFlags(flags)
{
    readTexture();
}

// Must run again whenever textureType or textureFrame changes, or the stored shape and size
// describe the former texture. Without a texture the size is 0.
void TextureGump::readTexture()
{
    textureShape = shapesOf(textureType);
    textureW = textureH = 0;
    if (!textureShape)
        return;
    const FrameHeader frame = readFrameHeader(textureShape, textureFrame);
    textureW = frame.w;
    textureH = frame.h;
}

// Type 0 keeps the present type and changes only the frame, so it is refused while no type is set.
// The bevel flags stay as they are.
void TextureGump::setTexture(int type, int frame)
{
    if (!MX_ASSERT_TEXT(!(textureType == 0 && type == 0), "!(_textureType == 0 && textureType == 0)"))
        return;
    panelFlags = (panelFlags & ~TF_FACES) | TF_TEXTURED;
    if (type != 0)
        textureType = type;
    textureFrame = frame;
    readTexture();
}

void TextureGump::paint()
{
    const GumpRect r = screenRect();
    drawPanel(r.left, r.top, r.right, r.bottom, panelFlags, textureType, textureFrame);
}

// --- FramedGump -------------------------------------------------------------------------------

FramedGump::FramedGump(float w, float h) : FramedGump(GUMP_TYPE_FRAMED, w, h) {}

// The corner type is taken from fortGumpType once, at construction. A missing group 'I' gives -1,
// which is raised to frame 0.
FramedGump::FramedGump(int gumpClass, float w, float h)
    : TextureGump(gumpClass, w, h, TF_RAISED_PANEL, GF_SHOWN, defaultPanelType, defaultPanelFrame),
      cornerShape(shapesOf(fortGumpType)), cornerType(fortGumpType),
      cornerBaseFrame(std::max(0, firstFrameOfGroup(fortGumpType, 'I')))
{
    readCornerReach();
}

void FramedGump::paint()
{
    TextureGump::paint();
    if (!cornerShape)
        return;
    int x0, y0;
    screenPos(x0, y0);
    const int x1 = int(float(x0) + displayWidth), y1 = int(float(y0) + displayHeight);
    // Clockwise from the top left. The frames follow the same order, and readCornerReach depends
    // on it.
    const int corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i)
        drawShape(cornerShape, cornerBaseFrame + i, corners[i][0], corners[i][1]);
}

// Covers the corner pieces as well as the panel; otherwise their outer parts would stay on the
// screen when the box moves or goes.
void FramedGump::invalidate(int)
{
    if (!isShownDeep())
        return;
    const GumpRect r = paintedRect();
    invalidateRect(r.left, r.top, r.right - r.left, r.bottom - r.top, 0);
}

// With the smallest reach, a panel from 100 to 200 across is painted from 99 to 203.
GumpRect FramedGump::paintedRect()
{
    int x0, y0;
    screenPos(x0, y0);
    const int x1 = int(float(x0) + displayWidth), y1 = int(float(y0) + displayHeight);
    return GumpRect{x0 - cornerReach[0], y0 - cornerReach[1], x1 + cornerReach[2], y1 + cornerReach[3]};
}

void FramedGump::readCornerReach()
{
    cornerReach[0] = cornerReach[1] = CORNER_MARGIN_BEFORE;
    cornerReach[2] = cornerReach[3] = CORNER_MARGIN_AFTER;
    if (!cornerShape)
        return;
    // The pieces are drawn by their hot spots at the corners (top-left, top-right,
    // bottom-right, bottom-left) and may reach further than the margins say.
    const int frames = shapeTableCount(cornerShape);
    for (int i = 0; i < 4 && cornerBaseFrame + i < frames; ++i)
    {
        const FrameHeader h = readFrameHeader(cornerShape, cornerBaseFrame + i);
        const bool right = i == 1 || i == 2, bottom = i >= 2;
        // Extents measured from the hot spot, which lies on the panel's corner. A top-left piece
        // of 12 x 12 with its hot spot at 4, 4 raises the left reach from 1 to 4; its term for the
        // right side is -4 and leaves the margin of 3.
        const int before = h.hx, above = h.hy, after = h.w - h.hx, below = h.h - h.hy;
        cornerReach[0] = std::max(cornerReach[0], right ? -after : before);
        cornerReach[1] = std::max(cornerReach[1], bottom ? -below : above);
        cornerReach[2] = std::max(cornerReach[2], right ? after : -before);
        cornerReach[3] = std::max(cornerReach[3], bottom ? below : -above);
    }
}
