/// @file The renderer's frame: for every dirty rectangle the draw list of everything
/// that meets it, the background, the sort far to near and the drawing.
#include "display/Renderer.h"

#include "core/mxassert.h"
#include "display/particleSystem.h"
#include "net/ClientBoard.h"
#include "ui/Gump.h"
#include "ui/cursor.h"
#include "display/Screen.h"
#include "display/cloudLayer.h"
#include "display/palette.h"
#include "display/pointer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

int previousModeFlags = 0;
/// Rows of the 30-row bands checked for changed clouds, one band per frame.
constexpr int CLOUD_BAND_ROWS = 30;
constexpr int BAND_STARTS[16] = {0, 450, 120, 330, 30, 420, 150, 300, 60, 390, 180, 270, 90, 360, 210, 240};
int bandPosition = 0;

/// Parallax composed from a cloud surface of its own (full screen without the DIB).
bool cloudSurfaceMode(int flags)
{
    return (flags & SM_DIRECT_DRAW) && (flags & SM_PARALLAX) && !(flags & SM_BACK_BUFFER_DIB);
}

float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

/// Without parallax the clouds move under the board: one band of rows per frame is
/// checked for rows that changed, and redrawn when one has.
void checkCloudBand()
{
    const int b = BAND_STARTS[bandPosition];
    for (int r = b; r < b + CLOUD_BAND_ROWS; ++r)
    {
        if (!isCloudRowChanged(r, publishedView.scrollPixY))
            continue;
        auto across = [](int v) { return std::clamp(std::clamp(v, 0, screenWidth), viewRect.left, viewRect.right); };
        auto down = [](int v) { return std::clamp(std::clamp(v, 0, screenHeight), viewRect.top, viewRect.bottom); };
        const int top = down(b), bottom = down(b + CLOUD_BAND_ROWS);
        if (top < bottom)
            theRenderer->addDirtyRect(across(0), top, across(screenWidth), bottom, 0);
        break;
    }
    bandPosition = (bandPosition + 1) % 16;
}

void updateClouds(Renderer& r, int flags)
{
    if (flags != previousModeFlags || redrawAll)
    {
        markCloudsDirty();
        addCloudDirtyRect(0, 0, screenWidth, screenHeight);
        previousModeFlags = flags;
    }
    if ((flags & SM_CLOUDS) && !fullScreenGump)
    {
        if (flags & SM_ANIMATING)
            animateClouds();
        if (!(flags & SM_PARALLAX))
            checkCloudBand();
        // Every rectangle's background is drawn whole; the row flags only choose bands.
        markCloudsDirty();
        if (cloudSurfaceMode(flags))
        {
            redrawCloudDirtyRects();
            r.fullPresent = true;
        }
    }
    clearCloudDirtyRects();
}

void paintBackground(const DirtyRect& bg, int flags)
{
    const ViewBlock& v = publishedView;
    if ((flags & SM_CLOUDS) && (flags & SM_PARALLAX))
    {
        if (cloudSurfaceMode(flags))
            fillRect(bg.left, bg.top, bg.right, bg.bottom, 255);
        else
            drawClouds(bg.left, bg.top, bg.right, bg.bottom, v.scrollPixX / parallaxDivisor,
                       v.scrollPixY / parallaxDivisor);
    }
    else if (flags & SM_CLOUDS)
    {
        drawClouds(bg.left, bg.top, bg.right, bg.bottom, v.scrollPixX, v.scrollPixY);
    }
    else
    {
        fillRect(bg.left, bg.top, bg.right, bg.bottom, backgroundColor);
    }
}

/// What a collector added, kept inside the room it was given.
int taken(int added, int room)
{
    MX_ASSERT(added >= 0 && added <= room);
    return std::clamp(added, 0, room);
}

/// The draw list of one rectangle; answers the count and whether terrain covers it.
int collectRecords(Renderer& r, const DirtyRect& d, float bx0, float by0, float bx1, float by1,
                   const BoardPoint& raw0, const BoardPoint& raw1, int& fullCover)
{
    DrawRecord* list = r.drawList.data();
    int n = taken(collectGumpDrawItems(d.left, d.top, d.right, d.bottom, list, DRAW_LIST_SIZE), DRAW_LIST_SIZE);
    fullCover = 0;
    if (d.flags & DR_OPAQUE)
        return n;
    // The rectangle reaches one tile beyond each screen point, which suits squids whose
    // pictures stand up and left of their positions; a system's box is exact pixels.
    n += taken(collectVisibleSystems(bx0 - 1, by0 - 1, bx1 - 1, by1 - 1, list + n, DRAW_LIST_SIZE - n),
               DRAW_LIST_SIZE - n);
    const int rowCount = std::clamp(
        buildDrawList(bx0, by0, bx1, by1, r.rows, r.rowRecords.data(), TILE_ROW_RECORDS, &fullCover), 0,
        MAX_TILE_ROWS);
    for (int k = 0; k < rowCount && n < DRAW_LIST_SIZE; ++k)
    {
        TileRow& row = r.rows[k];
        if (row.count <= 0 || !row.records)
            continue;
        const DrawRecord& first = row.records[0];
        list[n++] = DrawRecord{first.x, first.y, &row, first.order, DK_TILE_ROW, 0};
    }
    n += taken(buildLayerDrawList(bx0, by0, bx1, by1, list + n, DRAW_LIST_SIZE - n), DRAW_LIST_SIZE - n);
    n += taken(collectCursorDrawItems(raw0.x, raw0.y, raw1.x, raw1.y, list + n, DRAW_LIST_SIZE - n),
               DRAW_LIST_SIZE - n);
    return n;
}

/// How many records ahead the squid of a record is fetched into the cache: the list's
/// order is far to near, not that of the squid table, so each squid would else be a miss.
constexpr int PREFETCH_AHEAD = 4;

void drawRecords(const DrawRecord* list, int n)
{
    for (int i = 0; i < n; ++i)
    {
        if (i + PREFETCH_AHEAD < n)
            __builtin_prefetch(list[i + PREFETCH_AHEAD].item);
        const DrawRecord& rec = list[i];
        switch (rec.kind)
        {
        case DK_SQUID:
            drawSquidRecord(rec);
            break;
        case DK_TILE_ROW:
            if (!fillDirtyRects)
                drawTileRow(*static_cast<const TileRow*>(rec.item));
            break;
        case DK_GUMP:
            paintGump(static_cast<Gump*>(rec.item));
            break;
        case DK_SYSTEM:
            drawSystemRecord(static_cast<ParticleSystem*>(rec.item));
            break;
        case DK_CURSOR:
            drawCursorItem(rec);
            break;
        default:
            MX_ASSERT_TEXT(false, "unknown draw record kind");
        }
    }
}

void drawDirtyRect(Renderer& r, const DirtyRect& d, const BoardPoint& view0, const BoardPoint& view1, int flags)
{
    const BoardPoint raw0 = screenToBoard(d.left, d.top), raw1 = screenToBoard(d.right, d.bottom);
    const float bx0 = clampf(raw0.x, view0.x, view1.x), by0 = clampf(raw0.y, view0.y, view1.y);
    const float bx1 = clampf(raw1.x, view0.x, view1.x), by1 = clampf(raw1.y, view0.y, view1.y);
    DirtyRect bg{std::clamp(d.left, viewRect.left, viewRect.right), std::clamp(d.top, viewRect.top, viewRect.bottom),
                 std::clamp(d.right, viewRect.left, viewRect.right),
                 std::clamp(d.bottom, viewRect.top, viewRect.bottom)};
    setClipRect(d.left, d.top, d.right, d.bottom);

    int fullCover = 0;
    const int n = collectRecords(r, d, bx0, by0, bx1, by1, raw0, raw1, fullCover);
    if (fillDirtyRects)
        fillRect(bg.left, bg.top, bg.right, bg.bottom, colorRed);
    if (!(d.flags & DR_OPAQUE) && !fullCover)
        paintBackground(bg, flags);
    sortDrawList(r.drawList.data(), n);

    const bool frameLock = flags & SM_FRAME_LOCK;
    if (!frameLock)
        lockDrawSurface();
    drawRecords(r.drawList.data(), n);
    drawSoftwarePointer();
    if (!frameLock)
        unlockDrawSurface();
}

} // namespace

namespace
{

/// An unsigned number that orders floats as < does; -0 and +0 get the same one.
uint32_t floatOrder(float f)
{
    f += 0.0f;
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

/// drawsBefore as two integers: the draw order reversed and y, then x and the list place.
struct SortKey
{
    uint64_t high, low;
    bool operator<(const SortKey& o) const { return high != o.high ? high < o.high : low < o.low; }
};

/// Records [first, first + length) of the list, which share one sort key.
struct Run
{
    int first, length;
};

std::vector<SortKey> sortKeys, spareKeys;
std::vector<Run> runs;
std::vector<DrawRecord> sortedRecords;

/// Below this many keys a comparison sort is quicker than the radix sort's counting.
constexpr size_t RADIX_SORT_FROM = 64;
/// The bytes of a key that order it, least significant first: the four of x, then the
/// six of the draw order and y; the list place only breaks ties, which a stable sort
/// keeps anyway.
constexpr int KEY_BYTES = 10;

inline unsigned keyByte(const SortKey& k, int d)
{
    return d < 4 ? unsigned(k.low >> (32 + 8 * d)) & 0xFF : unsigned(k.high >> (8 * (d - 4))) & 0xFF;
}

/// Sorts the keys by their high word and x, stably, one byte a pass; a byte that is the
/// same in every key is passed over. The comparisons of a sort of a few hundred keys
/// mispredict about every other time; counting does not branch on the keys.
void radixSort(std::vector<SortKey>& keys, std::vector<SortKey>& spare)
{
    static uint32_t counts[KEY_BYTES][256];
    std::memset(counts, 0, sizeof counts);
    for (const SortKey& k : keys)
        for (int d = 0; d < KEY_BYTES; ++d)
            ++counts[d][keyByte(k, d)];
    const size_t n = keys.size();
    spare.resize(n);
    for (int d = 0; d < KEY_BYTES; ++d)
    {
        uint32_t* c = counts[d];
        if (c[keyByte(keys[0], d)] == n)
            continue;
        uint32_t sum = 0;
        for (int b = 0; b < 256; ++b)
        {
            const uint32_t here = c[b];
            c[b] = sum;
            sum += here;
        }
        for (const SortKey& k : keys)
            spare[c[keyByte(k, d)]++] = k;
        keys.swap(spare);
    }
}

} // namespace

void sortDrawList(DrawRecord* records, int count)
{
    if (count <= 0)
        return;
    // Sorting keys of two words and then moving each record once costs far less than
    // sorting the records by their float fields. Records next to each other in the list
    // with the same order, y and x (a shadow and its squid) stay together in a stable
    // sort, so such a run takes one key; its runs' places rise with the list places.
    sortKeys.clear();
    runs.clear();
    for (int i = 0; i < count; ++i)
    {
        DrawRecord& r = records[i];
        r.listIndex = uint32_t(i);
        const uint64_t high = (uint64_t(uint16_t(0x7FFF - r.order)) << 32) | floatOrder(r.y);
        const uint64_t x = uint64_t(floatOrder(r.x)) << 32;
        if (!runs.empty() && sortKeys.back().high == high && (sortKeys.back().low & ~0xFFFFFFFFull) == x)
        {
            ++runs.back().length;
            continue;
        }
        sortKeys.push_back({high, x | uint32_t(runs.size())});
        runs.push_back({i, 1});
    }
    if (sortKeys.size() < RADIX_SORT_FROM)
        std::sort(sortKeys.begin(), sortKeys.end());
    else
        radixSort(sortKeys, spareKeys);
    sortedRecords.resize(size_t(count));
    DrawRecord* out = sortedRecords.data();
    for (const SortKey& k : sortKeys)
    {
        const Run& run = runs[k.low & 0xFFFFFFFFu];
        out = std::copy(records + run.first, records + run.first + run.length, out);
    }
    std::copy(sortedRecords.begin(), sortedRecords.end(), records);
}

void renderFrame()
{
    Renderer* r = theRenderer;
    if (!r)
        return;
    const int flags = screenModeFlags;
    updateClouds(*r, flags);
    if (redrawAll)
    {
        r->dirtyCount = 0;
        r->addDirtyRect(0, 0, screenWidth, screenHeight, 0);
    }
    const BoardPoint view0 = screenToBoard(viewRect.left, viewRect.top);
    const BoardPoint view1 = screenToBoard(viewRect.right, viewRect.bottom);
    const bool frameLock = flags & SM_FRAME_LOCK;
    if (frameLock)
        lockDrawSurface();
    // Drawing may add rectangles; they are drawn in this frame too.
    for (int i = 0; i < r->dirtyCount; ++i)
    {
        DirtyRect& d = r->dirty[i];
        if (d.flags & DR_DEAD)
            continue;
        d.left = std::clamp(d.left, 0, screenWidth);
        d.right = std::clamp(d.right, 0, screenWidth);
        d.top = std::clamp(d.top, 0, screenHeight);
        d.bottom = std::clamp(d.bottom, 0, screenHeight);
        if (d.right <= d.left || d.bottom <= d.top)
            continue;
        drawDirtyRect(*r, d, view0, view1, flags);
    }
    if (frameLock)
        unlockDrawSurface();
    endCloudFrame();
}

void rendererPresent()
{
    if (theRenderer)
        theRenderer->present();
}
