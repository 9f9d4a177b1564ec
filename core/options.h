/// @file The option variables, one per option key, filled by the option interpreter
/// after every configuration change, and the start-up load of the options.
///
/// Variables of subsystems that do not keep them yet live here; their owners may move
/// them into their own files. "tracelevel", "traceToStdErr" and "flushAfterTrace" are
/// core/trace.h's, "throwExceptionOnAssert" core/mxassert.h's; the main loop keeps
/// "highPriorityValue", "inputLineOff", "validateGrid", "sleepPerLoop" and the frame
/// interval (core/mainloop.h). Keys whose names are
/// too generic for a global ("sound", "music", "cs", "cheat", ...) have variables
/// named key + "Option".
#pragma once

#include <string>

// --- Start-up, main loop, window -------------------------------------------------------
extern int httpServer, maxFPS;
extern int useSystemColors, soundQuality;
// --- Command handler and command table ---------------------------------------------------
extern int scrollWhileMouseOut, edgeScroll, edgeScrollSpeed, tipNumber, passedDiags, curServer;
extern int userCheat;
// --- State machine, lobby, battle login ----------------------------------------------------
extern int useIPAsLanProtocol, tellTips, gameServerPort, simulconnect, rootServerBroadcastPort;
extern int allowReconnectToggle, muxletRecordDuringBattleToggle, archipelago;
extern char testBattleAddress[40];
// --- Debug flags and overlays, files, transmission, types --------------------------------
extern int quickVortex, quickBuild, drawGraphNums, sendDebugToChat;
extern int readOnlyForts;
extern int csOption; ///< "cs"
extern int superAlly, buildOnEnemyBridge;
// --- Bridges, islands, screen, effects, clouds ---------------------------------------------
extern int noBridgeDeath, drawQOnBridges, noIslandDeath, initWindowPos, showFrozenParticles, cloudSpeed;
// --- Sound and music ------------------------------------------------------------------------
extern int soundOption; ///< "sound": effects enabled (0 by default)
extern int musicOption; ///< "music"
extern int playWind, soundVolume, musicVolume, maxSimulSounds;
extern std::string soundDir, musicDir, windNoise; ///< "SoundDir", "MusicDir", "windNoise"
// --- Interface, network, game rules, world, computer players --------------------------------
extern int swapLeftRightSpeakers, useProductTimers, autoDemo, cursorSnapToGrid, cursorShowCannotPlace;
extern int simpleBridgeReplace, alwaysUseBridgeCanon, bridgeDrawRate, inventoryLimit;
extern std::string helpWord, chatLog;
extern int spamDuringConnect, drawFireRects, ignoreMana, debugCursor, noBridges, stuffRefreshRate;
/// "allowEarlyCapture": with debugCheat, priests may be captured before the battle's
/// early-capture time (0 by default).
extern int allowEarlyCapture;
/// The name computer players get when their mission names none ("defaultAiName"; ""
/// when absent).
const char* defaultAiName();
// --- Always 0 after interpretation -----------------------------------------------------------
extern int cheatOption, debugCheat, monitorOption, alertOption, showSoftAsserts;

/// The trace file named by "tracefile" (255 characters at most).
extern char traceFileName[256];

/// The simulated network delay: one of the patterns below (each ended by 0xFF), or
/// null. The packet streams read it.
extern const unsigned char* lagPattern;
extern const unsigned char lagPattern1[10];
extern const unsigned char lagPattern2[6];
extern const unsigned char lagPattern3[9];
extern const unsigned char plainLagPattern[2];

/// The number that "userCheat" must hold to count.
constexpr int USER_CHEAT_CODE = 3141597;
/// The cheat switch of the game screens' menus: on while "cheat" or an accepted
/// "userCheat" is set.
bool cheatMode();

/// Reads every option key into its variable and applies the options that act.
int interpretOptions();
/// The start-up load: configuration, first save, trace file, interpretation. Sound
/// is left off while it runs; the start-up starts it afterwards.
void loadOptions(const char* commandLine);

/// Volume option 1..4 in hundredths of a decibel (-4000, -2000, -1000, -500); any
/// other value is full volume (0).
int volumeToHundredthsDb(int option);

/// Makes name the current music piece and plays (looping, except the fanfare and the
/// defeat piece) or stops it.
void setMusic(const char* name, int enabled);
void playMusic(const char* name);
/// The name of the piece that should play.
const char* currentMusicName();
/// Reads the heap text option key into name and keeps that looping sound playing
/// while on is set.
void updateLoopSoundOption(std::string& name, const char* key, int on);
