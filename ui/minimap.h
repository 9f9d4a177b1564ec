/// @file The minimap: the whole board at half resolution in a gump, redrawn cell by
/// cell as island and bridge squids come and go, with the frame of the map view; a
/// click moves the view there, a drag follows the pointer and scrolls at the edges, and
/// while a unit order is given a click sends the selected unit there.
#pragma once

#include "ui/Gump.h"

#include <cstdint>

/// Pixels of the image a side: one pixel for 2 x 2 tiles of the 256 x 256 board.
inline constexpr int MINIMAP_SIZE = 128;
/// A cell is 4 x 4 tiles, so the board has 64 x 64 of them.
inline constexpr int MINIMAP_CELL_TILES = 4;
inline constexpr int MINIMAP_CELLS = 256 / MINIMAP_CELL_TILES;
/// Cells remembered for redraw; one more makes the update redraw everything.
inline constexpr int MINIMAP_MAX_DIRTY = 100;
/// Image pixels the window scrolls per frame while a drag holds the pointer at an edge.
inline constexpr int MINIMAP_EDGE_STEP = 4;
inline constexpr int GUMP_TYPE_MINIMAP = 29;

class MinimapGump : public Gump
{
public:
    MinimapGump();
    ~MinimapGump() override;

    void place(float px, float py, Gump* newParent, int placeFlags = 0) override;
    void paint() override;
    int handleEvent(const InputEvent& event, int px, int py) override;
    void trackPointer(const InputEvent& event, int px, int py) override;
    void idle() override;

    /// The window over the image follows the map view, keeping its area centred while
    /// the image allows it (not while dragging).
    void recentre();

    int scrollX = 0, scrollY = 0; ///< the image pixel shown at the gump's top-left
    int dragging = 0;

private:
    /// The view centred on the image pixel under a local point.
    void centreViewAt(int lx, int ly);
};

/// Builds the minimap gump and records it (the caller places it).
MinimapGump* createMinimap();
/// The minimap gump while it lives, or null.
MinimapGump* minimapGump();
/// Closes the minimap when it is open, else creates it at (100, 100) under the root.
void toggleMinimap();
/// Whether the gump is the minimap.
bool isMinimapGump(Gump* gump);

/// Once per game frame: redraws the changed cells while the minimap is shown.
void updateMinimap();
/// Remembers the cell under a board position for redraw while the minimap is shown
/// (positions off the board are ignored); the genus is not read.
void markMinimapDirty(float x, float y, uint32_t genus);
/// Asks the minimap to redraw itself completely on its next update.
void requestMinimapFullRedraw();

/// The image (null before the first update), row after row.
const uint8_t* minimapImage();
/// Cells waiting for redraw, and whether a full redraw is pending (tests, diagnostics).
int minimapDirtyCount();
bool minimapFullRedrawPending();
/// Cells drawn by the updates so far.
extern int minimapCellsDrawn;
/// Debug display: while set every pixel the cell drawing writes takes the frame
/// counter's low byte.
extern int minimapColourCycling;
