/// @file Pictures and background pictures.
#include "ui/PictureGump.h"

#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "display/Screen.h"
#include "display/ShapeTable.h"
#include "display/VFXDraw.h"
#include "display/gifReader.h"
#include "display/playerColors.h"
#include "net/Player.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"

#include <cstdlib>

namespace
{

constexpr int32_t ESCAPE = 0x1B;
/// Where the drop shadow lies from the picture, at unit scale and scaled.
constexpr int SHADOW_DX = 5, SHADOW_DY = 4, SCALED_SHADOW_DY = 5;

int32_t fixed16(float s)
{
    // Scales are passed to the shape calls as 16.16 fixed point: 1.0 becomes 65536 and 0.5 becomes
    // 32768.
    return int32_t(s * 65536.0f);
}

} // namespace

PictureGump::PictureGump(int pictureType, int pictureFrame, uint32_t flagsOfPicture)
    : Gump(GUMP_TYPE_PICTURE, 0, 0, GF_SHOWN)
{
    setPicture(pictureType, pictureFrame, flagsOfPicture);
}

void PictureGump::setPicture(int pictureType, int pictureFrame, uint32_t flagsOfPicture)
{
    type = pictureType;
    frame = pictureFrame;
    pictureFlags = flagsOfPicture;
    const RiftType* t = (type > 0 && type < numTypes) ? getType(type) : nullptr;
    // A type out of range or without shapes yields an empty header, so the gump gets size 0 and
    // paint draws nothing.
    const FrameHeader f = t && t->shapes ? readFrameHeader(t->shapes, frame) : FrameHeader{};
    // The offset leads from the gump's position to the drawing point: hx 10 with a hot foot of 4
    // gives 6. It is stored unscaled, so paint and hitTest both multiply it by the scale.
    offsetX = float(f.hx - (t ? t->hotFootX : 0));
    offsetY = float(f.hy - (t ? t->hotFootY : 0));
    setSize(f.w, f.h);
}

bool PictureGump::hitTest(int px, int py) const
{
    const uint8_t* shapes = (type > 0 && type < numTypes) ? getType(type)->shapes : nullptr;
    if (!shapes)
        return false;
    // The test uses x and y and not the screen position, so the point must be in the same
    // coordinates as they are.
    return shapeHitTest(px, py, shapes, frame, int(x + offsetX * scale), int(y + offsetY * scale), 0, fixed16(scale),
                        fixed16(scale));
}

void PictureGump::paint()
{
    if (type <= 0 || type >= numTypes)
        return;
    const uint8_t* shapes = getType(type)->shapes;
    if (!shapes)
        return;
    int x0, y0;
    screenPos(x0, y0);
    const float s = scale;
    const bool unit = s == 1.0f;
    const int px = int(float(x0) + offsetX * s), py = int(float(y0) + offsetY * s);
    auto drawThrough = [&](const uint8_t* table, int dx, int dy) {
        // The table is set right before each draw because the shadow and the picture need
        // different ones.
        setTranslationTable(table);
        if (unit)
            drawShapeTranslated(shapes, frame, dx, dy);
        else
            drawShapeScaledTranslated(shapes, frame, dx, dy, 0, fixed16(s), fixed16(s));
    };
    // The shadow is drawn first so that the picture covers it. Its distance is not scaled: at
    // scale 2, x0 100 and offset 6, the shadow starts at 117 and the picture at 112.
    if (pictureFlags & PICTURE_DROP_SHADOW)
    {
        if (unit)
            drawThrough(DROP_SHADOW_TABLE, x0 + SHADOW_DX + int(offsetX), y0 + SHADOW_DY + int(offsetY));
        else
            drawThrough(DROP_SHADOW_TABLE, int(float(x0 + SHADOW_DX) + offsetX * s),
                        int(float(y0 + SCALED_SHADOW_DY) + offsetY * s));
    }
    if (pictureFlags & (PICTURE_DARK | PICTURE_HIGHLIGHT))
    {
        // Dark wins when both flags are set, and the return keeps player colours from being
        // applied as well.
        drawThrough((pictureFlags & PICTURE_DARK) ? DARKENING_TABLE : HIGHLIGHT_TABLE, px, py);
        return;
    }
    const uint8_t* colours = nullptr;
    if (!(pictureFlags & PICTURE_NO_PLAYER_COLOURS) && myPlayerId() > 0)
        colours = ownerColorRow(type, myPlayerId());
    if (colours)
        drawThrough(colours, px, py);
    else if (unit)
        drawShape(shapes, frame, px, py);
    else
        drawShapeScaled(shapes, frame, px, py, 0, fixed16(s), fixed16(s));
}

// --- BackgroundGump ---------------------------------------------------------------------------

BackgroundGump::BackgroundGump(const char* screenName) : Gump(GUMP_TYPE_PICTURE, 0, 0, GF_SHOWN)
{
    const char* name = getConfigString("BackgroundGifSpec", screenName);
    // Without a name or a file the image stays null and the size 0, so paint does nothing.
    if (!*name || findFileLocation(name) == 0)
        return;
    image = loadGifImage(name, &imageW, &imageH);
    if (image)
        setSize(float(imageW), float(imageH));
}

BackgroundGump::~BackgroundGump()
{
    // The gump owns the pixel buffer, which has to come from malloc to be released this way;
    // freeing null does nothing.
    std::free(image);
}

void BackgroundGump::setCommand(int commandId, int cx, int cy)
{
    command = commandId;
    commandX = cx;
    commandY = cy;
    // The constructor sets only GF_SHOWN, so the input flags arrive together with the command.
    flags |= GF_MOUSE | GF_KEYS;
}

void BackgroundGump::paint()
{
    if (!image)
        return;
    int x0, y0;
    screenPos(x0, y0);
    screenBltFromBuffer(x0, y0, image, imageW, 0, 0, imageW, imageH);
}

int BackgroundGump::handleEvent(const InputEvent& event, int px, int py)
{
    const int32_t plain = event.code & EVENT_WITHOUT_MODIFIERS;
    // Releases are excluded so that one click posts the command once, and command events so that
    // none is mistaken for a key. Modifiers are masked off, so Shift with Escape works too.
    const bool press = !(event.code & IE_RELEASE) && !(event.code & COMMAND_BIT);
    if (command && press && (plain == ESCAPE || plain == IE_LEFT_BUTTON || plain == IE_RIGHT_BUTTON))
    {
        postEvent(command, commandX, commandY);
        return 1;
    }
    return Gump::handleEvent(event, px, py);
}
