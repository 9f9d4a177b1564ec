/// @file The pointer's carried piece: its per-frame update and emptying.
#pragma once

/// Once per game frame: re-tests the drop state and blinks the ghost.
void updateCursor();
/// Empties the pointer, handing a carried squid back to its source.
void clearCursorSid();
