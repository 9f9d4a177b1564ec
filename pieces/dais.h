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
/// Whether the q word of the altar on the squid's tile is the player's id (the altar
/// holds that player's priest).
bool isAltarQOf(int playerId, int sid);
/// Frames of one ritual stage of a dais; five stages lie above each level's base frame.
inline constexpr int DAIS_STAGE_FRAMES = 11;
/// Orientation indices of the dais: collapsed, and burning at level 3, 2 and 1.
inline constexpr int DAIS_COLLAPSED_INDEX = 10;
inline constexpr int DAIS_BURNING_LEVEL3_INDEX = 11, DAIS_BURNING_LEVEL1_INDEX = 13;
/// Orientation indices of the altar: burning and glowing (it takes no damage and no
/// sacrifice starts), a priest struggling on it, and at rest.
inline constexpr int ALTAR_BURNING_INDEX = 11, ALTAR_GLOWING_INDEX = 12, ALTAR_STRUGGLE_INDEX = 14,
                     ALTAR_REST_INDEX = 15;

/// The first frame of a dais of level 1..3 (3, 64, 120); levels outside count as 1.
int daisLevelBaseFrame(int level);
/// The ritual stage a dais of the level shows in the frame: 0..4 the station the priest
/// is at, 5 past the last one (a frame below the base counts as stage 0).
int daisStageOfFrame(int level, int frame);
/// The level 1..3 of a dais in that orientation and frame: a burning dais keeps the
/// level it burns at, else the frame's level range decides.
int daisLevelOf(int orientationIndex, int frame);
/// Whether priests may not be sacrificed yet: the battle's early-capture time has not
/// passed (never in a single-player mission, nor with debugCheat and allowEarlyCapture).
bool isCaptureTooEarly();

/// Whether the dais's sacrifice has begun its end: the dais rises, burns or lies
/// collapsed, or its altar burns or glows. A reward order then changes nothing.
bool isSacrificeUnderway(int daisSid);

/// Where units wait beside a dais: its position minus (3, 3); invalidCoord for a sid
/// that is no live squid of the dais genus.
BoardCoord getDaisApproachPoint(int daisSid);
