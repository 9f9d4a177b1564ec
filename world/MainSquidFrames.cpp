/// @file The frame extents that decide a world squid's hash level.
#include "world/MainSquid.h"

#include "display/ShapeTable.h"

namespace
{

bool headerExtent(const RiftType& type, int frame, float& tileW, float& tileH)
{
    FrameHeader header;
    if (!type.getFrameHeader(frame, header))
        return false;
    tileW = header.tileW;
    tileH = header.tileH;
    return true;
}

} // namespace

bool (*frameTileExtent)(const RiftType& type, int frame, float& tileW, float& tileH) = headerExtent;
