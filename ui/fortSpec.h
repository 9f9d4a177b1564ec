/// @file Fort names: the current and pending fort, the archived forts, the file name
/// and kind of a fort, and the main window's title.
#pragma once

/// Allocates the texts of the current and the pending fort name; once at start-up.
void initFortNames();
/// The start-up step for the archived fort files of "ArchiveFortSpec" (the fort names'
/// `deleteArchiveForts`); once at start-up.
void loadArchiveForts();
/// The current fort name ("" before one is set).
const char* curFortName();
/// Makes the fort of that name current (no '.'); the interface's window title follows.
void setCurFort(const char* name);
/// Remembers a fort name to be made current later (no '.').
void setPendingFortName(const char* name);
/// The pending fort name ("" when none).
const char* pendingFortName();
/// Makes the configured "newFort" current; isNewFort: whether the current fort is it.
void makeNewFortCurrent();
bool isNewFort();
/// The file name of the current fort.
const char* curFortSpecName();
/// The kind byte of a fort's template (read by opening and closing it).
int getFortKind(const char* name);
/// Writes the kind into the current template's state and saves it.
void setFortKind(int kind);
/// Sets the main window's title for the mode and the current fort.
void updateWindowTitle();
/// The file name under which another player's fort of this battle is kept.
const char* battleFortSpecName(int playerId);
