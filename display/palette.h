/// @file The 256-entry palette of the display: the working, current and logical
/// palettes, palette files (".col"), application to the display, nearest colours and
/// the named colours derived after every load.
#pragma once

#include <cstdint>

inline constexpr int PALETTE_ENTRIES = 256;
/// Flags of a logical palette entry.
inline constexpr uint8_t PC_NOCOLLAPSE = 0x04;
inline constexpr int LOGICAL_PALETTE_VERSION = 0x300;

/// One entry of the logical palette.
struct LogPaletteEntry
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
};

/// The logical palette: the colours the display shows and findNearestColor searches.
extern LogPaletteEntry logicalPalette[PALETTE_ENTRIES];
/// Set by the first palette load.
extern int paletteLoaded;

/// Reads a palette file (776 bytes: an 8-byte header and 256 red, green, blue
/// triplets; 1024 bytes: 256 blue, green, red, spare quads), applies it and derives the
/// named colours. With blackOutFirst the screen goes black before the colours change.
/// A file of another length keeps the colours; a file found nowhere throws
/// EX_UNABLE_TO_OPEN_FILE.
void loadPalette(const char* fileName, int blackOutFirst = 0);
/// Sets count entries from start (4 bytes each: blue, green, red, spare; null: the
/// working palette); entry 0 is always black and 255 white. With apply they become the
/// current palette and the display shows them at once. count 0 means all 256.
void setPalette(int start, int count, const uint8_t* colours, int apply);
/// Copies count entries of the current palette from start (4 bytes each, as above).
void getPaletteEntries(int start, int count, uint8_t* destination);
/// The palette index nearest to the colour by squared distance; ties keep the lower index.
int findNearestColor(int red, int green, int blue);
/// Whether the display maps every index to itself (always, on this platform).
bool isIdentityPalette();

/// Every palette black and forgotten (start-up of the screen).
void resetPalettes();
/// The current palette copied into the working palette (before a mode change).
void copyCurrentToWorkingPalette();
/// Changes of the applied palette so far; pictures converted through it compare this.
int paletteVersion();

// Named colours: palette indices nearest to fixed colours, recomputed on every load.
extern int colorBlack, colorRed, colorGreen, colorBlue, colorMagenta, colorYellow, colorOrange, colorWhite,
    colorGrey, colorTan, colorLeafGreen, colorPaleCyan, colorCream, colorSand, colorPaleYellow, colorPaleGrey,
    colorDarkGrey, colorIvory, colorCharcoal, colorStone, colorPanelWhite, colorDarkBrown, colorSlate;
inline constexpr int NUM_META_COLORS = 8;
extern int metaDarkColors[NUM_META_COLORS];
extern int metaLightColors[NUM_META_COLORS];
/// Debug drawing takes colour n as debugColors[n % NUM_DEBUG_COLORS].
inline constexpr int NUM_DEBUG_COLORS = 9;
extern int debugColors[NUM_DEBUG_COLORS];
/// Background colour per music mood.
inline constexpr int NUM_MOOD_COLORS = 5;
extern int moodBackgroundColors[NUM_MOOD_COLORS];
/// Recomputes every named colour from the logical palette.
void computeNamedColors();
