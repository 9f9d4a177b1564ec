/// @file Hand-built GIF files for the reader tests: 9-bit codes with a clear code before
/// the table would grow, so every code of the stream can be chosen, damaged or cut.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GifBuilder
{
    int width = 1;
    int height = 1;
    bool interlaced = false;
    bool gif89 = true;
    int background = 0;
    int globalColours = 4;   ///< entries of the global table (0: none)
    int localColours = 0;    ///< entries of the local table (0: none)
    int minimumCodeSize = 8;
    std::vector<std::vector<uint8_t>> extensions; ///< whole blocks put before the image
    int subBlockSize = 255;

    /// The codes for pixels: a clear code, then at most 254 literal codes, repeated;
    /// then the end code.
    static std::vector<int> literalCodes(const std::vector<uint8_t>& pixels, int clear = 256)
    {
        std::vector<int> codes;
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            if (i % 254 == 0)
                codes.push_back(clear);
            codes.push_back(pixels[i]);
        }
        codes.push_back(clear + 1);
        return codes;
    }

    /// Codes packed least significant bit first with the given width each.
    static std::vector<uint8_t> pack(const std::vector<int>& codes, int bits)
    {
        std::vector<uint8_t> out;
        uint32_t buffer = 0;
        int count = 0;
        for (int c : codes)
        {
            buffer |= uint32_t(c) << count;
            count += bits;
            while (count >= 8)
            {
                out.push_back(uint8_t(buffer));
                buffer >>= 8;
                count -= 8;
            }
        }
        if (count > 0)
            out.push_back(uint8_t(buffer));
        return out;
    }

    static void put16(std::vector<uint8_t>& f, int v)
    {
        f.push_back(uint8_t(v));
        f.push_back(uint8_t(v >> 8));
    }

    static int tableBits(int colours)
    {
        int n = 0;
        while ((2 << n) < colours)
            ++n;
        return n;
    }

    /// A whole file around already packed image data.
    std::vector<uint8_t> file(const std::vector<uint8_t>& data) const
    {
        const std::string sig = gif89 ? "GIF89a" : "GIF87a";
        std::vector<uint8_t> f(sig.begin(), sig.end());
        put16(f, width);
        put16(f, height);
        f.push_back(uint8_t(globalColours ? 0x80 | tableBits(globalColours) : 0));
        f.push_back(uint8_t(background));
        f.push_back(0);
        for (int i = 0; i < (globalColours ? (2 << tableBits(globalColours)) : 0); ++i)
            f.insert(f.end(), {uint8_t(i), uint8_t(i * 3), uint8_t(255 - i)});
        for (const auto& e : extensions)
            f.insert(f.end(), e.begin(), e.end());
        f.push_back(0x2C);
        put16(f, 0);
        put16(f, 0);
        put16(f, width);
        put16(f, height);
        f.push_back(uint8_t((interlaced ? 0x40 : 0) | (localColours ? 0x80 | tableBits(localColours) : 0)));
        for (int i = 0; i < (localColours ? (2 << tableBits(localColours)) : 0); ++i)
            f.insert(f.end(), {uint8_t(200), uint8_t(i), uint8_t(i)});
        f.push_back(uint8_t(minimumCodeSize));
        for (size_t at = 0; at < data.size(); at += size_t(subBlockSize))
        {
            const size_t n = std::min(data.size() - at, size_t(subBlockSize));
            f.push_back(uint8_t(n));
            f.insert(f.end(), data.begin() + long(at), data.begin() + long(at + n));
        }
        f.push_back(0);
        f.push_back(0x3B);
        return f;
    }

    /// A file holding the pixels (in file order) as 9-bit literal codes.
    std::vector<uint8_t> literal(const std::vector<uint8_t>& pixels) const
    {
        return file(pack(literalCodes(pixels), 9));
    }
};

/// A comment extension, a graphic control extension and an application extension.
inline std::vector<std::vector<uint8_t>> typicalExtensions()
{
    return {
        {0x21, 0xFE, 5, 'h', 'e', 'l', 'l', 'o', 3, 'x', 'y', 'z', 0},
        {0x21, 0xF9, 4, 0x01, 10, 0, 7, 0},
        {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0},
    };
}
