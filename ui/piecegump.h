/// @file Piece pictures and the money gump as the rest of the program sees them.
#pragma once

/// The pixel box (left, top, right, bottom) of a canon's pictures placed at the origin,
/// and the pixels of a tile (16 and 11).
void getCanonBounds(int* rect, int typeNum, int canon, int rotation, int* tileWidth, int* tileHeight, int flags);
/// What getCanonBounds answers when set (a footprint-sized box otherwise); for tests.
extern void (*standInCanonBounds)(int* rect, int typeNum, int canon, int rotation);
/// Re-places the money gump at its own position (nothing without one).
void refreshMoneyGump();
