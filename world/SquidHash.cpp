/// @file The squid hash and the sid grid.
#include "world/SquidHash.h"

#include "core/mxassert.h"
#include "core/trace.h"
#include "world/MainSquid.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cstring>
#include <memory>

// The level used by the calls that take none. insert, remove and SquidFinder name their levels
// themselves and do not depend on it.
SquidHashLevel SquidHash::current;
// Null until init. getCell tests only levels[0] to see whether the grid exists, so all levels must
// be allocated together.
uint16_t* SquidHash::levels[HASH_LEVEL_COUNT] = {};

namespace
{

// Handed out by reference for bad arguments and zeroed each time, so it reads as an empty chain
// and a write to it reaches no cell.
uint16_t scratchCell = 0;

// 256 * 256 = 65536 cells at level 0, down to 16 * 16 = 256 at level 3.
int cellCount(int level)
{
    int n = SquidHash::cellsPerRow(level);
    return n * n;
}

int tileIndex(float v)
{
    // Truncation; points off the board take the nearest tile.
    return std::clamp(static_cast<int>(v), 0, 255);
}

} // namespace

void SquidHashLevel::setLevel(int n)
{
    if (!MX_ASSERT(n >= 0 && n < HASH_LEVEL_COUNT))
        n = 2;
    level = n;
    cellSize = SquidHash::cellSize(n);
    cellsPerRow = SquidHash::cellsPerRow(n);
}

// Clears the chain heads only; the squids' own next links keep their old values until insert
// overwrites them. The arrays are kept on later calls.
void SquidHash::init()
{
    for (int level = 0; level < HASH_LEVEL_COUNT; ++level)
    {
        if (!levels[level])
            levels[level] = new uint16_t[cellCount(level)];
        std::memset(levels[level], 0, sizeof(uint16_t) * cellCount(level));
    }
    current.init();
}

void SquidHash::reinit()
{
    init();
}

// Repeats getCell's tests in an order that matters: the level is checked before it indexes a
// table, and the grid is made before a cell is read.
uint16_t& SquidHash::checkedCell(int cx, int cy, int level)
{
    if (!MX_ASSERT_TEXT(level >= 0 && level < HASH_LEVEL_COUNT, "level >=0 && level < HASH_LEVEL_COUNT"))
        return scratchCell = 0;
    if (!levels[0])
        init();
    int n = cellsPerRow(level);
    if (!MX_ASSERT(cx >= 0 && cx < n && cy >= 0 && cy < n))
        return scratchCell = 0;
    return levels[level][cy * n + cx];
}

uint16_t& SquidHash::cellFor(float x, float y, int level)
{
    if (!MX_ASSERT_TEXT(level >= 0 && level < HASH_LEVEL_COUNT, "level >=0 && level < HASH_LEVEL_COUNT"))
        return scratchCell = 0;
    int size = cellSize(level);
    // Point (37.5, 18.2) at level 2 is tile (37, 18) and cell (9, 4), stored at 4 * 64 + 9 = 265.
    return getCell(tileIndex(x) / size, tileIndex(y) / size, level);
}

BoardCoord SquidHash::cellOrigin(float x, float y, int level)
{
    if (!MX_ASSERT_TEXT(level >= 0 && level < HASH_LEVEL_COUNT, "level >=0 && level < HASH_LEVEL_COUNT"))
        level = 2;
    int size = cellSize(level);
    int last = cellsPerRow(level) - 1;
    // Rounds to the nearest tile, where cellFor truncates: at level 2, x 7.6 gives column 2 and
    // origin 8 here, but column 1 there.
    int column = std::clamp(static_cast<int>(x + 0.5f) / size, 0, last);
    int row = std::clamp(static_cast<int>(y + 0.5f) / size, 0, last);
    return {static_cast<float>(column * size), static_cast<float>(row * size)};
}

BoardCoord SquidHash::cellFarCorner(float x, float y, int level)
{
    BoardCoord o = cellOrigin(x, y, level);
    float size = static_cast<float>(cellSize(std::clamp(level, 0, HASH_LEVEL_COUNT - 1)));
    // Stops just short of the next cell: origin 8 with size 4 gives 11.999, which still truncates
    // into the same cell.
    return {o.x + size - 0.001f, o.y + size - 0.001f};
}

// The newest squid becomes the head. Its next link is overwritten, so it must not be in a chain
// already, and its sid must fit the 16-bit cell.
void SquidHash::insert(MainSquid& squid)
{
    uint16_t& cell = cellFor(squid.x, squid.y, std::clamp<int>(squid.hashLevel, 0, HASH_LEVEL_COUNT - 1));
    squid.next = cell;
    cell = static_cast<uint16_t>(squid.getSid());
}

// Looks under the squid's present x and y, so it must be called before the position changes; a
// move to another cell first would leave the squid in its old chain.
bool SquidHash::remove(MainSquid& squid)
{
    const int sid = squid.getSid();
    // Tries each level rather than hashLevel, so a level changed since insert does no harm.
    for (int level = 0; level < HASH_LEVEL_COUNT; ++level)
    {
        uint16_t& cell = cellFor(squid.x, squid.y, level);
        if (cell == sid)
        {
            // cell is a reference into the grid, so this moves the chain's head.
            cell = squid.next;
            squid.next = 0;
            return true;
        }
        // Chains are short; a bounded walk keeps a damaged chain from looping.
        int guard = numSquids;
        for (int s = cell; s != 0 && guard-- > 0;)
        {
            Squid& link = *getSquid(s);
            if (link.next == sid)
            {
                link.next = squid.next;
                squid.next = 0;
                return true;
            }
            s = link.next;
        }
    }
    return false;
}

int getGridSid(int x, int y)
{
    // Tested here so that a tile off the board answers 0 without the report getCell would make.
    if (x < 0 || x > 255 || y < 0 || y > 255)
        return 0;
    return SquidHash::getCell(x, y, 0);
}

void initSidGrid()
{
}

void validateSidGrid()
{
    // A debugging check, run every frame while "validateGrid" is set: the report of
    // "0" says that it ran; each head squid that should not be on the grid adds its own.
    MX_ASSERT_TEXT(false, "0");
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const int sid = getGridSid(x, y);
            if (!sid)
                continue;
            // Checks chain heads only; squids further down a level-0 chain are not visited.
            const Squid& s = *getSquid(sid);
            MX_ASSERT_TEXT(!s.isFree(), "!s.isFree()");
            MX_ASSERT_TEXT(!s.isAbstract(), "!s.isAbstract()");
            MX_ASSERT_TEXT(!s.isDead(), "!s.isDead()");
        }
}
