/// @file The game server's board as the rest of the program sees it.
#pragma once

/// Set while the game server sends the whole board to a player who logs in.
extern int sendingBoard;
