/// @file Palette files, the three palettes, application to the display and the
/// nearest-colour search.
#include "display/palette.h"

#include "core/BaseFile.h"
#include "core/mxassert.h"
#include "core/trace.h"
#include "display/Screen.h"
#include "display/pointer.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Holds three colour tables and moves colours between them. loadPalette reads a file into the
// working palette, then setPalette copies that into the logical palette and, when applying, into
// the current palette and on to the window. findNearestColor searches the logical palette, while
// getPaletteEntries answers from the current one, so the two can differ after a call without
// apply.
LogPaletteEntry logicalPalette[PALETTE_ENTRIES];
int paletteLoaded = 0;

namespace
{

// 8 header bytes plus 256 entries of 3 bytes make 776; the other layout is 256 entries of 4 bytes,
// 1024, with no header.
constexpr int PALETTE_FILE_RGB = 776;
constexpr int PALETTE_FILE_QUADS = 1024;
constexpr int PALETTE_RGB_HEADER = 8;

// Both byte tables hold four bytes an entry in the order blue, green, red, zero.
uint8_t workingPalette[PALETTE_ENTRIES * 4];
uint8_t currentPalette[PALETTE_ENTRIES * 4];
// Grows with each applied setPalette, so a caller can compare paletteVersion values to notice a
// change; resetPalettes leaves it alone.
int appliedChanges = 0;

/// The palette file's colours into the working palette; false for a wrong length.
bool readPaletteFile(const char* fileName)
{
    BaseFile file;
    file.open(fileName, BF_READ);
    const int64_t size = file.size();
    // The length alone decides which layout the file is read as.
    if (size != PALETTE_FILE_RGB && size != PALETTE_FILE_QUADS)
    {
        trace(19, "Palette file %s has %d bytes\n", fileName, int(size));
        MX_ASSERT_TEXT(false, "0");
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // The working palette is written only after the whole file has been read, so a failed read
    // leaves its old colours intact.
    if (file.read(bytes.data(), size) != size)
    {
        trace(19, "Palette file %s could not be read\n", fileName);
        return false;
    }
    for (int i = 0; i < PALETTE_ENTRIES; ++i)
    {
        uint8_t* q = workingPalette + 4 * i;
        if (size == PALETTE_FILE_RGB)
        {
            // Entry 2 starts at byte 8 + 6 = 14. The file stores red first, hence the swap of
            // bytes 0 and 2.
            const uint8_t* rgb = bytes.data() + PALETTE_RGB_HEADER + 3 * i;
            q[0] = rgb[2];
            q[1] = rgb[1];
            q[2] = rgb[0];
        }
        else
        {
            std::memcpy(q, bytes.data() + 4 * i, 3);
        }
        q[3] = 0;
    }
    return true;
}

/// Shows the logical palette's entries first .. first + count - 1 and the fixed ends.
void showOnDisplay(int first, int count)
{
    PlatformWindow* window = screenWindow();
    if (!window)
        return;
    PaletteColor colours[PALETTE_ENTRIES];
    for (int i = 0; i < PALETTE_ENTRIES; ++i)
        colours[i] = PaletteColor{logicalPalette[i].red, logicalPalette[i].green, logicalPalette[i].blue};
    window->setPalette(colours + first, first, count);
    // The two ends are sent separately because a partial range such as 10..19 would not include
    // them.
    window->setPalette(colours, 0, 1);
    window->setPalette(colours + 255, 255, 1);
    if (!(screenModeFlags & SM_DIRECT_DRAW))
        trace(39, "IdentityPalette = %d\n", isIdentityPalette() ? 1 : 0);
}

} // namespace

void loadPalette(const char* fileName, int blackOutFirst)
{
    if (!fileName || !*fileName)
    {
        trace(9, "No palette file is named; the colours stay\n");
        return;
    }
    readPaletteFile(fileName);
    paletteLoaded = 1;
    if (blackOutFirst && screenModeIsSet())
    {
        fillScreenRectAndPresent(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0);
        flipScreen();
    }
    // Null colours make setPalette take the working palette just read.
    setPalette(0, PALETTE_ENTRIES, nullptr, 1);
    computeNamedColors();
}

void setPalette(int start, int count, const uint8_t* colours, int apply)
{
    if (count == 0)
    {
        // Without apply a count of 0 loads nothing but the fixed black and white ends;
        // with apply it stands for all 256 entries.
        if (!apply)
        {
            logicalPalette[0] = LogPaletteEntry{0, 0, 0, 0};
            logicalPalette[255] = LogPaletteEntry{255, 255, 255, 0};
            return;
        }
        start = 0;
        count = PALETTE_ENTRIES;
    }
    if (start < 0 || count < 0 || start >= PALETTE_ENTRIES)
        return;
    // Cuts the range at the table's end: start 250 with count 20 becomes 6 entries.
    count = std::min(count, PALETTE_ENTRIES - start);
    // A local copy lets the ends be forced to black and white without touching the caller's array.
    // That array begins with the colour for entry start, not entry 0.
    uint8_t given[PALETTE_ENTRIES * 4];
    std::memcpy(given, colours ? colours : workingPalette + 4 * start, size_t(count) * 4);
    // Entry 0 is black and 255 white on every display.
    if (start == 0)
        std::memset(given, 0, 4);
    if (start + count == PALETTE_ENTRIES)
    {
        // With start 250 and count 6, given[4 * 5] is entry 255.
        std::memset(given + 4 * (count - 1), 255, 3);
        given[4 * (count - 1) + 3] = 0;
    }
    // Colours passed in by a caller never reach the working palette; only its own entries are
    // written back, with the ends corrected.
    if (!colours)
        std::memcpy(workingPalette + 4 * start, given, size_t(count) * 4);
    for (int i = 0; i < count; ++i)
    {
        const uint8_t* q = given + 4 * i;
        logicalPalette[start + i] = LogPaletteEntry{q[2], q[1], q[0], PC_NOCOLLAPSE};
    }
    // Repeated for every range, so the ends hold even when it misses them, and they carry no flag.
    logicalPalette[0] = LogPaletteEntry{0, 0, 0, 0};
    logicalPalette[255] = LogPaletteEntry{255, 255, 255, 0};
    if (!apply)
        return;
    // Without apply the function has already returned, so this table keeps what was last sent to
    // the display.
    std::memcpy(currentPalette + 4 * start, given, size_t(count) * 4);
    ++appliedChanges;
    showOnDisplay(start, count);
    refreshPointerColours();
    representScreen();
}

void getPaletteEntries(int start, int count, uint8_t* destination)
{
    if (!destination)
        return;
    // A negative start leaves the matching destination bytes untouched: with start -2, entry 0
    // lands at byte 8.
    for (int i = 0; i < count && start + i < PALETTE_ENTRIES; ++i)
        if (start + i >= 0)
            std::memcpy(destination + 4 * i, currentPalette + 4 * (start + i), 4);
}

int findNearestColor(int red, int green, int blue)
{
    // Larger than any distance between two colours of 0..255, at most 3 * 255 * 255 = 195075, so
    // the first entry then always replaces it.
    double best = 10000000.0;
    int bestIndex = 0;
    for (int i = 0; i < PALETTE_ENTRIES; ++i)
    {
        const double dr = red - logicalPalette[i].red;
        const double dg = green - logicalPalette[i].green;
        const double db = blue - logicalPalette[i].blue;
        const double d = dr * dr + dg * dg + db * db;
        // The strict comparison gives a tie to the lowest index.
        if (d < best)
        {
            best = d;
            bestIndex = i;
        }
    }
    return bestIndex;
}

bool isIdentityPalette()
{
    return true;
}

void resetPalettes()
{
    std::memset(workingPalette, 0, sizeof workingPalette);
    std::memset(currentPalette, 0, sizeof currentPalette);
    for (LogPaletteEntry& e : logicalPalette)
        e = LogPaletteEntry{};
    paletteLoaded = 0;
}

void copyCurrentToWorkingPalette()
{
    // Drops working colours that were not applied; the next setPalette with null colours starts
    // from the current ones.
    std::memcpy(workingPalette, currentPalette, sizeof workingPalette);
}

int paletteVersion()
{
    return appliedChanges;
}
