/// @file The game options of a battle.
#pragma once

/// Puts the current game options back to the defaults of the game option table.
void resetGameOptions();
