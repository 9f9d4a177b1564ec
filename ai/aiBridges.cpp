/// @file The bridges a brain builds by its goal: toward the enemy's vortex, the nearest
/// geyser still to be joined, open sky near its weapons, or the point a dry spot asked
/// for; the step toward a target point and the lay of a planned piece.
#include "ai/Ai.h"
#include "ai/BridgeHand.h"

#include "core/clock.h"
#include "core/options.h"
#include "core/random.h"
#include "core/trace.h"
#include "net/Player.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/SquidHash.h"
#include "world/graph.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <cstdlib>

namespace
{

/// Seconds before a given-up geyser is tried again: while other geysers wait, and when
/// none does.
constexpr double GIVEN_UP_RETRY_BUSY = 120.0, GIVEN_UP_RETRY_IDLE = 40.0;
/// Random tiles tried for the start of an attack bridge, and how far its target lies.
constexpr int ATTACK_TRIES = 20, ATTACK_REACH = 8;
/// Half the side of a weapon site's rectangle, and the board margin it must keep.
constexpr int SITE_HALF = 3, SITE_MARGIN = 5;

Squid* playerSquid(int playerId)
{
    const int sid = getPlayerSid(playerId);
    return sid ? getSquid(sid) : nullptr;
}

bool isLive(int sid)
{
    const Squid* s = sid ? getSquid(sid) : nullptr;
    return s && !s->isFree() && !s->isDead();
}

bool isLiveGenus(int sid, uint32_t genus)
{
    return isLive(sid) && (getSquid(sid)->getGenus() & genus);
}

BoardCoord footOrigin(int sid)
{
    const MainSquid* m = getMainSquid(sid);
    return m ? m->getFootOrigin() : invalidCoord;
}

BoardCoord roundedUpOrigin(int sid)
{
    BoardCoord p = footOrigin(sid);
    return p.roundUp();
}

float distanceSquared(const BoardCoord& a, const BoardCoord& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

BoardCoord tileOf(int x, int y)
{
    return {static_cast<float>(x), static_cast<float>(y)};
}

int tileKey(int x, int y)
{
    return y * boardDimInTiles + x;
}

} // namespace

void Ai::fillHand()
{
    hand.size = settings.maxInHand;
    hand.player = playerId;
    Squid* mine = playerSquid(playerId);
    if (!mine)
        return;
    for (int drawn = hand.count(mine); drawn < hand.size; ++drawn)
        hand.refill(mine, true);
}

void Ai::setHandState(int graph, float drawRate, int maxInHand)
{
    hand.graph = graph;
    hand.player = playerId;
    hand.drawRate = drawRate;
    hand.size = maxInHand;
}

void Ai::resetBridgePlanner()
{
    hand.state = 0;
}

void Ai::buildBridges()
{
    if (!homeVortex || homeGraph == AI_NO_GRAPH || !settings.has(abBUILD_BRIDGES) || (showSoftAsserts && noBridges))
        return;
    hand.refill(playerSquid(playerId), false);
    const double t = now();
    switch (goal)
    {
    case goalPLAYER:
        if (t < nextMoveTime)
            break;
        if (isLiveGenus(destSid, gVORTEX) && getSidGraphNum(destSid) != homeGraph)
        {
            const BoardCoord p = roundedUpOrigin(destSid);
            bridgeToward(static_cast<int>(p.x), static_cast<int>(p.y));
        }
        else
        {
            destSid = enemyVortex;
            bridgeEnd = invalidCoord;
        }
        break;
    case goalGEYSER:
        goalGeyser();
        break;
    case goalATTACK:
        goalAttack();
        break;
    case goalHOOKUP:
    {
        // The goal is chosen only while the point is set; one forgotten meanwhile waits
        // for the next goal.
        if (t < nextBridgeTime || !sendBridgeHere.isValid())
            break;
        const int x = static_cast<int>(sendBridgeHere.x), y = static_cast<int>(sendBridgeHere.y);
        if ((Spot::orRect(x - 1, y - 1, x + 1, y + 1) & 0xFF) != 0 || !bridgeToward(x, y))
            sendBridgeHere = invalidCoord;
        break;
    }
    default:
        break;
    }
}

BoardCoord Ai::nearestBridgeStart(int x, int y) const
{
    // The tiles nearest to the target first: the first own edge found at the least
    // distance, the least column and then the least row winning among equals, is the
    // one a scan of the whole area column by column would find.
    const int reach = 2 * (AI_AREA_MAX - AI_AREA_MIN) + std::abs(x) + std::abs(y);
    for (int d = 0; d <= reach; ++d)
        for (int i = std::max(AI_AREA_MIN, x - d); i <= std::min(AI_AREA_MAX - 1, x + d); ++i)
        {
            const int r = d - std::abs(i - x);
            for (int j : {y - r, y + r})
            {
                if (j >= AI_AREA_MIN && j < AI_AREA_MAX && isBridgeStart(i, j, playerId, homeGraph) &&
                    !refusedStarts.contains(tileKey(i, j)))
                    return tileOf(i, j);
                if (r == 0)
                    break;
            }
        }
    return invalidCoord;
}

void Ai::layPlannedBridge(const BoardCoord& target)
{
    layPiece(bridgeType, static_cast<float>(hand.bestX), static_cast<float>(hand.bestY), hand.bestShape,
             hand.bestRotation);
    Squid* mine = playerSquid(playerId);
    hand.removePiece(mine, hand.bestShape);
    hand.refill(mine, false);
    if (aiDebugLevel[dbgBRIDGE] == AI_LEVEL_SHOWN)
    {
        layPiece(bombHardenerType, hand.newEnd.x, hand.newEnd.y, 0, 0);
        layPiece(bombInvisibleType, target.x, target.y, 0, 0);
    }
}

int Ai::bridgeToward(int x, int y)
{
    if (bridgeEnd.isInvalid())
    {
        bridgeEnd = nearestBridgeStart(x, y);
        if (bridgeEnd.isValid() && aiDebugLevel[dbgBRIDGE] == AI_LEVEL_SHOWN)
            layPiece(bombExplodeSmallType, bridgeEnd.x, bridgeEnd.y, 0, 0);
        return 1;
    }
    const BoardCoord target = tileOf(x, y);
    if (hand.plan(playerSquid(playerId), bridgeEnd, target))
    {
        if (hand.newEnd.isValid())
            layPlannedBridge(target);
        bridgeEnd = hand.newEnd;
    }
    if (bridgeEnd.isValid())
    {
        bridgeRetries = 1;
        return 1;
    }
    const int was = bridgeRetries--;
    if (was > 1)
        return 1;
    bridgeRetries = 1;
    log(aiDebugLevel[dbgBRIDGE], "Bridge timeout");
    return 0;
}

BoardCoord Ai::planBridge(const BoardCoord& start, const BoardCoord& target)
{
    if (!hand.plan(playerSquid(playerId), start, target))
        return start;
    if (hand.newEnd.isValid())
        layPlannedBridge(target);
    return hand.newEnd;
}

bool Ai::isGeyserJoined(int geyserSid) const
{
    const MainSquid* g = getMainSquid(geyserSid);
    if (!g || getSidGraphNum(geyserSid) != homeGraph)
        return false;
    const int x = static_cast<int>(g->x), y = static_cast<int>(g->y);
    auto ownBridge = [this](int tx, int ty, int letter) {
        const MainSquid* m = getMainSquid(getGridSid(tx, ty));
        return m && m->getType() == bridgeType && m->getOwner() == playerId && m->getOrientation() == letter;
    };
    for (int i = -2; i <= 0; ++i)
        if (ownBridge(x + i, y - 3, 'J') || ownBridge(x + i, y + 1, 'J') || ownBridge(x - 3, y + i, 'K') ||
            ownBridge(x + 1, y + i, 'K'))
            return true;
    return false;
}

void Ai::goalGeyser()
{
    const double t = now();
    if (!homeVortex || homeGraph == AI_NO_GRAPH || t < nextMoveTime)
        return;
    const int level = aiDebugLevel[dbgGEYSER];
    const bool valid = isLiveGenus(destSid, gGEYSER);
    const bool joined = valid && isGeyserJoined(destSid);
    if (joined)
    {
        yetToConnect.remove(destSid);
        joinedGeysers.addOnce(destSid);
    }
    if (givenUpGeysers.count > 0 && t >= givenUpRetryTime)
    {
        givenUpRetryTime = t + (yetToConnect.count > 0 ? GIVEN_UP_RETRY_BUSY : GIVEN_UP_RETRY_IDLE);
        const int back = givenUpGeysers.items[0];
        givenUpGeysers.remove(back);
        yetToConnect.addOnce(back);
        log(level, "Put given-up-on geyser %d back into the yetToConnect list.", back);
    }
    if (!valid || joined)
    {
        returnDisconnectedGeysers();
        const BoardCoord reference = homeVortex ? footOrigin(homeVortex) : homePoint;
        destSid = 0;
        float best = 0.0f;
        for (int i = 0; i < yetToConnect.count; ++i)
        {
            const int s = yetToConnect.items[i];
            const float d = distanceSquared(reference, footOrigin(s));
            if (isLiveGenus(s, gGEYSER) && (!destSid || d < best))
            {
                destSid = s;
                best = d;
            }
        }
        if (destSid)
            log(level, "Trying geyser %d.", destSid);
        bridgeEnd = invalidCoord;
        return;
    }
    const BoardCoord p = roundedUpOrigin(destSid);
    if (bridgeToward(static_cast<int>(p.x), static_cast<int>(p.y)))
        return;
    givenUpGeysers.addOnce(destSid);
    givenUpRetryTime = t + (yetToConnect.count > 0 ? GIVEN_UP_RETRY_BUSY : GIVEN_UP_RETRY_IDLE);
    yetToConnect.remove(destSid);
    log(level, "Gave up on geyser %d.", destSid);
    bridgeEnd = invalidCoord;
    destSid = 0;
    bridgeRetries = 1;
}

void Ai::goalAttack()
{
    if (!homeVortex || homeGraph == AI_NO_GRAPH || now() < nextBridgeTime)
        return;
    // Joined to the enemy, the brain's attack is a bridge that heads for the enemy priest,
    // so that its guns come within reach of the priest and can weaken it for the getters;
    // bridges grown at random near its own guns would never take them there. The priest
    // is sought also once the enemy's vortex is down.
    if (isAttached() && enemyPriest)
    {
        attackEnemyPriest();
        return;
    }
    if (!enemyVortex || attackBudget < 1)
        return;
    const int c = randomInt(weaponSites.count + 1);
    int x0, y0, x1, y1;
    if (c < weaponSites.count)
    {
        const int site = weaponSites.items[c];
        const MainSquid* m = getMainSquid(site);
        const int x = m ? static_cast<int>(m->x) : 0, y = m ? static_cast<int>(m->y) : 0;
        x0 = x - SITE_HALF;
        y0 = y - SITE_HALF;
        x1 = x + SITE_HALF;
        y1 = y + SITE_HALF;
        if (!m || x0 <= SITE_MARGIN || y0 <= SITE_MARGIN || x1 >= boardDimInTiles - SITE_MARGIN ||
            y1 >= boardDimInTiles - SITE_MARGIN)
        {
            weaponSites.remove(site);
            return;
        }
    }
    else
    {
        if (!homeRect.isValid())
            return;
        x0 = static_cast<int>(homeRect.x0);
        y0 = static_cast<int>(homeRect.y0);
        x1 = static_cast<int>(homeRect.x1);
        y1 = static_cast<int>(homeRect.y1);
    }
    BoardCoord start = invalidCoord;
    for (int k = 0; k < ATTACK_TRIES && start.isInvalid(); ++k)
    {
        const int x = randomRange(x0, x1), y = randomRange(y0, y1);
        if (isBridgeStart(x, y, playerId, homeGraph))
            start = tileOf(x, y);
    }
    if (start.isInvalid())
        return;
    const BoardCoord target(start.x + static_cast<float>(randomRange(-ATTACK_REACH, ATTACK_REACH)),
                            start.y + static_cast<float>(randomRange(-ATTACK_REACH, ATTACK_REACH)));
    bridgeEnd = planBridge(start, target);
    if (!(bridgeEnd == start))
        --attackBudget;
}
