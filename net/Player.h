/// @file The nine player records and the local player.
#pragma once

/// Player id 0: no player.
constexpr int INVALID_PLAYER_ID = 0;

/// Frees and rebuilds the nine player records; once at start-up.
void initPlayers();
/// The local player's id (0 until known).
int myPlayerId();
/// In a network battle, applies and clears the local player's pending reward.
void applyMyPendingReward();
