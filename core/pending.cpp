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
// Sound and music used by the option interpreter

void initSound(int quality) {}
void shutdownSound() {}
void setSoundVolume(int volume) {}
void setMusicVolume(int volume) {}
bool startMusic(const char* name, int loop)
{
    return false;
}
void stopMusic() {}
bool musicFileExists(const char* name)
{
    return false;
}
void requestMusic(const char* name) {}
bool isSoundPlayingByName(const char* name)
{
    return false;
}
void stopSoundByName(const char* name) {}
void switchSoundLoop(int on, const char* name, int loop, int volume) {}

// ---------------------------------------------------------------------------
// Player colours, window title, help, commands, chat log, meta display

void setBannerMode(int on) {}
void updateWindowTitle() {}
void openHelp(const char* topic, int flag, void* owner) {}
void postCommandString(const char* text)
{
    trace(29, "postCommandString: %s\n", text ? text : "");
}
void postCommand(int command, int value1, int value2) {}
void openChatLog(const char* name) {}
void requestMetaDisplayRefresh() {}

// ---------------------------------------------------------------------------
// The lobby's zone table

ZoneRecord zoneTable[NUM_ZONE_RECORDS] = {};
void clearZoneSquid(int zone) {}
