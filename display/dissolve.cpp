/// @file Dissolving pictures: each opaque pixel's flight into the nearer post, with a
/// ragged border between the halves.
#include "display/dissolve.h"

#include "core/random.h"
#include "display/effects.h"
#include "world/MainSquid.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cmath>

namespace
{

/// The slowest pixels, at the picture's middle, fly 10 to 13 pixels a tenth.
constexpr float BASE_SPEED = 10.0f;

bool isLive(const Squid& s)
{
    return s.isValid() && !s.isFree() && !s.isDead();
}

/// The attachment point of a post in board pixels; a post that is gone gives way to the
/// other one, and with both gone the pixels gather at the segment.
PixelPoint attachmentOf(int post, int other, int segment)
{
    const int sid = isLive(*getSquid(post)) ? post : (isLive(*getSquid(other)) ? other : segment);
    const PixelPoint p = squidPixelPoint(sid);
    return {p.x + DissolveProcess::ATTACH_X, p.y + DissolveProcess::ATTACH_Y};
}

} // namespace

DissolveProcess::DissolveProcess(int segmentSid, float ax, float ay, float bx, float by, bool horizontal)
    : PictureParticles(segmentSid, dissolveSystemProcessType)
{
    takePicture(segmentSid);
    depth = getSquid(attachToSid)->depth;
    const PixelPoint at = squidPixelPoint(attachToSid);
    setBounds(at.x, at.y, at.x, at.y);
    opaque = opaquePixels();
    pool.allocate(opaque);
    stream(ax, ay, bx, by, horizontal);
}

void DissolveProcess::stream(float ax, float ay, float bx, float by, bool horizontal)
{
    if (!picture)
        return;
    const PixelPoint at = squidPixelPoint(attachToSid);
    const float ox = at.x - float(hotX), oy = at.y - float(hotY);
    // Along the segment: its half-length, and the jitter of the border between halves.
    const int along = horizontal ? width : height;
    const int middle = along / 2, jitter = std::max(along / 4, 1);
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
        {
            const int index = j * width + i;
            if (picture.get()[index] == 255)
                continue;
            const int k = horizontal ? i : j;
            const float spread = randomFloat(1.0f, 1.3f);
            // A picture too short to have halves flies at the base speed.
            const float speed =
                middle > 0 ? (float(std::abs(k - middle)) / float(middle) + spread) * BASE_SPEED : spread * BASE_SPEED;
            const bool first = k + randomRange(-jitter, jitter) < middle;
            float distance = 0;
            if (horizontal)
                distance = first ? float(i) + (ox - ax) : (bx - ox) - float(i);
            else
                distance = first ? float(j) + (oy - ay) : (by - oy) - float(j);
            const float life = distance / speed;
            // A pixel at or past its post is dead from the start.
            float across = 0;
            if (life > 0)
                across = horizontal ? (std::trunc(ay - oy) - float(j)) / life : (std::trunc(ax - ox) - float(i)) / life;
            const float run = first ? -speed : speed;
            ParticleRecord* p = pool.add();
            if (!p)
                return;
            *p = horizontal ? ParticleRecord{ox + float(i), oy + float(j), run, across, life, index}
                            : ParticleRecord{ox + float(i), oy + float(j), across, run, life, index};
        }
}

void DissolveProcess::tick()
{
    if (!picture || !placeHolderAlive())
        return;
    if (!started)
    {
        timer.reset();
        started = 1;
    }
    timer.update();
    fly(0, 0, 1);
}

DissolveProcess* startDissolve(int segmentSid, int postA, int postB, int horizontal)
{
    if (!isLive(*getSquid(segmentSid)) || !getMainSquid(segmentSid))
        return nullptr;
    const PixelPoint a = attachmentOf(postA, postB, segmentSid);
    const PixelPoint b = attachmentOf(postB, postA, segmentSid);
    return keepIfRunning(new DissolveProcess(segmentSid, a.x, a.y, b.x, b.y, horizontal != 0));
}
