/// @file Geysers and nuggets: the geyser list and budget, the placement of geysers with
/// its seeds, the host's per-frame spawner of geysers and buried items, and a mining.
#pragma once

#include "core/IntList.h"
#include "world/BoardCoord.h"

class MuxletStream;
struct MxPacket;
struct RandomGenerator;

/// Geysers the list keeps; one more is not listed.
inline constexpr int GEYSER_LIST_CAPACITY = 100;
/// Seeds of the initial and of the later geysers.
inline constexpr int INITIAL_GEYSER_SEED = 4077, LATER_GEYSER_SEED = 48879;
/// Tries per geyser before placement stops.
inline constexpr int GEYSER_TRIES = 100;
/// Seconds before the first buried item, then between two.
inline constexpr double FIRST_BURIED_DELAY = 300.0, BURIED_INTERVAL = 20.0;
/// Seconds between two later geysers (single-player play: the shorter).
inline constexpr double GEYSER_INTERVAL = 60.0, SINGLE_GEYSER_INTERVAL = 30.0;
/// Events of the geyser's bubbling and of the nugget's shrink and grow.
inline constexpr int GEYSER_BUBBLE_EVENT = 0, NUGGET_SHRINK_EVENT = 0, NUGGET_GROW_EVENT = 1;
/// Frame of the island blocks under a geyser.
inline constexpr int GEYSER_ISLAND_FRAME = 8;
/// The nine orientation letters of a whole 3 x 3 island block, column by column.
inline constexpr const char* WHOLE_ISLAND_BLOCK = "FBICANGDH";

/// The geysers in the world (not abstract, not astral).
extern IntList geyserList;
/// The sids of the first geysers the last placement made (0 past the end).
extern int recentGeysers[5];
/// Game-clock time of the next geyser and of the next buried item (0 unset).
extern double nextGeyserTime, nextBuriedTime;
/// Set by the tutorial: no geysers come after the initial ones.
extern int noMoreGeysers;

/// Once per game frame: the geyser and buried-item spawner of the host.
void updateGeysers();
/// Adds to the budget that pays for new geysers.
void addGeyserBudget(int amount);
/// The budget that pays for new geysers.
int getGeyserBudget();
/// The budget as the game server tells it at login.
void setGeyserBudget(int amount);
/// Creates the battle's initial geysers: every player's home geysers, then the central.
void createInitialGeysers();
/// The home geysers of every player that takes part and has an island, from the
/// initial seed; lastPlayer's (1..8) come last, so that the record of the recent
/// geysers holds its own.
void placeHomeGeysers(int lastPlayer);
/// Places up to count geysers at random points of the rectangle (tiles); answers the
/// budget left, 0 when not the game server. An invalid rectangle places nothing.
int placeGeysers(int count, RandomGenerator& generator, const BoardRect& rect, bool avoidHomes, bool allowGround,
                 bool allowSky);
/// The central area of the later geysers.
BoardRect getGeyserArea();
/// Whether a geyser may stand with its last tile at (x, y): 0 no, 1 yes, 2 on the
/// spent-geyser marker at `at`.
int geyserSpotVerdict(int x, int y, bool allowGround, bool allowSky, BoardCoord& at);
/// Seeds the generator as the setting "predictableGeysers" asks: the seed only when it
/// is 1, else the clock.
void seedGeyserGenerator(RandomGenerator& generator, int seed);
/// A carrier took a nugget from a geyser (packet 91, from the game server only).
void handleGeyserMinedPacket(int transceiverId, MuxletStream* stream, MxPacket* packet);
/// Applies a mining: the amount falls by a nugget's worth; the game server destroys a
/// geyser run dry and marks its place when that is off the islands.
void onGeyserMined(int geyserSid);
/// The game is reset: budget, times, switches and the later geysers' generator.
void resetGeyserState();
/// Registers the geyser, nugget and geyser brightener classes and the geyser list.
void registerGeyserClasses();
