/// @file Full pictures: sky gradients with periodic value-noise clouds, floating
/// islands, emblems and block-letter captions, ordered-dithered into palette ramps.
#include "tools/datagen/screenArt.h"

#include <algorithm>
#include <cmath>

#include "tools/datagen/canvas.h"
#include "tools/datagen/detmath.h"
#include "tools/datagen/flatArt.h"
#include "tools/datagen/synth.h"

namespace datagen {
namespace {

/// A 4 x 4 ordered dither threshold in 0..1.
double bayer(int x, int y)
{
    // The half step keeps thresholds between 1/32 and 31/32. A level that falls exactly on a ramp
    // entry is therefore never pushed to the next one.
    static const int M[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (M[y & 3][x & 3] + 0.5) / 16.0;
}

/// The index of a ramp for a level 0..1, dithered.
uint8_t dither(const std::vector<uint8_t>& ramp, double level, int x, int y)
{
    // The fraction between two entries becomes the share of pixels that take the upper one. With 5
    // entries and level 0.6, v is 2.4, and 6 of every 16 pixels get entry 3 and the rest entry 2.
    // The ramp must not be empty.
    const double v = std::clamp(level, 0.0, 1.0) * double(ramp.size() - 1);
    const int base = int(v);
    const int i = std::min(int(ramp.size()) - 1, base + (v - base > bayer(x, y) ? 1 : 0));
    return ramp[size_t(i)];
}

// Unsigned arithmetic wraps in a defined way, so the same cell and seed give the same value on
// every platform.
uint32_t latticeHash(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

/// Value noise repeating every period lattice cells in both directions.
double periodicNoise(double x, double y, int period, uint32_t seed)
{
    // Floor, not a plain cast, so that cells stay one unit wide below zero too.
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    // The double remainder brings negative coordinates into range as well: with period 4, cell 4
    // becomes 0 and cell -1 becomes 3. That wrap is what makes the noise repeat.
    auto v = [&](int a, int b) {
        return (latticeHash(((a % period) + period) % period, ((b % period) + period) % period, seed) & 0xFFFF) /
               65535.0;
    };
    // Flattens the slope at the cell borders, where straight blending would show the lattice as
    // creases.
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double sx = smooth(fx), sy = smooth(fy);
    const double top = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * sx;
    const double bottom = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

/// Cloud cover 0..1 at a pixel of a square of the given size that repeats.
double cloudCover(int x, int y, int size, uint32_t seed)
{
    // Adds five octaves, periods 4 to 64, each weighing 0.55 of the one before; dividing by the
    // total weight brings the sum back to 0..1. At x = size the coordinate equals the period and
    // wraps to 0, so opposite edges join.
    double sum = 0, weight = 0, amp = 1;
    for (int period = 4; period <= 64; period *= 2)
    {
        sum += amp * periodicNoise(double(x) * period / size, double(y) * period / size, period, seed + uint32_t(period));
        weight += amp;
        amp *= 0.55;
    }
    return sum / weight;
}

// Both ends are included, and they must lie in 0..255.
std::vector<uint8_t> range(int first, int last)
{
    std::vector<uint8_t> r;
    for (int i = first; i <= last; ++i) r.push_back(uint8_t(i));
    return r;
}

/// The ramps a scene is painted with.
struct Inks
{
    std::vector<uint8_t> sky, cloud, earth, grass, gold, dark;
    uint8_t text, shadow;
};

// Sky and cloud ramps share the indices 236 to 238, so the light end of the sky runs into the dark
// end of the clouds.
Inks gameInks()
{
    const Palette& p = basePalette();
    return {range(228, 238),
            range(236, 245),
            materialRamp(Material::Earth).index,
            materialRamp(Material::Moss).index,
            materialRamp(Material::Gold).index,
            materialRamp(Material::Storm).index,
            uint8_t(nearestIndex(p, {255, 255, 255})),
            uint8_t(nearestIndex(p, {0, 0, 0}))};
}

void skyAndClouds(Bitmap& b, const Inks& k, double cover, uint32_t seed, bool dark)
{
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x)
        {
            const double t = double(y) / b.h;
            // Doubling y squeezes the clouds to half their height. Pixels whose noise exceeds 1 -
            // cover are cloud: with cover 0.45, a noise of 0.65 leaves c = 0.1, which at the top
            // of the picture gives level 0.52.
            const double c = cloudCover(x, y * 2, 1024, seed) - (1 - cover);
            const std::vector<uint8_t>& sky = dark ? k.dark : k.sky;
            b.set(x, y, c > 0 ? dither(k.cloud, 0.3 + c * 2.2 - t * 0.3, x, y) : dither(sky, 0.15 + t * 0.8, x, y));
        }
}

/// A floating island: a grassy top and a hanging rock cone, centre (cx, cy).
void island(Bitmap& b, const Inks& k, double cx, double cy, double rx, double depth, uint32_t seed)
{
    // The seed alone decides the ragged underside, so repeated calls with the same seed draw the
    // same island wherever it is placed.
    Noise n(seed);
    std::vector<Point> under = {{cx - rx, cy}};
    for (int i = 1; i < 8; ++i)
    {
        const double t = i / 8.0;
        const double drop = depth * dsin(PI * t) * (0.7 + 0.3 * n.unit());
        under.push_back({cx - rx + 2 * rx * t, cy + drop});
    }
    under.push_back({cx + rx, cy});
    // The outline is filled in a separate mask first, because the polygon fill knows one flat
    // colour while the rock is shaded pixel by pixel, darker toward the bottom and the right.
    Bitmap mask(b.w, b.h, 0);
    mask.polygon(under, 1);
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x)
            if (mask.get(x, y)) b.set(x, y, dither(k.earth, 0.75 - (y - cy) / (depth + 1) * 0.7 - (x - cx) / rx * 0.15, x, y));
    // Paints the grass ellipse over the upper edge of the rock, so it must follow it. The ellipse
    // is a fifth as high as it is wide.
    for (int y = int(cy - rx * 0.22); y <= int(cy + rx * 0.1); ++y)
        for (int x = int(cx - rx); x <= int(cx + rx); ++x)
        {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / (rx * 0.2);
            if (dx * dx + dy * dy <= 1) b.set(x, y, dither(k.grass, 0.6 - dy * 0.3 - dx * 0.2, x, y));
        }
}

void caption(Bitmap& b, const Inks& k, const std::string& text, int y, int scale)
{
    // Centres the text; the shadow goes first so that the letters cover it. Its offset grows with
    // the scale, 6 pixels at scale 10.
    const int x = (b.w - Bitmap::textWidth(text, scale)) / 2;
    b.text(x + scale / 2 + 1, y + scale / 2 + 1, text, scale, k.shadow);
    b.text(x, y, text, scale, k.text);
}

// The rays start at the centre and the disc is painted over them, hiding where they meet. With
// rays = 0 only the disc is drawn, which the icon uses.
void sun(Bitmap& b, const Inks& k, double cx, double cy, double r, int rays)
{
    for (int i = 0; i < rays; ++i)
    {
        const double a = 2 * PI * i / rays;
        b.line(cx, cy, cx + dcos(a) * r * 2.2, cy + dsin(a) * r * 2.2, r * 0.18, k.gold[k.gold.size() / 2]);
    }
    for (int y = int(cy - r); y <= int(cy + r); ++y)
        for (int x = int(cx - r); x <= int(cx + r); ++x)
        {
            const double dx = (x + 0.5 - cx) / r, dy = (y + 0.5 - cy) / r;
            if (dx * dx + dy * dy <= 1) b.set(x, y, dither(k.gold, 1 - 0.5 * (dx * dx + dy * dy) - dy * 0.3, x, y));
        }
}

/// Spaced capitals of a type name: "sunCannon" becomes "SUN CANNON".
std::string spaced(const std::string& name)
{
    std::string out;
    for (char c : name)
    {
        // The check for an empty result avoids a leading space when the name starts with a
        // capital.
        if (c >= 'A' && c <= 'Z' && !out.empty()) out += ' ';
        out += char(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    return out;
}

/// The palette of a title picture: sky 0..127, earth 128..159, grass 160..191, gold
/// 192..239, greys 240..255 (black to white).
Palette titlePalette(Rgb skyTop, Rgb skyLow, Rgb cloud)
{
    Palette p{};
    auto lerp = [](Rgb a, Rgb b, double t) {
        return Rgb{uint8_t(std::lround(a.r + (b.r - a.r) * t)), uint8_t(std::lround(a.g + (b.g - a.g) * t)),
                   uint8_t(std::lround(a.b + (b.b - a.b) * t))};
    };
    // Dividing by the count minus one puts both end colours exactly into the palette. The next
    // block starts at skyLow again, so sky and cloud colours join without a jump.
    for (int i = 0; i < 96; ++i) p[size_t(i)] = lerp(skyTop, skyLow, i / 95.0);
    for (int i = 96; i < 128; ++i) p[size_t(i)] = lerp(skyLow, cloud, (i - 96) / 31.0);
    for (int i = 128; i < 160; ++i) p[size_t(i)] = lerp({48, 30, 22}, {176, 128, 84}, (i - 128) / 31.0);
    for (int i = 160; i < 192; ++i) p[size_t(i)] = lerp({24, 70, 30}, {150, 210, 96}, (i - 160) / 31.0);
    for (int i = 192; i < 240; ++i) p[size_t(i)] = lerp({120, 60, 8}, {255, 244, 170}, (i - 192) / 47.0);
    for (int i = 240; i < 256; ++i) p[size_t(i)] = lerp({0, 0, 0}, {255, 255, 255}, (i - 240) / 15.0);
    return p;
}

// These ranges mirror the blocks of titlePalette() and must be changed together with it; 255 is
// its white and 240 its black.
Inks titleInks()
{
    return {range(0, 95), range(96, 127), range(128, 159), range(160, 191), range(192, 239), range(0, 40), 255, 240};
}

} // namespace

std::vector<uint8_t> cloudPicture()
{
    std::vector<uint8_t> px(size_t(CLOUD_SIZE) * CLOUD_SIZE);
    const std::vector<uint8_t> ramp = range(CLOUD_LOW, CLOUD_HIGH);
    for (int y = 0; y < CLOUD_SIZE; ++y)
        for (int x = 0; x < CLOUD_SIZE; ++x)
        {
            const double c = cloudCover(x, y, CLOUD_SIZE, 0xC10D);
            // Stretches the contrast: noise up to 0.38 becomes the lowest level, and from about
            // 0.8 the highest. The smooth curve in the next line then softens both ends.
            const double level = std::clamp((c - 0.38) * 2.4, 0.0, 1.0);
            px[size_t(y) * CLOUD_SIZE + size_t(x)] = dither(ramp, level * level * (3 - 2 * level), x, y);
        }
    return px;
}

std::vector<ScreenPicture> titlePictures()
{
    const Inks k = titleInks();
    std::vector<ScreenPicture> out;

    // introFrames() repeats the numbers of this scene, so that its islands come to rest where this
    // picture has them. A change here belongs there too.
    Bitmap day(SCREEN_W, SCREEN_H, 0);
    skyAndClouds(day, k, 0.45, 31, false);
    sun(day, k, 500, 110, 42, 16);
    island(day, k, 190, 300, 150, 140, 5);
    island(day, k, 470, 360, 90, 80, 6);
    island(day, k, 560, 230, 40, 36, 7);
    caption(day, k, "CIRROVEX", 40, 10);
    out.push_back({"title0", day.px, titlePalette({24, 52, 120}, {120, 170, 230}, {250, 250, 255})});

    Bitmap dusk(SCREEN_W, SCREEN_H, 0);
    skyAndClouds(dusk, k, 0.35, 47, false);
    sun(dusk, k, 320, 330, 70, 24);
    island(dusk, k, 130, 250, 80, 90, 8);
    island(dusk, k, 520, 280, 100, 110, 9);
    caption(dusk, k, "CIRROVEX", 60, 12);
    caption(dusk, k, "FORTS OF THE SKY", 400, 4);
    out.push_back({"title6", dusk.px, titlePalette({40, 20, 70}, {230, 120, 80}, {255, 220, 190})});
    return out;
}

// A count of zero or less gives an empty list. A count of 1 gives a single black frame, since t
// stays 0 and the fade starts from black.
std::vector<ScreenPicture> introFrames(int count)
{
    const Inks k = titleInks();
    // The parts that do not move are painted once and copied for each frame.
    Bitmap sky(SCREEN_W, SCREEN_H, 0);
    skyAndClouds(sky, k, 0.45, 31, false);
    sun(sky, k, 500, 110, 42, 16);
    island(sky, k, 560, 230, 40, 36, 7);
    const Palette full = titlePalette({24, 52, 120}, {120, 170, 230}, {250, 250, 255});

    std::vector<ScreenPicture> out;
    const double last = std::max(1, count - 1);
    for (int f = 0; f < count; ++f)
    {
        const double t = f / last;
        Bitmap b = sky;
        // Two islands rise from below the picture into their places, the near one first.
        auto rise = [&](double from, double to) {
            // Fast at first and slowing toward the end: halfway through its time an island has
            // covered 0.875 of the way.
            const double u = std::clamp((t - from) / (to - from), 0.0, 1.0);
            return 1 - (1 - u) * (1 - u) * (1 - u);
        };
        // Both islands are redrawn with their fixed seeds, so the shape holds while the height
        // changes. This one waits 260 pixels below its place until t = 0.25.
        island(b, k, 470, 360 + (1 - rise(0.25, 0.8)) * 260, 90, 80, 6);
        island(b, k, 190, 300 + (1 - rise(0.0, 0.65)) * 330, 150, 140, 5);
        if (t >= 0.7) caption(b, k, "CIRROVEX", 40, 10);
        // Index 0 always shows black on the screen: the sky's first colour moves up one.
        for (uint8_t& v : b.px)
            if (v == 0) v = 1;
        // In from black, and out to black at the end.
        const double light = std::clamp(std::min(t / 0.2, (1 - t) / 0.12), 0.0, 1.0);
        // The fade scales the palette and leaves the pixels alone. It starts from the full palette
        // for each frame, so rounding errors do not add up.
        Palette p = full;
        for (Rgb& c : p)
            c = {uint8_t(std::lround(c.r * light)), uint8_t(std::lround(c.g * light)), uint8_t(std::lround(c.b * light))};
        out.push_back({"intro", b.px, p});
    }
    return out;
}

ScreenPicture backdrop(const std::string& name, int theme, const std::string& caption_)
{
    Inks k = gameInks();
    Bitmap b(SCREEN_W, SCREEN_H, 0);
    // Derived from the name, so a backdrop comes out the same on each run while different names
    // usually get different clouds.
    const uint32_t seed = nameSeed(name.c_str());
    // The name is tested first; theme and caption text matter only in the last branch.
    if (name == "defeat")
    {
        skyAndClouds(b, k, 0.7, seed, true);
        island(b, k, 320, 330, 120, 60, seed);
        b.polygon({{300, 300}, {330, 300}, {350, 480}, {280, 480}}, k.dark.front()); // the rift
        caption(b, k, "DEFEAT", 60, 9);
    }
    else if (name == "victory")
    {
        skyAndClouds(b, k, 0.3, seed, false);
        sun(b, k, 320, 150, 60, 20);
        island(b, k, 320, 340, 170, 120, seed);
        caption(b, k, "VICTORY", 40, 9);
    }
    else if (name == "titleMenu" || name == "splash")
    {
        skyAndClouds(b, k, 0.45, seed, false);
        island(b, k, 170, 320, 120, 120, seed);
        island(b, k, 480, 260, 90, 90, seed + 1);
        caption(b, k, "CIRROVEX", name == "splash" ? 200 : 50, 9);
    }
    else
    {
        static const Material themes[] = {Material::Wind, Material::Water, Material::Storm, Material::Gold};
        skyAndClouds(b, k, 0.4, seed, theme == 2);
        island(b, k, 320, 330, 150, 110, seed);
        const std::vector<uint8_t>& emblem = materialRamp(themes[std::clamp(theme, 0, 3)]).index;
        // Goes from the largest disc to the smallest, so each leaves a ring of the one before. The
        // radii 70 to 14 give positions 5 to 1, and the remainder covers ramps with only five
        // entries.
        for (int r = 70; r > 0; r -= 14) b.disc(320, 200, r, emblem[size_t(r / 14) % emblem.size()]);
        caption(b, k, spaced(caption_), 40, 5);
    }
    return {name, b.px, basePalette()};
}

std::vector<uint8_t> iconPicture(int size)
{
    Inks k = gameInks();
    Bitmap b(size, size, TRANSPARENT_INDEX);
    // The coordinates below are laid out on a 32-pixel grid and scaled to the requested size.
    const double s = size / 32.0;
    // This flat disc serves as a mask: the loop below recolours whatever is no longer transparent,
    // which works because the sky ramp does not contain the transparent index.
    b.disc(16 * s, 16 * s, 15.5 * s, k.sky[3]);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (b.get(x, y) != TRANSPARENT_INDEX) b.set(x, y, dither(k.sky, 0.2 + 0.6 * y / size, x, y));
    sun(b, k, 22 * s, 9 * s, 4 * s, 0);
    island(b, k, 15 * s, 19 * s, 11 * s, 9 * s, 3);
    b.rim(TRANSPARENT_INDEX, k.shadow);
    return b.px;
}

// Answers size * size * 4 bytes, rows top to bottom, as encodePng() expects. Alpha is either 0 or
// 255, so the edge is not smoothed.
std::vector<uint8_t> iconRgba(int size)
{
    const std::vector<uint8_t> px = iconPicture(size);
    const Palette& p = basePalette();
    std::vector<uint8_t> rgba;
    for (uint8_t i : px)
    {
        const Rgb c = p[i];
        rgba.insert(rgba.end(), {c.r, c.g, c.b, uint8_t(i == TRANSPARENT_INDEX ? 0 : 255)});
    }
    return rgba;
}

} // namespace datagen
