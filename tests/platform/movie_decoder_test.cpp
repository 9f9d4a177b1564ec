/// @file The movie decoder over movies the Smacker writer made: every frame and palette
/// as written, the changed rectangles, frame timing, sound through the offline mixer,
/// rewinding, and files it refuses or cuts short.
#include "platform/audio.h"
#include "platform/movie.h"
#include "tests/support/movie_files.h"

#include <gtest/gtest.h>

#include <memory>

using namespace movietest;

namespace
{

// Hands the source over to movieOpen. The result is null when the movie is refused, with the
// reason in movieLastError; otherwise the caller must close it, which MoviePtr does.
Movie* openBytes(const std::vector<uint8_t>& bytes, int maxW = 640, int maxH = 480)
{
    return movieOpen(std::make_unique<MemorySource>(bytes), maxW, maxH);
}

struct MovieCloser
{
    void operator()(Movie* m) const { movieClose(m); }
};
using MoviePtr = std::unique_ptr<Movie, MovieCloser>;

// Copies the palette out as bytes so that two palettes compare by value. The sizeof counts the
// whole table because the record holds it as an array, not as a pointer.
std::vector<uint8_t> recordPalette(const MovieRecord& r)
{
    return std::vector<uint8_t>(r.palette, r.palette + sizeof r.palette);
}

TEST(MovieDecoder, GivesEveryFrameWithItsPaletteAndTheRectanglesItChanged)
{
    MoviePtr m(openBytes(movieBytes(movie())));
    ASSERT_TRUE(m) << movieLastError();
    // The record is a live view: the calls below update it in place, so it is fetched once and its
    // fields are read again after each step.
    const MovieRecord& r = movieRecord(m.get());
    ASSERT_EQ(r.width, WIDTH);
    ASSERT_EQ(r.height, HEIGHT);
    ASSERT_EQ(r.frameCount, FRAMES);
    // The filler is there so that pixels the first frame fails to write stand out.
    std::vector<uint8_t> buffer(size_t(WIDTH) * HEIGHT, 0xEE);
    movieSetBuffer(m.get(), buffer.data(), WIDTH);

    for (int f = 0; f < FRAMES; ++f)
    {
        SCOPED_TRACE(f);
        ASSERT_EQ(r.currentFrame, f);
        // The palette belongs to the frame about to be decoded, so it is checked before
        // movieDecode.
        EXPECT_EQ(r.newPalette != 0, f == 0 || f == PALETTE_CHANGE_FRAME);
        const smk::Palette expected = shownPalette(f);
        EXPECT_EQ(recordPalette(r), std::vector<uint8_t>(expected.begin(), expected.end()));

        // Must be taken before the decode, which writes over the same buffer.
        const std::vector<uint8_t> before = buffer;
        movieDecode(m.get());
        ASSERT_EQ(buffer, framePixels(f));
        // Copying only the rectangles onto the frame before must give the new frame.
        std::vector<uint8_t> rebuilt = before;
        int rects = 0;
        // Each call puts the next changed rectangle into the record, until none is left.
        while (movieNextRect(m.get()))
        {
            ++rects;
            ASSERT_GE(r.rectX, 0);
            ASSERT_GE(r.rectY, 0);
            ASSERT_LE(r.rectX + r.rectWidth, WIDTH);
            ASSERT_LE(r.rectY + r.rectHeight, HEIGHT);
            for (int y = r.rectY; y < r.rectY + r.rectHeight; ++y)
                for (int x = r.rectX; x < r.rectX + r.rectWidth; ++x)
                    rebuilt[size_t(y) * WIDTH + x] = buffer[size_t(y) * WIDTH + x];
        }
        // A pixel that changed outside the rectangles would still have its old value here and
        // differ.
        EXPECT_EQ(rebuilt, buffer);
        if (f == 0 || f == PALETTE_CHANGE_FRAME)
            EXPECT_EQ(rects, 1) << "a new palette changes the whole picture";
        if (f == REPEATED_FRAME) EXPECT_EQ(rects, 0);
        // Reads the rectangle that the loop above left in the record.
        if (f == 1) EXPECT_LT(r.rectHeight, HEIGHT) << "only the band of the moving box changed";
        movieNextFrame(m.get());
    }
    // Moving on from the last frame stays on it instead of running past the end.
    EXPECT_EQ(r.currentFrame, FRAMES - 1);
    EXPECT_EQ(r.damaged, 0);
}

TEST(MovieDecoder, ShowsEachFrameAtItsTimeAndGoesOnFromThePresentWhenLate)
{
    MoviePtr m(openBytes(movieBytes(movie())));
    ASSERT_TRUE(m);
    struct Step
    {
        double now;
        int answer;   ///< of movieWait
        bool advance; ///< then decode and move on
    };
    // Frames are 0.1 s apart. After the one shown at 50.20 the next is due at 50.30 but is shown
    // at 50.90; the following one is then due at 51.00, not 50.40, so 50.95 still answers 1 and
    // missed time isn't made up in a burst.
    const Step steps[] = {
        {50.00, 0, true}, // the first frame is due at once
        {50.05, 1, false}, {50.10, 0, true}, {50.15, 1, false},
        {50.20, 0, true},  {50.90, 0, true}, // 0.6 s late: the clock moves on from here
        {50.95, 1, false}, {51.00, 0, true},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.now);
        ASSERT_EQ(movieWait(m.get(), s.now), s.answer);
        if (s.advance)
        {
            movieDecode(m.get());
            movieNextFrame(m.get());
        }
    }
    movieRewind(m.get());
    EXPECT_EQ(movieRecord(m.get()).currentFrame, 0);
    EXPECT_EQ(movieWait(m.get(), 99.0), 0) << "after a rewind the first frame is due at once";
}

TEST(MovieDecoder, RewindsToTheFirstFrame)
{
    MoviePtr m(openBytes(movieBytes(movie())));
    ASSERT_TRUE(m);
    std::vector<uint8_t> buffer(size_t(WIDTH) * HEIGHT);
    movieSetBuffer(m.get(), buffer.data(), WIDTH);
    // Leaves later pixels in the buffer, so frame 0 has to be restored over them after the rewind.
    for (int f = 0; f < 4; ++f)
    {
        movieDecode(m.get());
        movieNextFrame(m.get());
    }
    movieRewind(m.get());
    const MovieRecord& r = movieRecord(m.get());
    EXPECT_EQ(r.currentFrame, 0);
    EXPECT_EQ(r.newPalette, 1) << "frame 0 brings the first palette back";
    movieDecode(m.get());
    EXPECT_EQ(buffer, framePixels(0));
    movieNextFrame(m.get());
    movieDecode(m.get());
    EXPECT_EQ(buffer, framePixels(1));
}

TEST(MovieDecoder, PlaysTheSoundOfEachFrameFromItsDecode)
{
    audioSetOffline(true);
    for (bool deviceOpenBefore : {false, true})
    {
        SCOPED_TRACE(deviceOpenBefore);
        if (deviceOpenBefore) ASSERT_TRUE(audioOpen(3));
        MoviePtr m(openBytes(movieBytes(movie())));
        ASSERT_TRUE(m);
        movieSetSound(m.get(), true, 3);
        ASSERT_TRUE(audioIsOpen());
        const AudioFormat out = audioOutputFormat();
        // The samples are compared exactly below, which needs the output to run at the movie's own
        // rate.
        ASSERT_EQ(out.rate, SOUND_RATE);
        ASSERT_EQ(out.channels, 2);

        std::vector<int16_t> heard;
        for (int f = 0; f < FRAMES; ++f)
        {
            movieDecode(m.get());
            movieNextFrame(m.get());
            // Each decode is followed by one frame's worth of mixing. The block holds two 16-bit
            // values per stereo pair, and the renderer takes its size in bytes.
            std::vector<int16_t> block(size_t(SOUND_PER_FRAME) * 2);
            audioRenderOffline(block.data(), int(block.size() * 2));
            heard.insert(heard.end(), block.begin(), block.end());
        }
        std::vector<int16_t> written;
        for (int f = 0; f < FRAMES; ++f)
        {
            const std::vector<int16_t> s = frameSound(f);
            written.insert(written.end(), s.begin(), s.end());
        }
        // Skips the silence before the sound starts, which lines up with the written sound only if
        // that begins with a nonzero sample.
        const auto first =
            std::find_if(heard.begin(), heard.end(), [](int16_t v) { return v != 0; });
        ASSERT_NE(first, heard.end()) << "nothing was heard";
        const size_t lead = size_t(first - heard.begin());
        // The lead counts single values, two to a stereo pair, so this limit is half of a block.
        EXPECT_LT(lead, size_t(SOUND_PER_FRAME)) << "the sound starts within the first frame";
        const std::vector<int16_t> tail(first, heard.end());
        // Compares as many values as the tail has; the end of the written sound, pushed out by the
        // lead, isn't checked.
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), written.begin()))
            << "the sound is heard as written";

        movieSetSound(m.get(), false, 0);
        EXPECT_EQ(audioIsOpen(), deviceOpenBefore) << "the movie closes only a device it opened";
        audioClose();
    }
    audioSetOffline(false);
}

// The min keeps a larger size from padding the file with zeros.
std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t keep)
{
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

// Changes every byte in the range, stopping at the end of the file: b * 131 + 77 differs from b by
// 130 * b + 77, which is odd and so never 0 modulo 256. A 0 becomes 77, a 1 becomes 208.
std::vector<uint8_t> garbled(std::vector<uint8_t> bytes, size_t from, size_t count)
{
    for (size_t i = from; i < from + count && i < bytes.size(); ++i)
        bytes[i] = uint8_t(bytes[i] * 131 + 77);
    return bytes;
}

TEST(MovieDecoder, RefusesFilesItCannotPlayAndCutsDamagedOnesShort)
{
    const std::vector<uint8_t> good = movieBytes(movie());
    // Sizes take 4 bytes a frame and types 1, so the last case below, 4 * FRAMES bytes from 104,
    // garbles the sizes and leaves the types whole.
    const size_t header = 104 + 5 * FRAMES; // the header, frame sizes and frame types
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int maxWidth;
        bool opens;
    };
    const Case cases[] = {
        {"no bytes", {}, 640, false},
        {"no movie", std::vector<uint8_t>(4000, 0x5A), 640, false},
        {"the header alone", cut(good, header), 640, false},
        {"wider than allowed", good, WIDTH - 4, false},
        {"cut after three frames", cut(good, good.size() * 3 / 5), 640, true},
        {"frames garbled", garbled(good, good.size() / 2, 400), 640, true},
        {"frame sizes garbled", garbled(good, 104, 4 * FRAMES), 640, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MoviePtr m(openBytes(c.bytes, c.maxWidth, 480));
        ASSERT_EQ(m != nullptr, c.opens) << movieLastError();
        if (!m)
        {
            EXPECT_FALSE(movieLastError().empty());
            continue;
        }
        std::vector<uint8_t> buffer(size_t(WIDTH) * HEIGHT);
        movieSetBuffer(m.get(), buffer.data(), WIDTH);
        const MovieRecord& r = movieRecord(m.get());
        int decoded = 0;
        // The frame count is read anew on each pass because damage lowers it. A whole movie leaves
        // after FRAMES - 1 decodes; the 2 * FRAMES bound only stops a movie that never reaches its
        // end.
        while (decoded < 2 * FRAMES && r.currentFrame + 1 < r.frameCount)
        {
            movieDecode(m.get());
            movieNextFrame(m.get());
            ++decoded;
        }
        EXPECT_LT(decoded, 2 * FRAMES) << "the movie ends";
        // Garbled frame data may or may not be noticed, so either outcome passes: damage with an
        // error text, or the full frame count.
        if (r.damaged)
            EXPECT_FALSE(movieLastError().empty());
        else
            EXPECT_EQ(r.frameCount, FRAMES);
    }
}

TEST(MovieDecoder, CutAfterThreeFramesPlaysThoseAndMarksTheRestDamaged)
{
    const std::vector<uint8_t> good = movieBytes(movie());
    MoviePtr m(openBytes(cut(good, good.size() * 3 / 5)));
    ASSERT_TRUE(m);
    std::vector<uint8_t> buffer(size_t(WIDTH) * HEIGHT);
    movieSetBuffer(m.get(), buffer.data(), WIDTH);
    const MovieRecord& r = movieRecord(m.get());
    int f = 0;
    // Ends when movieNextFrame no longer advances. With three whole frames, the step after frame 2
    // leaves currentFrame at 2 while f becomes 3, so f ends as the number of frames decoded, each
    // of them checked to the pixel.
    for (; r.currentFrame == f && f < FRAMES; ++f)
    {
        movieDecode(m.get());
        ASSERT_EQ(buffer, framePixels(f)) << f;
        movieNextFrame(m.get());
    }
    EXPECT_EQ(r.damaged, 1);
    // The cut falls at a share of the bytes, not at a frame boundary, so the count is only
    // bounded.
    EXPECT_GE(f, 2);
    EXPECT_LT(f, FRAMES);
    EXPECT_EQ(r.frameCount, r.currentFrame + 1) << "the movie now ends at the last frame it has";
}

} // namespace
