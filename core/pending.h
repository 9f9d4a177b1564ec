/// @file Thin stand-ins for functions and tables that other parts of the program will
/// provide; whoever builds the real one moves its declaration to its own header and
/// deletes the stand-in here.
#pragma once

#include <cstdint>
// --- Palette, drawing surface and tell boxes used by the screen shots ---------------------

/// Stands in for the palette: copies count entries of the current palette from start,
/// 4 bytes each (blue, green, red, 0).
void getPaletteEntries(int start, int count, uint8_t* destination);
/// Stands in for the palette: sets count entries (4 bytes each, blue, green, red, 0)
/// from start; with apply they become the current palette.
void setPalette(int start, int count, const uint8_t* colours, int apply);
/// Stand-ins for the screen's nested lock of the drawing surface.
void lockDrawSurface();
void unlockDrawSurface();
/// Stands in for the message box with an OK button (0, 0: the default size).
int openTellBox(const char* text, int width, int height);

// --- Sound records and the tutorial flag used by the type table ----------------------------

class Sound;
/// Stands in for the sound effects' record of a sound file name (null: no sound).
Sound* getSound(const char* name);
/// Stands in for the mission framework's flag: a tutorial mission is running.
extern bool inTutorial;

// --- Options used by the sectioned files -----------------------------------------------

/// Stands in for the option "readOnlyForts" of the option interpreter (0).
extern int readOnlyForts;

// --- Lobby ------------------------------------------------------------------------------

constexpr int NUM_ZONE_RECORDS = 51;
/// Stands in for the lobby's zone record (100 bytes).
struct ZoneRecord
{
    int32_t zoneId;
    int32_t values[2];
    int32_t friendSubIds[16];
    int32_t spare[6];
};
static_assert(sizeof(ZoneRecord) == 100);
/// Stands in for the lobby's zone table.
extern ZoneRecord zoneTable[NUM_ZONE_RECORDS];
/// Stands in for the lobby display: kills the display squid of one zone and forgets it.
void clearZoneSquid(int zone);
