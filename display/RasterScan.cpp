/// @file The shape scanner: encodes a rectangle of 8-bit pixels as a one-shape table.
#include "display/Raster.h"
#include "display/RasterClip.h"
#include "display/ShapeTable.h"

#include <cstring>

namespace
{

/// Output that counts every byte but stores only those that fit.
class BoundedOut
{
public:
    // A null buffer is allowed: nothing is stored and size() still ends at the full encoded
    // length.
    BoundedOut(uint8_t* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}

    void put(uint8_t b)
    {
        if (buffer_ && size_ < capacity_)
            buffer_[size_] = b;
        ++size_;
    }
    // Stores the part of the block that fits and drops the rest, while size_ grows by all of n.
    // With 3 bytes of room and n = 5, 3 are copied and 5 counted.
    void put(const uint8_t* bytes, size_t n)
    {
        if (buffer_ && size_ < capacity_)
            std::memcpy(buffer_ + size_, bytes, n < capacity_ - size_ ? n : capacity_ - size_);
        size_ += n;
    }
    size_t size() const { return size_; }

private:
    uint8_t* buffer_;
    size_t capacity_;
    size_t size_ = 0;
};

/// Encodes one row with the literal / run / transparent-stretch state machine.
class RowEncoder
{
public:
    RowEncoder(BoundedOut& out, uint8_t transparent) : out_(out), t_(transparent) {}

    void encode(const uint8_t* px, int64_t n)
    {
        // The state is reset per row, or transparent pixels left pending at the end of one row
        // would become a skip at the start of the next.
        state_ = Transparent;
        pendingSkip_ = 0;
        length_ = 0;
        for (int64_t i = 0; i < n; ++i)
            step(px, i);
        // Writes the run or literal still open at the last pixel. A row that ends transparent
        // writes no skip, so its end marker may come before the full width is covered.
        flush();
        out_.put(SHAPE_END_OF_ROW);
    }

private:
    enum State
    {
        Transparent,
        Literal,
        Run
    };

    void step(const uint8_t* px, int64_t i)
    {
        const uint8_t q = px[i];
        if (i == 0)
        {
            begin(px, i);
            return;
        }
        switch (state_)
        {
        case Transparent:
            if (q == t_)
                ++pendingSkip_;
            else
                begin(px, i);
            break;
        case Run:
            if (q == px[start_])
            {
                ++length_;
            }
            else
            {
                flush();
                begin(px, i);
            }
            break;
        case Literal:
            if (q == t_)
            {
                // The literal must go out before begin() counts this pixel, since flush() writes
                // the pending skip in front of the token and leaves it at zero.
                flush();
                begin(px, i);
            }
            else if (length_ == 1 && q == px[start_])
            {
                // The second pixel equals the first, so the one-pixel literal becomes a run in
                // place and start_ stays valid.
                state_ = Run;
                length_ = 2;
            }
            else if (length_ >= 3 && px[i - 1] == q && px[i - 2] == q)
            {
                // Three equal pixels end the literal before them and start a run.
                length_ -= 2;
                // For A B C C C the literal holds 4 pixels when the third C arrives. It is cut to
                // 2, A B is flushed while state_ is still Literal, and a run of 3 starts at index
                // 2. Two equal pixels inside a longer literal stay in it.
                flush();
                state_ = Run;
                start_ = i - 2;
                length_ = 3;
            }
            else
            {
                ++length_;
            }
            break;
        }
    }

    void begin(const uint8_t* px, int64_t i)
    {
        pixels_ = px;
        start_ = i;
        if (px[i] == t_)
        {
            state_ = Transparent;
            ++pendingSkip_;
        }
        else
        {
            state_ = Literal;
            length_ = 1;
        }
    }

    /// Writes the open run or literal behind the pending skip; a trailing stretch costs
    /// nothing.
    void flush()
    {
        if (state_ == Transparent || length_ == 0)
            return;
        // A skip longer than SHAPE_MAX_SKIP is split into several skip tokens, and the loop leaves
        // pendingSkip_ at zero for the next stretch.
        for (; pendingSkip_ > 0; pendingSkip_ -= pendingSkip_ > SHAPE_MAX_SKIP ? SHAPE_MAX_SKIP
                                                                              : pendingSkip_)
        {
            out_.put(SHAPE_SKIP);
            out_.put(uint8_t(pendingSkip_ > SHAPE_MAX_SKIP ? SHAPE_MAX_SKIP : pendingSkip_));
        }
        int64_t at = start_;
        // Long tokens are split at SHAPE_MAX_TOKEN. The low bit tells the kinds apart: 5 equal
        // pixels give the byte 10 and one colour, 5 literal pixels give 11 and five colours.
        for (int64_t left = length_; left > 0;)
        {
            const int count = int(left > SHAPE_MAX_TOKEN ? SHAPE_MAX_TOKEN : left);
            if (state_ == Run)
            {
                out_.put(uint8_t(count << 1));
                out_.put(pixels_[start_]);
            }
            else
            {
                out_.put(uint8_t((count << 1) | 1));
                out_.put(pixels_ + at, size_t(count));
            }
            at += count;
            left -= count;
        }
        length_ = 0;
    }

    BoundedOut& out_;
    uint8_t t_;
    State state_ = Transparent;
    // Row passed to encode(), borrowed only while that call runs; start_ is an index into it.
    const uint8_t* pixels_ = nullptr;
    int64_t start_ = 0;
    int64_t length_ = 0;
    // Transparent pixels seen since the last token written.
    int64_t pendingSkip_ = 0;
};

} // namespace

// Returns the full encoded size even when it exceeds capacity, so a result above capacity means
// the buffer holds only the first part. A pane that clampPane refuses returns its result code
// instead.
int rasterScanShape(const RasterPane* pane, int transparent, int hotX, int hotY, uint8_t* buffer,
                    size_t capacity)
{
    ClampedPane p;
    if (int result = clampPane(pane, p); result != RASTER_DONE)
        return result;
    const uint8_t t = uint8_t(transparent);

    // Bounding box of the pixels other than the transparent colour.
    int64_t left = INT64_MAX, right = -1, top = -1, bottom = -1;
    for (int64_t y = p.top; y <= p.bottom; ++y)
    {
        const uint8_t* row = p.at(0, y);
        int64_t first = p.left;
        while (first <= p.right && row[first] == t)
            ++first;
        if (first > p.right)
            continue;
        int64_t last = p.right;
        // Needs no bound check: the scan from the left found a pixel of another colour, which
        // stops this one at the latest.
        while (row[last] == t)
            --last;
        left = first < left ? first : left;
        right = last > right ? last : right;
        if (top < 0)
            top = y;
        bottom = y;
    }

    const int64_t hotPicX = int64_t(p.originX) + hotX, hotPicY = int64_t(p.originY) + hotY;
    ShapeHeader h;
    if (top < 0)
    {
        h = emptyShapeExtents(int32_t(hotPicX), int32_t(hotPicY));
    }
    else
    {
        // Extents are relative to the hot spot. With originX 10, hotX 5 and left 12, the hot spot
        // is column 15 and xmin is -3; drawing at x = 5 in the same pane gives column 12 again.
        h.xmin = int32_t(left - hotPicX);
        h.ymin = int32_t(top - hotPicY);
        h.xmax = int32_t(right - hotPicX);
        h.ymax = int32_t(bottom - hotPicY);
    }
    // The bounds hold the pane's size less one, taken from the clamped pane and not from the
    // bounding box: rows 0 to 9 give 9.
    h.boundsH = uint16_t(p.bottom - p.top);
    h.boundsW = uint16_t(p.right - p.left);
    h.originY = int16_t(hotY);
    h.originX = int16_t(hotX);

    BoundedOut out(buffer, capacity);
    uint8_t head[SHAPE_TABLE_HEAD_SIZE + SHAPE_HEADER_SIZE] = {};
    std::memcpy(head, SHAPE_TABLE_MARKER, sizeof SHAPE_TABLE_MARKER);
    shapePutI32(head + 4, 1);
    // The shape's position in the table, matching where writeShapeHeader puts the header below.
    shapePutI32(head + 8, SHAPE_TABLE_HEAD_SIZE);
    shapePutI32(head + 12, 0);
    writeShapeHeader(head + SHAPE_TABLE_HEAD_SIZE, h);
    out.put(head, sizeof head);
    // With no visible pixel the output ends after the header. Otherwise each row of the box is
    // encoded over the same columns, and a fully transparent row inside it is just an end marker.
    if (top >= 0)
    {
        RowEncoder rows(out, t);
        for (int64_t y = top; y <= bottom; ++y)
            rows.encode(p.at(left, y), right - left + 1);
    }
    return out.size() > size_t(INT32_MAX) ? INT32_MAX : int(out.size());
}
