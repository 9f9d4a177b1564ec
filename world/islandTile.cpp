/// @file The island tile and stalactite classes, their owner's frame and the marker lookup.
#include "world/islandTile.h"

#include "units/mission.h"
#include "core/state.h"
#include "display/playerColors.h"
#include "world/SquidHash.h"
#include "world/bridge.h"
#include "world/connection.h"
#include "world/squidTable.h"

namespace
{

/// Frame of a tile without an owner, and outside battles.
constexpr int UNOWNED_FRAME = 8;

// Derives the frame from the owner already stored on the squid, so the base setOwner has to run
// first.
void setOwnerFrame(MainSquid& m)
{
    // In a mission, a tile showing the unowned frame keeps it even when it gets an owner.
    if (inMission && m.frame == UNOWNED_FRAME)
        return;
    m.frame = static_cast<uint8_t>(getIslandTileFrame(m.getOwner()));
}

} // namespace

int getIslandTileFrame(int player)
{
    if (!inBattleMode || player <= 0 || player > 8)
        return UNOWNED_FRAME;
    // Colour slots 1 to 8 become frames 0 to 7, so slot 3 shows frame 2 and frame 8 stays free for
    // unowned land.
    const int slot = colorSlots[player];
    return slot >= 1 && slot <= 8 ? slot - 1 : UNOWNED_FRAME;
}

void IslandTile::setOwner(int playerId)
{
    MainSquid::setOwner(playerId);
    setOwnerFrame(*this);
}

void IslandStalag::setOwner(int playerId)
{
    MainSquid::setOwner(playerId);
    setOwnerFrame(*this);
}

void IslandTile::postPop(int popFlags)
{
    if (popFlags & pfCREATE)
    {
        // Only a creating pop adds the stalactite, so popping the tile again does not add a second
        // one. It gets its owner, and with it its frame, before it is placed at the tile's
        // position.
        if (Squid* s = createSquid(islandStalagType, allocCLIENT); s && s->asMainSquid())
        {
            MainSquid* stalag = s->asMainSquid();
            stalag->setOwner(owner);
            stalag->popTo(x, y, 0);
        }
        Bridge::linkNeighbours(getSid(), nullptr, nullptr, 0);
    }
    MainSquid::postPop(popFlags);
}

void IslandTile::onDestroy(int popFlags)
{
    if (!(stateFlags & (sfABSTRACT | sfASTRAL)) && !(popFlags & pfQUIET_DROP))
    {
        const BoardCoord o = getFootOrigin();
        ConnectionFinder f;
        // Bridges joined to the tile are told to fall, with the tile's foot origin passed along.
        // The finder starts from this squid's sid, so the walk comes before the base class
        // destroys it.
        for (int ok = f.initForSquid(getSid(), 0); ok; ok = f.next())
        {
            Squid* c = getSquid(f.current);
            if ((c->getGenus() & gBRIDGE) && !c->isDead())
                Bridge::scheduleFall(f.current, o.x, o.y);
        }
    }
    MainSquid::onDestroy(popFlags);
}

int getNoIslandLetterAt(int x, int y)
{
    if (x < 0 || x > 255 || y < 0 || y > 255)
        return 0;
    MainSquid* m = getMainSquid(getGridSid(x, y));
    return m && m->getType() == noIslandType ? m->getOrientation() : 0;
}

void registerIslandTileClasses()
{
    setSquidFactory(islandType, &buildSquidClass<IslandTile>);
    setSquidFactory(islandStalagType, &buildSquidClass<IslandStalag>);
}
