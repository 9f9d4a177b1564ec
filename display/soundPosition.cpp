/// @file Audibility, volume and pan of screen points, measured against the view.
#include "display/soundPosition.h"

#include "core/options.h"

#include <algorithm>
#include <cstdint>

namespace
{

// Offsets from the view's centre are squared, scaled and divided by the squared half width, so
// volume falls and pan grows slowly near the middle and faster toward the edges. viewRect is read
// on each call, and a half width of 0 yields 0 for both.
int halfWidth()
{
    return (viewRect.right - viewRect.left) / 2;
}

int offsetX(const ScreenPos& point)
{
    return point.x - viewRect.left - halfWidth();
}

int64_t squareScaled(int64_t squares, int64_t scale)
{
    const int64_t h = halfWidth();
    return h == 0 ? 0 : squares * scale / (h * h);
}

} // namespace

bool isAudible(const ScreenPos& point)
{
    return point.x >= viewRect.left - 40 && point.x <= viewRect.right + 40 && point.y >= viewRect.top - 30 &&
           point.y <= viewRect.bottom + 30;
}

int volumeAt(const ScreenPos& point)
{
    const int64_t dx = offsetX(point);
    const int64_t dy = point.y - viewRect.top - (viewRect.bottom - viewRect.top) / 2;
    return static_cast<int>(std::clamp<int64_t>(squareScaled(dx * dx + dy * dy, -1000), -10000, 10000));
}

int panAt(const ScreenPos& point)
{
    int64_t dx = offsetX(point);
    if (swapLeftRightSpeakers)
        dx = -dx;
    if (dx == 0)
        return 0;
    // Squaring loses the side, so the sign goes back on afterwards: with a half width of 400, dx =
    // -200 gives 2500, then -2500.
    const int64_t magnitude = squareScaled(dx * dx, 10000);
    return static_cast<int>(std::clamp<int64_t>(dx > 0 ? magnitude : -magnitude, -10000, 10000));
}
