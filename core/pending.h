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
