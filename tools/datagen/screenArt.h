/// @file The full pictures of the data set: the tiling cloud sky, the two title
/// pictures with their palettes, the screen backdrops, the splash and the icons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/palette.h"

namespace datagen {

constexpr int CLOUD_SIZE = 512;
constexpr uint8_t CLOUD_LOW = 228;  ///< darkest sky index of the clouds
constexpr uint8_t CLOUD_HIGH = 245; ///< brightest
constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 480;

/// 512 x 512 indices in CLOUD_LOW..CLOUD_HIGH that tile seamlessly in both directions.
std::vector<uint8_t> cloudPicture();

/// A 640 x 480 picture and the palette it is drawn in.
struct ScreenPicture
{
    std::string name; ///< file name without extension
    std::vector<uint8_t> pixels;
    Palette palette;
};

/// "title0" and "title6", each with its own palette (written as "title00.col" and
/// "title06.col").
std::vector<ScreenPicture> titlePictures();
/// The frames of the intro movie: the day title scene faded in from black, its two
/// islands rising into place, the title, and a fade to black.
std::vector<ScreenPicture> introFrames(int count);
/// A backdrop in the game palette: "victory", "defeat", "titleMenu", "splash", or a
/// won technology (theme 0 wind, 1 rain, 2 thunder, 3 sun) with its caption.
ScreenPicture backdrop(const std::string& name, int theme, const std::string& caption);

/// The program icon of size x size in the game palette (transparent 255), and the same
/// as RGBA bytes for the desktop.
std::vector<uint8_t> iconPicture(int size);
std::vector<uint8_t> iconRgba(int size);

} // namespace datagen
