/// @file The per-frame test that ends a battle, and its queries.
#pragma once

/// Once per main-loop pass: checks the temple and altar sid mirrors and, in a running
/// network battle, ends a decided or drawn battle with the local player's outcome
/// (`battleResult` 1 victory, 2 defeat, 5 draw) and the command LeaveBattle (1, 1); on
/// the game server a lapsed draw offer is withdrawn.
void checkBattleEnd();
/// The players whose priests live are all allied both ways with the first of them, in
/// a battle of more than one used slot (also when nobody lives). False outside a
/// network battle that is not being left.
bool isBattleDecided();
/// Every living logged-in player offered a draw. Strict: the game server agrees only
/// once it alone is logged in, a client only with more than one logged-in player;
/// not strict on the game server: all living players offered (also none living).
bool allAgreeToDraw(int strict);
/// Whether the battle is decided or all agree to a draw (strict).
bool isBattleOver();
