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

// --- Sound and music (used by the option interpreter) -------------------------------------

/// Stand-ins for the sound device: started with a quality, or shut down.
void initSound(int quality);
void shutdownSound();
/// Stand-ins for the sound Part's volumes (hundredths of a decibel, 0 full).
void setSoundVolume(int volume);
void setMusicVolume(int volume);
/// Stand-ins for the music stream: start a piece (false while one plays), stop it, and
/// whether a piece's file exists.
bool startMusic(const char* name, int loop);
void stopMusic();
bool musicFileExists(const char* name);
/// Stands in for asking for a music piece by game situation.
void requestMusic(const char* name);
/// Stand-ins for named sound effects and looping sounds.
bool isSoundPlayingByName(const char* name);
void stopSoundByName(const char* name);
void switchSoundLoop(int on, const char* name, int loop, int volume);

// --- Player colours, window title, help, commands, chat log, meta display -----------------

/// Stands in for the player colours' banner mode (option "useBanners").
void setBannerMode(int on);
/// Stands in for the interface's window title of the current mode.
void updateWindowTitle();
/// Stands in for the help panel opened on a topic.
void openHelp(const char* topic, int flag, void* owner);
/// Stands in for posting "Command#argument" through the command table.
void postCommandString(const char* text);
/// Stands in for posting a command event into the input ring.
void postCommand(int command, int value1, int value2);
/// Stand-ins for the command table's fixed ids used by the options and languages.
inline constexpr int cmdJoinTestBattle = 0x02000000 + 43;
inline constexpr int cmdLanguageChanged = 0x02000000 + 166;
/// Stands in for opening the chat log file.
void openChatLog(const char* name);
/// Stands in for the state machine's request to refresh the meta display.
void requestMetaDisplayRefresh();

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
