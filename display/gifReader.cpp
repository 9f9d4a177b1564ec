/// @file The bounds-checked GIF decoder: layout, LZW codes across sub-blocks, rows and
/// interlace passes.
#include "display/gifReader.h"

#include "core/trace.h"
#include "display/RasterClip.h"

#include <cstring>

namespace
{

// The number of codes that MAX_CODE_BITS can express, 2^12; the two constants must change
// together.
constexpr int MAX_CODES = 4096;
constexpr int MAX_CODE_BITS = 12;
constexpr uint8_t EXTENSION = 0x21;
constexpr uint8_t IMAGE_SEPARATOR = 0x2C;

// Low byte first: the bytes 40 01 give 0x0140, which is 320.
inline int u16(const uint8_t* p)
{
    return p[0] | (p[1] << 8);
}

// Three bytes per colour: flags 0x80 give 3 * 2 = 6 bytes, 0x87 give 3 * 256 = 768.
size_t colourTableBytes(uint8_t flags)
{
    return (flags & 0x80) ? 3u * (2u << (flags & 7)) : 0;
}

/// Reads LZW codes, least significant bit first, across the data sub-blocks.
class CodeReader
{
public:
    // at must point to the count byte of the first sub-block. The data is borrowed and has to
    // outlive the reader.
    CodeReader(const uint8_t* data, size_t size, size_t at) : data_(data), size_(size), at_(at) {}

    /// The next code of the given width, or -1 when the data ends (ended() tells how).
    int read(int bits)
    {
        // Whole bytes are added above the bits still waiting. With codes of at most 12 bits the
        // buffer never holds more than 11 + 8 = 19 bits, so 32 are enough.
        while (count_ < bits)
        {
            // The current sub-block is used up, so the next byte is a count. Waiting bits are
            // kept, which lets one code straddle two sub-blocks.
            if (left_ == 0)
            {
                if (at_ >= size_)
                    return fail(Truncated);
                left_ = data_[at_++];
                if (left_ == 0)
                    return fail(Terminated);
            }
            if (at_ >= size_)
                return fail(Truncated);
            buffer_ |= uint32_t(data_[at_++]) << count_;
            count_ += 8;
            --left_;
        }
        // Takes the lowest bits first: with 3-bit codes the byte 0x8C (10001100) gives 100 = 4,
        // then 001 = 1, and leaves two bits for the next code.
        const int code = int(buffer_ & ((1u << bits) - 1));
        buffer_ >>= bits;
        count_ -= bits;
        return code;
    }

    enum End
    {
        None,
        Terminated, ///< the sub-block that ends the data
        Truncated   ///< the file ended inside the data
    };
    End ended() const { return end_; }

private:
    int fail(End e)
    {
        end_ = e;
        return -1;
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_;
    size_t left_ = 0;
    uint32_t buffer_ = 0;
    int count_ = 0;
    End end_ = None;
};

/// Gathers pixels into rows and writes finished rows into the pane in file order or
/// in the four interlace passes.
class RowWriter
{
public:
    // With a null pane, rows are counted but not written, so the data is still checked to the end.
    // Pane and layout are held by address and must outlive the writer.
    RowWriter(const ClampedPane* pane, const GifLayout& layout) : pane_(pane), layout_(layout) {}

    // Counts finished rows rather than looking at the row index, which jumps about in an
    // interlaced picture.
    bool complete() const { return rowsDone_ >= layout_.height; }

    // A string may span several rows, and pixels beyond the last row are dropped. The width must
    // be from 1 to GIF_ROW_BUFFER_SIZE, or row_ would overrun; decodeGif checks this beforehand.
    void put(const uint8_t* pixels, int n)
    {
        for (int i = 0; i < n && !complete(); ++i)
        {
            row_[fill_++] = pixels[i];
            if (fill_ == layout_.width)
                finishRow();
        }
    }

private:
    void finishRow()
    {
        if (pane_)
        {
            // 64 bits keep the sum of origin and row from overflowing an int.
            const int64_t y = int64_t(pane_->originY) + row_index_;
            if (y >= pane_->top && y <= pane_->bottom)
            {
                const int64_t x0 = pane_->originX;
                // Clips the row to the pane: with originX -5, left 0 and a row of 10 pixels, lo is
                // 0 and end is 4, so 5 pixels are copied starting at row_ + 5.
                const int64_t lo = x0 < pane_->left ? pane_->left : x0;
                const int64_t end = x0 + fill_ - 1;
                const int64_t hi = end > pane_->right ? pane_->right : end;
                if (lo <= hi)
                    std::memcpy(pane_->at(lo, y), row_ + (lo - x0), size_t(hi - lo + 1));
            }
        }
        fill_ = 0;
        ++rowsDone_;
        if (!layout_.interlaced)
        {
            ++row_index_;
            return;
        }
        static const int start[4] = {0, 4, 2, 1};
        static const int step[4] = {8, 8, 4, 2};
        // For a height of 10 the passes give rows 0 8, then 4, then 2 6, then 1 3 5 7 9.
        row_index_ += step[pass_];
        // A loop, because a low picture can have empty passes: at height 2 the index goes from row
        // 0 past the starts 4 and 2 to row 1.
        while (row_index_ >= layout_.height && pass_ < 3)
            row_index_ = start[++pass_];
    }

    const ClampedPane* pane_;
    const GifLayout& layout_;
    uint8_t row_[GIF_ROW_BUFFER_SIZE];
    int fill_ = 0;
    int row_index_ = 0;
    int rowsDone_ = 0;
    int pass_ = 0;
};

/// The LZW string table and the decode loop. Answers null on success, else the fault.
class LzwDecoder
{
public:
    // Each code stands for a prefix code plus one last pixel. A minimum size of 2 makes 0 to 3
    // single pixels, 4 the clear code, 5 the end code and 6 the first free code, read with 3 bits
    // at first. The minimum size must be from 1 to 8.
    const char* decode(CodeReader& in, RowWriter& out, int minimumCodeSize)
    {
        const int clear = 1 << minimumCodeSize;
        const int end = clear + 1;
        for (int i = 0; i < clear; ++i)
        {
            prefix_[i] = -1;
            suffix_[i] = first_[i] = uint8_t(i);
            length_[i] = 1;
        }
        int codeSize = minimumCodeSize + 1;
        int nextFree = clear + 2;
        int previous = -1;
        // Stops as soon as the last row is full, so an end code after it is not required.
        while (!out.complete())
        {
            const int code = in.read(codeSize);
            if (code < 0)
                return in.ended() == CodeReader::Truncated ? "the file ends inside the image data"
                                                           : "the image data ends before the last row";
            if (code == clear)
            {
                // Resetting nextFree is enough: older entries stay in the arrays, but codes beyond
                // nextFree are refused until they are filled again.
                codeSize = minimumCodeSize + 1;
                nextFree = clear + 2;
                previous = -1;
                continue;
            }
            if (code == end)
                return "the end code comes before the last row";
            // A code equal to nextFree is legal only after another code, since its string is built
            // from the previous one.
            if (code > nextFree || (code == nextFree && previous < 0))
                return "a code beyond the next free code";
            // A full table is left as it is, and codes stay at 12 bits until a clear code arrives.
            if (previous >= 0 && nextFree < MAX_CODES)
            {
                // For the code not yet in the table this adds exactly that code.
                const int tail = code == nextFree ? previous : code;
                prefix_[nextFree] = int16_t(previous);
                // If previous stands for pixels 3 7 and the code is not yet in the table, the new
                // string is 3 7 3: the previous one plus its own first pixel.
                suffix_[nextFree] = first_[tail];
                first_[nextFree] = first_[previous];
                length_[nextFree] = uint16_t(length_[previous] + 1);
                ++nextFree;
                // When entry 7 is filled, nextFree becomes 8 = 1 << 3 and codes grow from 3 to 4
                // bits.
                if (nextFree == (1 << codeSize) && codeSize < MAX_CODE_BITS)
                    ++codeSize;
            }
            if (!emit(code, out))
                return "the output stack is full";
            previous = code;
        }
        return nullptr;
    }

private:
    // The chain runs from the last pixel to the first, so the stack is filled from the back and
    // put receives it in reading order.
    bool emit(int code, RowWriter& out)
    {
        const int n = length_[code];
        if (n > MAX_CODES)
            return false;
        int c = code;
        for (int i = n - 1; i >= 0; --i)
        {
            if (c < 0)
                return false;
            stack_[i] = suffix_[c];
            c = prefix_[c];
        }
        out.put(stack_, n);
        return true;
    }

    int16_t prefix_[MAX_CODES];
    uint8_t suffix_[MAX_CODES];
    uint8_t first_[MAX_CODES];
    uint16_t length_[MAX_CODES];
    uint8_t stack_[MAX_CODES];
};

} // namespace

// On false, out may already be partly filled, so its fields count only when the answer is true.
bool readGifLayout(const uint8_t* data, size_t size, GifLayout& out, const char** why)
{
    auto refuse = [&](const char* reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!data || size < 13 || std::memcmp(data, "GIF", 3) != 0)
        return refuse("not a GIF file");
    out.background = data[11];
    size_t at = 13 + colourTableBytes(data[10]);
    for (;;)
    {
        // Skipping a table or sub-block may carry at past the end; it is tested again before each
        // read.
        if (at >= size)
            return refuse("the file ends before the image descriptor");
        if (data[at] == IMAGE_SEPARATOR)
            break;
        if (data[at] != EXTENSION)
            return refuse("no image before an unknown block or the trailer");
        at += 2; // introducer and label, then sub-blocks up to an empty one
        for (;;)
        {
            if (at >= size)
                return refuse("the file ends inside an extension block");
            const size_t n = data[at++];
            if (n == 0)
                break;
            at += n;
        }
    }
    // Ten bytes of descriptor and at least one byte after it.
    if (size - at < 11)
        return refuse("the file ends inside the image descriptor");
    // Skips the separator and the image's left and top fields, which are not used.
    out.width = u16(data + at + 5);
    out.height = u16(data + at + 7);
    const uint8_t flags = data[at + 9];
    out.interlaced = (flags & 0x40) != 0;
    at += 10 + colourTableBytes(flags);
    if (at >= size)
        return refuse("the file ends before the image data");
    // Stored as found; decodeGif checks its range.
    out.minimumCodeSize = data[at];
    out.dataOffset = at + 1;
    return true;
}

uint32_t gifImageSize(const uint8_t* data, size_t size)
{
    GifLayout layout;
    if (!readGifLayout(data, size, layout))
        return 0;
    // Both sides are 16-bit fields, so they cannot overlap: 320 x 200 gives 0x014000C8.
    return (uint32_t(layout.width) << 16) | uint32_t(layout.height);
}

int decodeGif(const RasterPane* pane, const uint8_t* data, size_t size)
{
    GifLayout layout;
    const char* why = nullptr;
    if (!readGifLayout(data, size, layout, &why))
    {
        trace(9, "GIF refused: %s\n", why);
        return GIF_REFUSED;
    }
    if (layout.width <= 0 || layout.height <= 0 || layout.width > GIF_ROW_BUFFER_SIZE)
    {
        trace(9, "GIF refused: an image of %d x %d pixels\n", layout.width, layout.height);
        return GIF_REFUSED;
    }
    if (layout.minimumCodeSize < 1 || layout.minimumCodeSize > 8)
    {
        trace(9, "GIF refused: a minimum code size of %d\n", layout.minimumCodeSize);
        return GIF_REFUSED;
    }
    ClampedPane clamped;
    // A pane with nothing to draw on does not stop the decoding: the caller still gets the
    // background index or a refusal.
    const bool drawable = clampPane(pane, clamped) == RASTER_DONE;
    CodeReader codes(data, size, layout.dataOffset);
    RowWriter rows(drawable ? &clamped : nullptr, layout);
    // One decoder serves all calls, so two decodes must not run at the same time.
    static LzwDecoder decoder; // 20 KB of tables: kept off the stack
    // Rows finished before a fault stay in the pane.
    if (const char* fault = decoder.decode(codes, rows, layout.minimumCodeSize))
    {
        trace(9, "GIF refused: %s\n", fault);
        return GIF_REFUSED;
    }
    // A byte value from 0 to 255, so it cannot be mistaken for GIF_REFUSED.
    return layout.background;
}
