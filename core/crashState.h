/// @file The crash-recovery state file "!state.dat": who was in the running battle,
/// written every 10 s of battle mode and offered back at the next start.
#pragma once

#include <cstdint>

constexpr int32_t STATE_FILE_MAGIC = 655397;
constexpr int STATE_FILE_SIZE = 944;
constexpr int STATE_FILE_PLAYERS = 8;
constexpr int STATE_ENTRY_SIZE = 82;

extern int savedPlayerId; ///< -1 when none
extern int savedSubId;
extern char savedHandle[40];
extern double stateFileTimer;
/// Whether the last start-up check offered a reconnection.
extern bool stateCheckOffered;

/// The full path of the file.
const char* stateFileName();
/// Writes the file unless in single play or before the local player id is known;
/// answers 1 when it was written.
int writeStateFile();
/// Every game frame: in battle mode writes the file every 10 s.
void stateFileTick();
/// The writing time when the file is whole, valid and names more than one live
/// player (the records are then restored), else 0 and nothing changes.
int readStateFile();
void deleteStateFile();
/// Forgets the battle the file named: the identity its reading restored (the saved
/// player id, subscriber id and handle).
void clearStateFileBattleMarker();
/// Offers a reconnection to a battle begun less than 45 minutes ago; 1 when offered.
int startupStateCheck();
/// The commands of the offer's two buttons.
void stateReconnectCommand();
void delStateFileCommand();
