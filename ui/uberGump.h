/// @file The panel bar: a textured splitter bar of the game screen that the player may
/// drag within a range, and to which other panels are docked so that they follow it.
#pragma once

#include "ui/TextureGump.h"

/// Bar flags (UberGump::barFlags).
inline constexpr int BAR_DRAG_X = 0x1;      ///< may be dragged horizontally
inline constexpr int BAR_DRAG_Y = 0x2;      ///< may be dragged vertically
inline constexpr int BAR_RANGE_X = 0x4;     ///< x held within [minX, maxX]
inline constexpr int BAR_RANGE_Y = 0x8;     ///< y held within [minY, maxY]
inline constexpr int BAR_TO_RIGHT = 0x10;   ///< its width reaches the screen's right edge

/// Side flags of a docked panel.
inline constexpr int SIDE_LEFT_OF = 0x1;     ///< the panel ends at the bar's left edge
inline constexpr int SIDE_ABOVE = 0x2;       ///< the panel ends at the bar's top
inline constexpr int SIDE_RIGHT_OF = 0x4;    ///< the panel starts at the bar's right edge, to the screen's right
inline constexpr int SIDE_BELOW = 0x8;       ///< the panel starts below the bar, to the screen's bottom
inline constexpr int SIDE_ABOVE_ANY = 0x10;  ///< with SIDE_ABOVE: also a panel not aligned to it
inline constexpr int SIDE_ABOVE_MOVE = 0x20; ///< with SIDE_ABOVE: the panel keeps its distance and moves
inline constexpr int SIDE_BELOW_GROW = 0x40; ///< with SIDE_BELOW: its height changes by the bar's move

inline constexpr int MAX_SLAVE = 10;
inline constexpr int GUMP_TYPE_UBER = 36;
/// Pointer images over a bar that can be dragged up and down, and left and right.
inline constexpr int POINTER_BAR_VERTICAL = 5;
inline constexpr int POINTER_BAR_HORIZONTAL = 4;
/// The dragged edge stays this many pixels before the pointer.
inline constexpr int BAR_DRAG_LEAD = 2;

class UberGump : public TextureGump
{
public:
    /// A bar under owner (null: not placed), faced with a frame of textureType.
    UberGump(Gump* owner, float w, float h, uint32_t textureFlags, int textureType, int textureFrame);

    /// Docks a panel (it gets GF_FIXED); an assertion when all slots are taken.
    void addSlave(Gump* slave, int sideFlags);
    void setRange(int minX, int maxX, int minY, int maxY);

    /// Places the bar, tells its ancestors that it moved ("WhammyBarMove" with its
    /// handle) and lays out its docked panels again.
    void place(float px, float py, Gump* newParent, int placeFlags = 0) override;
    int handleEvent(const InputEvent& event, int px, int py) override;
    void trackPointer(const InputEvent& event, int px, int py) override;

    int barFlags = 0;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    struct Slave
    {
        int handle = 0;
        int sides = 0;
    };
    Slave slaves[MAX_SLAVE];
    bool tracking = false;

private:
    void layOutSlaves(float dx, float dy);
    float lastX = 0, lastY = 0;
    bool placedOnce = false;
};
