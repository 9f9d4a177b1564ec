/// @file The extent and cell count of a territory's shape, and the home territory.
#include "world/territoryShape.h"

#include "core/mxassert.h"
#include "world/CanonDecoder.h"
#include "world/ChunkMap.h"
#include "world/RiftTypeNumbers.h"

void Terr::getExtent(int& width, int& height) const
{
    CanonDecoder cd(puzzlePieceType, shape(), quarterTurns() * 2, 0.0f, 0.0f, false);
    const CanonTileRect r = cd.getTileRect();
    width = r.x1 - r.x0;
    height = r.y1 - r.y0;
}

int Terr::countCells() const
{
    int cells = 0;
    for (CanonDecoder cd(puzzlePieceType, shape(), quarterTurns() * 2, 0.0f, 0.0f, false); cd.isValid(); cd.next())
        ++cells;
    return cells;
}

int findHomeTerr(const Terr* territories)
{
    // A template keeps 20 territory records.
    for (int i = 0; territories && i < 20; ++i)
        if (territories[i].flags & TERR_HOME)
            return i;
    MX_ASSERT_TEXT(false, "home territory");
    return -1;
}
