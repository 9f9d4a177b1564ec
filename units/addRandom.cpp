/// @file Random placement: one attempt at a point, the loop over random points, and the
/// placers that every peer runs alike from an island's seed byte.
#include "units/addRandom.h"

#include "core/fortIdentity.h"
#include "core/mxassert.h"
#include "core/random.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/Player.h"
#include "units/nugget.h"
#include "units/technology.h"
#include "world/ChunkMap.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/islandList.h"
#include "world/spot.h"
#include "world/squidTable.h"
#include "world/terrainBuilder.h"

#include <algorithm>
#include <cmath>

int addRandomOwner = 0;

namespace
{

/// Seed factors of an island's seed byte.
constexpr int PLACEMENT_SEED_FACTOR = 103;
constexpr int EDGE_FARM_SEED_FACTOR = 77;
/// Attempts of the edge farm placer, renewed by every success.
constexpr int EDGE_FARM_TRIES = 30000;

int islandSeed(int island, int factor)
{
    return islandList.exists(island) ? theChunkMap.getIslandInfo(island).seed() * factor : 0;
}

MainSquid* squidOnTile(int x, int y)
{
    return getMainSquid(getGridSid(x, y));
}

bool isLetteredPiece(int x, int y)
{
    const MainSquid* m = squidOnTile(x, y);
    return m && m->getType() == isleType;
}

/// The inner corner of an L of lettered pieces: a diagonal neighbour that is none while
/// both tiles between it and the point are.
bool inInnerCorner(int x, int y)
{
    for (int dy : {-1, 1})
        for (int dx : {-1, 1})
            if (!isLetteredPiece(x + dx, y + dy) && isLetteredPiece(x + dx, y) && isLetteredPiece(x, y + dy))
                return true;
    return false;
}

bool holdsOnlyIslandPiece(int x, int y)
{
    const MainSquid* piece = squidOnTile(x, y);
    if (!piece || !piece->isIsland())
        return false;
    SquidFinder finder;
    for (int more = finder.init(x, y, x, y); more; more = finder.next())
        if (finder.current != piece->getSid())
            return false;
    return true;
}

/// Edge farms are made by every peer alike and never sent; what only the game server
/// places travels as its own squids. Elsewhere a placement takes a sid of this machine's
/// range, never one the game server will hand out.
int allocationFor(int typeNum)
{
    return typeNum != edgeFarmType && boss ? allocSERVER : allocCLIENT;
}

int tileOf(float v)
{
    return static_cast<int>(std::floor(v));
}

/// Turns the island squid in place into the type; answers its sid.
int convertIslandSquid(MainSquid& island, int typeNum)
{
    const int sid = island.getSid();
    island.depop(0);
    Squid* changed = island.changeType(typeNum);
    MainSquid* m = changed ? changed->asMainSquid() : nullptr;
    if (!m)
        return 0;
    if (m->hasHitPoints())
        m->setHitPoints(m->getMaxHitPoints());
    m->pop(pfDONT_TRANSMIT);
    return sid;
}

} // namespace

BoardCoord randomPointIn(RandomGenerator& generator, float x0, float y0, float x1, float y1)
{
    const float y = y0 + static_cast<float>(generator.below(static_cast<int>(y1 - y0)));
    const float x = x0 + static_cast<float>(generator.below(static_cast<int>(x1 - x0)));
    return {x, y};
}

int tryPlace(RandomGenerator& generator, int typeNum, float x, float y, int island, bool convertIsland,
             bool anyIsland)
{
    (void)generator;
    const RiftType* type = getType(typeNum);
    if (!type)
        return 0;
    const int tx = tileOf(x), ty = tileOf(y);
    if (!(Spot::get(tx, ty) & 0x3F))
        return 0;
    MainSquid* under = squidOnTile(tx, ty);
    if (under && under->getType() == edgeFarmType)
        return 0;
    const int owner = anyIsland ? 0 : islandList.getOwner(island);
    // A tile that converts keeps its place: it must hold its island piece and nothing
    // else. Anything else passes the type's own placement test.
    const bool converts = convertIsland && (type->typeFlags & TYPE_FLAG_MATCH_FRAME);
    if (converts ? !holdsOnlyIslandPiece(tx, ty) : !type->checkPlacement(type->defaultFrame, x, y, 0, owner, 0))
        return 0;
    if (!anyIsland && theChunkMap.getCellIslandId(tx / 16, ty / 16) != island)
        return 0;

    int frame = type->defaultFrame;
    if (type->typeFlags & TYPE_FLAG_MATCH_FRAME)
    {
        // An attempt without an island squid under it fails: nothing to match.
        if (!MX_ASSERT_TEXT(under && under->isIsland(), "islandSid"))
            return 0;
        if (convertIsland)
            return inInnerCorner(tx, ty) ? 1 : convertIslandSquid(*under, typeNum);
        frame = under->getFrame();
    }
    if (type->typeFlags & TYPE_FLAG_RAND_FRAME)
    {
        frame = type->pickFrame('P', 'P', -1);
        if (!MX_ASSERT_TEXT(frame >= 0, "frame!=EMPTY_FRAME"))
            return 0;
    }
    Squid* created = createSquid(typeNum, allocationFor(typeNum));
    MainSquid* m = created ? created->asMainSquid() : nullptr;
    if (!m)
        return 0;
    m->frame = static_cast<uint8_t>(frame);
    if (m->hasHitPoints())
        m->setHitPoints(m->getMaxHitPoints());
    m->setOwner(addRandomOwner ? addRandomOwner : owner);
    m->popTo(x, y, typeNum == edgeFarmType ? pfDONT_TRANSMIT : 0);
    return m->getSid();
}

int AddRandom(RandomGenerator& generator, float x0, float y0, float x1, float y1, int island, int count,
              int typeNum, bool anyIsland)
{
    if (typeNum == 0 || typeNum == -1 || !getType(typeNum))
    {
        trace(29, "AddRandom: Invalid Type\n");
        return 0;
    }
    int result = 0;
    for (int attempt = 0, placed = 0; attempt < ADD_RANDOM_TRIES && placed < count; ++attempt)
    {
        const BoardCoord p = randomPointIn(generator, x0, y0, x1, y1);
        result = tryPlace(generator, typeNum, p.x, p.y, island, false, anyIsland);
        if (result)
            ++placed;
    }
    return result;
}

int addRandomNearMe(int typeNum, int count)
{
    RandomGenerator generator;
    generator.seedFromClock();
    const Player* me = getPlayer(myPlayerId());
    const int island = me && me->island != PLAYER_NO_ISLAND ? me->island : 0;
    return AddRandom(generator, 1.0f, 1.0f, 255.0f, 255.0f, island, count, typeNum, false);
}

void addBuriedItems(int x0, int y0, int x1, int y1, int count)
{
    if (!MX_ASSERT_TEXT(!inSingle, "!inSingle"))
        return;
    RandomGenerator generator(islandSeed(0, PLACEMENT_SEED_FACTOR));
    if (boss)
        generator.seedFromClock();
    const int saved = addRandomOwner;
    addRandomOwner = 0;
    AddRandom(generator, float(x0), float(y0), float(x1), float(y1), 0, count, buriedType, true);
    addRandomOwner = saved;
}

void addRandomResidences(int x0, int y0, int x1, int y1, int island, int count)
{
    RandomGenerator generator(islandSeed(island, PLACEMENT_SEED_FACTOR));
    AddRandom(generator, float(x0), float(y0), float(x1), float(y1), island, count, residenceType, false);
}

int addRandomPriest(int x0, int y0, int x1, int y1, int island)
{
    RandomGenerator generator(islandSeed(island, PLACEMENT_SEED_FACTOR));
    if (inFortMode)
        generator.seedFromClock();
    int probe = 0;
    for (int probeType : {sunArcherType, sunWalkerType})
        for (int i = 0; i < 10 && !probe; ++i)
            probe = AddRandom(generator, float(x0), float(y0), float(x1), float(y1), island, 1, probeType, false);
    // An island that none of its player's pieces can reach yet takes no probe: the priest
    // is tried itself, which needs only ground it may stand on.
    if (!probe)
        probe = AddRandom(generator, float(x0), float(y0), float(x1), float(y1), island, 1, priestType, false);
    MainSquid* found = getMainSquid(probe);
    // No spot on the island: no priest, and the caller goes on without one.
    if (!MX_ASSERT_TEXT(found, "wSid"))
        return 0;
    if (found->getType() == priestType)
        return probe;
    const BoardCoord at = found->getFootOrigin();
    found->destroySquid(0);
    Squid* created = createSquid(priestType, allocationFor(priestType));
    MainSquid* priest = created ? created->asMainSquid() : nullptr;
    if (!priest)
        return 0;
    priest->frame = static_cast<uint8_t>(priest->getRiftType()->defaultFrame);
    priest->setHitPoints(priest->getMaxHitPoints());
    priest->setOwner(islandList.getOwner(island));
    priest->popTo(at.x, at.y, 0);
    return priest->getSid();
}

void addRandomEdgeFarms(int x0, int y0, int x1, int y1, int island, int n)
{
    RandomGenerator generator(islandSeed(island, EDGE_FARM_SEED_FACTOR));
    int radius = 1;
    bool anyIsland = false;
    int goal = 20 * n;
    if (archipelagoMade && island == 0)
    {
        radius = 2;
        anyIsland = true;
        x0 -= 16;
        y0 -= 16;
        x1 += 32;
        y1 += 32;
        goal = (20 * n / 9) * 36;
    }
    int farms = 0;
    for (int tries = EDGE_FARM_TRIES; tries > 0 && farms < goal; --tries)
    {
        const BoardCoord p = randomPointIn(generator, float(x0), float(y0), float(x1), float(y1));
        if (!tryPlace(generator, edgeFarmType, p.x, p.y, island, true, anyIsland))
            continue;
        tries = EDGE_FARM_TRIES;
        ++farms;
        for (int j = -radius; j <= radius && farms < goal; ++j)
            for (int i = -radius; i <= radius && farms < goal; ++i)
                if (tryPlace(generator, edgeFarmType, p.x + float(i), p.y + float(j), island, true, anyIsland))
                    ++farms;
    }
}

namespace
{

bool ownsResidence(int playerId)
{
    bool found = false;
    forEachSquidEntry([&](int, Squid& s) {
        const MainSquid* m = found || s.isFree() || s.isDead() ? nullptr : s.asMainSquid();
        found = m && m->getOwner() == playerId && (m->getGenus() & gRESIDENCE);
    });
    return found;
}

} // namespace

void ensureResidence(int playerId)
{
    // Only the game server's residences reach every peer.
    if (inSingle || inEditMode || !boss)
        return;
    const Player* p = getPlayer(playerId);
    const int island = inFortMode ? 0 : p ? p->island : PLAYER_NO_ISLAND;
    if (!islandList.exists(island))
        return;
    const CellRect r = theChunkMap.getIslandBounds(island);
    RandomGenerator generator;
    generator.seedFromClock();
    // An island where no residence fits gives up after a few rounds.
    for (int round = 0; round < ENSURE_RESIDENCE_ROUNDS && !ownsResidence(playerId); ++round)
        AddRandom(generator, r.x0 * 16.0f, r.y0 * 16.0f, r.x1 * 16.0f, r.y1 * 16.0f, island, 1, residenceType,
                  false);
}

namespace
{

/// The guns the debug command lays for each player: every weather, both groups and the
/// three levels (the wind and sun archers of level 1, the rain cannon and thunder archer
/// of level 2, the thunder cannon of level 3).
constexpr int RANDOM_GUN_TYPES[] = {windArcherType, sunArcherType, rainCannonType, thunderArcherType,
                                    thunderCannonType};
/// Every player's guns come from a generator with this seed.
constexpr int RANDOM_GUN_SEED = 1;
/// Placements of one gun before it is left out.
constexpr int RANDOM_GUN_ROUNDS = 10;

} // namespace

void addRandomGuns(int playerId)
{
    const BoardRect area = getGeyserArea();
    // No central island, no area (the marker rectangle): nothing to place into.
    if (!(area.x0 >= 0.0f && area.y0 >= 0.0f && area.x0 < area.x1 && area.y0 < area.y1))
        return;
    RandomGenerator generator(RANDOM_GUN_SEED);
    const int saved = addRandomOwner;
    addRandomOwner = playerId;
    for (int typeNum : RANDOM_GUN_TYPES)
        for (int round = 0; round < RANDOM_GUN_ROUNDS; ++round)
            if (AddRandom(generator, area.x0, area.y0, area.x1, area.y1, 0, 1, typeNum, true) != 0)
                break;
    addRandomOwner = saved;
}

void cheatGetCoolFort()
{
    giveCoolFortTechnologies();
    // A fort without a subscriber of its own (the id read as signed) becomes the demo's.
    if (mySubId == 0 || mySubId == -1)
        setFortSubHandle(mySubId, "DemoMan");
    showTechnologyMenu();
}
