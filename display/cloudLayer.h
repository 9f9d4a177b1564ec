/// @file The sky behind the board: one 512 x 512 picture in the cloud colours, tiled
/// over the screen and drifting, drawn by changed rows; and the cloud flash.
#pragma once

#include <cstdint>

inline constexpr int CLOUD_SIZE = 512;
inline constexpr int CLOUD_BYTES = CLOUD_SIZE * CLOUD_SIZE;
/// The sky's palette range, also the range the flash brightens.
inline constexpr int CLOUD_LOW_COLOR = 228;
inline constexpr int CLOUD_HIGH_COLOR = 245;
/// Bytes of one drift stretch.
inline constexpr int CLOUD_STRETCH = 989;
inline constexpr int CLOUD_SETTINGS_NAME_SIZE = 80;
inline constexpr int DEFAULT_FLASH_OFFSET = 64;
inline constexpr int FLASH_STEPS = 64;

/// Creates the picture when absent (from "CloudFileSpec", else a plain sky), then
/// marks every row dirty.
void createCloudImage();
/// The 512 x 512 picture named by "CloudFileSpec" (expanded with the settings name as
/// its first argument) as a malloc block, or null when it is missing, refused or of
/// another size.
uint8_t* loadCloudImage();
/// Releases the picture and forgets its drift.
void freeCloudImage();
/// The picture (null while absent).
const uint8_t* cloudImage();
/// Remembers the palette's name (79 characters at most) and animates once, which
/// creates the picture anew after freeCloudImage.
void setCloudSettings(const char* name);
const char* cloudSettingsName();

/// "cloudSpeed" drift steps; creates the picture first when there is none.
void animateClouds();
/// One drift step: 16 phases, each moving every sixteenth stretch one byte left.
void cloudDriftStep();
void markCloudsDirty();
/// Whether screen row y at scroll scrollY shows a row changed since it was drawn.
bool isCloudRowChanged(int y, int scrollY);
/// Draws the sky into the drawing surface inside the rectangle; screen point (x, y)
/// shows picture pixel ((x + ox) mod 512, (y + oy) mod 512). Every tile while all rows
/// are dirty, else only the dirty rows.
void drawClouds(int left, int top, int right, int bottom, int ox, int oy);
/// The same onto the parallax cloud surface.
void drawCloudsOnCloudSurface(int left, int top, int right, int bottom, int ox, int oy);
/// Rows drawn this frame are no longer changed.
void endCloudFrame();

/// State for the renderer's tests.
bool cloudRowDirty(int row);
bool cloudAllDirty();
int cloudPhase();

/// Brightens the cloud colours by offset (0: the default 64) and lets them fade back;
/// nothing without a local player.
void startCloudFlash(int offset);
/// The "flash" command's name for it.
inline void startCloudFlashOf(int strength)
{
    startCloudFlash(strength);
}
