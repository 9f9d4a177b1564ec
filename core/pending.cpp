/// @file Stand-ins with the least behaviour the program shell needs; each goes away
/// when its real version lands.
#include "core/pending.h"

#include "core/trace.h"

// ---------------------------------------------------------------------------
// Palette, drawing surface and tell boxes used by the screen shots

namespace
{
uint8_t standInPalette[256 * 4] = {};
} // namespace

void getPaletteEntries(int start, int count, uint8_t* destination)
{
    for (int i = 0; i < count && start + i >= 0 && start + i < 256; ++i)
        for (int b = 0; b < 4; ++b)
            destination[4 * i + b] = standInPalette[4 * (start + i) + b];
}

void setPalette(int start, int count, const uint8_t* colours, int apply)
{
    if (!apply || !colours)
        return;
    for (int i = 0; i < count && start + i >= 0 && start + i < 256; ++i)
        for (int b = 0; b < 4; ++b)
            standInPalette[4 * (start + i) + b] = colours[4 * i + b];
}

void lockDrawSurface() {}

void unlockDrawSurface() {}

int openTellBox(const char* text, int width, int height)
{
    trace(29, "%s", text);
    return 0;
}

// ---------------------------------------------------------------------------
// Sound records and the tutorial flag used by the type table

Sound* getSound(const char*) { return nullptr; }
bool inTutorial = false;

// ---------------------------------------------------------------------------
// Options and the lobby's zone table

int readOnlyForts = 0;

ZoneRecord zoneTable[NUM_ZONE_RECORDS] = {};
void clearZoneSquid(int zone) {}
