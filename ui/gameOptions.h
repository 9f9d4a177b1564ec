/// @file The game options of a battle.
#pragma once

/// Puts the current game options back to the defaults of the game option table.
void resetGameOptions();
/// The per-kill option ("0%", "25%", "50%" or "100%") as a number.
int killRefundOption();
