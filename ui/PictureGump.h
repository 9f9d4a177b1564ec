/// @file Pictures: one frame of a type's shape as a gump, drawn dark, highlighted, with
/// a drop shadow or in the local player's colours; and the full-screen background
/// picture of a screen, which can post a command when it is clicked.
#pragma once

#include "ui/Gump.h"

#include <cstdint>

/// PictureGump::pictureFlags.
inline constexpr uint32_t PICTURE_DARK = 0x1;             ///< through the darkening table
inline constexpr uint32_t PICTURE_HIGHLIGHT = 0x2;        ///< through the highlight table
inline constexpr uint32_t PICTURE_DROP_SHADOW = 0x4;      ///< a black copy below and to the right first
inline constexpr uint32_t PICTURE_NO_PLAYER_COLOURS = 0x8; ///< never in the local player's colours

/// Class of the picture and background gumps.
inline constexpr int GUMP_TYPE_PICTURE = 3;

class PictureGump : public Gump
{
public:
    PictureGump(int type, int frame, uint32_t pictureFlags);

    /// Takes the picture's size and drawing offsets from the frame.
    void setPicture(int type, int frame, uint32_t pictureFlags);
    /// True when the picture, at the gump's scale, has a pixel at (px, py) of the
    /// parent's coordinates.
    bool hitTest(int px, int py) const;
    void paint() override;

    int type = 0;
    int frame = 0;
    uint32_t pictureFlags = 0;
    float offsetX = 0, offsetY = 0; ///< the frame's hot spot less the type's shape offset
};

/// The picture that the setting "BackgroundGifSpec" names for a screen, at its own size.
class BackgroundGump : public Gump
{
public:
    explicit BackgroundGump(const char* screenName);
    ~BackgroundGump() override;

    /// A press of Escape or of either mouse button posts the command with x and y.
    void setCommand(int commandId, int commandX, int commandY);
    void paint() override;
    int handleEvent(const InputEvent& event, int px, int py) override;

    int command = 0; ///< 0: none
    int commandX = 0, commandY = 0;
    uint8_t* image = nullptr; ///< width x height pixels, or null when none was found
    int imageW = 0, imageH = 0;
};
