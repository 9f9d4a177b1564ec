/// @file The island cell that an island-making piece brings along: its place in the
/// 3 x 3 island taken from its neighbours while a fort loads, the island tile made by
/// its 'F' cell, the owner handed over by its 'H' cell, and the walkers that lose their
/// footing when it goes.
#include "pieces/lay.h"

#include "core/mxassert.h"
#include "core/state.h"
#include "units/carrier.h"
#include "world/Damageable.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/bridge.h"
#include "world/islandTile.h"
#include "world/squidTable.h"
#include "world/template.h"

namespace
{

// One cell of an island. Its letter, held as the frame's orientation, decides its extra work: F
// makes the tile and H hands over the owner.
class NoIsland : public MainSquid
{
public:
    void postPop(int popFlags) override;
    void postDestroy(int popFlags) override;
};

} // namespace

// The letters form the rows F C G, B A D and I E H. The left neighbour decides first; with no
// match there the upper one does, and with neither the cell starts a new island as F. So a cell
// right of B is A, and one below B is I. Both neighbours must already have their letters.
int noIslandLetterFromNeighbours(int left, int up)
{
    switch (left)
    {
    case 'A': return 'D';
    case 'B': return 'A';
    case 'C': return 'G';
    case 'E': return 'H';
    case 'F': return 'C';
    case 'I': return 'E';
    default: break;
    }
    switch (up)
    {
    case 'F': return 'B';
    case 'B': return 'I';
    default: return 'F';
    }
}

void NoIsland::postPop(int popFlags)
{
    if (popFlags & pfCREATE)
    {
        const RiftType& island = *::getType(islandType);
        // Only a template being read derives the letter; otherwise the frame stays as it was set.
        // This must come before getOrientation is used below.
        if (templateReadDepth > 0)
        {
            const int letter = noIslandLetterFromNeighbours(getNoIslandLetterAt(int(x) - 1, int(y)),
                                                            getNoIslandLetterAt(int(x), int(y) - 1));
            const int found = getRiftType()->tryFindFrame(letter, 'P', 1);
            if (found >= 0)
                frame = static_cast<uint8_t>(found);
            MX_ASSERT_TEXT(getOrientation() == letter, "getOrientation() == orientation");
        }
        const int orientation = getOrientation();
        if (orientation == 'F')
            if (Squid* s = createSquid(islandType, allocCLIENT); s && s->asMainSquid())
            {
                MainSquid* tile = s->asMainSquid();
                tile->setOwner(owner);
                // The tile's position is that of its far corner cell: an F cell at (5, 5) and a 3
                // x 3 foot put it at (7, 7).
                tile->popTo(x + float(island.footX) - 1.0f, y + float(island.footY) - 1.0f, 0);
            }
        if (orientation == 'H' && !reconnecting)
        {
            // This looks up the cell diagonally up and left of H: x 7 gives column 5. The owner of
            // the squid found there goes to the whole island.
            const int gx = int(x - 1.0001f), gy = int(y - 1.0001f);
            if (MainSquid* m = gx >= 0 && gy >= 0 ? getMainSquid(getGridSid(gx, gy)) : nullptr)
                setIslandOwnerAt(x, y, m->getOwner());
        }
        Bridge::linkNeighbours(getSid(), nullptr, nullptr, 0);
    }
    MainSquid::postPop(popFlags);
}

void NoIsland::postDestroy(int popFlags)
{
    if (!(stateFlags & (sfABSTRACT | sfASTRAL)))
    {
        const int tx = int(x), ty = int(y);
        // The walkers are gathered first and stranded afterwards, so that nothing strandUnit
        // changes can disturb the finder's walk over the cell.
        std::vector<int> walkers;
        SquidFinder f;
        for (int ok = f.init(tx, ty, tx, ty); ok; ok = f.next())
            if (f.current != getSid() && (getSquid(f.current)->getGenus() & gWALKER))
                walkers.push_back(f.current);
        for (int sid : walkers)
            strandUnit(sid);
    }
    MainSquid::postDestroy(popFlags);
}

void registerNoIslandClass()
{
    setSquidFactory(noIslandType, &buildSquidClass<NoIsland>);
}
