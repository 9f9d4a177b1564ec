/// @file Removal of the provisional client copies of a laid piece, cell by cell.
#include "core/state.h"
#include "world/CanonDecoder.h"
#include "world/SquidFinder.h"
#include "world/islandTile.h"
#include "world/squidTable.h"

// Walks the cells of a piece and in each destroys the first squid that is abstract and has a
// client sid, looking over the cell's bounds rounded out to whole tiles. With boss set, the squid
// must also have the piece's type.
void destroyFootprintSquids(int typeNum, float x, float y, int frameOrCanon, int rotation, int owner)
{
    for (CanonDecoder d(typeNum, frameOrCanon, rotation, x, y, false); d.isValid(); d.next())
    {
        const BoardRect bounds = d.getBounds();
        BoardCoord a = bounds.first(), b = bounds.second();
        a.roundDown();
        b.roundUp();
        SquidFinder f;
        for (int ok = f.init(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y));
             ok; ok = f.next())
        {
            MainSquid* m = getMainSquid(f.current);
            if (!m || !m->isAbstract() || !m->isClientSid() || (boss && m->getType() != typeNum))
                continue;
            const bool sameCell = m->getType() == typeNum && m->getOwner() == owner &&
                                  (m->getFrame() == d.getFrame() ||
                                   (typeNum == bridgeType && m->getOrientation() == d.getOrientation()));
            // Only a squid matching the cell gets pfLEAVE_GRAPHS. The break then keeps the finder
            // from stepping on after its squid was destroyed.
            m->destroySquid(sameCell ? pfLEAVE_GRAPHS : 0);
            break;
        }
    }
}
