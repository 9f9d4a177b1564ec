/// @file The temple: the dais whose menu is open, and sacrifices.
#pragma once

#include "world/BoardCoord.h"

/// The dais whose menu is open (0 none).
extern int activeDaisSid;
/// The player's priest exists and a dais within 3 tiles of it misses bridges.
bool isPriestSacrificing(int playerId);
/// Gives the player the reward of a sacrifice (a type number, or 2 and 3 for the
/// altar's levels) and refreshes the technologies it brings.
void applySacrificeReward(int playerId, int reward);
/// Whether the priest may be sacrificed at the dais now (captures not too early, a
/// priest held there, the dais the priest's owner's).
bool canSacrificeAt(int daisSid, int priestSid);
/// The dais sends the priest to the place of its next missing bridge.
void sendPriestToNextBridge(int daisSid, int priestSid);
/// Where units wait beside a dais: its position minus (3, 3); invalidCoord for a sid
/// that is no live squid of the dais genus.
BoardCoord getDaisApproachPoint(int daisSid);
