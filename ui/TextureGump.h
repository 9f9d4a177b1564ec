/// @file Panels: a rectangle faced with a tiled frame of a type's shape, a solid or a
/// stippled colour, and bevelled on up to four sides; the panel gump and the framed
/// panel with its four corner pieces that dialogs are built on.
#pragma once

#include "ui/Gump.h"

#include <cstdint>

// --- Panel flags ---------------------------------------------------------------------------

inline constexpr uint32_t TF_COLOUR_MASK = 0xFF;     ///< palette index of a filled or stippled face
inline constexpr uint32_t TF_SUNKEN = 0x40000;       ///< the two edge shades change places
inline constexpr uint32_t TF_BRIGHTEN = 0x80000;     ///< the texture through the brightening table
inline constexpr uint32_t TF_DARKEN = 0x100000;      ///< the texture through the darkening table (not with TF_BRIGHTEN)
inline constexpr uint32_t TF_BOTTOM = 0x200000;
inline constexpr uint32_t TF_RIGHT = 0x400000;
inline constexpr uint32_t TF_TOP = 0x800000;
inline constexpr uint32_t TF_LEFT = 0x1000000;
inline constexpr uint32_t TF_TEXTURED = 0x2000000;   ///< the face is the texture
inline constexpr uint32_t TF_FILL = 0x4000000;       ///< the face is the colour
inline constexpr uint32_t TF_STIPPLE = 0x8000000;    ///< the colour on the pixels whose screen x + y is odd
inline constexpr uint32_t TF_EDGES = TF_BOTTOM | TF_RIGHT | TF_TOP | TF_LEFT;
inline constexpr uint32_t TF_FACES = TF_TEXTURED | TF_FILL | TF_STIPPLE;
/// Textured with all four edges, raised and sunken.
inline constexpr uint32_t TF_RAISED_PANEL = TF_TEXTURED | TF_EDGES;
inline constexpr uint32_t TF_SUNKEN_PANEL = TF_RAISED_PANEL | TF_SUNKEN;

// --- Panel defaults ------------------------------------------------------------------------

/// The texture type of framed panels and most textured ones (0 until the game screen
/// sets the interface stock's type), their frame, and the frame of menus and text-button
/// faces within the same type.
extern int defaultPanelType;
extern int defaultPanelFrame;
extern int menuPanelFrame;

/// Classes of the panel gumps.
inline constexpr int GUMP_TYPE_TEXTURE = 35;
inline constexpr int GUMP_TYPE_FRAMED = 57;

/// Covers the screen rectangle (right and bottom exclusive) with copies of the frame on
/// a grid anchored at screen (0, 0) whose step is the frame's size less one, so that
/// neighbouring copies overlap by a pixel and adjoining panels line up. TF_BRIGHTEN or
/// TF_DARKEN in flags draws the copies through that table. A frame 1 pixel wide or high,
/// or a type without shapes, draws nothing.
void tileTexture(int left, int top, int right, int bottom, uint32_t flags, int textureType, int textureFrame);
/// Paints a panel on a screen rectangle: the face the flags choose (stipple before fill
/// before texture), then a textured panel's 2-pixel edge strips (light left and top, dark
/// right and bottom, the other way round when sunken), or a coloured or faceless panel's
/// one-pixel white and grey edge lines.
void drawPanel(int left, int top, int right, int bottom, uint32_t panelFlags, int textureType, int textureFrame);

/// A gump that paints a panel over its rectangle.
class TextureGump : public Gump
{
public:
    /// textureType 0: no texture (a textured face then draws nothing).
    TextureGump(float w, float h, uint32_t panelFlags, int gumpFlags, int textureType, int textureFrame);

    /// Makes the face the texture: frame of textureType (0 keeps the type in use, which
    /// must not be 0 then).
    void setTexture(int textureType, int textureFrame);
    void paint() override;

    const uint8_t* textureShape = nullptr; ///< the texture type's shapes
    int textureW = 0, textureH = 0;        ///< the frame's size in pixels
    int textureType = 0;
    int textureFrame = 0;
    uint32_t panelFlags = 0;

protected:
    TextureGump(int gumpType, float w, float h, uint32_t panelFlags, int gumpFlags, int textureType, int textureFrame);

private:
    void readTexture();
};

/// A raised textured panel in the default panel texture with the interface stock's four
/// corner pieces over its corners; the base of dialogs and message boxes.
class FramedGump : public TextureGump
{
public:
    FramedGump(float w, float h);

    void paint() override;
    /// The painted box (below) marked dirty.
    void invalidate(int arg = 0) override;
    /// The rectangle widened by at least 1 left and above and 3 right and below, and as
    /// far as the corner pieces' frames reach.
    GumpRect paintedRect() override;

    const uint8_t* cornerShape = nullptr;
    int cornerType = 0;
    int cornerBaseFrame = 0; ///< the first frame of the corner group: top-left, top-right, bottom-right, bottom-left
    /// How far the painted box reaches beyond the rectangle: left, above, right, below
    /// (read from the pieces' frames when the panel is made).
    int cornerReach[4] = {};

protected:
    FramedGump(int gumpType, float w, float h);

private:
    void readCornerReach();
};

/// The first frame of a frame group (letter 'A'..'P') of a type, -1 when it has none.
int firstFrameOfGroup(int typeNum, char letter);
