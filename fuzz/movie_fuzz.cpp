/// @file Fuzz target: a movie read from arbitrary bytes, played frame by frame into a
/// buffer with its sound on the offline mixer; every changed rectangle must lie inside
/// the movie.
#include "platform/audio.h"
#include "platform/movie.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

/// The input's bytes as a movie source.
class BytesSource : public MovieSource
{
public:
    BytesSource(const uint8_t* data, size_t size) : bytes(data, data + size) {}
    int64_t read(uint8_t* buffer, int64_t n) override
    {
        const int64_t count = std::max<int64_t>(0, std::min<int64_t>(n, int64_t(bytes.size()) - at));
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
        return at = base + offset;
    }
    int64_t size() override { return int64_t(bytes.size()); }

private:
    std::vector<uint8_t> bytes;
    int64_t at = 0;
};

/// Frames played at most of one input.
constexpr int MAX_FRAMES = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        movieSystemInit();
        audioSetOffline(true);
        return true;
    }();
    (void)ready;
    Movie* movie = movieOpen(std::make_unique<BytesSource>(data, size), 160, 120);
    if (!movie)
        return 0;
    const MovieRecord& r = movieRecord(movie);
    std::vector<uint8_t> buffer(size_t(r.width) * size_t(r.height));
    movieSetBuffer(movie, buffer.data(), r.width);
    movieSetSound(movie, true, 3);
    for (int f = 0; f < MAX_FRAMES; ++f)
    {
        movieDecode(movie);
        while (movieNextRect(movie))
            if (r.rectX < 0 || r.rectY < 0 || r.rectWidth <= 0 || r.rectHeight <= 0 ||
                r.rectX + r.rectWidth > r.width || r.rectY + r.rectHeight > r.height)
                std::abort();
        if (r.currentFrame + 1 >= r.frameCount)
            break;
        movieNextFrame(movie);
        uint8_t heard[256];
        audioRenderOffline(heard, sizeof heard);
    }
    movieRewind(movie);
    movieDecode(movie);
    movieClose(movie);
    return 0;
}
