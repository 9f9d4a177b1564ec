/// @file The attack of a brain joined to its enemy: a route through open sky from its
/// own bridges to the sky round the enemy priest, and bridge steps along it, so that
/// the brain's guns come within reach of the priest.
#include "ai/Ai.h"
#include "ai/BridgeHand.h"

#include "core/clock.h"
#include "net/Player.h"
#include "pieces/Mana.h"
#include "world/BoardCoord.h"
#include "world/RiftType.h"
#include "world/forms.h"
#include "world/MainSquid.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

/// The route's end: open sky this near the priest (tiles), farther only when the priest
/// stands deeper inside its island; guns laid there have it in reach.
constexpr int NEAR_PRIEST = 5, FAR_FROM_PRIEST = 10;
/// Half the side of the square of sky round the route's end: room for a gun beyond the
/// bridge's end.
constexpr int ROOM = 2;
/// Steps from the route's end at which a bridge has arrived: a gun beyond its end has
/// the priest in reach.
constexpr int ARRIVED = 2;
/// Seconds before a brain that has arrived, or finds no route, looks again.
constexpr double LOOK_AGAIN = 3.0;
/// Tiles round a bridge's open side where a battery may stand.
constexpr int BATTERY_ROOM = 3;
/// How far along the route the next piece aims.
constexpr int WAYPOINT_STEPS = 8;

int tileKey(int x, int y)
{
    return y * boardDimInTiles + x;
}

bool inArea(int x, int y)
{
    return x >= AI_AREA_MIN && x < AI_AREA_MAX && y >= AI_AREA_MIN && y < AI_AREA_MAX;
}

/// Sky a route may pass: the tile and its four neighbours empty, so that a bridge along
/// it keeps clear of islands and of other bridges.
bool openSky(int x, int y)
{
    for (int side = 0; side < 8; side += 2)
        if (Spot::get(x + DIRECTION_STEP_X[side], y + DIRECTION_STEP_Y[side]) != 0)
            return false;
    return Spot::get(x, y) == 0;
}

/// Sky a gun may stand on beyond a bridge's end.
bool roomForAGun(int x, int y)
{
    for (int j = y - ROOM; j <= y + ROOM; ++j)
        for (int i = x - ROOM; i <= x + ROOM; ++i)
            if (Spot::get(i, j) != 0)
                return false;
    return true;
}

/// Whether a gun at the tile would get mana (any weather serves a plain need).
bool manaFor(int x, int y, int player)
{
    ManaString supply;
    return supply.gatherSupply(static_cast<float>(x), static_cast<float>(y), sunArcherType, player, MANA_ALL_KINDS) > 0;
}

} // namespace

bool Ai::layBatteryBeside(int x, int y, const BoardCoord& toward)
{
    for (int i = 0, form; (form = layableForm(i)) != 0; ++i)
    {
        const int type = getContentForm(form)->contentType;
        const RiftType& t = *getType(type);
        if (!(t.genus & gBATTERY) || (getContentForm(form)->contentFlags & CFF_UNAVAILABLE) ||
            money < std::max(AI_LOWEST_LAYING_MONEY, static_cast<int32_t>(t.cost)))
            continue;
        // Of the legal tiles round the end, the one farthest on toward the aim.
        BoardCoord best = invalidCoord;
        float bestDistance = 0.0f;
        for (int j = y - BATTERY_ROOM; j <= y + BATTERY_ROOM; ++j)
            for (int k = x - BATTERY_ROOM; k <= x + BATTERY_ROOM; ++k)
            {
                const BoardCoord spot(static_cast<float>(k), static_cast<float>(j));
                const float d = spot.distanceTo(toward);
                if (best.isValid() && d >= bestDistance)
                    continue;
                ManaString need;
                if (!t.checkPlacement(0, spot.x, spot.y, 0, playerId, 1) ||
                    !need.meetsRequirement(spot.x, spot.y, type, playerId))
                    continue;
                best = spot;
                bestDistance = d;
            }
        if (best.isValid())
        {
            layPiece(type, best.x, best.y, 0, 0);
            return true;
        }
    }
    return false;
}

void Ai::mapRouteTo(int goalX, int goalY)
{
    route.assign(boardDimInTiles * boardDimInTiles, ROUTE_NONE);
    std::vector<int> queue;
    for (int reach = NEAR_PRIEST; reach <= FAR_FROM_PRIEST && queue.empty(); ++reach)
        for (int y = goalY - reach; y <= goalY + reach; ++y)
            for (int x = goalX - reach; x <= goalX + reach; ++x)
                if (inArea(x, y) && (x - goalX) * (x - goalX) + (y - goalY) * (y - goalY) <= reach * reach &&
                    roomForAGun(x, y))
                {
                    route[tileKey(x, y)] = 0;
                    queue.push_back(tileKey(x, y));
                }
    for (size_t head = 0; head < queue.size(); ++head)
    {
        const int key = queue[head], x = key % boardDimInTiles, y = key / boardDimInTiles;
        for (int side = 0; side < 8; side += 2)
        {
            const int nx = x + DIRECTION_STEP_X[side], ny = y + DIRECTION_STEP_Y[side];
            if (inArea(nx, ny) && route[tileKey(nx, ny)] == ROUTE_NONE && openSky(nx, ny))
            {
                route[tileKey(nx, ny)] = static_cast<uint16_t>(route[key] + 1);
                queue.push_back(tileKey(nx, ny));
            }
        }
    }
}

int Ai::routeCost(int x, int y) const
{
    if (!inArea(x, y) || route.empty())
        return ROUTE_NONE;
    int best = route[tileKey(x, y)];
    // The sky just off an edge is seldom clear all round: a step more from its neighbours.
    for (int side = 0; side < 8 && best != 0; side += 2)
    {
        const int nx = x + DIRECTION_STEP_X[side], ny = y + DIRECTION_STEP_Y[side];
        if (inArea(nx, ny) && route[tileKey(nx, ny)] != ROUTE_NONE)
            best = std::min(best, route[tileKey(nx, ny)] + 1);
    }
    return best;
}

BoardCoord Ai::routeStart(BoardCoord& aim) const
{
    // The best start of all, and the best whose open side gets mana: a bridge from there
    // can carry its mana on with batteries.
    int best = ROUTE_NONE, bestX = 0, bestY = 0, bestSide = 0;
    int fed = ROUTE_NONE, fedX = 0, fedY = 0, fedSide = 0;
    for (int y = AI_AREA_MIN; y < AI_AREA_MAX; ++y)
        for (int x = AI_AREA_MIN; x < AI_AREA_MAX; ++x)
        {
            const int sid = ownEdgeSid(x, y, playerId, homeGraph);
            if (!sid || refusedStarts.contains(tileKey(x, y)))
                continue;
            for (int side = 0; side < 8; side += 2)
            {
                if (!hasOpenSide(sid, x, y, side))
                    continue;
                const int sx = x + DIRECTION_STEP_X[side], sy = y + DIRECTION_STEP_Y[side];
                const int cost = routeCost(sx, sy);
                if (cost < best)
                {
                    best = cost;
                    bestX = x;
                    bestY = y;
                    bestSide = side;
                }
                if (cost < fed && manaFor(sx, sy, playerId))
                {
                    fed = cost;
                    fedX = x;
                    fedY = y;
                    fedSide = side;
                }
            }
        }
    if (fed != ROUTE_NONE && best > ARRIVED)
    {
        best = fed;
        bestX = fedX;
        bestY = fedY;
        bestSide = fedSide;
    }
    if (best == ROUTE_NONE)
        return invalidCoord;
    if (best <= ARRIVED)
    {
        aim = invalidCoord;
        return BoardCoord(static_cast<float>(bestX), static_cast<float>(bestY));
    }
    // Down the route from the open side, a few tiles on.
    int x = bestX + DIRECTION_STEP_X[bestSide], y = bestY + DIRECTION_STEP_Y[bestSide];
    for (int step = 0; step < WAYPOINT_STEPS; ++step)
    {
        int next = routeCost(x, y), nx = x, ny = y;
        for (int side = 0; side < 8; side += 2)
        {
            const int cx = x + DIRECTION_STEP_X[side], cy = y + DIRECTION_STEP_Y[side];
            if (inArea(cx, cy) && route[tileKey(cx, cy)] < next)
            {
                next = route[tileKey(cx, cy)];
                nx = cx;
                ny = cy;
            }
        }
        if (nx == x && ny == y)
            break;
        x = nx;
        y = ny;
    }
    aim = BoardCoord(static_cast<float>(x), static_cast<float>(y));
    return BoardCoord(static_cast<float>(bestX), static_cast<float>(bestY));
}

int Ai::attackGoal() const
{
    // A gun that shot a priest getter stands first in the way: the bridge goes for the one
    // nearest home, so that guns at its end shoot it down before getters walk again.
    const MainSquid* vortex = getMainSquid(homeVortex);
    const MainSquid* best = nullptr;
    float bestDistance = 0.0f;
    for (int i = 0; i < getterShooters.count; ++i)
    {
        const MainSquid* gun = getMainSquid(getterShooters.items[i]);
        // A sid freed and taken again names another squid: only a live gun of another player.
        if (!gun || gun->isFree() || gun->isDead() || gun->getOwner() == playerId ||
            (gun->getGroup() != grARCHER && gun->getGroup() != grCANNON))
            continue;
        const float d = vortex ? gun->getPos().distanceTo(vortex->getPos()) : 0.0f;
        if (!best || d < bestDistance)
        {
            best = gun;
            bestDistance = d;
        }
    }
    return best ? best->getSid() : enemyPriest;
}

void Ai::attackEnemyPriest()
{
    const MainSquid* goalSquid = getMainSquid(attackGoal());
    if (!goalSquid)
        return;
    const int px = static_cast<int>(goalSquid->x), py = static_cast<int>(goalSquid->y);
    if (bridgeEnd.isInvalid())
    {
        mapRouteTo(px, py);
        const BoardCoord start = routeStart(attackAim);
        // A bridge already ends beside the priest: the guns go there now.
        if (start.isInvalid() || attackAim.isInvalid())
            nextBridgeTime = now() + LOOK_AGAIN;
        if (start.isValid() && attackAim.isInvalid())
        {
            return;
        }
        // Without a route through open sky the brain waits: bridges laid blindly round the
        // enemy island would only fill the sky its guns need.
        bridgeEnd = start;
        return;
    }
    // The bridge carries its mana with it: before it leaves the reach of the brain's
    // producers, a battery goes beside its end, so that guns at its far end get mana.
    const int ax = static_cast<int>(attackAim.x), ay = static_cast<int>(attackAim.y);
    const int ex = static_cast<int>(bridgeEnd.x), ey = static_cast<int>(bridgeEnd.y);
    if (hand.state == 0 && !manaFor(ax, ay, playerId) && manaFor(ex, ey, playerId) &&
        layBatteryBeside(ex, ey, attackAim))
    {
        bridgeEnd = invalidCoord;
        return;
    }
    const BoardCoord from = bridgeEnd;
    if (!hand.plan(getSquid(getPlayerSid(playerId)), bridgeEnd, attackAim))
        return;
    // Each piece changes the sky: the next step maps the route again.
    bridgeEnd = invalidCoord;
    if (hand.newEnd.isValid())
    {
        layPlannedBridge(attackAim);
        return;
    }
    // No piece fits there: the next step starts from another open edge.
    if (refusedStarts.count == refusedStarts.capacity)
        refusedStarts.remove(refusedStarts.items[0]);
    refusedStarts.add(tileKey(static_cast<int>(from.x), static_cast<int>(from.y)));
}
