/// @file The game server's board: no player logs in yet.
#include "net/serverboard.h"

int sendingBoard = 0; // STAND-IN: set by the board transmission to a joining player
