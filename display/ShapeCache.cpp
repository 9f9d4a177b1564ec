/// @file The adopted ranges of unchanging shape tables and the decoded copies of their
/// shapes, found by the address of the shape header.
#include "display/ShapeCache.h"

#include "display/ShapeCacheParts.h"
#include "display/ShapeTable.h"

#include <algorithm>
#include <memory>

namespace
{

/// Runs of a row at most this many pixels apart share one masked span: blending a gap
/// costs less than starting another span.
constexpr int64_t MERGE_GAP = 16;
/// The copies of all shapes together stay below this; later shapes draw from their bytes.
constexpr size_t MAX_DECODED_BYTES = size_t(64) << 20;
/// Silhouette columns are 16-bit.
constexpr int64_t MAX_DECODED_WIDTH = 65535;

struct Range
{
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
};

/// A shape seen by the cache; its copy is null when it could not be made.
struct Entry
{
    const uint8_t* key = nullptr;
    const uint8_t* end = nullptr; ///< end of the shape's range
    std::unique_ptr<DecodedShape> shape;
    size_t bytes = 0;
};

/// Open addressing with linear probing over a power-of-two table at most half full.
struct Cache
{
    std::vector<Range> ranges;
    std::vector<Entry> slots;
    int shift = 64;
    size_t used = 0;
    size_t bytes = 0;

    size_t home(const uint8_t* key) const
    {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull) >> shift);
    }

    Entry* find(const uint8_t* key)
    {
        if (slots.empty())
            return nullptr;
        const size_t mask = slots.size() - 1;
        for (size_t i = home(key);; i = (i + 1) & mask)
        {
            Entry& e = slots[i];
            if (e.key == key)
                return &e;
            if (!e.key)
                return nullptr;
        }
    }

    void place(Entry&& e)
    {
        const size_t mask = slots.size() - 1;
        size_t i = home(e.key);
        while (slots[i].key)
            i = (i + 1) & mask;
        slots[i] = std::move(e);
    }

    /// Rebuilds the table with room for at least `count` entries, keeping those that keep
    /// answers true.
    template <class Keep>
    void rebuild(size_t count, Keep keep)
    {
        size_t capacity = 64;
        int bits = 6;
        while (capacity < 2 * count)
            capacity *= 2, ++bits;
        std::vector<Entry> old = std::move(slots);
        slots = std::vector<Entry>(capacity);
        shift = 64 - bits;
        used = 0;
        for (Entry& e : old)
        {
            if (!e.key)
                continue;
            if (!keep(e))
            {
                bytes -= e.bytes;
                continue;
            }
            ++used;
            place(std::move(e));
        }
    }

    Entry& insert(Entry&& e)
    {
        if (2 * (used + 1) > slots.size())
            rebuild(used + 1, [](const Entry&) { return true; });
        const uint8_t* key = e.key;
        ++used;
        place(std::move(e));
        return *find(key);
    }

    const Range* rangeOf(const uint8_t* p) const
    {
        for (const Range& r : ranges)
            if (p >= r.begin && p < r.end)
                return &r;
        return nullptr;
    }
};

/// Made by the first adoption and never destroyed: databases let go of their ranges
/// from their destructors at exit. Null while nothing was adopted.
Cache* theCache = nullptr;

Cache& cache()
{
    if (!theCache)
        theCache = new Cache;
    return *theCache;
}

/// Walks the encoded rows of a shape that must end before `end`: run(row, x, count,
/// colour) and literal(row, x, count, colours) for each token. False when a token
/// leaves the bytes or a row passes the width.
template <class Run, class Literal>
bool walkRows(const uint8_t* p, const uint8_t* end, int64_t width, int64_t height, Run run, Literal literal)
{
    for (int64_t r = 0; r < height; ++r)
    {
        int64_t x = 0;
        for (;;)
        {
            if (p >= end)
                return false;
            const uint8_t b = *p++;
            if (b == SHAPE_END_OF_ROW)
                break;
            if (p >= end)
                return false;
            if (b == SHAPE_SKIP)
            {
                x += *p++;
                if (x > width)
                    return false;
                continue;
            }
            const int64_t count = b >> 1;
            if (x + count > width)
                return false;
            if (b & 1)
            {
                if (end - p < count)
                    return false;
                literal(r, x, count, p);
                p += count;
            }
            else
                run(r, x, count, *p++);
            x += count;
        }
    }
    return true;
}

/// Gathers the tokens of a row into spans, joining runs at most MERGE_GAP apart.
class SpanBuilder
{
public:
    explicit SpanBuilder(DecodedShape& out) : out_(out) {}

    /// Starts or extends a span at (row, x) by count pixels; answers where they go.
    size_t add(int64_t row, int64_t x, int64_t count)
    {
        if (open_ && (row != row_ || x - next_ > MERGE_GAP))
            close();
        if (!open_)
        {
            open_ = true;
            gaps_ = false;
            row_ = row;
            start_ = next_ = x;
            data_ = out_.pixels.size();
        }
        if (x > next_)
        {
            gaps_ = true;
            out_.pixels.insert(out_.pixels.end(), size_t(x - next_), 0);
            out_.masks.insert(out_.masks.end(), size_t(x - next_), 0);
        }
        const size_t at = out_.pixels.size();
        out_.pixels.resize(at + size_t(count));
        out_.masks.resize(at + size_t(count), 0xFF);
        next_ = x + count;
        return at;
    }

    void close()
    {
        if (!open_)
            return;
        const DecodedSpan span{int32_t(row_), int32_t(start_), int32_t(next_ - start_), uint32_t(data_)};
        (gaps_ ? out_.masked : out_.solid).push_back(span);
        open_ = false;
    }

private:
    DecodedShape& out_;
    bool open_ = false, gaps_ = false;
    int64_t row_ = 0, start_ = 0, next_ = 0;
    size_t data_ = 0;
};

size_t bytesOf(const DecodedShape& s)
{
    return sizeof s + s.pixels.capacity() + s.masks.capacity() +
           (s.solid.capacity() + s.masked.capacity()) * sizeof(DecodedSpan) +
           s.coverRows.capacity() * sizeof(uint32_t) + s.covers.capacity() * sizeof(uint16_t) +
           s.chunks.capacity() * sizeof(DecodedChunk) + s.chunkColours.capacity();
}

/// The chunks of a shape whose spans are decoded: every row's drawn columns from the
/// left, a new chunk at the first drawn column past the reach of the one before.
void addChunks(DecodedShape& s)
{
    std::vector<DecodedSpan> spans(s.solid);
    spans.insert(spans.end(), s.masked.begin(), s.masked.end());
    std::sort(spans.begin(), spans.end(),
              [](const DecodedSpan& a, const DecodedSpan& b) { return a.row != b.row ? a.row < b.row : a.x < b.x; });
    for (const DecodedSpan& span : spans)
        for (int32_t i = 0; i < span.length; ++i)
        {
            if (s.masks[span.data + uint32_t(i)] != 0xFF)
                continue;
            const int32_t x = span.x + i;
            if (s.chunks.empty() || s.chunks.back().row != span.row ||
                x >= s.chunks.back().x + int32_t(CHUNK_LANES))
            {
                s.chunks.push_back(DecodedChunk{span.row, x, 0, 0});
                s.chunkColours.resize(s.chunkColours.size() + CHUNK_LANES, 0);
            }
            DecodedChunk& c = s.chunks.back();
            const uint32_t lane = uint32_t(x - c.x);
            const uint8_t colour = s.pixels[span.data + uint32_t(i)];
            c.lanes |= 1u << lane;
            if (colour != 255)
                c.covers |= 1u << lane;
            s.chunkColours[(s.chunks.size() - 1) * CHUNK_LANES + lane] = colour;
        }
    s.chunkColours.resize(s.chunkColours.size() + CHUNK_LANES, 0);
    s.chunks.shrink_to_fit();
    s.chunkColours.shrink_to_fit();
}

std::unique_ptr<DecodedShape> decode(const uint8_t* shape, const uint8_t* end)
{
    if (end - shape < SHAPE_HEADER_SIZE)
        return nullptr;
    const ShapeHeader h = readShapeHeader(shape);
    if (h.isEmpty() || h.width() > MAX_DECODED_WIDTH || h.height() > INT32_MAX)
        return nullptr;
    auto out = std::make_unique<DecodedShape>();
    out->xmin = h.xmin;
    out->ymin = h.ymin;
    out->width = h.width();
    out->height = h.height();
    SpanBuilder spans(*out);
    const bool whole = walkRows(
        shape + SHAPE_HEADER_SIZE, end, out->width, out->height,
        [&](int64_t row, int64_t x, int64_t count, uint8_t colour) {
            const size_t at = spans.add(row, x, count);
            std::fill_n(out->pixels.begin() + ptrdiff_t(at), count, colour);
        },
        [&](int64_t row, int64_t x, int64_t count, const uint8_t* colours) {
            const size_t at = spans.add(row, x, count);
            std::copy_n(colours, count, out->pixels.begin() + ptrdiff_t(at));
        });
    spans.close();
    if (!whole || out->pixels.size() > UINT32_MAX)
        return nullptr;
    out->pixels.shrink_to_fit();
    out->masks.shrink_to_fit();
    out->solid.shrink_to_fit();
    out->masked.shrink_to_fit();
    if (wideFormSupported())
        addChunks(*out);
    return out;
}

/// The silhouette of a shape whose rows have decoded before.
void addSilhouette(DecodedShape& s, const uint8_t* shape, const uint8_t* end)
{
    s.coverRows.assign(size_t(s.height) + 1, 0);
    auto cover = [&](int64_t row, int64_t x) {
        s.covers.push_back(uint16_t(x));
        s.coverRows[size_t(row) + 1] = uint32_t(s.covers.size());
    };
    walkRows(
        shape + SHAPE_HEADER_SIZE, end, s.width, s.height,
        [&](int64_t row, int64_t x, int64_t count, uint8_t colour) {
            if (colour != 255)
                for (int64_t i = 0; i < count; ++i)
                    cover(row, x + i);
        },
        [&](int64_t row, int64_t x, int64_t count, const uint8_t* colours) {
            for (int64_t i = 0; i < count; ++i)
                if (colours[i] != 255)
                    cover(row, x + i);
        });
    // Rows without covers start where the row before them ends.
    for (size_t r = 1; r < s.coverRows.size(); ++r)
        s.coverRows[r] = std::max(s.coverRows[r], s.coverRows[r - 1]);
    s.covers.shrink_to_fit();
}

} // namespace

void adoptImmutableShapes(const void* begin, size_t size)
{
    const uint8_t* b = static_cast<const uint8_t*>(begin);
    if (!b || size == 0)
        return;
    const uint8_t* e = b + size;
    Cache& c = cache();
    shape_cache_detail::lastLookup = {};
    // The bytes are declared as they stand now. A range over any of them was let go
    // without being forgotten (its memory now holds these bytes), so it goes, and with it
    // every copy made inside it or inside the new range.
    const auto overlaps = [&](const Range& r) { return r.begin < e && b < r.end; };
    std::erase_if(c.ranges, overlaps);
    c.ranges.push_back(Range{b, e});
    if (c.used)
        c.rebuild(c.used, [&](const Entry& en) { return !(en.key >= b && en.key < e) && c.rangeOf(en.key); });
}

void forgetImmutableShapes(const void* begin)
{
    const uint8_t* b = static_cast<const uint8_t*>(begin);
    Cache& c = cache();
    const auto it = std::find_if(c.ranges.begin(), c.ranges.end(), [&](const Range& r) { return r.begin == b; });
    if (!b || it == c.ranges.end())
        return;
    const Range gone = *it;
    c.ranges.erase(it);
    shape_cache_detail::lastLookup = {};
    c.rebuild(c.used, [&](const Entry& e) { return !(e.key >= gone.begin && e.key < gone.end); });
}

namespace
{

/// The first sight of a shape, or its first silhouette draw.
[[gnu::noinline]] const DecodedShape* decodeShape(const uint8_t* shape, bool silhouette)
{
    Cache& c = cache();
    Entry* e = c.find(shape);
    if (!e)
    {
        const Range* r = shape ? c.rangeOf(shape) : nullptr;
        if (!r)
            return nullptr;
        Entry fresh;
        fresh.key = shape;
        fresh.end = r->end;
        if (c.bytes < MAX_DECODED_BYTES)
            fresh.shape = decode(shape, r->end);
        if (fresh.shape)
            fresh.bytes = bytesOf(*fresh.shape);
        c.bytes += fresh.bytes;
        e = &c.insert(std::move(fresh));
    }
    DecodedShape* s = e->shape.get();
    if (s && silhouette && s->coverRows.empty() && !wideShapeDraws())
    {
        if (c.bytes + size_t(s->height) * 4 + s->pixels.size() * 2 > MAX_DECODED_BYTES)
            return nullptr;
        addSilhouette(*s, shape, e->end);
        c.bytes -= e->bytes;
        e->bytes = bytesOf(*s);
        c.bytes += e->bytes;
    }
    return s;
}

} // namespace

namespace shape_cache_detail
{

LastLookup lastLookup;

const DecodedShape* lookUp(const uint8_t* shape, bool silhouette)
{
    if (!theCache)
        return nullptr;
    const DecodedShape* s = nullptr;
    const Entry* e = theCache->find(shape);
    if (e && (!e->shape || !silhouette || !e->shape->coverRows.empty() || wideShapeDraws()))
        s = e->shape.get();
    else
        s = decodeShape(shape, silhouette);
    if (!silhouette && shape)
        lastLookup = {shape, s};
    return s;
}

} // namespace shape_cache_detail
