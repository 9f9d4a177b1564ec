/// @file The path search: a flood of distances from the destination over joined tiles,
/// and the walk back that prefers straight runs and diagonals.
#include "world/path.h"

#include "core/clock.h"
#include "core/mxassert.h"
#include "core/trace.h"
#include "world/CanonDecoder.h"
#include "world/SquidHash.h"
#include "world/graph.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace
{

constexpr int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr int CANDIDATE_ORDER[8] = {0, 2, 4, 6, 1, 3, 5, 7};
/// The two sides a diagonal needs (index = diagonal octant).
constexpr int DIAGONAL_SIDE_A[8] = {-1, 0, -1, 2, -1, 4, -1, 6};
constexpr int DIAGONAL_SIDE_B[8] = {-1, 2, -1, 4, -1, 6, -1, 0};
constexpr int NO_CANDIDATE = 9999;

constexpr uint8_t spotWALKABLE = 0x02 | 0x04;

/// Distances of the last search (0: not flooded) and its queue. Every flooded tile
/// enters the queue once, so the queue never wraps and lists the tiles to clear.
uint16_t distanceMap[256 * 256];
uint16_t queue[256 * 256];
int queueLength = 0;
bool searched = false;
/// The last search's ends, and whether distanceMap holds its whole breadth-first flood
/// (the directed flood leaves out what the path cannot use).
int lastFromX = 0, lastFromY = 0, lastToX = 0, lastToY = 0;
bool mapIsBreadthFirst = true;

/// Tiles taken out of the directed flood's open list, valid where the stamp is the
/// search's, and its open list: tiles by estimate (distance so far plus the side steps
/// left at least), each bucket a stack.
uint16_t closedStamp[256 * 256];
std::vector<std::vector<uint16_t>> openBuckets;

/// The join sides of the squid on each tile the flood looked at, valid where the tile's
/// stamp is the search's: a tile is tested from up to four neighbours, its squid read once.
JoinSides tileJoin[256 * 256];
uint16_t joinStamp[256 * 256];
uint16_t searchStamp = 0;

int tileIndex(int x, int y)
{
    return y * 256 + x;
}

bool onBoard(int x, int y)
{
    return x >= 0 && x < 256 && y >= 0 && y < 256;
}

void clearLastSearch()
{
    for (int i = 0; i < queueLength; ++i)
        distanceMap[queue[i]] = 0;
    queueLength = 0;
}

/// The same by type and frame: a board shows few of them, each looked up once a search.
JoinSides kindJoin[256 * 256];
uint16_t kindStamp[256 * 256];

JoinSides sidesAt(int tile, int sid)
{
    if (joinStamp[tile] != searchStamp)
    {
        const Squid* s = getSquid(sid);
        const int kind = s->typeNum * 256 + s->frame;
        if (kindStamp[kind] != searchStamp)
        {
            kindJoin[kind] = joinSides(s->typeNum, s->frame, 0);
            kindStamp[kind] = searchStamp;
        }
        tileJoin[tile] = kindJoin[kind];
        joinStamp[tile] = searchStamp;
    }
    return tileJoin[tile];
}

void nextStamp()
{
    if (++searchStamp == 0)
    {
        std::fill(std::begin(joinStamp), std::end(joinStamp), uint16_t{0});
        std::fill(std::begin(kindStamp), std::end(kindStamp), uint16_t{0});
        std::fill(std::begin(closedStamp), std::end(closedStamp), uint16_t{0});
        searchStamp = 1;
    }
}

/// Calls visit(n) for each side neighbour n of tile p (the squid sid's) that the flood
/// wants, that is walkable and not inside a structure, and that joins p as areConnected
/// says (one squid covering both always joins).
template <class Wanted, class Visit>
inline void forEachJoinedSide(const uint16_t* sids, int p, int sid, Wanted wanted, Visit visit)
{
    const int px = p % 256, py = p / 256;
    const JoinSides here = sidesAt(p, sid);
    for (int d = 0; d < 8; d += 2)
    {
        const int nx = px + dx[d], ny = py + dy[d];
        if (!onBoard(nx, ny))
            continue;
        const int n = tileIndex(nx, ny);
        const uint8_t spot = Spot::grid[n];
        if (!wanted(n) || !(spot & spotWALKABLE) || (spot & spotSTRUCTURE_INNER))
            continue;
        const int nextSid = sids[n];
        if (!MX_ASSERT(nextSid))
            continue;
        if (nextSid == sid || sidesJoin(here, sidesAt(n, nextSid), d))
            visit(n);
    }
}

/// The breadth-first flood from (fx, fy); true when it reached (tx, ty).
bool flood(int fx, int fy, int tx, int ty)
{
    clearLastSearch();
    searched = true;
    nextStamp();
    const uint16_t* sids = &SquidHash::getCell(0, 0, 0); // level 0: one cell per tile
    const int target = tileIndex(tx, ty);
    distanceMap[tileIndex(fx, fy)] = 1;
    queue[queueLength++] = static_cast<uint16_t>(tileIndex(fx, fy));
    for (int head = 0; head < queueLength; ++head)
    {
        const int p = queue[head];
        const int sid = sids[p];
        if (sid == 0)
            return false;
        if (p == target)
            return true;
        const uint16_t next = static_cast<uint16_t>(distanceMap[p] + 1);
        forEachJoinedSide(
            sids, p, sid, [](int n) { return distanceMap[n] == 0; },
            [&](int n) {
                distanceMap[n] = next;
                queue[queueLength++] = static_cast<uint16_t>(n);
            });
    }
    return false;
}

/// The flood from (fx, fy) toward (tx, ty), directed by the side steps left (an estimate
/// never above the true distance that falls by at most one a step): every tile whose
/// distance plus estimate is at most the distance to (tx, ty) is taken, so each tile
/// the walk back may step on holds the distance the breadth-first flood gives it; tiles
/// off every shortest way are mostly never reached. True when it reached (tx, ty).
bool directedFlood(int fx, int fy, int tx, int ty)
{
    clearLastSearch();
    searched = true;
    nextStamp();
    const uint16_t* sids = &SquidHash::getCell(0, 0, 0); // level 0: one cell per tile
    const int start = tileIndex(fx, fy), target = tileIndex(tx, ty);
    auto estimate = [&](int t) { return std::abs(t % 256 - tx) + std::abs(t / 256 - ty); };
    size_t usedBuckets = 0;
    auto open = [&](int t, int f) {
        if (size_t(f) >= openBuckets.size())
            openBuckets.resize(size_t(f) + 64);
        openBuckets[size_t(f)].push_back(static_cast<uint16_t>(t));
        usedBuckets = std::max(usedBuckets, size_t(f) + 1);
    };
    distanceMap[start] = 1;
    queue[queueLength++] = static_cast<uint16_t>(start);
    open(start, estimate(start));
    int bound = -1;        // the target's estimate once it is taken
    bool emptyStart = false; // the breadth-first flood ends on it too, with no path
    for (size_t f = size_t(estimate(start)); !emptyStart && f < usedBuckets && (bound < 0 || int(f) <= bound); ++f)
    {
        // By index, not by reference: opening a tile may grow openBuckets and move them.
        while (!openBuckets[f].empty())
        {
            const int p = openBuckets[f].back();
            openBuckets[f].pop_back();
            const int g = distanceMap[p] - 1;
            if (closedStamp[p] == searchStamp || g + estimate(p) != int(f))
                continue; // taken already, or opened again nearer
            closedStamp[p] = searchStamp;
            const int sid = sids[p];
            if (sid == 0)
            {
                emptyStart = true;
                break;
            }
            if (p == target)
            {
                bound = int(f);
                continue;
            }
            const uint16_t next = static_cast<uint16_t>(distanceMap[p] + 1);
            forEachJoinedSide(
                sids, p, sid, [&](int n) { return distanceMap[n] == 0 || distanceMap[n] > next; },
                [&](int n) {
                    if (distanceMap[n] == 0)
                        queue[queueLength++] = static_cast<uint16_t>(n);
                    distanceMap[n] = next;
                    open(n, next - 1 + estimate(n));
                });
        }
    }
    for (size_t f = 0; f < usedBuckets; ++f)
        openBuckets[f].clear();
    return !emptyStart && bound >= 0;
}

int stepCost(int direction, int previous, int neighbourSid)
{
    const bool diagonal = direction & 1;
    int cost = direction == previous ? (diagonal ? 0 : 10) : (diagonal ? 5 : 15);
    const int q = getSquid(neighbourSid)->q;
    if ((q & Q_BESIDE_STRUCTURE) && !(q & Q_BESIDE_STRUCTURE_LIFTED))
        cost += 30;
    return cost;
}

} // namespace

bool Path::append(float x, float y, int heading)
{
    if (!MX_ASSERT_TEXT(nVert < MAX_PATH_LENGTH, "nVert < MAX_PATH_LENGTH"))
        return false;
    vertices[nVert][0] = x;
    vertices[nVert][1] = y;
    times[nVert] = 0.0;
    headings[nVert] = heading;
    ++nVert;
    return true;
}

int Path::search(Path* path, int fromX, int fromY, int toX, int toY, int fourDirections)
{
    return walk(path, fromX, fromY, toX, toY, fourDirections, false);
}

int Path::searchWithFullFlood(Path* path, int fromX, int fromY, int toX, int toY, int fourDirections)
{
    return walk(path, fromX, fromY, toX, toY, fourDirections, true);
}

int Path::walk(Path* path, int fromX, int fromY, int toX, int toY, int fourDirections, bool fullFlood)
{
    if (!MX_ASSERT(path != nullptr) || !onBoard(fromX, fromY) || !onBoard(toX, toY))
        return 0;
    lastFromX = fromX, lastFromY = fromY, lastToX = toX, lastToY = toY;
    mapIsBreadthFirst = fullFlood;
    if (!(fullFlood ? flood(fromX, fromY, toX, toY) : directedFlood(fromX, fromY, toX, toY)))
        return 0;
    const bool sidesOnly = fourDirections & 1;
    const int directions = sidesOnly ? 4 : 8;
    int cx = toX, cy = toY;
    int distance = distanceMap[tileIndex(cx, cy)];
    const bool single = distance == 1;
    int heading = -1;
    bool full = false;
    auto add = [&](int x, int y, int h) {
        // A full path reports once and keeps its first vertices.
        if (!full)
            full = !path->append(static_cast<float>(x), static_cast<float>(y), h);
    };
    while (distance >= 2)
    {
        const int e = distance - 1;
        const int f = (sidesOnly || distance < 3) ? distance - 1 : distance - 2;
        bool accepted[8] = {};
        int best = -1, bestValue = NO_CANDIDATE;
        const int csid = getGridSid(cx, cy);
        for (int k = 0; k < directions; ++k)
        {
            const int d = CANDIDATE_ORDER[k];
            const int nx = cx + dx[d], ny = cy + dy[d];
            if (!onBoard(nx, ny))
                continue;
            const int value = distanceMap[tileIndex(nx, ny)];
            if (value != e && value != f)
                continue;
            if ((d & 1) && !(accepted[DIAGONAL_SIDE_A[d]] && accepted[DIAGONAL_SIDE_B[d]]))
                continue;
            const int nextSid = getGridSid(nx, ny);
            if (!MX_ASSERT(nextSid) || !areConnected(csid, nextSid, d))
                continue;
            accepted[d] = true;
            const int cost = stepCost(d, heading, nextSid);
            if (cost < bestValue)
            {
                bestValue = cost;
                best = d;
            }
        }
        // Without a way on, the walk cannot reach the from-tile.
        if (!MX_ASSERT_TEXT(bestValue != NO_CANDIDATE, "bestValue != 9999"))
            return 0;
        if (best != heading)
        {
            if (heading >= 0)
                add(cx, cy, heading);
            add(cx, cy, best);
            heading = best;
        }
        cx += dx[best];
        cy += dy[best];
        distance = distanceMap[tileIndex(cx, cy)];
    }
    add(cx, cy, single ? 0 : heading);
    MX_ASSERT_TEXT(cx == fromX && cy == fromY, "mx == sx && my == sy");
    return 1;
}

bool Path::sameRegionStep(int x, int y, int direction)
{
    if (!MX_ASSERT_TEXT(x >= 0 && y >= 0 && x <= 255 && y <= 255, "x>=0 && y>=0 && x<=256 && y<=256") ||
        !MX_ASSERT_TEXT(direction >= 0 && direction < 8, "dir >= 0 && dir < 8"))
        return false;
    const int nx = x + dx[direction], ny = y + dy[direction];
    if (!searched || !onBoard(nx, ny))
        return false;
    // The map asked about is the breadth-first flood's, built now if the search did
    // not need all of it.
    if (!mapIsBreadthFirst)
    {
        flood(lastFromX, lastFromY, lastToX, lastToY);
        mapIsBreadthFirst = true;
    }
    return distanceMap[tileIndex(x, y)] == distanceMap[tileIndex(nx, ny)];
}

int findPath(Path* path, float originX, float originY, float destX, float destY, int flags, int moverSid)
{
    Graph* destination = getGraphAt(destX, destY);
    if (!destination || getGraphAt(originX, originY) != destination)
        return 0;
    if (!path)
        return 1;
    const int ox = static_cast<int>(originX), oy = static_cast<int>(originY);
    const int tx = static_cast<int>(destX), ty = static_cast<int>(destY);
    if (!onBoard(ox, oy) || !onBoard(tx, ty) || !(Spot::get(ox, oy) & spotWALKABLE))
        return 0;
    const double started = now();
    const int found = Path::search(path, tx, ty, ox, oy, flags & 1);
    const double seconds = now() - started;
    if (seconds > 0.1)
        trace(29, "%s vylGo took %02.2f seconds. (%d,%d) => (%d,%d)\n", getSquid(moverSid)->getTypeName(), seconds, tx, ty,
              ox, oy);
    return found;
}

bool isSameGraphAt(float x1, float y1, float x2, float y2)
{
    return getGraphAt(x1, y1) == getGraphAt(x2, y2);
}
