/// @file The generated pictures, pointer pictures, sounds and music of the build tree's
/// data directory, read through the program's own readers and file layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/BaseFile.h"
#include "core/FileSpec.h"
#include "display/Raster.h"
#include "display/ShapeTable.h"
#include "display/gifReader.h"
#include "display/pointer.h"

namespace fs = std::filesystem;

namespace {

// dataDir is built from this path, so it has to stay declared after it: constants in one source
// file are initialised in order.
const fs::path buildDir = CIRROVEX_BINARY_DIR;
const fs::path dataDir = buildDir / "d";

// A file that cannot be opened gives an empty vector, not an error, so callers find out by
// checking the size or the content.
std::vector<uint8_t> readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readText(const fs::path& path)
{
    const std::vector<uint8_t> b = readBytes(path);
    return std::string(b.begin(), b.end());
}

// Reads a little-endian number of up to 4 bytes by going from the highest byte down. The bytes
// 0x22 0x56 give 0x5622 = 22050. The caller must make sure that at + bytes lies inside the buffer.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + size_t(i)];
    return v;
}

/// A WAVE file read the way the sound reader takes it: RIFF "WAVE", a "fmt " chunk,
/// a non-empty "data" chunk, every chunk inside the file.
struct Wave
{
    // Becomes true once a usable 16-bit "data" chunk has followed a consistent "fmt " chunk. The
    // other fields may be filled in while this is still false.
    bool ok = false;
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
    // Samples of all channels are interleaved, so the count is divided by the channels first:
    // 88200 stereo samples at 22050 Hz last 2 seconds. A wave without a format gives 0.
    double seconds() const { return channels ? double(samples.size()) / channels / rate : 0; }
};

Wave readWave(const fs::path& path)
{
    Wave w;
    const std::vector<uint8_t> b = readBytes(path);
    // The size test comes first because the comparisons after it read the first 12 bytes. The RIFF
    // size leaves out its own 8-byte header, hence the + 8.
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE" || le(b, 4, 4) + 8 != b.size())
        return w;
    bool fmt = false;
    for (size_t at = 12; at + 8 <= b.size();)
    {
        const std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
        const size_t size = le(b, at + 4, 4);
        // A chunk that claims more bytes than the file holds ends the reading before anything is
        // taken from it.
        if (at + 8 + size > b.size()) return w;
        if (id == "fmt " && size >= 16)
        {
            w.format = int(le(b, at + 8, 2));
            w.channels = int(le(b, at + 10, 2));
            w.rate = int(le(b, at + 12, 4));
            w.bits = int(le(b, at + 22, 2));
            // The stored byte rate must agree with the other fields: 22050 Hz, mono, 16 bits needs
            // 44100. If it does not, the "data" chunk is passed over.
            fmt = le(b, at + 16, 4) == uint32_t(w.rate * w.channels * w.bits / 8);
        }
        if (id == "data" && fmt && size > 0 && w.bits == 16)
        {
            // Samples are signed, so 0xFFFF becomes -1. The bound i + 1 < size drops an odd last
            // byte.
            for (size_t i = 0; i + 1 < size; i += 2) w.samples.push_back(int16_t(le(b, at + 8 + i, 2)));
            w.ok = true;
        }
        // RIFF chunks start at even offsets, so an odd size is followed by a pad byte: a size of 5
        // advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return w;
}

/// The file the sound effects find for a name: "base-*.ext", then "base*.ext", in the
/// sound directory without regard to case, the first match in the listing's order.
std::string soundFileFor(const std::string& name)
{
    // The name must contain a dot. Without one, rfind gives npos and the second substr throws.
    const size_t dot = name.rfind('.');
    const std::string base = name.substr(0, dot), ext = name.substr(dot);
    // The order matters: the pattern with the dash is tried first, and the wider one, which also
    // matches longer names such as "selectTab.wav" for "select.wav", is the fallback.
    for (const std::string& pattern : {base + "-*" + ext, base + "*" + ext})
    {
        const std::string search = (buildDir / "d" / "sound" / pattern).string();
        FileSpec match(search.c_str());
        if (match.more) return match.getFileName();
    }
    return {};
}

/// Every ".wav" name in the type files, the tells and the sound list of the sources.
std::set<std::string> namedSounds()
{
    std::set<std::string> names;
    // Names are collected from the source tree, while the sounds are looked up in the build tree.
    // A name without a generated file therefore shows up as a failure.
    for (const auto& e : fs::recursive_directory_iterator(fs::path(CIRROVEX_SOURCE_DIR) / "data"))
    {
        if (!e.is_regular_file()) continue;
        const std::string text = readText(e.path());
        for (size_t at = text.find(".wav"); at != std::string::npos; at = text.find(".wav", at + 1))
        {
            // Walks back from the extension over letters, digits, '_' and '-', then forward to the
            // first letter, so "3-boom.wav" yields "boom.wav". A bare ".wav" leaves start equal to
            // at and is not added.
            size_t start = at;
            while (start > 0 && (std::isalnum(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '_' ||
                                 text[start - 1] == '-'))
                --start;
            while (start < at && !std::isalpha(static_cast<unsigned char>(text[start]))) ++start;
            if (start < at) names.insert(text.substr(start, at + 4 - start));
        }
    }
    // This name is expected to have no file, which the sound test checks separately.
    names.erase("nonexistant.wav");
    return names;
}

class DataMedia : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failure here skips the test body, so an unbuilt data directory gives this hint instead
        // of a string of missing files.
        ASSERT_TRUE(fs::exists(dataDir / "pointers.shp")) << "build the data target first: " << dataDir;
        // The names passed to the program's readers start with "d\\", relative to this base. With
        // no second base path, files cannot come from another directory.
        setBasePath(buildDir.c_str());
        setSecondBasePath(nullptr);
    }
    void TearDown() override
    {
        freePointerShapes();
        setBasePath("");
    }
};

struct PictureCase
{
    const char* name;
    int width, height;
    // Both ends are inclusive: 228 to 245 allows 18 indices.
    int low, high; ///< the palette indices its pixels must lie in
};

TEST_F(DataMedia, PicturesDecodeAtTheirSizesInTheirIndexRanges)
{
    const PictureCase cases[] = {
        {"d\\clouds.gif", 512, 512, 228, 245},
        {"d\\pictures\\title0.gif", 640, 480, 0, 255},
        {"d\\pictures\\title6.gif", 640, 480, 0, 255},
        {"d\\pictures\\victory.gif", 640, 480, 0, 255},
        {"d\\pictures\\defeat.gif", 640, 480, 0, 255},
        {"d\\pictures\\titleMenu.gif", 640, 480, 0, 255},
        {"d\\pictures\\splash.gif", 640, 480, 0, 255},
        {"d\\icon32.gif", 32, 32, 0, 255},
    };
    for (const PictureCase& c : cases)
    {
        int w = 0, h = 0;
        uint8_t* px = loadGifImage(c.name, &w, &h);
        ASSERT_NE(px, nullptr) << c.name;
        EXPECT_EQ(w, c.width) << c.name;
        EXPECT_EQ(h, c.height) << c.name;
        const auto [lo, hi] = std::minmax_element(px, px + size_t(w) * size_t(h));
        EXPECT_GE(*lo, c.low) << c.name;
        EXPECT_LE(*hi, c.high) << c.name;
        // The range check alone would pass a picture of a single colour, so more than 8 different
        // indices are required as well.
        EXPECT_GT(std::set<uint8_t>(px, px + size_t(w) * size_t(h)).size(), 8u) << c.name << " is nearly flat";
        // The caller owns the pixels that loadGifImage returns and releases them with free.
        std::free(px);
    }
    for (const char* col : {"title00.col", "title06.col"})
        EXPECT_EQ(fs::file_size(dataDir / "pictures" / col), 776u) << col;
}

TEST_F(DataMedia, CloudsTileWithoutASeam)
{
    int w = 0, h = 0;
    uint8_t* px = loadGifImage("d\\clouds.gif", &w, &h);
    ASSERT_NE(px, nullptr);
    // Adding the size before the modulo lets coordinates one step below 0 wrap to the far edge.
    auto at = [&](int x, int y) { return int(px[size_t((y + h) % h) * size_t(w) + size_t((x + w) % w)]); };
    // Mean step between neighbours inside the picture, and across each wrap edge.
    double inside = 0, acrossX = 0, acrossY = 0;
    for (int i = 0; i < 512; ++i)
    {
        acrossX += std::abs(at(511, i) - at(0, i));
        acrossY += std::abs(at(i, 511) - at(i, 0));
        // Steps of 37 from 0 to 481 take 14 samples a row, which is the 14 in the divisor below.
        for (int x = 0; x < 511; x += 37) inside += std::abs(at(x, i) - at(x + 1, i));
    }
    inside /= 512.0 * 14;
    // A flat picture would tile perfectly, so some variation inside it is required first.
    EXPECT_GT(inside, 0.05);
    // The edge may be at most about twice as rough as the inside: a mean step of 1.0 allows
    // anything below 2.1. The added 0.1 leaves room for a very smooth sky.
    EXPECT_LT(acrossX / 512, inside * 2 + 0.1);
    EXPECT_LT(acrossY / 512, inside * 2 + 0.1);
    std::free(px);
}

TEST_F(DataMedia, EveryTechnologyHasItsBackdrop)
{
    int technologies = 0;
    for (const auto& e : fs::directory_iterator(dataDir))
    {
        // A technology is recognised by the text "techBit" anywhere in its .type file. The file's
        // stem then names the picture, so x.type needs pictures\\x.gif.
        if (e.path().extension() != ".type" || readText(e.path()).find("techBit") == std::string::npos) continue;
        ++technologies;
        int w = 0, h = 0;
        const std::string name = "d\\pictures\\" + e.path().stem().string() + ".gif";
        uint8_t* px = loadGifImage(name.c_str(), &w, &h);
        // An EXPECT lets the loop go on and report every missing backdrop. The free below accepts
        // the null pointer of a failed load.
        EXPECT_TRUE(px && w == 640 && h == 480) << name;
        std::free(px);
    }
    // Without this, a directory with no matching type file would pass with nothing checked.
    EXPECT_GT(technologies, 0);
}

TEST_F(DataMedia, PointerPicturesAreDistinctWithHotSpotsOnTheirInk)
{
    initPointerShapes();
    const uint8_t* table = pointerShapes();
    ASSERT_NE(table, nullptr);
    // The table holds one shape more than there are pointer images, since images are numbered from
    // 1.
    ASSERT_EQ(shapeTableCount(table), NUM_POINTER_IMAGES + 1);
    std::set<std::vector<uint8_t>> seen;
    for (int image = 1; image <= NUM_POINTER_IMAGES; ++image)
    {
        int hx = -1, hy = -1;
        pointerHotSpot(image, hx, hy);
        // 255 stands for an untouched pixel, so every other value on the canvas counts as ink.
        std::vector<uint8_t> canvas(POINTER_SIZE * POINTER_SIZE, 255);
        RasterWindow win{canvas.data(), POINTER_SIZE - 1, POINTER_SIZE - 1, 1, 1};
        const RasterPane pane{&win, 0, 0, POINTER_SIZE - 1, POINTER_SIZE - 1};
        rasterDrawShape(&pane, table, image, hx, hy);
        const long ink = std::count_if(canvas.begin(), canvas.end(), [](uint8_t p) { return p != 255; });
        EXPECT_GT(ink, 40) << "image " << image;
        // The whole canvas is the key, so insert fails when an earlier image drew exactly the same
        // pixels.
        EXPECT_TRUE(seen.insert(canvas).second) << "image " << image << " repeats another";
        // The hot spot is the point that acts: on the picture's ink or right beside it.
        bool near = false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
            {
                const int x = hx + dx, y = hy + dy;
                // Searches the 5 x 5 pixels around the hot spot. The bounds come before the canvas
                // access because a hot spot near an edge has neighbours outside it.
                near |= x >= 0 && y >= 0 && x < POINTER_SIZE && y < POINTER_SIZE && canvas[size_t(y * POINTER_SIZE + x)] != 255;
            }
        EXPECT_TRUE(near) << "image " << image << " hot spot " << hx << "," << hy;
    }
}

TEST_F(DataMedia, EveryNamedSoundIsItsOwnMonoPcmFile)
{
    const std::set<std::string> names = namedSounds();
    // Guards the scan itself: if it found few names, the loop would pass while checking little.
    ASSERT_GT(names.size(), 60u);
    for (const std::string& name : names)
    {
        const std::string file = soundFileFor(name);
        ASSERT_FALSE(file.empty()) << name << " has no file";
        // A name that is the start of another ("select" and "selectTab") still finds its own.
        EXPECT_EQ(strcasecmp(file.c_str(), name.c_str()), 0) << name << " finds " << file;
        // Opens the file by the spelling found on disk, which may differ from the name in case.
        const Wave w = readWave(dataDir / "sound" / file);
        ASSERT_TRUE(w.ok) << name;
        EXPECT_EQ(w.format, 1) << name;
        EXPECT_EQ(w.channels, 1) << name;
        EXPECT_EQ(w.rate, 22050) << name;
        // Widened to int because the magnitude of -32768 does not fit in 16 bits.
        const int peak = std::abs(*std::max_element(w.samples.begin(), w.samples.end(), [](int16_t a, int16_t b) {
            return std::abs(int(a)) < std::abs(int(b));
        }));
        EXPECT_GT(peak, 16000) << name << " is nearly silent";
    }
    EXPECT_TRUE(soundFileFor("nonexistant.wav").empty());
}

/// A loudness-weighted mean frequency (Hz) from how fast the samples move against how
/// large they are: high for hiss and zaps, low for rumbles and booms.
double brightness(const Wave& w)
{
    // The sums run over adjacent samples, so this suits mono sounds. Samples alternating between
    // 1000 and -1000 at 22050 Hz give 2000 / 1000 * 22050 / 4 = 11025. A square wave reads as its
    // own frequency but a sine about 1.57 times higher, so the limits below belong to this measure
    // and are not true pitches.
    double moved = 0, size = 0;
    for (size_t i = 1; i < w.samples.size(); ++i)
    {
        moved += std::abs(double(w.samples[i]) - w.samples[i - 1]);
        size += std::abs(double(w.samples[i]));
    }
    // Pure silence would divide by zero and is given 0 instead.
    return size > 0 ? moved / size * w.rate / 4 : 0;
}

TEST_F(DataMedia, SoundsHaveTheCharacterOfWhatTheyStandFor)
{
    struct Case
    {
        const char* name;
        double minSeconds, maxSeconds;
        double minHz, maxHz;
    };
    // A limit of 1e9 Hz leaves the upper end open, and a minimum of 0 leaves the lower end open.
    const Case cases[] = {
        {"explosion.wav", 0.8, 3.0, 0, 1500}, // long and low
        {"thunderCrack.wav", 1.5, 4.0, 0, 3500},
        {"thunderQuietDistant.wav", 1.5, 5.0, 0, 600},
        {"button.wav", 0.02, 0.1, 2500, 1e9}, // short and bright
        {"select.wav", 0.02, 0.1, 2500, 1e9},
        {"shortZap.wav", 0.15, 0.6, 3000, 1e9},
        {"whale.wav", 1.5, 4.0, 0, 800},
    };
    for (const Case& c : cases)
    {
        const Wave w = readWave(dataDir / "sound" / c.name);
        ASSERT_TRUE(w.ok) << c.name;
        EXPECT_GE(w.seconds(), c.minSeconds) << c.name;
        EXPECT_LE(w.seconds(), c.maxSeconds) << c.name;
        const double z = brightness(w);
        EXPECT_GE(z, c.minHz) << c.name;
        EXPECT_LE(z, c.maxHz) << c.name;
    }
}

TEST_F(DataMedia, MusicTracksAreStereoPcmThatLoopOrEndInSilence)
{
    struct Case
    {
        const char* name;
        bool loops;
    };
    const Case cases[] = {{"wind22.mus", true},    {"rain22.mus", true},      {"thu22.mus", true},
                          {"sun22.mus", true},     {"ser22.mus", true},       {"anticipation.mus", true},
                          {"sacrifice.mus", true}, {"demo.mus", true},        {"fanfare.mus", false},
                          {"defeat.mus", false}};
    for (const Case& c : cases)
    {
        const Wave w = readWave(dataDir / "music" / c.name);
        ASSERT_TRUE(w.ok) << c.name;
        EXPECT_EQ(w.channels, 2) << c.name;
        EXPECT_EQ(w.rate, 22050) << c.name;
        EXPECT_GE(w.seconds(), 5.0) << c.name;
        EXPECT_LE(w.seconds(), 40.0) << c.name;
        // Largest step between neighbouring frames of one channel inside the track.
        int step = 0;
        // Stepping by 2 compares samples of the first channel with each other. Neighbouring
        // entries belong to different channels.
        for (size_t i = 2; i < w.samples.size(); i += 2) step = std::max(step, std::abs(w.samples[i] - w.samples[i - 2]));
        // Index of the first channel's sample in the final frame, to match samples[0].
        const size_t last = w.samples.size() - 2;
        // A loop plays the last frame and then the first, so that jump may be no larger than the
        // biggest step within the track. A track that ends has to finish below 300, under 1% of
        // full scale.
        if (c.loops)
            EXPECT_LE(std::abs(w.samples[0] - w.samples[last]), step) << c.name << " jumps where it loops";
        else
            EXPECT_LT(std::abs(w.samples[last]), 300) << c.name << " does not end in silence";
    }
}

} // namespace
