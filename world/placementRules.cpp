/// @file Which pieces may share tiles, and the search for a legal spot around a point.
#include "world/RiftType.h"

#include "world/BoardCoord.h"

bool RiftType::mayShareTileWith(int otherTypeNum, int strict) const
{
    const uint32_t g = genus;
    const RiftType* other = ::getType(otherTypeNum);
    const uint32_t o = other->genus;
    if (!strict && (g & gBALLOON))
        return true;
    // The underside that hangs below an island's edge is a picture in the sky: pieces
    // laid in the sky (bridges above all) pass over it.
    if (o & (gNOT_REAL | gFLYER | gBALLOON | gFRINGE))
        return true;
    if ((g & gBRIDGE) && (o & (gPRIEST | gNUGGET)))
        return true;
    if ((o & gISLAND) && !(typeFlags & TYPE_FLAG_SURFACE))
        return true;
    if ((o & (gWALKER | gBALLOON | gBRIDGE | gISLAND)) && (g & (gPRIEST | gNUGGET | gBOMB)))
        return true;
    constexpr uint32_t structures = gGEYSER | gDAIS | gEMPLACEMENT | gFACTORY | gVORTEX;
    if (g & structures)
        return (o & (gPRIEST | gWALKER)) != 0;
    return !strict && (g & (gWALKER | gBALLOON));
}

BoardCoord RiftType::findLegalSpot(int canon, float x, float y, int rotation, int player, int strict) const
{
    for (int i = 0; i < footX; ++i)
        for (int j = 0; j < footY; ++j)
            if (checkPlacement(canon, x + i, y + j, rotation, player, strict))
                return BoardCoord(x + i, y + j);
    return invalidCoord;
}
