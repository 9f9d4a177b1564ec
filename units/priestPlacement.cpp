/// @file Where priests are: their placement when a fort's islands are set up, the
/// hand-over of a player's squids to another, a priest's way onto its altar, the view
/// of a player's priest and the status line of a priest that cannot move.
#include "units/priest.h"

#include "core/ConfigInterface.h"
#include "core/fortIdentity.h"
#include "core/format.h"
#include "core/state.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "display/Renderer.h"
#include "display/music.h"
#include "pieces/dais.h"
#include "net/Player.h"
#include "ui/menu.h"
#include "units/addRandom.h"
#include "units/technology.h"
#include "world/ChunkMap.h"
#include "world/SquidFinder.h"
#include "world/islandList.h"
#include "world/squidTable.h"
#include "world/template.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

/// Byte of the fort's State chunk that keeps the placement of priests away.
constexpr int STATE_SKIP_PRIEST_PLACEMENT = 17;
/// Priests of one island that placement looks at.
constexpr int MAX_ISLAND_PRIESTS = 20;

bool isLive(const Squid& s)
{
    return s.isValid() && !s.isFree() && !s.isDead();
}

/// The battery of the local player's theme, by the subscriber id; an id of -1 is
/// taken as the unsigned number it is on the wire, never as a negative index.
int startingBattery()
{
    static constexpr int batteries[3] = {windBatteryType, rainBatteryType, thunderBatteryType};
    // An id of 7 leaves 1, the rain battery; -1 becomes 4294967295, which 3 divides evenly, so it
    // gives the wind battery.
    return batteries[static_cast<uint32_t>(mySubId) % 3];
}

/// The listed priests standing on the island, at most 20.
std::vector<Priest*> priestsOnIsland(int islandId)
{
    std::vector<Priest*> out;
    // Priests past the cap are not returned, so placePriests neither keeps them nor makes them
    // neutral.
    for (int i = 0; i < priestList.count && static_cast<int>(out.size()) < MAX_ISLAND_PRIESTS; ++i)
    {
        Squid& s = *getSquid(priestList.at(i));
        auto* p = isLive(s) ? dynamic_cast<Priest*>(&s) : nullptr;
        if (p && !p->isVoid() && islandList.getIslandIdAt(p->getPos()) == islandId)
            out.push_back(p);
    }
    return out;
}

} // namespace

void placePriests()
{
    // Granted before the early returns below, so a fort whose priest placement is skipped still
    // gets these technologies. A repeated run adds no duplicates, because giveTechnology returns
    // the one already held.
    if (!inSingle)
        for (int type : {static_cast<int>(sunWalkerType), static_cast<int>(sunArcherType),
                         static_cast<int>(sunCannonType), startingBattery()})
            giveTechnology(type);
    Template& fort = myTemplate();
    if (inEditMode || inSingle || (fort.isOpen() && fort.getState() && fort.getState()[STATE_SKIP_PRIEST_PLACEMENT]))
        return;
    if (!fort.isOpen())
        return;
    Terr list[NUM_TERRITORIES];
    fort.readTerrList(list);
    const int me = myPlayerId();
    for (int territory = 0; territory < NUM_TERRITORIES; ++territory)
    {
        if (!list[territory].isInUse())
            continue;
        const int island = islandList.findIsland(me, territory);
        if (island == ISLAND_NONE)
            continue;
        std::vector<Priest*> found = priestsOnIsland(island);
        // One priest per island is kept for the player: the one with the local mark, else the
        // first found, else a new random one. The kept priest leaves the vector, so only the
        // surplus remains for the steps below. Of three priests with one marked, two turn neutral
        // and are reported as "2 Priests".
        auto mine = std::find_if(found.begin(), found.end(), [](Priest* p) { return p->q & PRIEST_LOCAL_MARK; });
        int kept = 0;
        if (mine != found.end())
        {
            kept = (*mine)->getSid();
            found.erase(mine);
        }
        else if (!found.empty())
        {
            found.front()->setOwner(me);
            kept = found.front()->getSid();
            found.erase(found.begin());
        }
        else
        {
            // The bounds come in chunks and are scaled to tiles; the island id goes along because
            // a rectangle alone does not give the island's shape. If no place is found, the island
            // stays without a priest and the trace says so.
            const CellRect cells = theChunkMap.getIslandBounds(island);
            kept = addRandomPriest(cells.x0 * CHUNK_SIZE_IN_TILES, cells.y0 * CHUNK_SIZE_IN_TILES,
                                   cells.x1 * CHUNK_SIZE_IN_TILES, cells.y1 * CHUNK_SIZE_IN_TILES, island);
        }
        if (const MainSquid* priest = getMainSquid(kept))
            trace(29, "placePriests: priest %d at %g, %g is player %d's on island %d of territory %d\n", kept,
                  double(priest->x), double(priest->y), priest->getOwner(), island, territory);
        else
            trace(29, "placePriests: island %d of territory %d has no priest and no place for one\n", island,
                  territory);
        for (Priest* p : found)
            p->setOwner(0);
        if (!found.empty())
        {
            char text[64];
            xlatSnprintf(text, sizeof text, translateText("%d Priest%s"), static_cast<int>(found.size()),
                         found.size() > 1 ? "s" : "");
            setConfigString("global.priests", text);
        }
    }
}

void cheatCapturePriest(int islandId)
{
    if (!islandList.exists(islandId))
        return;
    const CellRect cells = theChunkMap.getIslandBounds(islandId);
    addRandomPriest(cells.x0 * CHUNK_SIZE_IN_TILES, cells.y0 * CHUNK_SIZE_IN_TILES, cells.x1 * CHUNK_SIZE_IN_TILES,
                    cells.y1 * CHUNK_SIZE_IN_TILES, islandId);
    // This goes over all the local player's territories in use, not just the given island, and
    // settles there which priest is kept.
    placePriests();
}

void handOverSquids(int newPlayer)
{
    const int me = myPlayerId();
    if (newPlayer < 0 || newPlayer > 8 || newPlayer == me)
        return;
    const int home = getPlayer(me) ? getPlayer(me)->island : ISLAND_NONE;
    // Starting at the first server sid leaves out client squids such as a priest's force field,
    // which each peer creates for itself.
    for (int sid = FIRST_SERVER_SID; sid < numSquids; ++sid)
    {
        Squid& s = *getSquid(sid);
        MainSquid* m = isLive(s) && !s.isContained() && !s.isVoid() ? s.asMainSquid() : nullptr;
        if (!m || m->getGenus() == 0 || (m->getOwner() != me && m->getOwner() != 0))
            continue;
        const int island = islandList.getIslandIdAt(m->getPos());
        // Squids on the home island stay, the player's own as well as the unowned. When no home is
        // known nothing is spared, and the second test keeps squids standing on no island from
        // being taken for ones at home.
        if (island == home && home != ISLAND_NONE)
            continue;
        if (m->getGenus() & gPRIEST)
        {
            // The priest's home player passes with it.
            ++handOverCount;
            // While the count is raised, raiseForceField does not play the local player's warning,
            // and neutral priests neither wander nor enter a vortex. Being a counter, it needs one
            // decrement for each raise.
            m->setOwner(newPlayer);
            --handOverCount;
        }
        else
            m->setOwner(newPlayer);
        // The player record holds a single home island, so when several vortexes on islands pass,
        // the one with the highest sid decides.
        if ((m->getGenus() & gVORTEX) && island != ISLAND_NONE)
            getPlayer(newPlayer)->island = island;
    }
}

void placePriestOnAltar(int priestSid, int daisSid)
{
    Squid& priest = *getSquid(priestSid);
    if (priestSid <= 0 || priestSid >= numSquids || !isLive(priest) || !(priest.getGenus() & gPRIEST) ||
        daisSid <= 0 || daisSid >= numSquids || !isLive(*getSquid(daisSid)) || !(getSquid(daisSid)->getGenus() & gDAIS))
        return;
    findContentOfType(priestSid, nuggetType, 0, true);
    sendPriestToNextBridge(daisSid, priestSid);
    // The owner is whoever holds the priest now, which can differ from homePlayer, so the music
    // plays for the captor.
    if (priest.asMainSquid()->getOwner() == myPlayerId())
        requestMusic("sacrifice.mus");
}

void viewPriest(int playerId)
{
    const int sid = findPriestOrHolder(playerId);
    if (!sid || !theRenderer)
        return;
    const Squid& s = *getSquid(sid);
    theRenderer->centreOn(s.x, s.y);
}

void addPriestStatusLine(int sid)
{
    if (!isPriestImmobile(sid))
        return;
    const int owner = getSquid(sid)->asMainSquid()->getOwner();
    const Player* record = getPlayer(owner);
    // Single play always counts as connected. Elsewhere an owner without a player record, or
    // without the logged-in flag, gets the no-connection line.
    const bool connected = inSingle || (record && (record->flags & PF_LOGGED_IN));
    addMenuText(translateText(connected ? "~yБеззащитен!~.\n" : "~yНет Соединения~.\n"));
}
