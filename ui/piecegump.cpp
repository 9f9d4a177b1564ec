/// @file Piece pictures and the money gump: a canon's box is its footprint until the
/// pictures are measured.
#include "ui/piecegump.h"

#include "world/RiftType.h"

void (*standInCanonBounds)(int* rect, int typeNum, int canon, int rotation) = nullptr;

void getCanonBounds(int* rect, int typeNum, int canon, int rotation, int* tileWidth, int* tileHeight, int) // STAND-IN
{
    *tileWidth = 16;
    *tileHeight = 11;
    if (standInCanonBounds)
        return standInCanonBounds(rect, typeNum, canon, rotation);
    const RiftType* t = getType(typeNum);
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = t->footX * 16;
    rect[3] = t->footY * 11;
}

void refreshMoneyGump() {} // STAND-IN
