/// @file One drawing surface of the 8-bit display: a memory picture of one of five
/// kinds (the window, the DIB section, the full-screen primary with or without a back
/// buffer, off-screen layers) with locking, copies, fills and flips.
#pragma once

#include "platform/window.h"

#include <cstdint>
#include <vector>

enum SurfaceKind : int
{
    DT_DIB_SECTION = 1,
    DT_WINDOW = 2,
    DT_FLIP_PRIMARY = 3,
    DT_PRIMARY = 4,
    DT_OFFSCREEN = 5,
};

/// Raster operations of bltFrom.
inline constexpr uint32_t SRCCOPY = 0x00CC0020;
inline constexpr uint32_t BLACKNESS = 0x00000042;
inline constexpr uint32_t WHITENESS = 0x00FF0062;
inline constexpr uint32_t DSTINVERT = 0x00550009;

/// Blit flags of bltFrom and fillBlt.
inline constexpr int DDBLT_ASYNC = 0x00000200;
inline constexpr int DDBLT_COLORFILL = 0x00000400;
inline constexpr int DDBLT_KEYSRC = 0x00008000;
inline constexpr int DDBLT_WAIT = 0x01000000;

class Surface
{
public:
    /// A surface of the kind, cleared to 0; the pitch is the width.
    Surface(int kind, int width, int height);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    /// The back buffer of a flip chain (kind DT_FLIP_PRIMARY); made on the first call,
    /// owned by the caller, null for other kinds.
    Surface* getBackSurface();

    /// The pixels while locked (kind DT_WINDOW: null, it is drawn by copies only).
    uint8_t* lock();
    void unlock();
    bool isLocked() const { return lockedBits != nullptr; }

    /// The source colour key: pixels of this index are not copied by keyed blits.
    void setTransparent(int colour);
    int transparentColour() const { return colorKey_; }

    /// Copies the source rectangle to (dstX, dstY) with the raster operation; with
    /// DDBLT_KEYSRC the source's colour key is skipped. Both rectangles are clipped to
    /// their surfaces; a surface may copy onto itself (overlaps are safe).
    void bltFrom(int dstX, int dstY, Surface* source, int srcLeft, int srcTop, int srcRight, int srcBottom,
                 int blitFlags);
    /// Copies a memory picture into the locked surface within the screen's clip
    /// rectangle (limited to the surface); WithClear skips source bytes 255.
    void bltFromBuffer(int dstX, int dstY, const uint8_t* buffer, int pitch, int srcLeft, int srcTop, int srcRight,
                       int srcBottom);
    void bltFromBufferWithClear(int dstX, int dstY, const uint8_t* buffer, int pitch, int srcLeft, int srcTop,
                                int srcRight, int srcBottom);
    /// Fills the rectangle (clamped to the surface) with the colour; not while locked,
    /// except the DIB section, which is filled in memory.
    void fillBlt(int left, int top, int right, int bottom, int colour, int extraFlags);
    /// Shows the back buffer: the pictures of the primary and its back buffer change places.
    void flip(int flags);
    /// Lost surfaces do not exist in memory; answers success.
    bool restore();

    /// The surface the display shows records what changed until the screen presents it.
    void setShown(bool shown);
    bool isShown() const { return shown_; }
    void noteChange(int left, int top, int right, int bottom);
    /// Moves the recorded changes out; all of the surface when too many were recorded.
    void takeChanges(std::vector<PixelRect>& out);

    const uint8_t* pixels() const { return bits_.data(); }
    uint8_t* pixels() { return bits_.data(); }

    int kind;
    int width;
    int height;
    int pitch;
    uint32_t rasterOperation = SRCCOPY;
    uint8_t* lockedBits = nullptr;
    /// Set on the back buffer of a flip chain.
    bool attachedBackBuffer = false;

private:
    template <bool Clear>
    void copyFromBuffer(int dstX, int dstY, const uint8_t* buffer, int pitch, int srcLeft, int srcTop, int srcRight,
                        int srcBottom);

    std::vector<uint8_t> bits_;
    int colorKey_ = -1;
    bool shown_ = false;
    bool allChanged_ = false;
    std::vector<PixelRect> changes_;
    Surface* backBuffer_ = nullptr; ///< primary: its attached back buffer
    Surface* frontBuffer_ = nullptr; ///< back buffer: its primary
};
