/// @file Dissolving: the picture of a squid caught between two fence posts breaks into
/// single pixels that stream into the posts, each half to the nearer one.
#pragma once

#include "display/shrapnel.h"

class DissolveProcess : public PictureParticles
{
public:
    /// Where a post takes the pixels, from its position in board pixels.
    static constexpr float ATTACH_X = -20.8f, ATTACH_Y = -36.3f;

    /// At the segment's position, with its picture, toward the posts' attachment points
    /// (board pixels).
    DissolveProcess(int segmentSid, float ax, float ay, float bx, float by, bool horizontal);

    /// The flight into the posts; never throttled.
    void tick() override;

    int opaque = 0; ///< opaque pixels of the picture

private:
    void stream(float ax, float ay, float bx, float by, bool horizontal);
};
