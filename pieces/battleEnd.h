/// @file The per-frame test that ends a battle.
#pragma once

/// Once per game frame: the battle's end test.
void checkBattleEnd();
/// Whether the battle is decided or all agree to a draw.
bool isBattleOver();
