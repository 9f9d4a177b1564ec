/// @file Laying pieces, as far as the shell and the command handler see it.
#pragma once

// The local player's five last lay positions, which the lay handler moves down, are the
// command handler's (core/UserInput.h).

/// Puts a ghost of the type on the pointer, unless the player lacks its theme or money.
void buildFortPiece(int typeNum, int sid);
/// Asks the game server to destroy the squid with those pop flags.
void requestScrap(int sid, int popFlags);
