/// @file Island dwellers.
#pragma once

/// A dude at a random point of the squid's footprint that walks off.
void spawnDudeGoingTo(int sid, int index);
/// A dude at the squid that falls.
void spawnFallingDude(int sid, int index);
/// While fewer dudes exist than the limit, a dude at the squid that walks home.
void spawnDudeGoingHome(int sid);
/// The number of dudes alive.
int liveDudeCount();
/// Island dwellers within 4 cells of a board point flee, some of them burning.
void scareDudesNear(float x, float y);
/// What the dude stand-ins received (for tests until the dudes land).
extern int standInDudesGoing, standInDudesFalling, standInLiveDudes, standInDudesScared;
