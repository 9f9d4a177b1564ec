/// @file Fort names: the current and pending fort, the file names of forts built from
/// the configured patterns, the archived forts, the kind kept in a fort's template,
/// making a fort current (its file moving to the new name) and the main window's title.
#pragma once

/// The byte of a template's state chunk that holds the fort's kind.
inline constexpr int FORT_STATE_KIND = 18;

/// Raised whenever the current fort changes: the fort list is built again when it is
/// next shown.
extern bool fortListStale;

/// Empties the current and the pending fort name; once at start-up.
void initFortNames();
/// Removes every file that matches "ArchiveFortSpec" with "*" and "*" (the forts of
/// other players kept from a battle); once at start-up.
void deleteArchiveForts();

/// Whether a text may name a fort: no '.', '/', '\' or control character (a fort name
/// becomes a file name through "fortSpec", and may come from a tell). "" names none.
bool isValidFortName(const char* name);

/// The current fort name ("" before one is set).
const char* curFortName();
/// Makes the fort of that name current. With the local player's template open, the
/// template is saved and takes the new file name; its old file is removed only once
/// the new one is written (a read-only template's old file stays). A name that is no
/// fort name is reported and refused; false then, and false when the fort could not
/// be written under the new name (the old name stays current).
bool setCurFort(const char* name);
/// Remembers a fort name to be made current later; refused (false) like setCurFort.
bool setPendingFortName(const char* name);
/// The pending fort name ("" when none).
const char* pendingFortName();
/// Makes the configured "newFort" current; isNewFort: whether the current fort is it;
/// isNewFortName: whether a name names it (case aside).
void makeNewFortCurrent();
bool isNewFort();
bool isNewFortName(const char* name);

/// The file name of a fort by "fortSpec" (reported and "" for an empty name).
const char* fortSpecName(const char* name);
/// The file name of the current fort.
const char* curFortSpecName();
/// The file name under which another player's fort of this battle is kept
/// ("BattleFortSpec" with the current fort and the player id).
const char* battleFortSpecName(int playerId);

/// The kind byte of a fort's template (read by opening and closing it); 0 when the
/// fort cannot be opened.
int getFortKind(const char* name);
/// Writes the kind into the current template's state and saves it.
void setFortKind(int kind);

/// Sets the main window's title for the mode and the current fort.
void updateWindowTitle();
