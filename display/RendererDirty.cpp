/// @file The dirty rectangle list with its merging, the invalidation operations and the
/// pending rectangles of the parallax cloud surface.
#include "display/Renderer.h"

#include "core/mxassert.h"
#include "core/state.h"
#include "display/Screen.h"
#include "display/ShapeTable.h"
#include "display/cloudLayer.h"
#include "display/playerColors.h"
#include "world/RiftType.h"

#include <algorithm>

namespace
{

// Rectangles waiting for the cloud surface; only the first cloudRectCount entries hold meaning, so
// emptying the list just resets the count.
DirtyRect cloudRects[MAX_CLOUD_DIRTY_RECTS];
int cloudRectCount = 0;

// Worked out in 64 bits, so the product of two large side lengths does not overflow an int.
int64_t area(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    return (right - left) * (bottom - top);
}

/// Each edge clamped into viewRect.
void clampToView(DirtyRect& r)
{
    // A rectangle wholly outside collapses onto the nearest edge: with a view of 0 to 640, left
    // 700 and right 750 both become 640, which isEmpty then rejects.
    r.left = std::clamp(r.left, viewRect.left, viewRect.right);
    r.right = std::clamp(r.right, viewRect.left, viewRect.right);
    r.top = std::clamp(r.top, viewRect.top, viewRect.bottom);
    r.bottom = std::clamp(r.bottom, viewRect.top, viewRect.bottom);
}

bool isEmpty(const DirtyRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

void add(const DirtyRect& r, int flags)
{
    if (theRenderer)
        theRenderer->addDirtyRect(r.left, r.top, r.right, r.bottom, flags);
}

int scaled(int value, int32_t zoom)
{
    // The zoom is 16.16 fixed point, and the shift rounds down: 19 at zoom 32768 (one half) gives
    // 9. The product needs 64 bits before the shift.
    return int((int64_t(value) * zoom) >> 16);
}

} // namespace

void Renderer::addDirtyRect(int left, int top, int right, int bottom, int flags)
{
    if (left >= screenWidth || top >= screenHeight || right <= 0 || bottom <= 0)
        return;
    // Dead entries keep their slots and count here too. When the list is full, redrawAll stands in
    // for the lost rectangle, since renderFrame then replaces the list with one screen-sized
    // rectangle.
    if (dirtyCount >= MAX_DIRTY_RECTS)
    {
        redrawAll = 1;
        return;
    }
    if (!noMergeDirtyRects)
    {
        const int64_t newArea = area(left, top, right, bottom);
        for (int i = 0; i < dirtyCount; ++i)
        {
            DirtyRect& e = dirty[i];
            if (e.flags & DR_DEAD)
                continue;
            const int ul = std::min(left, e.left), ut = std::min(top, e.top);
            const int ur = std::max(right, e.right), ub = std::max(bottom, e.bottom);
            const int64_t unionArea = area(ul, ut, ur, ub);
            const int64_t oldArea = area(e.left, e.top, e.right, e.bottom);
            // The union is no larger than the new rectangle, so the new one contains the old. The
            // loop goes on, because it may swallow several entries.
            if ((flags & DR_OPAQUE) && newArea == unionArea)
            {
                e.flags |= DR_DEAD;
                continue;
            }
            // Entries already marked dead in this loop stay covered: they lie inside the new
            // rectangle, which lies inside this one.
            if ((e.flags & DR_OPAQUE) && oldArea == unionArea)
                return;
            // Merges when the two areas together exceed seven eighths of the union; overlap counts
            // twice. Two 100 x 100 squares side by side with a gap of 20 merge (20000 > 22000 -
            // 2750), but with a gap of 40 they stay apart (20000 < 24000 - 3000).
            if (newArea + oldArea > unionArea - unionArea / 8)
            {
                e.left = ul, e.top = ut, e.right = ur, e.bottom = ub;
                return;
            }
        }
    }
    // DR_DEAD is stripped because an entry carrying it would be skipped by both the merging and
    // renderFrame.
    dirty[dirtyCount++] = DirtyRect{left, top, right, bottom, flags & ~DR_DEAD};
}

void invalidateRect(int x, int y, int width, int height, int flags)
{
    if (width <= 0 || height <= 0)
        return;
    add(DirtyRect{x, y, x + width, y + height}, flags);
}

void invalidateBox(int left, int top, int right, int bottom, int flags)
{
    DirtyRect r{left, top, right, bottom};
    clampToView(r);
    if (!isEmpty(r))
        add(r, flags);
}

DirtyRect getTypeFrameRect(int typeNum, int frame, float x, float y)
{
    // Any frame of the block: shadow frames follow the type's own frames.
    const RiftType* type = getType(typeNum);
    // The bound is the whole shape table, not numFrames, so shadow frame numbers pass.
    if (!type || !type->shapes || frame < 0 || frame >= shapeTableCount(type->shapes))
        return {};
    const FrameHeader h = readFrameHeader(type->shapes, frame);
    const int32_t zoom = publishedView.zoom;
    ScreenPos s;
    s.fromBoard(x, y);
    DirtyRect r;
    r.left = s.x - scaled(h.hx, zoom);
    r.top = s.y - scaled(h.hy, zoom);
    // Position and size are each rounded down on their own, so one extra pixel covers what the
    // rounding can lose.
    r.right = r.left + scaled(h.w, zoom) + 1;
    r.bottom = r.top + scaled(h.h, zoom) + 1;
    return r;
}

/// A frame rectangle of a type's squid where drawSquidRecord puts its pictures: moved
/// by the type's hot foot.
static DirtyRect squidFrameRect(const RiftType* type, int pictureType, int frame, float x, float y)
{
    // The hot foot comes from the squid's type even when the picture belongs to another, as with
    // banners. Both edges shift equally, so an empty rectangle stays empty.
    DirtyRect r = getTypeFrameRect(pictureType, frame, x, y);
    r.left -= type->hotFootX, r.right -= type->hotFootX;
    r.top -= type->hotFootY, r.bottom -= type->hotFootY;
    return r;
}

/// All the banner frames at a squid's hot spot.
static DirtyRect bannerRect(const RiftType* type, float x, float y)
{
    const RiftType* banner = getType(playerBannerType);
    const int frames = banner->shapes ? std::min(NUM_COLOR_SLOTS - 1, shapeTableCount(banner->shapes)) : 0;
    DirtyRect b{};
    for (int f = 0; f < frames; ++f)
    {
        const DirtyRect one = squidFrameRect(type, playerBannerType, f, x, y);
        // The first frame starts the union; joining it to the zeroed rectangle would stretch the
        // result to the screen's origin.
        b = f == 0 ? one
                   : DirtyRect{std::min(b.left, one.left), std::min(b.top, one.top), std::max(b.right, one.right),
                               std::max(b.bottom, one.bottom)};
    }
    return b;
}

void invalidateSquidFrame(int typeNum, int frame, float x, float y, int flags)
{
    // A pending full redraw already covers whatever would be added.
    if (redrawAll)
        return;
    const RiftType* type = getType(typeNum);
    if (!type || !type->shapes)
        return;
    DirtyRect r = squidFrameRect(type, typeNum, frame, x, y);
    clampToView(r);
    if (flags & DR_SELECTED)
    {
        // Room for the corner marks and the hit-point bar above the frame.
        if (r.right - r.left < 19)
            r.left -= 9, r.right += 9;
        // A frame 12 pixels wide thus becomes 30, then 36 wide. This follows the clamping, so the
        // margin may reach beyond viewRect.
        r.top -= 9;
        r.left -= 3, r.right += 3;
    }
    if (!isEmpty(r))
        add(r, flags);
    if ((type->typeFlags & TYPE_FLAG_CREATES_ISLAND) && bannerMode && inBattleMode)
    {
        // The owner's banner stands at the hot spot and may reach past the frame.
        DirtyRect b = bannerRect(type, x, y);
        clampToView(b);
        if (!isEmpty(b))
            add(b, flags);
    }
    if (type->typeFlags & TYPE_FLAG_SHADOW)
    {
        // With 8 own frames, the shadow of frame 3 is frame 11.
        DirtyRect s = squidFrameRect(type, typeNum, frame + type->numFrames, x, y);
        clampToView(s);
        if (!isEmpty(s))
            add(s, flags);
    }
}

void invalidateTypeFrame(int typeNum, int frame, float x, float y, int flags, int insetLeft, int insetTop,
                         int insetRight, int insetBottom)
{
    if (redrawAll)
        return;
    DirtyRect r = getTypeFrameRect(typeNum, frame, x, y);
    // Insets apply before clamping, so they count from the frame's true edges; insets larger than
    // the frame leave it empty and nothing is added.
    r.left += insetLeft;
    r.top += insetTop;
    r.right -= insetRight;
    r.bottom -= insetBottom;
    clampToView(r);
    if (!isEmpty(r))
        add(r, flags);
}

void invalidateTypeFrameUnclipped(int typeNum, int frame, float x, float y, int flags)
{
    // Without shapes the rectangle is all 0, which addDirtyRect turns away because right is not
    // above 0.
    add(getTypeFrameRect(typeNum, frame, x, y), flags);
}

void invalidateAll()
{
    if (theRenderer)
        redrawAll = 1;
}

void addCloudDirtyRect(int left, int top, int right, int bottom)
{
    if (cloudRectCount < MAX_CLOUD_DIRTY_RECTS)
        cloudRects[cloudRectCount++] = DirtyRect{left, top, right, bottom};
}

void clearCloudDirtyRects()
{
    cloudRectCount = 0;
}

int cloudDirtyRectCount()
{
    return cloudRectCount;
}

void redrawCloudDirtyRects()
{
    // The same division as in paintBackground: a scroll of 150 with divisor 15 shifts the clouds
    // by 10. setParallaxDivisor keeps zero out of the divisor.
    const int ox = publishedView.scrollPixX / parallaxDivisor, oy = publishedView.scrollPixY / parallaxDivisor;
    for (int i = 0; i < cloudRectCount; ++i)
    {
        const DirtyRect& r = cloudRects[i];
        drawCloudsOnCloudSurface(r.left, r.top, r.right, r.bottom, ox, oy);
    }
    cloudRectCount = 0;
}

void setParallaxDivisor(int divisor)
{
    // Replaced before the comparison, so passing 0 while the default is in force causes no redraw.
    if (divisor <= 0)
        divisor = DEFAULT_PARALLAX_DIVISOR;
    if (divisor != parallaxDivisor)
        redrawAll = 1;
    parallaxDivisor = divisor;
}
