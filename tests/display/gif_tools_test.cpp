/// @file GIF files written by other programs (netpbm, ImageMagick, gifsicle, giflib and
/// libgd) decode pixel for pixel as those programs' own decoders say.
#include "display/gifReader.h"
#include "picture_tools.h"
#include "platform/gif_writer.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

/// Colour of palette index i: every index a colour of its own.
std::vector<uint8_t> uniquePalette()
{
    // The red byte equals the index, so no two entries share a colour and a wrong index always
    // shows as a wrong colour.
    std::vector<uint8_t> rgb(768);
    for (int i = 0; i < 256; ++i)
    {
        rgb[size_t(3 * i)] = uint8_t(i);
        rgb[size_t(3 * i + 1)] = uint8_t(255 - i);
        rgb[size_t(3 * i + 2)] = uint8_t((i * 37) & 255);
    }
    return rgb;
}

/// Indices of a picture with noise, runs and repeats, using colours 0 .. colours - 1.
std::vector<uint8_t> testIndices(int w, int h, int colours, unsigned seed)
{
    // The generator is seeded on each call, so the same arguments give the same picture for every
    // producer.
    std::mt19937 rng(seed);
    std::vector<uint8_t> p(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t v;
            // The picture changes its kind every four rows: rows 0 to 3 are noise, 4 to 7 are runs
            // of five pixels, 8 to 11 are repeating patterns, and row 12 starts with noise again.
            if ((y / 4) % 3 == 0)
                v = uint8_t(rng() % unsigned(colours));       // noise
            else if ((y / 4) % 3 == 1)
                v = uint8_t((x / 5 + y) % colours);           // runs
            else
                v = uint8_t((x * 7 + y * 3) % colours);       // repeating patterns
            p[size_t(y) * w + x] = v;
        }
    return p;
}

// The commands share fixed file names in the working directory, so producers have to run one after
// another, each make before its decode. rawDecode tells that the decoder writes bare RGB bytes
// without a header.
struct Producer
{
    const char* name;
    const char* tool;
    std::string make;   ///< shell command: in.ppm / in.rgb / base.gif -> out.gif
    std::string decode; ///< shell command: out.gif -> ref.ppm, or empty for ref.rgb
    bool rawDecode = false;
};

std::vector<Producer> producers()
{
    // The ImageMagick command is looked up at run time and put in front of its arguments. Its
    // decode commands ask for 8 bits a sample, so that the reference compares byte for byte.
    const std::string im = convertTool();
    return {
        {"netpbm", "pamtogif", "pamtogif in.ppm > out.gif", "giftopnm out.gif > ref.ppm"},
        {"netpbm interlaced", "pamtogif", "pamtogif -interlace in.ppm > out.gif",
         "giftopnm out.gif > ref.ppm"},
        {"netpbm without compression", "pamtogif", "pamtogif -nolzw in.ppm > out.gif",
         "giftopnm out.gif > ref.ppm"},
        {"netpbm without clear codes, with a comment", "pamtogif",
         "pamtogif -noclear -comment 'made for the test' in.ppm > out.gif",
         "giftopnm out.gif > ref.ppm"},
        {"ImageMagick", "convert", im + " in.ppm out.gif", im + " out.gif -depth 8 ppm:ref.ppm"},
        {"ImageMagick interlaced with a comment", "convert",
         im + " in.ppm -interlace GIF -comment hello -loop 0 out.gif",
         im + " out.gif -depth 8 ppm:ref.ppm"},
        {"gifsicle interlaced with a comment", "gifsicle",
         "pamtogif in.ppm > base.gif && gifsicle --interlace --comment hello base.gif > out.gif",
         "giftopnm out.gif > ref.ppm"},
        {"gifsicle optimised", "gifsicle", "pamtogif in.ppm > base.gif && gifsicle -O3 base.gif > out.gif",
         "giftopnm out.gif > ref.ppm"},
        {"giflib", "gif2rgb", "gif2rgb -1 -s W H in.rgb > out.gif", "gif2rgb -1 out.gif > ref.rgb",
         true},
    };
}

std::string withSize(std::string command, int w, int h)
{
    // The spaces around the letters belong to the match, so other text in a command is left alone.
    // For 61 x 37, "-s W H in.rgb" becomes "-s 61 37 in.rgb". The new text holds digits only, so
    // the loop ends, and a command without the placeholder comes back unchanged.
    for (size_t at; (at = command.find(" W H ")) != std::string::npos;)
        command.replace(at, 5, " " + std::to_string(w) + " " + std::to_string(h) + " ");
    return command;
}

/// Decodes out.gif with the reader and compares it, through the file's own colour
/// table, with what the producer's decoder wrote.
void expectSameAsTool(const Producer& p, int w, int h, const std::string& what)
{
    const std::vector<uint8_t> gif = readBytes("out.gif");
    // A failed ASSERT leaves only this function; the calling test goes on with its next picture.
    ASSERT_FALSE(gif.empty()) << p.name << " " << what;
    ASSERT_EQ(gifImageSize(gif.data(), gif.size()), uint32_t(w << 16 | h)) << p.name << " " << what;
    std::vector<uint8_t> indices(size_t(w) * h, 0);
    // The limits are the last column and row, not counts, hence the - 1. The rows lie w bytes
    // apart without padding, as the comparison below expects.
    RasterWindow window{indices.data(), w - 1, h - 1, 1, 1};
    RasterPane pane{&window, 0, 0, w - 1, h - 1};
    ASSERT_NE(decodeGif(&pane, gif.data(), gif.size()), GIF_REFUSED) << p.name << " " << what;

    ASSERT_TRUE(run(p.decode)) << p.decode;
    std::vector<uint8_t> reference;
    if (p.rawDecode)
    {
        // Raw bytes carry no width or height, so for this decoder only the total length can be
        // checked.
        reference = readBytes("ref.rgb");
    }
    else
    {
        const RgbPicture ref = readPpm("ref.ppm");
        ASSERT_EQ(ref.width, w) << p.name;
        ASSERT_EQ(ref.height, h) << p.name;
        reference = ref.rgb;
    }
    // A program may reorder the palette when it writes the file, so the indices need not equal
    // those of the input. Looking them up in the table of the same file gives colours that can be
    // compared with the reference.
    const std::vector<uint8_t> ours = throughTable(indices, gifColourTable(gif));
    ASSERT_EQ(ours.size(), reference.size()) << p.name << " " << what;
    // first starts past the end so that the minimum picks the earliest difference. It counts
    // bytes, three to a pixel: byte 7 belongs to pixel 2.
    size_t differing = 0, first = ours.size();
    for (size_t i = 0; i < ours.size(); ++i)
        if (ours[i] != reference[i])
        {
            ++differing;
            first = std::min(first, i);
        }
    EXPECT_EQ(differing, 0u) << p.name << " " << what << ": first at pixel " << first / 3;
}

// The same picture is written both as a PPM and as bare RGB bytes, because the gif2rgb command
// reads the second form and needs its size on the command line.
void makeInputs(const std::vector<uint8_t>& indices, int w, int h)
{
    RgbPicture in;
    in.width = w;
    in.height = h;
    in.rgb = throughTable(indices, uniquePalette());
    writePpm("in.ppm", in);
    writeBytes("in.rgb", in.rgb);
}

TEST(GifTools, PicturesFromOtherProgramsDecodeAsTheirOwnDecodersSay)
{
    struct Picture
    {
        const char* what;
        int w, h, colours;
    } pictures[] = {
        {"61 x 37, 200 colours", 61, 37, 200},
        {"3 x 19, 2 colours", 3, 19, 2},
        {"1 x 1", 1, 1, 2},
        {"300 x 9, 16 colours", 300, 9, 16},
    };
    for (const Producer& p : producers())
    {
        // A missing program fails the test instead of skipping it, so a run cannot pass without
        // having compared anything.
        ASSERT_TRUE(haveTool(p.tool)) << p.tool << " is missing: run tools/setup.sh";
        for (const Picture& pic : pictures)
        {
            const std::vector<uint8_t> indices = testIndices(pic.w, pic.h, pic.colours, 7);
            makeInputs(indices, pic.w, pic.h);
            // The earlier file is removed first, so that a command which writes nothing cannot
            // leave the previous picture to be compared.
            std::remove("out.gif");
            ASSERT_TRUE(run(withSize(p.make, pic.w, pic.h))) << p.make;
            expectSameAsTool(p, pic.w, pic.h, pic.what);
        }
    }
}

TEST(GifTools, LargeNoisyPictureNeedsClearCodesInTheMiddle)
{
    // GIF codes have at most 12 bits, so the table is full at 4096 entries. 262144 noisy pixels
    // reach that limit early in the picture, long before the last row.
    const int w = 512, h = 512;
    std::vector<uint8_t> indices(size_t(w) * h);
    std::mt19937 rng(99);
    for (uint8_t& v : indices)
        v = uint8_t(rng());
    makeInputs(indices, w, h);
    for (const Producer& p : producers())
    {
        // The names have to match those in producers() exactly. An entry that does not match is
        // passed over silently, so after a renaming this loop would test less.
        if (std::string(p.name) != "netpbm" && std::string(p.name) != "ImageMagick interlaced with a comment")
            continue;
        ASSERT_TRUE(haveTool(p.tool)) << p.tool;
        ASSERT_TRUE(run(withSize(p.make, w, h))) << p.make;
        expectSameAsTool(p, w, h, "512 x 512 noise");
    }
}

TEST(GifTools, ScreenGifsFromLibgdDecodeAndMatchTheirTable)
{
    ASSERT_TRUE(haveTool("giftopnm"));
    // The pitch is 8 bytes longer than a row, so the encoder has to step by the pitch and leave
    // the padding out of the picture.
    const int w = 40, h = 30, pitch = 48;
    std::vector<uint8_t> bits(size_t(pitch) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bits[size_t(y) * pitch + x] = uint8_t((x * 11 + y * 5) & 255);
    const std::vector<uint8_t> palette = uniquePalette();
    const std::vector<uint8_t> gif = encodeGifImage(bits.data(), w, h, pitch, palette.data());
    ASSERT_FALSE(gif.empty());
    // The file is written for giftopnm and for expectSameAsTool, which both read out.gif; the
    // direct check below uses the bytes in memory.
    writeBytes("out.gif", gif);
    // gd keeps palette slot i as colour i, so the reader's indices are the picture's.
    std::vector<uint8_t> indices(size_t(w) * h);
    RasterWindow window{indices.data(), w - 1, h - 1, 1, 1};
    RasterPane pane{&window, 0, 0, w - 1, h - 1};
    ASSERT_NE(decodeGif(&pane, gif.data(), gif.size()), GIF_REFUSED);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(indices[size_t(y) * w + x], bits[size_t(y) * pitch + x]) << x << "," << y;
    // The make command stays empty because out.gif already exists, and expectSameAsTool runs only
    // the decode command.
    Producer gd{"libgd", "giftopnm", "", "giftopnm out.gif > ref.ppm"};
    expectSameAsTool(gd, w, h, "screen");
    // The pitch of 39 is one byte less than the 40 pixels of a row. An empty result is how the
    // encoder reports a refusal.
    EXPECT_TRUE(encodeGifImage(bits.data(), w, h, w - 1, palette.data()).empty())
        << "a pitch shorter than a row is refused";
}

} // namespace
