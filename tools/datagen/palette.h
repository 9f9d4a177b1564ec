/// @file The game palettes: one index layout shared by every palette, built around the
/// indices the program fixes, and its variants per mode and weather.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct Rgb
{
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

using Palette = std::array<Rgb, 256>;

/// A run of palette indices ordered from dark to light, used to shade one material.
struct Ramp
{
    std::vector<uint8_t> index;

    /// The index for a brightness in 0..1 (clamped).
    uint8_t at(double brightness) const;
    uint8_t darkest() const { return index.front(); }
    uint8_t lightest() const { return index.back(); }
    int size() const { return int(index.size()); }
};

/// Materials the pictures are painted with (indices are the same in every palette).
enum class Material : int
{
    Team,      ///< 238..244 and 245: recoloured into the owner's colour slot
    Sky,       ///< 228..245 as the sky and cloud gradient
    Sand,      ///< island top (re-tinted by owner when banners are off)
    Earth,     ///< island cliffs and hanging rock (re-tinted likewise)
    Rock,      ///< dark island rock (re-tinted likewise)
    Moss,      ///< grass on the islands (re-tinted likewise)
    Stone,     ///< buildings
    Metal,
    Wood,
    Gold,      ///< sun pieces
    Wind,      ///< wind pieces: pale teal and white
    Water,     ///< rain pieces
    Storm,     ///< thunder pieces: indigo and violet
    Leaf,      ///< trees and plants
    Skin,
    Fire,      ///< (255,115,7) to (255,245,117)
    Ember,     ///< (185,0,0) to (255,195,6): fiery trails and embers
    Glow,      ///< (255,195,6) to (255,255,173)
    Frost,     ///< (0,0,255) to white: build particles, streaks, magic
    Ray,       ///< (129,154,81) to (223,255,154)
    Smoke,     ///< 77..88, light (old) to dark (new) reversed into dark to light
    BalloonSun,  ///< the sun balloon's re-tinted colours
    BalloonWind, ///< the wind balloon's re-tinted colours
    WindWalker,  ///< the wind walker's re-tinted colours
    Cloth,       ///< undyed cloth and paper
    Shadow,      ///< ground shadows
    Count
};

/// The ramp of a material in the shared layout.
const Ramp& materialRamp(Material m);

/// One slot's eight indices (entry 0 the main colour), as the colour tables use them.
const std::array<uint8_t, 8>& slotRamp(int slot); // slot 1..8

/// A near-white that is never transparent in scaled draws (255 is).
constexpr uint8_t HIGHLIGHT_INDEX = 254;
/// The transparent colour of every picture the generator encodes.
constexpr uint8_t TRANSPARENT_INDEX = 255;

/// The palettes the data set ships, by file name without ".col".
struct PaletteFile
{
    std::string name;
    Palette colours;
};
std::vector<PaletteFile> buildPalettes();

/// The layout with the colours of the fort palette (the one pictures are drawn for).
const Palette& basePalette();

/// Index nearest to a colour by squared distance, the lower index on a tie (the
/// program's own rule), over the base palette.
int nearestIndex(const Palette& palette, Rgb colour);

/// A 776-byte palette file: 8-byte header, then 256 entries of red, green, blue.
std::vector<uint8_t> encodePaletteFile(const Palette& palette);

/// Lightness (max + min) / 2 of an entry, 0..1.
double lightness(Rgb c);

} // namespace datagen
