/// @file Movies for the tests: a small Smacker movie whose frames exercise every block
/// kind (a moving box of many colours, a two-colour checker, flat areas, a frame that
/// repeats its predecessor), whose palette changes once, with a stereo sound track;
/// and a movie source over bytes in memory.
#pragma once

#include "platform/movie.h"
#include "tools/movie_writer/SmackerWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace movietest
{

constexpr int WIDTH = 64;
constexpr int HEIGHT = 48;
constexpr int FRAMES = 6;
constexpr int FRAME_MS = 100;
constexpr int SOUND_RATE = 22050;
/// Stereo sample frames of sound per movie frame.
constexpr int SOUND_PER_FRAME = SOUND_RATE * FRAME_MS / 1000;
/// The frame whose palette differs from the one before.
constexpr int PALETTE_CHANGE_FRAME = 3;
/// The frame that repeats the one before.
constexpr int REPEATED_FRAME = 2;

inline smk::Palette palette(int variant)
{
    smk::Palette p{};
    for (int i = 0; i < 256; ++i)
    {
        p[size_t(3 * i)] = uint8_t(i);
        p[size_t(3 * i + 1)] = uint8_t((i * 7 + variant * 90) & 0xFF);
        p[size_t(3 * i + 2)] = uint8_t(255 - i);
    }
    return p;
}

/// The sound of a frame: never zero, different in each channel and frame.
inline std::vector<int16_t> frameSound(int f)
{
    std::vector<int16_t> s(size_t(SOUND_PER_FRAME) * 2);
    for (int i = 0; i < SOUND_PER_FRAME; ++i)
    {
        s[size_t(2 * i)] = int16_t(1000 + ((i * 37 + f * 311) % 9000));
        s[size_t(2 * i + 1)] = int16_t(-1000 - ((i * 53 + f * 197) % 9000));
    }
    return s;
}

/// Pixels of frame f of a w x h movie.
inline std::vector<uint8_t> framePixels(int f, int w = WIDTH, int h = HEIGHT)
{
    const int shown = f == REPEATED_FRAME ? f - 1 : f;
    std::vector<uint8_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t v = uint8_t(20 + y / 8);                     // flat bands
            if (y >= h / 2) v = ((x / 2 + y / 2) & 1) ? 40 : 41; // two colours
            const int bx = 4 + shown * 6, by = 6;
            if (x >= bx && x < bx + 14 && y >= by && y < by + 14)
                v = uint8_t(60 + ((x * 3 + y * 5) % 23)); // many colours
            px[size_t(y) * size_t(w) + size_t(x)] = v;
        }
    return px;
}

inline smk::Movie movie(int frames = FRAMES, int w = WIDTH, int h = HEIGHT, bool sound = true)
{
    smk::Movie m;
    m.width = w;
    m.height = h;
    m.frameMicroseconds = FRAME_MS * 1000;
    m.soundRate = sound ? SOUND_RATE : 0;
    m.soundChannels = 2;
    for (int f = 0; f < frames; ++f)
    {
        smk::Frame frame;
        frame.pixels = framePixels(f, w, h);
        frame.palette = palette(f >= PALETTE_CHANGE_FRAME ? 1 : 0);
        if (sound)
            frame.sound = frameSound(f);
        m.frames.push_back(std::move(frame));
    }
    return m;
}

inline std::vector<uint8_t> movieBytes(const smk::Movie& m)
{
    std::string error;
    return smk::writeSmacker(m, error);
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

/// The palette a decoded frame shows, as the writer stored it.
inline smk::Palette shownPalette(int f)
{
    return smk::storedPalette(palette(f >= PALETTE_CHANGE_FRAME ? 1 : 0));
}

/// A movie source over bytes.
class MemorySource : public MovieSource
{
public:
    explicit MemorySource(std::vector<uint8_t> data) : bytes(std::move(data)) {}
    int64_t read(uint8_t* buffer, int64_t n) override
    {
        const int64_t left = int64_t(bytes.size()) - at;
        const int64_t count = std::max<int64_t>(0, std::min(n, left));
        if (count)
            std::memcpy(buffer, bytes.data() + at, size_t(count));
        at += count;
        return count;
    }
    int64_t seek(int64_t offset, int origin) override
    {
        const int64_t base = origin == 0 ? 0 : origin == 1 ? at : int64_t(bytes.size());
        if (base + offset < 0)
            return -1;
        at = base + offset;
        return at;
    }
    int64_t size() override { return int64_t(bytes.size()); }

private:
    std::vector<uint8_t> bytes;
    int64_t at = 0;
};

} // namespace movietest
