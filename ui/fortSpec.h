/// @file Fort names: the current and pending fort and the archived forts.
#pragma once

/// Allocates the texts of the current and the pending fort name; once at start-up.
void initFortNames();
/// Hands every archived fort file to the fort loader; once at start-up.
void loadArchiveForts();
/// The current fort name ("" before one is set).
const char* curFortName();
/// Makes the fort of that name current (no '.'); the interface's window title follows.
void setCurFort(const char* name);
/// Remembers a fort name to be made current later (no '.').
void setPendingFortName(const char* name);
/// The pending fort name ("" when none).
const char* pendingFortName();
