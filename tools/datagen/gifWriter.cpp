/// @file GIF87a with LZW of 8-bit codes; the table is cleared whenever it is full.
#include "tools/datagen/gifWriter.h"

#include <unordered_map>

namespace datagen {
namespace {

class BitPacker
{
public:
    void put(int code, int width)
    {
        acc_ |= uint32_t(code) << bits_;
        bits_ += width;
        while (bits_ >= 8)
        {
            block_.push_back(uint8_t(acc_ & 0xFF));
            acc_ >>= 8;
            bits_ -= 8;
        }
    }
    std::vector<uint8_t> finish()
    {
        if (bits_ > 0) block_.push_back(uint8_t(acc_ & 0xFF));
        std::vector<uint8_t> out;
        for (size_t i = 0; i < block_.size(); i += 255)
        {
            size_t n = std::min<size_t>(255, block_.size() - i);
            out.push_back(uint8_t(n));
            out.insert(out.end(), block_.begin() + long(i), block_.begin() + long(i + n));
        }
        out.push_back(0);
        return out;
    }

private:
    uint32_t acc_ = 0;
    int bits_ = 0;
    std::vector<uint8_t> block_;
};

void put16(std::vector<uint8_t>& out, int v)
{
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}

} // namespace

std::vector<uint8_t> encodeGif(int width, int height, const std::vector<uint8_t>& pixels,
                               const Palette& palette)
{
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '7', 'a'};
    put16(out, width);
    put16(out, height);
    out.push_back(0xF7); // global table of 256 colours
    out.push_back(0);
    out.push_back(0);
    for (const Rgb& c : palette) out.push_back(c.r), out.push_back(c.g), out.push_back(c.b);
    out.push_back(',');
    put16(out, 0), put16(out, 0), put16(out, width), put16(out, height);
    out.push_back(0);
    out.push_back(8); // minimum code size

    const int clear = 256, end = 257;
    BitPacker bits;
    std::unordered_map<uint32_t, int> table;
    int next = 258, width_ = 9;
    bits.put(clear, width_);
    int prefix = -1;
    for (uint8_t px : pixels)
    {
        if (prefix < 0)
        {
            prefix = px;
            continue;
        }
        uint32_t key = (uint32_t(prefix) << 8) | px;
        auto it = table.find(key);
        if (it != table.end())
        {
            prefix = it->second;
            continue;
        }
        bits.put(prefix, width_);
        if (next < 4096)
        {
            table[key] = next++;
            if (next > (1 << width_) && width_ < 12) ++width_;
        }
        else
        {
            bits.put(clear, width_);
            table.clear();
            next = 258;
            width_ = 9;
        }
        prefix = px;
    }
    if (prefix >= 0) bits.put(prefix, width_);
    bits.put(end, width_);
    std::vector<uint8_t> data = bits.finish();
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(';');
    return out;
}

} // namespace datagen
