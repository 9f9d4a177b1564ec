/// @file The drop scan: the playable area walked over several turns on a point budget,
/// candidate spots (bridge ends and the brain's own ground), and the worth of a spot by
/// what a piece there would shoot at, shield or supply.
#include "ai/Ai.h"
#include "ai/SiteScan.h"

#include "core/random.h"
#include "core/trace.h"
#include "pieces/GunProcess.h"
#include "pieces/Mana.h"
#include "pieces/blocker.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"
#include "world/unit.h"

#include <cmath>
#include <cstdlib>

namespace
{

/// Points one scan call may spend, and what a tile and a candidate cost.
constexpr int SCAN_BUDGET = 1000, PRODUCER_SCAN_BUDGET = 500;
// A candidate on the brain's own ground costs 16 + 125 = 141 points. A tile is started while
// budget is left, so a run of such tiles ends after 8 of them on 1000 points (7 * 141 = 987) and
// after 4 on 500.
constexpr int EMPTY_TILE_COST = 1, SQUID_TILE_COST = 6, GROUND_TILE_COST = 16, CANDIDATE_COST = 125;
/// Spot byte (low six bits) of plain walkable ground.
constexpr int PLAIN_GROUND = 2;
/// Guns a blocker spot is weighed against.
constexpr int THREAT_CAPACITY = 30;

bool emptySky(int x, int y)
{
    return Spot::get(x, y) == 0;
}

/// A spot beyond the open end of a straight bridge: "J" runs north and south, "K" east
/// and west.
bool bridgeEndCandidate(const MainSquid& bridge, int x, int y, BoardCoord& out)
{
    // Takes (x, y) as the north-west tile of a 3 by 3 bridge, hence the offsets -1 and +3. The
    // three tiles across an end must be empty, then one is picked at random. The north or west end
    // wins when both are open, and out stays untouched on false.
    const int letter = bridge.getOrientation();
    if (letter == 'J')
    {
        if (emptySky(x, y - 1) && emptySky(x + 1, y - 1) && emptySky(x + 2, y - 1))
            out = BoardCoord(float(x + randomInt(3)), float(y - 1));
        else if (emptySky(x, y + 3) && emptySky(x + 1, y + 3) && emptySky(x + 2, y + 3))
            out = BoardCoord(float(x + randomInt(3)), float(y + 3));
        else
            return false;
        return true;
    }
    if (letter == 'K')
    {
        if (emptySky(x - 1, y) && emptySky(x - 1, y + 1) && emptySky(x - 1, y + 2))
            out = BoardCoord(float(x - 1), float(y + randomInt(3)));
        else if (emptySky(x + 3, y) && emptySky(x + 3, y + 1) && emptySky(x + 3, y + 2))
            out = BoardCoord(float(x + 3), float(y + randomInt(3)));
        else
            return false;
        return true;
    }
    return false;
}

} // namespace

// (x, y) is the south-east corner of the footprint: a piece 2 wide and 3 high at (10, 10) tests x
// 9 to 10 and y 8 to 10.
bool footprintOnPlainGround(const RiftType& type, int x, int y)
{
    for (int j = y - type.footY + 1; j <= y; ++j)
        for (int i = x - type.footX + 1; i <= x; ++i)
            if ((Spot::get(i, j) & 0x3F) != PLAIN_GROUND)
                return false;
    return true;
}

int Ai::targetWorth(int targetSid, int pieceType) const
{
    (void)pieceType;
    const MainSquid* t = getMainSquid(targetSid);
    // A squid of no player (a geyser) is worth no gun: the brain's guns would shoot down
    // the geysers that feed its walkers, and its money would go on them while the enemy
    // stands out of reach.
    if (!t || t->isFree() || t->isDead() || t->getOwner() == 0)
        return 0;
    const RiftType& type = *t->getRiftType();
    const uint32_t genus = type.genus;
    int base = (genus & gBLOCKER) ? 5 : 10;
    if (genus & gPRIEST)
        base += enemyVortex ? 5 : 200;
    if (genus & gVORTEX)
        base += 6;
    if (type.group == grFENCE)
        base += 7;
    if (t->getType() == altarType)
        base += 8;
    if ((genus & gCARRIER) && t->findContainedType(0, priestType, 0))
        base += 400;
    // For example, a plain enemy piece with hpPerSec 5 is worth 5 + 10 = 15, and 215 if it is on
    // both hated lists. The fraction is cut here, before the bonuses.
    int w = static_cast<int>(type.hpPerSec + static_cast<float>(base));
    if (hatedAttackers.contains(targetSid))
        w += 100;
    if (hatedMore.contains(targetSid))
        w += 100;
    // The bonus for the focused target ends once it falls below half its hit points: 50 of 100
    // still counts, 49 does not.
    if (targetSid == focusTarget && t->getHitPoints() * 2 >= t->getMaxHitPoints())
        w += 50;
    return t->getOwner() == enemyPlayerId ? w : w / 2;
}

// The worth is the sum over the guns counted, while target gets only the most valuable one. The
// first found wins a tie, and since best starts at -1 even a gun worth 0 can become the target.
int Ai::blockerWorth(int type, float x, float y, int rotationOfPiece, int* target) const
{
    int guns[THREAT_CAPACITY];
    int count = 0;
    findThreateningGuns(playerId, x, y, guns, THREAT_CAPACITY, &count);
    int sum = 0, best = -1;
    *target = 0;
    for (int i = 0; i < count; ++i)
    {
        if (type == windBlockerType && !isOnSideOf(x - 1.0f, y - 1.0f, rotationOfPiece, guns[i]))
            continue;
        const int w = targetWorth(guns[i], type);
        sum += w;
        if (w > best)
        {
            best = w;
            *target = guns[i];
        }
    }
    return sum;
}

// Scores by the nearest dry spot in whole tiles of |dx| + |dy|, then divides by the supply already
// there. With distance 15 and n = 1 the result is 985 / 2 = 492. drySpotIndex may be null, and it
// can be written even when the worth returned is 0.
int Ai::producerWorth(float x, float y, int* drySpotIndex) const
{
    int best = 0;
    for (int i = 0; i < drySpots.count; ++i)
    {
        const int d = static_cast<int>(std::fabs(drySpots.entries[i].x - x) + std::fabs(drySpots.entries[i].y - y));
        // A distance of 0 is passed over, so a dry spot less than one tile away does not count.
        if (d > 0 && 1000 - d > best)
        {
            best = 1000 - d;
            if (drySpotIndex)
                *drySpotIndex = i;
        }
    }
    // Rejects a spot whose nearest dry spot is 2 * batteryRange or more away. With a range of 8
    // the limit is 984, so distance 16 fails and 15 passes.
    if (1000.0f - 2.0f * batteryRange >= static_cast<float>(best))
        return 0;
    ManaString supply;
    const int n = supply.gatherSupply(x, y, sunArcherType, playerId, MANA_ALL_KINDS);
    if (n == 0 || n >= longestManaNeed)
        return 0;
    return best / (n + 1);
}

// A better worth empties the list, an equal one joins it. A lower worth is not turned away here,
// so the caller has to filter. choices and choiceTargets share their index and must be written
// together.
void Ai::offerChoice(float x, float y, int worth, int targetSid)
{
    if (worth > bestWorth)
    {
        totalChoices = 0;
        bestWorth = worth;
    }
    if (totalChoices < AI_MAX_CHOICES)
    {
        choices[totalChoices] = BoardCoord(x, y);
        choiceTargets[totalChoices++] = targetSid;
        return;
    }
    // The list is full: the new spot replaces a random one and totalChoices stays as it is.
    const int i = randomInt(AI_MAX_CHOICES);
    choices[i] = BoardCoord(x, y);
    choiceTargets[i] = targetSid;
}

// Returns 1 when the budget ran out and the walk must go on, 0 when the area is finished and the
// cursor is back at its start. best is a copy, so a raise made here reaches later calls only
// through bestWorth.
int Ai::scanStep(int type, int rotationOfPiece, int best)
{
    const RiftType& t = *getType(type);
    const uint32_t genus = t.genus;
    const bool groundPiece = genus & (gBLOCKER | gEMPLACEMENT | gBATTERY);
    int budget = (genus & gBATTERY) ? PRODUCER_SCAN_BUDGET : SCAN_BUDGET;
    while (budget > 0)
    {
        // The cursor moves before the tile is read, so the next call goes on behind the last tile
        // paid for.
        if (++scanX > AI_AREA_MAX)
        {
            scanX = AI_AREA_MIN;
            if (++scanY > AI_AREA_MAX)
            {
                scanY = AI_AREA_MIN;
                return 0;
            }
        }
        const int x = scanX, y = scanY;
        const MainSquid* m = getMainSquid(getGridSid(x, y));
        if (!m)
        {
            budget -= EMPTY_TILE_COST;
            continue;
        }
        budget -= SQUID_TILE_COST;
        BoardCoord spot;
        bool candidate = false;
        if (m->getType() == bridgeType)
            candidate = bridgeEndCandidate(*m, x, y, spot);
        else if (groundPiece && factoriesComplete && (Spot::get(x, y) & 0x3F) == PLAIN_GROUND &&
                 m->getOwner() == playerId && footprintOnPlainGround(t, x, y))
        {
            // SQUID_TILE_COST is already paid, so only the difference of 10 is added.
            budget -= GROUND_TILE_COST - SQUID_TILE_COST;
            spot = BoardCoord(float(x), float(y));
            candidate = true;
        }
        if (!candidate)
            continue;
        // Charged before checkPlacement, so refused spots use up budget too.
        budget -= CANDIDATE_COST;
        if (!t.checkPlacement(0, spot.x, spot.y, rotationOfPiece, playerId, 1))
            continue;
        int worth = 0, target = 0;
        if (genus & gBATTERY)
            worth = producerWorth(spot.x, spot.y);
        else if (genus & gBLOCKER)
            worth = blockerWorth(type, spot.x, spot.y, rotationOfPiece, &target);
        else if (t.group == grARCHER || t.group == grCANNON)
        {
            target = findTarget(spot.x, spot.y, type, rotationOfPiece, playerId);
            worth = targetWorth(target, type);
        }
        else if (t.group == grAVIARY)
        {
            target = findNearestTarget(spot.x, spot.y, type, playerId);
            worth = targetWorth(target, type);
        }
        else if (t.group != grFENCE)
            log(29, "I don't know how to make evaluations for %s", t.name.c_str());
        // Ties are offered only for a positive worth; a spot worth 0 gets through only while best
        // is negative.
        if (worth > best || (worth > 0 && worth == best))
        {
            ManaString need;
            // Supply is checked last, for spots that are otherwise good enough. One without supply
            // leaves best unchanged, so a poorer spot with supply can still win, and it goes into
            // drySpots, which producerWorth measures against.
            if (need.meetsRequirement(spot.x, spot.y, type, playerId))
            {
                offerChoice(spot.x, spot.y, worth, target);
                best = worth;
            }
            else if (drySpots.add(spot.x, spot.y, type))
                log(aiDebugLevel[dbgDRY_SPOT], "Dry Spot at (%d,%d)", int(spot.x), int(spot.y));
        }
    }
    return 1;
}
