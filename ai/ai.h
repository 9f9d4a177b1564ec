/// @file Computer players as the rest of the program calls them.
#pragma once

/// Once per game frame before the processes: the turn of every computer player.
void runComputerPlayers();
