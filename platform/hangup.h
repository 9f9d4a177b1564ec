/// @file The hang-up signal, with which a program of the same user asks the running
/// game to read its options again.
#pragma once

/// Installs the handler of SIGHUP (once; later calls change nothing).
void platformWatchHangup();
/// Whether SIGHUP arrived since the last call; clears the mark.
bool platformTakeHangup();
