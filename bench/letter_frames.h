/// @file Ground types for the board benchmarks: sixteen frames, frame i keyed with the
/// orientation letter 'A' + i.
#pragma once

#include "world/RiftType.h"

#include <cstdint>

namespace benchboard
{

inline void giveLetterFrames(int typeNum)
{
    RiftType* t = getType(typeNum);
    t->frameKeys.clear();
    for (int i = 0; i < 16; ++i)
    {
        FrameKey k;
        k.k[0] = static_cast<uint8_t>('A' + i);
        t->frameKeys.push_back(k);
    }
    t->numFrames = 16;
    t->buildOrientationTables();
}

} // namespace benchboard
