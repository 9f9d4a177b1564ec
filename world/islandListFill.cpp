/// @file The island fills: owner and id floods over isle squids with an explicit stack.
#include "world/islandList.h"

#include "display/Renderer.h"
#include "world/MainSquid.h"
#include "world/SquidHash.h"
#include "world/frameLookup.h"
#include "world/squidTable.h"

#include <algorithm>
#include <iterator>

namespace
{

/// Tiles waiting to be entered. Each tile is written and stamped when it is pushed, so
/// it enters at most once per fill (even when its write is refused) and the stack never
/// holds more than the board.
uint16_t fillStack[256 * 256];
uint32_t visitedStamp[256 * 256];
uint32_t currentStamp = 0;

MainSquid* isleOnTile(int x, int y)
{
    MainSquid* m = getMainSquid(getGridSid(x, y));
    return (m && m->getType() == isleType) ? m : nullptr;
}

} // namespace

template <class Has, class Write>
void IslandFill::fill(int x, int y, Has&& has, Write&& write)
{
    markBoardChanged();
    if (++currentStamp == 0)
    {
        std::fill(std::begin(visitedStamp), std::end(visitedStamp), 0u);
        currentStamp = 1;
    }
    int depth = 0;
    auto enter = [&](int tx, int ty) {
        if (tx < 0 || tx > 255 || ty < 0 || ty > 255)
            return;
        const int tile = ty * 256 + tx;
        MainSquid* isle = isleOnTile(tx, ty);
        if (!isle || visitedStamp[tile] == currentStamp || has(*isle))
            return;
        visitedStamp[tile] = currentStamp;
        write(*isle, tx, ty);
        fillStack[depth++] = static_cast<uint16_t>(tile);
    };
    enter(x, y);
    while (depth > 0)
    {
        const int tile = fillStack[--depth];
        const int tx = tile % 256, ty = tile / 256;
        const int sides = orientationSides(isleOnTile(tx, ty)->getOrientation());
        if (sides & SIDE_NORTH)
            enter(tx, ty - 1);
        if (sides & SIDE_EAST)
            enter(tx + 1, ty);
        if (sides & SIDE_SOUTH)
            enter(tx, ty + 1);
        if (sides & SIDE_WEST)
            enter(tx - 1, ty);
    }
}

void IslandFill::start(int x, int y, int owner)
{
    fill(
        x, y, [&](MainSquid& isle) { return isle.getOwner() == owner; },
        [&](MainSquid& isle, int, int) { isle.setOwner(owner); });
}

void IslandFill::startIds(int x, int y, int islandId)
{
    rect = BoardRect(257.0f, 257.0f, -1.0f, -1.0f);
    fill(
        x, y, [&](MainSquid& isle) { return isle.getIslandId() == islandId; },
        [&](MainSquid& isle, int tx, int ty) {
            isle.setIslandId(islandId);
            // The rectangle spans the tiles' own coordinates, last tile included, so
            // that an island reaching tile 255 still has a valid rectangle.
            rect.x0 = std::min(rect.x0, static_cast<float>(tx));
            rect.y0 = std::min(rect.y0, static_cast<float>(ty));
            rect.x1 = std::max(rect.x1, static_cast<float>(tx));
            rect.y1 = std::max(rect.y1, static_cast<float>(ty));
        });
}
