/// @file The island list's entries and the lookups of islands by tile, owner and
/// territory.
#include "world/islandList.h"

#include "core/IntList.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/state.h"
#include "display/Renderer.h"
#include "net/Player.h"
#include "world/ChunkMap.h"
#include "core/trace.h"
#include "world/MainSquid.h"
#include "world/SquidHash.h"
#include "world/squidTable.h"
#include "world/unit.h"

#include <cmath>

// Holds the island table and answers who owns which land. An island id is an index into the
// entries, and total only grows until clear, so ids stay stable while islands come and go. Tile
// lookups go from the grid to the squid and read the id or owner stored on it; the entry is then
// found through that id. buildFromIsles connects the two sides: it adds an entry and lets an
// island fill write the id onto the isle squids.
IslandList islandList;

namespace
{

MainSquid* squidOnTile(int x, int y)
{
    return getMainSquid(getGridSid(x, y));
}

MainSquid* isleOnTile(int x, int y)
{
    MainSquid* m = squidOnTile(x, y);
    return (m && m->getType() == isleType) ? m : nullptr;
}

int truncated(float v)
{
    return static_cast<int>(v);
}

// Moves a fractional coordinate to the next whole tile and leaves a whole one alone: 3.0 gives 3,
// 3.2 gives 4.
int roundedUp(float v)
{
    return static_cast<int>(v + 0.9999f);
}

} // namespace

void IslandList::clear()
{
    for (IslandEntry& e : entries)
        e = IslandEntry();
    total = 0;
}

// Leaves total as it is, so the islands after this one keep their ids; the searches pass over the
// gap because exists also tests inUse.
void IslandList::clearEntry(int islandId)
{
    if (IslandEntry* e = find(islandId))
        *e = IslandEntry();
}

bool IslandList::exists(int islandId) const
{
    return islandId >= 0 && islandId < total && islandId < MAX_ISLANDS && entries[islandId].inUse;
}

// An emptied id inside the table gives its own default entry; an id outside it gives a shared one,
// so the reference can be read in both cases.
const IslandEntry& IslandList::entry(int islandId) const
{
    static const IslandEntry none;
    return (islandId >= 0 && islandId < MAX_ISLANDS) ? entries[islandId] : none;
}

IslandEntry* IslandList::find(int islandId)
{
    return exists(islandId) ? &entries[islandId] : nullptr;
}

int IslandList::addIsland(int owner, int territory)
{
    // More islands than entries would write past the table.
    if (!MX_ASSERT_TEXT(total < MAX_ISLANDS, "numIslands < MAX_ISLANDS"))
        return ISLAND_NONE;
    IslandEntry& e = entries[total];
    e = IslandEntry();
    e.inUse = 1;
    e.owner = owner;
    e.firstOwner = static_cast<uint8_t>(owner);
    e.territory = static_cast<int8_t>(territory);
    // The id is the index just filled, and the count moves past it in the same step.
    return total++;
}

int IslandList::buildFromIsles()
{
    int made = 0;
    int leftOut = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            MainSquid* isle = isleOnTile(x, y);
            // Id 0 marks an isle that still needs an island. A fill with another id overwrites it
            // on the whole connected group, so the scan skips the group's remaining tiles.
            if (!isle || isle->getIslandId() != 0)
                continue;
            IslandFill fill;
            if (total >= MAX_ISLANDS)
            {
                // Reported once; the later groups keep "no island".
                if (leftOut++ == 0)
                    MX_ASSERT_TEXT(false, "numIslands < MAX_ISLANDS");
                // Writing 127 over the group keeps its other tiles from being met again with id 0,
                // so leftOut counts groups and not tiles.
                fill.startIds(x, y, ISLAND_NONE);
                continue;
            }
            int id = addIsland(0, -1);
            fill.startIds(x, y, id);
            // Both corners are tiles of the island: a group over columns 3 to 5 gets x0 = 3 and x1
            // = 5.
            setRect(id, fill.rect.x0, fill.rect.y0, fill.rect.x1, fill.rect.y1);
            ++made;
        }
    if (leftOut)
        trace(19, "buildFromIsles: %d isle groups beyond %d islands have no island id\n", leftOut, MAX_ISLANDS);
    return made;
}

void IslandList::setRect(int islandId, float x0, float y0, float x1, float y1)
{
    if (IslandEntry* e = find(islandId))
        e->rect = BoardRect(x0, y0, x1, y1);
}

BoardRect IslandList::getRect(int islandId) const
{
    if (!MX_ASSERT_TEXT(exists(islandId), "exists( islandId )"))
        return BoardRect();
    return entries[islandId].rect;
}

// Changes the entry and the residences but not the isle squids. Residences copy the owner of the
// tile below them, not the player passed in, so an owner fill has to run before this call if they
// are to follow the new owner.
void IslandList::setOwner(int islandId, int player)
{
    IslandEntry* e = find(islandId);
    if (!e || (inFortMode && !inEditMode))
        return;
    markBoardChanged();
    e->owner = player;
    const BoardRect& bcr = e->rect;
    if (MX_ASSERT_TEXT(bcr.isValid(), "bcr.isValid()"))
    {
        for (int i = 0; i < residenceList.count; ++i)
        {
            MainSquid* residence = getMainSquid(residenceList.at(i));
            // Temples and outposts share the list; they decide the island's owner
            // rather than take it.
            if (!residence || residence->isFree() || residence->isDead() || !(residence->getGenus() & gRESIDENCE))
                continue;
            BoardCoord p = residence->getPos();
            if (p.x < bcr.x0 || p.x > bcr.x1 || p.y < bcr.y0 || p.y > bcr.y1)
                continue;
            if (MainSquid* ground = squidOnTile(truncated(p.x), truncated(p.y)))
                residence->setOwner(ground->getOwner());
        }
    }
    Player* record = player != 0 ? getPlayer(player) : nullptr;
    // A player who already has an island keeps it; owner 0 has no player record to update.
    if (record && record->island == ISLAND_NONE)
        record->island = islandId;
}

int IslandList::getOwner(int islandId) const
{
    return exists(islandId) ? entries[islandId].owner : 0;
}

int IslandList::getVortexSid(int islandId) const
{
    return exists(islandId) ? entries[islandId].vortexSid : 0;
}

void IslandList::setVortexSid(int islandId, int sid)
{
    if (IslandEntry* e = find(islandId))
        e->vortexSid = sid;
}

int IslandList::getVortexSidAt(const BoardCoord& p) const
{
    return getVortexSid(getIslandIdAtCell(roundedUp(p.x), roundedUp(p.y)));
}

bool IslandList::matches(int islandId, int owner, int territory) const
{
    if (!exists(islandId))
        return false;
    const IslandEntry& e = entries[islandId];
    // In the editor and single play any owner will do, but the territory still must be
    // the one asked for: the territory chunks are written and read cell by cell over the
    // islands that match, and a fort of several territories would otherwise have each
    // chunk written over every island and read back onto the wrong cells.
    if (inEditMode || inSingle)
        return e.owner != 0 && e.territory == territory;
    // Compares the first owner, which setOwner leaves alone: an island added for player 2 and
    // later taken by player 5 still matches player 2.
    return e.territory == territory && e.firstOwner == owner;
}

int IslandList::findIsland(int owner, int territory) const
{
    for (int id = 0; id < total; ++id)
    {
        if (!exists(id))
            continue;
        const IslandEntry& e = entries[id];
        if (e.territory != territory)
            continue;
        // Outside fort mode the island must still be with its first owner. One added for player 2
        // and now held by player 5 is found for neither of them.
        bool ownerMatches = inFortMode ? (e.owner == 0 || e.owner == owner) : (e.firstOwner == owner && e.owner == owner);
        if (ownerMatches)
            return id;
    }
    return ISLAND_NONE;
}

int IslandList::findByTerritory(int territory) const
{
    for (int id = 0; id < total; ++id)
        if (exists(id) && entries[id].territory == territory)
            return id;
    return ISLAND_NONE;
}

int IslandList::countOwnedBy(int player) const
{
    int n = 0;
    // The exists test matters for player 0: an emptied entry also has owner 0 and would otherwise
    // count as an unowned island.
    for (int id = 0; id < total; ++id)
        n += exists(id) && entries[id].owner == player;
    return n;
}

int IslandList::countOwnedByOthers(int player) const
{
    int n = 0;
    for (int id = 0; id < total; ++id)
        n += exists(id) && entries[id].owner != player && entries[id].owner != 0;
    return n;
}

int IslandList::getIslandIdAtCell(int x, int y) const
{
    MainSquid* m = squidOnTile(x, y);
    // 127 lies beyond the table, so exists rejects it and getOwner answers 0 for it.
    return m ? m->getIslandId() : ISLAND_NONE;
}

// Truncates, whereas getTerritoryAt and getVortexSidAt round up: x = 3.5 reads column 3 here and
// column 4 there.
int IslandList::getIslandIdAt(const BoardCoord& p) const
{
    return getIslandIdAtCell(truncated(p.x), truncated(p.y));
}

int IslandList::getTerritoryAtCell(int x, int y) const
{
    MX_ASSERT_TEXT(inFortMode, "inFortMode");
    int id = getIslandIdAtCell(x, y);
    if (!MX_ASSERT_TEXT(exists(id), "exists(islandId)"))
        return -1;
    return entries[id].territory;
}

int IslandList::getTerritoryAt(const BoardCoord& p) const
{
    return getTerritoryAtCell(roundedUp(p.x), roundedUp(p.y));
}

bool IslandList::isIslandAtCell(int x, int y) const
{
    return isleOnTile(x, y) != nullptr;
}

bool IslandList::isIslandAt(float x, float y) const
{
    return isIslandAtCell(truncated(x), truncated(y));
}

// Reads the owner from the isle squid, not from the island's entry, so the two can differ when
// only one of them has been changed.
int IslandList::getIsleOwnerAtCell(int x, int y) const
{
    MainSquid* isle = isleOnTile(x, y);
    return isle ? isle->getOwner() : 0;
}

int IslandList::getIsleOwnerAt(float x, float y) const
{
    return getIsleOwnerAtCell(truncated(x), truncated(y));
}
