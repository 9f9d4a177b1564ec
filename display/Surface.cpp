/// @file Drawing surfaces held in memory: locking, copies between surfaces and from
/// memory pictures, fills, flips, and the record of changes the display still lacks.
#include "display/Surface.h"

#include "core/mxassert.h"
#include "core/trace.h"
#include "display/Screen.h"

#include <algorithm>
#include <cstring>

namespace
{

/// Changes recorded one by one before the whole surface counts as changed.
constexpr size_t MAX_RECORDED_CHANGES = 64;

/// Clips a copy of w x h pixels from (sx, sy) to (dx, dy) to both areas; false when
/// nothing is left.
bool clipCopy(int& dx, int& dy, int& sx, int& sy, int& w, int& h, const ScreenRect& dst, int srcW, int srcH)
{
    // Both starts move by the same amount, so each remaining source pixel still lands where it
    // would have without clipping.
    auto shift = [](int& d, int& s, int& len, int by) {
        if (by > 0)
        {
            d += by;
            s += by;
            len -= by;
        }
    };
    // One step covers the larger overshoot of the two areas. With dst.left 0, dx -3, sx -5 and w
    // 10 the shift is 5, which leaves dx 2, sx 0 and w 5.
    shift(dx, sx, w, std::max(dst.left - dx, -sx));
    shift(dy, sy, h, std::max(dst.top - dy, -sy));
    // Both starts are now inside their left and top edges, so only the far edges are left to
    // limit. A rectangle wholly outside gives a length of zero or less, which the return value
    // reports.
    w = std::min({w, dst.right - dx, srcW - sx});
    h = std::min({h, dst.bottom - dy, srcH - sy});
    return w > 0 && h > 0;
}

} // namespace

// pitch and bits_ are built from the clamped members, which are declared before them, so a
// negative size gives an empty picture. Keep that declaration order.
Surface::Surface(int kind_, int width_, int height_)
    : kind(kind_), width(std::max(width_, 0)), height(std::max(height_, 0)), pitch(width),
      bits_(size_t(width) * size_t(height), 0)
{
}

// Either half of a flip chain may be destroyed first. Each clears the other's link to it, so no
// dangling pointer stays behind; the primary does not delete its back buffer, which belongs to the
// caller.
Surface::~Surface()
{
    if (backBuffer_)
        backBuffer_->frontBuffer_ = nullptr;
    if (frontBuffer_)
        frontBuffer_->backBuffer_ = nullptr;
}

Surface* Surface::getBackSurface()
{
    if (kind != DT_FLIP_PRIMARY)
    {
        trace(9, "error on getbacksurf %d\n", kind);
        return nullptr;
    }
    // Later calls return the same buffer. Once the caller has deleted it, its destructor has
    // cleared backBuffer_ and the next call makes a new one.
    if (!backBuffer_)
    {
        // The equal size matters to flip, which swaps the pixel storage but not width, height or
        // pitch.
        backBuffer_ = new Surface(DT_OFFSCREEN, width, height);
        backBuffer_->attachedBackBuffer = true;
        backBuffer_->frontBuffer_ = this;
    }
    return backBuffer_;
}

uint8_t* Surface::lock()
{
    // Locks are not counted: a second lock gives the same pointer, and one unlock ends both.
    lockedBits = kind == DT_WINDOW ? nullptr : bits_.data();
    return lockedBits;
}

void Surface::unlock()
{
    // Unlocking records no change. Pixels written directly through the locked pointer reach the
    // change list only through noteChange.
    lockedBits = nullptr;
}

void Surface::setTransparent(int colour)
{
    // The mask keeps a set key within 0 to 255, apart from the -1 that stands for no key.
    colorKey_ = colour & 0xFF;
}

void Surface::bltFrom(int dstX, int dstY, Surface* source, int srcLeft, int srcTop, int srcRight, int srcBottom,
                      int blitFlags)
{
    // Even BLACKNESS, WHITENESS and DSTINVERT need a source, because its size takes part in the
    // clipping.
    if (!source)
        return;
    int w = srcRight - srcLeft, h = srcBottom - srcTop;
    int sx = srcLeft, sy = srcTop;
    if (!clipCopy(dstX, dstY, sx, sy, w, h, ScreenRect{0, 0, width, height}, source->width, source->height))
        return;
    const bool keyed = (blitFlags & DDBLT_KEYSRC) && source->colorKey_ >= 0;
    const uint8_t key = uint8_t(source->colorKey_);
    // A copy onto itself may overlap: take the source rows first.
    std::vector<uint8_t> staged;
    const uint8_t* src = source->bits_.data() + size_t(sy) * source->pitch + sx;
    int srcPitch = source->pitch;
    // Only SRCCOPY reads source pixels, so the other operations need no staging copy.
    if (source == this && rasterOperation == SRCCOPY)
    {
        staged.resize(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            std::memcpy(staged.data() + size_t(y) * w, src + size_t(y) * srcPitch, size_t(w));
        src = staged.data();
        srcPitch = w;
    }
    for (int y = 0; y < h; ++y)
    {
        uint8_t* d = bits_.data() + size_t(dstY + y) * pitch + dstX;
        const uint8_t* s = src + size_t(y) * srcPitch;
        switch (rasterOperation)
        {
        case SRCCOPY:
            if (keyed)
            {
                for (int x = 0; x < w; ++x)
                    if (s[x] != key)
                        d[x] = s[x];
            }
            else
            {
                std::memcpy(d, s, size_t(w));
            }
            break;
        case BLACKNESS:
            std::memset(d, 0, size_t(w));
            break;
        case WHITENESS:
            std::memset(d, 255, size_t(w));
            break;
        case DSTINVERT:
            for (int x = 0; x < w; ++x)
                d[x] = uint8_t(~d[x]);
            break;
        // An unknown operation returns during the first row, before a pixel is written, so no
        // change is recorded.
        default:
            trace(9, "blt from %x (%d %d %d %d) %p sb=%d sb1=%d\n", rasterOperation, srcLeft, srcTop, srcRight,
                  srcBottom, static_cast<const void*>(source), 0, 0);
            return;
        }
    }
    noteChange(dstX, dstY, dstX + w, dstY + h);
}

// Common body of both buffer copies. Clear is a template parameter, so the opaque copy moves whole
// rows with memcpy and only the other one tests each byte. The surface must be locked, since the
// rows are written through lockedBits.
template <bool Clear>
void Surface::copyFromBuffer(int dstX, int dstY, const uint8_t* buffer, int bufPitch, int srcLeft, int srcTop,
                             int srcRight, int srcBottom)
{
    if (!MX_ASSERT_TEXT(kind != DT_WINDOW, "type != DT_WINDOW") || !MX_ASSERT_TEXT(isLocked(), "isLocked()") ||
        !buffer)
        return;
    // The screen's clip rectangle may reach beyond this surface; the intersection keeps the row
    // writes inside the pixel storage.
    const ScreenRect clip{std::max(clipRect.left, 0), std::max(clipRect.top, 0), std::min(clipRect.right, width),
                          std::min(clipRect.bottom, height)};
    // A negative source start trims the destination as well: srcLeft -2 and srcRight 6 give w 8,
    // which clipCopy turns into sx 0, w 6 and a dstX two further right.
    int w = srcRight - srcLeft, h = srcBottom - srcTop;
    int sx = srcLeft, sy = srcTop;
    // The source is the caller's picture of unknown size: only its left and top edge
    // are known, so it is clipped at 0 there.
    if (!clipCopy(dstX, dstY, sx, sy, w, h, clip, sx + w, sy + h))
        return;
    for (int y = 0; y < h; ++y)
    {
        uint8_t* d = lockedBits + size_t(dstY + y) * pitch + dstX;
        const uint8_t* s = buffer + size_t(sy + y) * bufPitch + sx;
        if constexpr (Clear)
        {
            for (int x = 0; x < w; ++x)
                if (s[x] != 255)
                    d[x] = s[x];
        }
        else
        {
            std::memcpy(d, s, size_t(w));
        }
    }
    noteChange(dstX, dstY, dstX + w, dstY + h);
}

void Surface::bltFromBuffer(int dstX, int dstY, const uint8_t* buffer, int bufPitch, int srcLeft, int srcTop,
                            int srcRight, int srcBottom)
{
    copyFromBuffer<false>(dstX, dstY, buffer, bufPitch, srcLeft, srcTop, srcRight, srcBottom);
}

void Surface::bltFromBufferWithClear(int dstX, int dstY, const uint8_t* buffer, int bufPitch, int srcLeft, int srcTop,
                                     int srcRight, int srcBottom)
{
    copyFromBuffer<true>(dstX, dstY, buffer, bufPitch, srcLeft, srcTop, srcRight, srcBottom);
}

void Surface::fillBlt(int left, int top, int right, int bottom, int colour, int extraFlags)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    if (left >= right || top >= bottom)
        return;
    // This check follows the clamping, so an empty fill of a window surface returns without
    // raising the assertion.
    if (!MX_ASSERT_TEXT(kind != DT_WINDOW, "0"))
        return;
    if (kind != DT_DIB_SECTION && !MX_ASSERT_TEXT(!isLocked(), "!isLocked()"))
        return;
    // The fill goes row by row because the rectangle may be narrower than the pitch.
    for (int y = top; y < bottom; ++y)
        std::memset(bits_.data() + size_t(y) * pitch + left, colour & 0xFF, size_t(right - left));
    noteChange(left, top, right, bottom);
}

void Surface::flip(int flags)
{
    if (!backBuffer_)
    {
        trace(9, "error on flip %d\n", kind);
        return;
    }
    // Swapping the vectors exchanges the pictures without copying pixels. A pixel pointer taken
    // earlier follows its picture to the other surface, so take it again after a flip.
    bits_.swap(backBuffer_->bits_);
    noteChange(0, 0, width, height);
}

bool Surface::restore()
{
    return true;
}

void Surface::setShown(bool shown)
{
    // A surface that becomes shown starts as wholly changed, since the display has none of it yet.
    // Hiding it drops whatever was pending.
    shown_ = shown;
    changes_.clear();
    allChanged_ = shown;
}

void Surface::noteChange(int left, int top, int right, int bottom)
{
    // Right and bottom are exclusive, so equal edges mean an empty area. Once allChanged_ is set,
    // single rectangles add nothing and the list stays empty.
    if (!shown_ || allChanged_ || left >= right || top >= bottom)
        return;
    // The list holds 64 rectangles; the 65th replaces them all with the single whole-surface flag.
    if (changes_.size() >= MAX_RECORDED_CHANGES)
    {
        allChanged_ = true;
        changes_.clear();
        return;
    }
    changes_.push_back(PixelRect{left, top, right, bottom});
}

void Surface::takeChanges(std::vector<PixelRect>& out)
{
    // Clearing first matters for the swap below, which would otherwise put the caller's old
    // rectangles into changes_. The swap also hands the caller's storage over for reuse.
    out.clear();
    if (allChanged_)
        out.push_back(PixelRect{0, 0, width, height});
    else
        out.swap(changes_);
    changes_.clear();
    allChanged_ = false;
}
