/// @file Seeds of the movie target: small Smacker movies with and without sound, with a
/// palette change, a repeated frame and every kind of block.
#include "tools/movie_writer/SmackerWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// Builds the frames from arithmetic alone, so the same arguments give the same movie. A soundRate
// of 0 leaves every frame's sound empty.
smk::Movie seedMovie(int width, int height, int frames, int soundRate, int channels)
{
    smk::Movie m;
    m.width = width;
    m.height = height;
    m.frameMicroseconds = 66666;
    m.soundRate = soundRate;
    m.soundChannels = channels;
    for (int f = 0; f < frames; ++f)
    {
        smk::Frame frame;
        frame.pixels.resize(size_t(width) * size_t(height));
        // Frame 2 reuses the picture number of frame 1, which makes their pixels identical; its
        // sound still differs, as that uses f.
        const int shown = f == 2 ? 1 : f;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Three bands: flat 5, a checkerboard of 9 and 12, then a pattern that shifts with
                // the picture. At height 8 they cover rows 0-1, 2-4 and 5-7.
                int v = y < height / 3 ? 5 : (y < 2 * height / 3 ? ((x + y) & 1) * 3 + 9 : (x * 7 + y * 3 + shown) % 40);
                // A bar six pixels wide moves four per picture: picture 1 fills columns 4 to 9
                // with 101. Columns past the width are never visited.
                if (x >= shown * 4 && x < shown * 4 + 6)
                    v = 100 + shown;
                frame.pixels[size_t(y) * size_t(width) + size_t(x)] = uint8_t(v);
            }
        for (int i = 0; i < 256; ++i)
        {
            frame.palette[size_t(3 * i)] = uint8_t(i);
            // The palette changes at frame 3, so a movie needs at least four frames to include it:
            // entry 10 goes from 5 to 245 here.
            frame.palette[size_t(3 * i + 1)] = uint8_t(f >= 3 ? 255 - i : i / 2);
            frame.palette[size_t(3 * i + 2)] = uint8_t(i * 3);
        }
        if (soundRate)
            for (int i = 0; i < 40 * channels; ++i)
                frame.sound.push_back(int16_t((i * 997 + f * 131) % 20000 - 10000));
        // Moved to avoid copying the pixels and sound; frame is not used again.
        m.frames.push_back(std::move(frame));
    }
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const struct
    {
        const char* name;
        smk::Movie movie;
    } seeds[] = {
        {"silent.smk", seedMovie(16, 8, 4, 0, 1)},
        {"mono.smk", seedMovie(12, 8, 5, 11025, 1)},
        {"stereo.smk", seedMovie(8, 12, 4, 22050, 2)},
    };
    for (const auto& s : seeds)
    {
        std::string error;
        const std::vector<uint8_t> bytes = smk::writeSmacker(s.movie, error);
        // An empty result means the writer failed. The run stops there, and seeds already written
        // stay on disk.
        if (bytes.empty())
        {
            std::fprintf(stderr, "%s: %s\n", s.name, error.c_str());
            return 1;
        }
        std::ofstream(dir / s.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    return 0;
}
