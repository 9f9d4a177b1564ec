/// @file Board rectangles of a type's footprint and picture around a squid's position.
#include "world/BoardCoord.h"
#include "world/RiftType.h"

BoardRect RiftType::getFootRect(const BoardCoord& position, int flags) const
{
    int x = 0, y = 0;
    getFoot(flags, x, y);
    return BoardRect::fromPoints(position, BoardCoord(position.x + 1 - x, position.y + 1 - y));
}

BoardRect RiftType::getArtRect(const BoardCoord& position) const
{
    return BoardRect::fromPoints(position, BoardCoord(position.x - footX, position.y - footY - height));
}
