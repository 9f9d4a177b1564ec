/// @file The log of calls into stand-ins: the stand-ins that the state machine's tests
/// follow report their names here, so that the order of the calls can be checked until
/// the real functions land.
#pragma once

/// Receives the name of every reporting stand-in that is called (null: none).
extern void (*standInCallHook)(const char* name);

/// Reports a call to the hook, when one is set.
void noteStandInCall(const char* name);
