/// @file Decoded shape copies against the token draws: random shapes of every texture
/// drawn plain, translated, as silhouettes and rotated at random places through random
/// panes leave the same pixels and results from an adopted table as from a copy of it
/// that is not, in both forms of the decoded draws; a forgotten range draws from its bytes again; bytes that do not decode
/// are drawn from the tokens.
#include "display/Raster.h"
#include "display/ShapeCache.h"
#include "display/ShapeTable.h"
#include "raster_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

namespace
{

/// How the opaque pixels of a random picture lie.
enum class Texture
{
    Solid,    ///< every pixel drawn, one literal per row
    Runs,     ///< runs of one colour with colour 255 among them
    Holes,    ///< drawn but for every ninth diagonal
    Dither,   ///< every other pixel, so every run is one pixel long
    Sparse,   ///< few pixels far apart, skips longer than any joined gap
    Scattered ///< each pixel drawn at random
};

struct Picture
{
    int w, h, hotX, hotY;
    std::vector<uint8_t> pixels; ///< 0 is transparent
};

Picture randomPicture(std::mt19937& rng, Texture texture)
{
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Picture p;
    p.w = pick(1, 90);
    p.h = pick(1, 24);
    p.hotX = pick(-5, p.w + 5);
    p.hotY = pick(-5, p.h + 5);
    p.pixels.assign(size_t(p.w) * p.h, 0);
    int colour = pick(1, 255);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
        {
            bool drawn = true;
            switch (texture)
            {
            case Texture::Solid: break;
            case Texture::Runs:
                if (pick(0, 5) == 0)
                    colour = pick(0, 3) == 0 ? 255 : pick(1, 255);
                drawn = pick(0, 9) != 0;
                break;
            case Texture::Holes: drawn = (x + y) % 9 != 0; break;
            case Texture::Dither: drawn = (x + y) % 2 != 0; break;
            case Texture::Sparse: drawn = pick(0, 40) == 0; break;
            case Texture::Scattered: drawn = pick(0, 1) == 0; break;
            }
            const int c = texture == Texture::Runs ? colour : pick(1, 255);
            p.pixels[size_t(y) * p.w + x] = drawn ? uint8_t(c) : 0;
        }
    return p;
}

std::vector<uint8_t> encode(Picture& p)
{
    RasterWindow window{p.pixels.data(), p.w - 1, p.h - 1, 1, 1};
    const RasterPane pane{&window, 0, 0, p.w - 1, p.h - 1};
    std::vector<uint8_t> table(size_t(rasterScanShape(&pane, 0, p.hotX, p.hotY, nullptr, 0)));
    rasterScanShape(&pane, 0, p.hotX, p.hotY, table.data(), table.size());
    return table;
}

/// A table given to the cache for its lifetime.
struct Adopted
{
    std::vector<uint8_t> bytes;
    explicit Adopted(std::vector<uint8_t> b) : bytes(std::move(b)) { adoptImmutableShapes(bytes.data(), bytes.size()); }
    ~Adopted() { forgetImmutableShapes(bytes.data()); }
    Adopted(const Adopted&) = delete;
};

/// A canvas of random pixels with a pane that may reach past its edges, and its twin.
struct Scene
{
    Canvas canvas;
    Scene(int w, int h, uint32_t seed) : canvas(w, h)
    {
        std::mt19937 rng(seed);
        for (uint8_t& v : canvas.pixels)
            v = uint8_t(rng());
    }
};

using Draw = std::function<int(const RasterPane*, const void*)>;

/// Draws the adopted table and its plain twin on equal canvases through equal panes;
/// the pixels and the results must be the same.
::testing::AssertionResult drawsAlike(const Adopted& adopted, const std::vector<uint8_t>& plain,
                                      std::mt19937& rng, const Draw& draw)
{
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int w = pick(1, 120), h = pick(1, 60);
    const uint32_t seed = uint32_t(rng());
    Scene a(w, h, seed), b(w, h, seed);
    const int x0 = pick(-10, w), y0 = pick(-10, h);
    const int x1 = pick(x0 - 2, w + 10), y1 = pick(y0 - 2, h + 10);
    a.canvas.clip(x0, y0, x1, y1);
    b.canvas.clip(x0, y0, x1, y1);
    const int fromAdopted = draw(&a.canvas.pane, adopted.bytes.data());
    const int fromTokens = draw(&b.canvas.pane, plain.data());
    if (fromAdopted != fromTokens)
        return ::testing::AssertionFailure() << "result " << fromAdopted << ", not " << fromTokens;
    for (size_t i = 0; i < a.canvas.pixels.size(); ++i)
        if (a.canvas.pixels[i] != b.canvas.pixels[i])
            return ::testing::AssertionFailure()
                   << "pixel " << i % size_t(w) << "," << i / size_t(w) << " of " << w << "x" << h << " pane "
                   << x0 << "," << y0 << ".." << x1 << "," << y1 << " is " << int(a.canvas.pixels[i]) << ", not "
                   << int(b.canvas.pixels[i]);
    return ::testing::AssertionSuccess();
}

std::vector<uint8_t> randomTable(std::mt19937& rng)
{
    std::vector<uint8_t> t(256);
    for (uint8_t& v : t)
        v = uint8_t(rng());
    return t;
}

/// Both forms of the decoded draws: the wide one (where this processor has it) and the
/// one by words and bytes.
class ShapeCacheForms : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { setWideShapeDraws(GetParam()); }
    void TearDown() override { setWideShapeDraws(true); }
};

INSTANTIATE_TEST_SUITE_P(WideAndWords, ShapeCacheForms, ::testing::Bool());

TEST_P(ShapeCacheForms, DecodedDrawsLeaveThePixelsOfTheTokenDraws)
{
    std::mt19937 rng(20240531);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const std::vector<uint8_t> translation = randomTable(rng);
    std::vector<uint8_t> remap = randomTable(rng);
    std::vector<uint8_t> work(size_t(90) * 24);
    rasterSetTranslation(translation.data());
    const Texture textures[] = {Texture::Solid,  Texture::Runs,   Texture::Holes,
                                Texture::Dither, Texture::Sparse, Texture::Scattered};
    for (int shape = 0; shape < 300; ++shape)
    {
        const Texture texture = textures[shape % 6];
        Picture picture = randomPicture(rng, texture);
        const std::vector<uint8_t> plain = encode(picture);
        const Adopted adopted(plain);
        for (int place = 0; place < 25; ++place)
        {
            // The hot spot lands anywhere from well outside the canvas to inside it.
            const int x = pick(-100, 220), y = pick(-30, 90);
            const int angle = pick(0, 3) == 0 ? 0 : pick(-3600, 7200);
            const int32_t xs = pick(1, 3) * RASTER_UNIT_SCALE / 2, ys = pick(1, 3) * RASTER_UNIT_SCALE / 2;
            const struct
            {
                const char* name;
                Draw draw;
            } draws[] = {
                {"plain", [&](const RasterPane* p, const void* t) { return rasterDrawShape(p, t, 0, x, y); }},
                {"translated",
                 [&](const RasterPane* p, const void* t) { return rasterDrawShapeTranslated(p, t, 0, x, y); }},
                {"silhouette",
                 [&](const RasterPane* p, const void* t) {
                     return rasterTransformShapeRemap(p, t, 0, x, y, work.data(), work.size(), 0,
                                                      RASTER_UNIT_SCALE, RASTER_UNIT_SCALE, remap.data());
                 }},
                {"transformed",
                 [&](const RasterPane* p, const void* t) {
                     return rasterTransformShape(p, t, 0, x, y, work.data(), work.size(), angle, xs, ys,
                                                 place % 2 == 0);
                 }},
            };
            for (const auto& d : draws)
                ASSERT_TRUE(drawsAlike(adopted, plain, rng, d.draw))
                    << d.name << " draw of shape " << shape << " (" << picture.w << "x" << picture.h << ", hot "
                    << picture.hotX << "," << picture.hotY << ") at " << x << "," << y;
        }
    }
    std::vector<uint8_t> identity(256);
    for (int i = 0; i < 256; ++i)
        identity[size_t(i)] = uint8_t(i);
    rasterSetTranslation(identity.data());
}

/// The bytes of an adopted table change in place, forgotten first as the contract asks
/// or taken again by an owner who never let the old range go (a table freed and its
/// memory reused); the draws must show the new picture, never the old copy.
TEST(ShapeCache, ChangedBytesDrawAsTheyStandOnceForgottenOrAdoptedAgain)
{
    std::mt19937 rng(7);
    Picture first = randomPicture(rng, Texture::Holes);
    Picture second = first;
    for (uint8_t& v : second.pixels)
        v = v ? uint8_t(255 - v) : 0;
    const std::vector<uint8_t> old = encode(first);
    const std::vector<uint8_t> changed = encode(second);
    ASSERT_EQ(old.size(), changed.size());
    auto draw = [&](const std::vector<uint8_t>& table) {
        Canvas c(120, 60);
        rasterDrawShape(&c.pane, table.data(), 0, 50, 20);
        return c.pixels;
    };
    ASSERT_NE(draw(old), draw(changed));

    enum class Then { Forget, AdoptAgain, AdoptLonger, AdoptInside };
    const struct
    {
        const char* name;
        Then then;
    } cases[] = {
        {"forgotten, then changed", Then::Forget},
        {"changed, then adopted again", Then::AdoptAgain},
        {"changed, then adopted with more bytes", Then::AdoptLonger},
        {"changed, then adopted from its shape on", Then::AdoptInside},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes = old;
        bytes.resize(old.size() + 64); // room for the longer range, in the same memory
        bytes.resize(old.size());
        adoptImmutableShapes(bytes.data(), bytes.size());
        adoptImmutableShapes(bytes.data(), bytes.size()); // twice is once
        EXPECT_EQ(draw(bytes), draw(old)) << c.name;
        const uint8_t* shape = shapeAt(bytes.data(), 0);
        ASSERT_NE(decodedShape(shape, false), nullptr) << c.name;
        if (c.then == Then::Forget)
            forgetImmutableShapes(bytes.data());
        bytes = changed;
        switch (c.then)
        {
        case Then::Forget: break;
        case Then::AdoptAgain: adoptImmutableShapes(bytes.data(), bytes.size()); break;
        case Then::AdoptLonger: adoptImmutableShapes(bytes.data(), bytes.size() + 64); break;
        case Then::AdoptInside:
            adoptImmutableShapes(shape, size_t(bytes.data() + bytes.size() - shape));
            break;
        }
        EXPECT_EQ(draw(bytes), draw(changed)) << c.name;
        forgetImmutableShapes(shape);
        forgetImmutableShapes(bytes.data());
        // Nothing is adopted any more: the table draws from its tokens.
        EXPECT_EQ(decodedShape(shapeAt(bytes.data(), 0), false), nullptr) << c.name;
    }
    forgetImmutableShapes(nullptr); // unknown: ignored
}

TEST(ShapeCache, BytesThatDoNotDecodeAreDrawnFromTheirTokens)
{
    // Rows of a 4 x 2 box; the second row's tokens pass its width or the adopted range.
    struct Case
    {
        const char* fault;
        std::vector<uint8_t> rows;
    } cases[] = {
        {"run past the width", {0x05, 1, 2, 0, 0x0A, 7, 0}},
        {"skip past the width", {0x03, 9, 0, 0x01, 9, 0x02, 4, 0}},
        {"literal past the range", {0x03, 9, 0, 0x07, 1}},
        {"row without its end", {0x03, 9, 0, 0x02}},
    };
    for (const Case& c : cases)
    {
        ShapeHeader h;
        h.xmin = -2, h.ymin = -1, h.xmax = 1, h.ymax = 0;
        std::vector<uint8_t> table(16 + SHAPE_HEADER_SIZE);
        std::memcpy(table.data(), SHAPE_TABLE_MARKER, 4);
        shapePutI32(&table[4], 1);
        shapePutI32(&table[8], 16);
        writeShapeHeader(&table[16], h);
        table.insert(table.end(), c.rows.begin(), c.rows.end());
        const size_t adoptedSize = table.size();
        // Ends of rows past the adopted bytes, where the token draw of the cut rows reads.
        table.insert(table.end(), 16, 0);
        const std::vector<uint8_t> plain = table;
        adoptImmutableShapes(table.data(), adoptedSize);
        // Panes over the whole canvas and cutting the box; the box lies well inside the
        // canvas, so that pixels past its width stay on it.
        for (const int left : {0, 29, 31})
        {
            Canvas fromAdopted(64, 32), fromTokens(64, 32);
            fromAdopted.clip(left, 0, 63, 31);
            fromTokens.clip(left, 0, 63, 31);
            EXPECT_EQ(rasterDrawShape(&fromAdopted.pane, table.data(), 0, 30 - left, 10),
                      rasterDrawShape(&fromTokens.pane, plain.data(), 0, 30 - left, 10))
                << c.fault;
            EXPECT_EQ(fromAdopted.rows(), fromTokens.rows()) << c.fault << ", pane from " << left;
        }
        forgetImmutableShapes(table.data());
    }
}

} // namespace
