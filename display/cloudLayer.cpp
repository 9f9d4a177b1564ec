/// @file The cloud picture, its drift and its drawing by changed rows.
#include "display/cloudLayer.h"

#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/options.h"
#include "display/Screen.h"
#include "display/gifReader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace
{

// Keeps one cloud picture, shifts parts of it a byte at a time and repaints what changed. Drift
// steps move bytes and mark the touched rows; the draw calls blit those rows, or whole tiles while
// everything is marked, and note what they drew. The end of the frame turns these notes into
// cleared marks, so it belongs after the frame's last draw. All of it shares one state object.
constexpr int PHASES = 16;
// Each of 0 to 15 occurs once, so sixteen steps move every stretch once, in scattered order.
constexpr int PHASE_STARTS[PHASES] = {0, 8, 4, 12, 1, 11, 5, 15, 3, 10, 2, 7, 14, 9, 6, 13};

struct CloudState
{
    uint8_t* image = nullptr;
    char settingsName[CLOUD_SETTINGS_NAME_SIZE] = {};
    int phase = 0;
    int rowDirty[CLOUD_SIZE] = {};
    int rowDrawn[CLOUD_SIZE] = {};
    int allDirty = 0;
    int fullDrawn = 0;
};
CloudState cloud;

// A C++ remainder keeps the sign of the dividend, so -1 stays -1 and is lifted to 511.
int wrap(int value)
{
    const int m = value % CLOUD_SIZE;
    return m < 0 ? m + CLOUD_SIZE : m;
}

void drawTiles(int left, int top, int right, int bottom, int ox, int oy)
{
    const int ty0 = top - wrap(top + oy);
    const int ty1 = bottom + (CLOUD_SIZE - 1) - wrap(bottom + oy + CLOUD_SIZE - 1);
    // Tiles begin at or before the left edge and end at or past the right one: with left 100,
    // right 700 and ox 50, tx0 is -50 and tx1 is 974, giving tiles at -50 and 462.
    const int tx0 = left - wrap(left + ox);
    const int tx1 = right + (CLOUD_SIZE - 1) - wrap(right + ox + CLOUD_SIZE - 1);
    for (int ty = ty0; ty < ty1; ty += CLOUD_SIZE)
    {
        if (cloud.allDirty)
        {
            for (int tx = tx0; tx < tx1; tx += CLOUD_SIZE)
                screenBltFromBuffer(tx, ty, cloud.image, CLOUD_SIZE, 0, 0, CLOUD_SIZE, CLOUD_SIZE);
            cloud.fullDrawn = 1;
            continue;
        }
        for (int w = 0; w < CLOUD_SIZE; ++w)
        {
            if (!cloud.rowDirty[w])
                continue;
            for (int tx = tx0; tx < tx1; tx += CLOUD_SIZE)
                screenBltFromBuffer(tx, ty + w, cloud.image, CLOUD_SIZE, 0, w, CLOUD_SIZE, w + 1);
            // The dirty mark itself stays until the frame ends, so another rectangle or surface
            // drawn in the same frame gets this row too.
            cloud.rowDrawn[w] = 1;
        }
    }
}

template <void (*Lock)(), void (*Unlock)()>
void drawInto(int left, int top, int right, int bottom, int ox, int oy)
{
    if (right <= left || bottom <= top)
        return;
    if (!cloud.image)
        createCloudImage();
    const ScreenRect saved = clipRect;
    // Tiles overhang the rectangle, so the clip has to cut them.
    setClipRect(left, top, right, bottom);
    Lock();
    drawTiles(left, top, right, bottom, ox, oy);
    Unlock();
    setClipRect(saved.left, saved.top, saved.right, saved.bottom);
}

} // namespace

uint8_t* loadCloudImage()
{
    char name[256];
    std::snprintf(name, sizeof name, "%s", getConfigString("CloudFileSpec", cloud.settingsName));
    if (!name[0] || findFileLocation(name) == FL_NOT_FOUND)
        return nullptr;
    int width = 0, height = 0;
    uint8_t* bits = loadGifImage(name, &width, &height);
    if (bits && (width != CLOUD_SIZE || height != CLOUD_SIZE))
    {
        std::free(bits);
        return nullptr;
    }
    return bits;
}

void createCloudImage()
{
    if (!cloud.image)
    {
        cloud.image = loadCloudImage();
        if (!cloud.image)
        {
            cloud.image = static_cast<uint8_t*>(std::malloc(CLOUD_BYTES));
            if (cloud.image)
                std::memset(cloud.image, CLOUD_LOW_COLOR, CLOUD_BYTES);
        }
    }
    markCloudsDirty();
}

void freeCloudImage()
{
    std::free(cloud.image);
    cloud.image = nullptr;
    // A new picture starts without a drift history.
    cloud.phase = 0;
    std::fill(std::begin(cloud.rowDirty), std::end(cloud.rowDirty), 0);
    std::fill(std::begin(cloud.rowDrawn), std::end(cloud.rowDrawn), 0);
}

const uint8_t* cloudImage()
{
    return cloud.image;
}

void setCloudSettings(const char* name)
{
    // The name is read only when a picture is loaded, so a picture already present stays until it
    // is freed.
    std::snprintf(cloud.settingsName, sizeof cloud.settingsName, "%s", name ? name : "");
    animateClouds();
}

const char* cloudSettingsName()
{
    return cloud.settingsName;
}

void animateClouds()
{
    if (!cloud.image)
        createCloudImage();
    for (int i = 0; i < cloudSpeed; ++i)
        cloudDriftStep();
}

void cloudDriftStep()
{
    if (!cloud.image)
        return;
    cloud.phase = (cloud.phase + 1) % PHASES;
    uint8_t* image = cloud.image;
    // The picture is treated as a ring of bytes: the first one enters at the very end before the
    // stretch at 0 can overwrite it.
    image[CLOUD_BYTES - 1] = image[0];
    cloud.rowDirty[CLOUD_SIZE - 1] = 1;
    for (int r = PHASE_STARTS[cloud.phase]; r < CLOUD_SIZE; r += PHASES)
    {
        const int p = std::min(r * CLOUD_STRETCH, CLOUD_BYTES - 1);
        // The last stretch is cut short: r = 265 starts at 262085 and moves 58 bytes, and any
        // larger r gives n = 0.
        const int n = std::min(p + CLOUD_STRETCH, CLOUD_BYTES - 1) - p;
        if (n <= 0)
            continue;
        // The first byte of the next stretch becomes the last of this one; the ranges overlap,
        // hence memmove.
        std::memmove(image + p, image + p + 1, size_t(n));
        // The picture rows the stretch covers are the ones that changed.
        for (int row = p / CLOUD_SIZE; row <= (p + n - 1) / CLOUD_SIZE; ++row)
            cloud.rowDirty[row] = 1;
    }
}

void markCloudsDirty()
{
    cloud.allDirty = 1;
    cloud.fullDrawn = 0;
}

bool isCloudRowChanged(int y, int scrollY)
{
    return cloud.rowDirty[wrap(y + scrollY)] || cloud.allDirty;
}

void drawClouds(int left, int top, int right, int bottom, int ox, int oy)
{
    drawInto<lockDrawSurface, unlockDrawSurface>(left, top, right, bottom, ox, oy);
}

/// The cloud surface becomes the drawing target, then is locked as it.
static void lockCloudTarget()
{
    // The target is switched before it is locked, and unlocking runs in reverse.
    lockCloudSurface();
    lockDrawSurface();
}

static void unlockCloudTarget()
{
    unlockDrawSurface();
    unlockCloudSurface();
}

void drawCloudsOnCloudSurface(int left, int top, int right, int bottom, int ox, int oy)
{
    drawInto<lockCloudTarget, unlockCloudTarget>(left, top, right, bottom, ox, oy);
}

void endCloudFrame()
{
    for (int w = 0; w < CLOUD_SIZE; ++w)
        if (cloud.rowDrawn[w])
        {
            cloud.rowDirty[w] = 0;
            cloud.rowDrawn[w] = 0;
            cloud.allDirty = 0;
        }
    // A full draw sets no rowDrawn, so rows marked by drift keep their marks and are drawn again
    // by row next time.
    if (cloud.fullDrawn)
    {
        cloud.allDirty = 0;
        cloud.fullDrawn = 0;
    }
}

bool cloudRowDirty(int row)
{
    return cloud.rowDirty[wrap(row)] != 0;
}

bool cloudAllDirty()
{
    return cloud.allDirty != 0;
}

int cloudPhase()
{
    return cloud.phase;
}
