/// @file Things that stand on the islands without fighting: banners, flags, trees,
/// geysers and their nuggets, buried items.
#include <algorithm>
#include <cmath>

#include "tools/datagen/art.h"
#include "tools/datagen/detmath.h"

namespace datagen {

// The cloth runs left from the pole and tapers because i / 3 is integer division: columns 0 to 2
// are six rows high, 3 to 5 five and 6 to 8 four.
Picture paintPlayerBanner(const TypeSpec& t, const FrameSpec& f)
{
    // Drawn over a piece at its position, in the fixed colour of the slot.
    Canvas c = art::canvasFor(t);
    const auto& ramp = slotRamp(f.number + 1);
    c.rod(13, 10, 13, -14, 1.5, Material::Wood);
    for (int i = 0; i < 9; ++i)
        for (int k = 0; k < 6 - i / 3; ++k)
        {
            int x = 12 - i, y = -13 + k + int(std::lround(dsin(i * 0.8) * 0.8));
            c.pixel(x, y, k == 0 ? ramp[1] : (i > 6 ? ramp[4] : ramp[0]));
        }
    return c.finish();
}

Picture paintBanner(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    art::pennant(c, 8, 10, 16, f.number);
    return c.finish();
}

Picture paintFlag(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    c.rod(4, 10, 4, -10, 1.5, Material::Metal);
    const Ramp& team = materialRamp(Material::Team);
    for (int i = 0; i < 11; ++i)
    {
        // A quarter turn per picture brings the cloth back to its first shape after four pictures.
        // The rows span -10.5 to -1.5, all negative, so the cast to int always truncates downward
        // on the screen.
        double wave = dsin(i * 0.7 + f.number * PI / 2) * 1.5;
        for (int k = 0; k < 7; ++k)
            c.pixel(5 + i, int(-9 + k + wave), Canvas::shade(team, 0.8 - 0.05 * i - 0.04 * k + 0.15 * dcos(i * 0.7 + f.number), i, k));
    }
    return c.finish();
}

Picture paintTree(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    bool big = t.height() >= 2;
    double trunkTop = big ? -12 : -4;
    c.rod(8, 9, 8, trunkTop, big ? 3 : 2, Material::Wood, -0.1);
    // The seed depends only on picture number and size, so a tree comes out the same on each run.
    // Each blob draws x, y and radius in that order; a swapped or added draw reshapes the crown.
    Noise rng(uint32_t(f.number * 17 + (big ? 5 : 1)));
    int blobs = big ? 6 : 4;
    for (int k = 0; k < blobs; ++k)
    {
        double bx = 8 + (rng.unit() - 0.5) * (big ? 12 : 8);
        double by = trunkTop - 2 + (rng.unit() - 0.6) * (big ? 12 : 7);
        double r = (big ? 5 : 3.5) + rng.unit() * 1.5;
        c.sphere(bx, by, r, r * 0.85, Material::Leaf, -0.05 + 0.1 * k / blobs);
    }
    c.outline(materialRamp(Material::Leaf).at(0.0));
    return c.finish();
}

Picture paintGeyser(const TypeSpec& t, const FrameSpec& f)
{
    // A rock vent on a 3 x 3 base with a glowing mana spout that bubbles.
    Canvas c = art::canvasFor(t);
    double cx = 24, cy = 18;
    c.cone(cx, cy + 6, 18, 10, 10, Material::Rock, 0.05);
    c.fillEllipse(cx, cy - 3, 6, 3, materialRamp(Material::Frost).at(0.2));
    // The height, sway and lean below all add this phase unscaled, so the spout repeats after
    // eight pictures and picture 8 would equal picture 0.
    double phase = f.number * PI / 4;
    const Ramp& frost = materialRamp(Material::Frost);
    for (int k = 0; k < 7; ++k)
    {
        double h = 6 + 10 * std::fabs(dsin(phase + k * 0.9));
        double x = cx + dsin(k * 2.3 + phase) * 3.5;
        c.rod(x, cy - 3, x + dsin(phase + k) * 1.5, cy - 3 - h, 2.2, Material::Frost, 0.1);
        c.pixel(int(x), int(cy - 4 - h), frost.at(1.0));
    }
    return c.finish();
}

Picture paintEmptyGeyser(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    c.fillEllipse(8, 6, 7, 4, [&](int x, int y, double u, double v) {
        // Inside half the radius is the dark hole. Outside it the upper rim catches the light:
        // straight up at v = -0.9 the shade is about 0.98, straight down at v = 0.9 about 0.34.
        double r = dhypot(u, v);
        return Canvas::shade(materialRamp(Material::Rock), r < 0.5 ? 0.05 : 0.3 + 0.4 * (1 - v) * r, x, y);
    });
    if (f.number == 1) c.pixel(9, 3, materialRamp(Material::Smoke).at(0.6));
    return c.finish();
}

Picture paintNugget(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    double s = 0.7 + 0.06 * f.number;
    // This darker facet is the whole silhouette; the two lighter ones drawn over it leave only its
    // lowest part showing, so the order matters. Only the apex moves with s: y is 3.4 in picture 0
    // and 1 in picture 5.
    c.facet({{8, 9 - 8 * s}, {8 + 4 * s, 7}, {8, 9}, {8 - 4 * s, 7}}, Material::Frost, 0.45);
    c.facet({{8, 9 - 8 * s}, {8 - 4 * s, 7}, {8, 7.5}}, Material::Frost, 0.85);
    c.facet({{8, 9 - 8 * s}, {8 + 4 * s, 7}, {8, 7.5}}, Material::Frost, 0.6);
    c.outline(materialRamp(Material::Frost).at(0.05));
    return c.finish();
}

Picture paintBuried(const TypeSpec& t, const FrameSpec& f)
{
    // A small mound; the twinkle pictures add a sparkle that moves over it.
    Canvas c = art::canvasFor(t);
    c.fillEllipse(8, 8, 6, 2.8, [&](int x, int y, double u, double v) {
        return Canvas::shade(materialRamp(Material::Earth), 0.65 - 0.35 * v - 0.2 * u, x, y);
    });
    if (f.pose == "twinkle")
    {
        const Ramp& glow = materialRamp(Material::Glow);
        int x = 5 + f.number, y = 6 - (f.number % 3);
        // The arms grow and shrink as 1, 2, 3, 3, 2, 1 over pictures 0 to 5. A seventh picture
        // would give 0 and later ones a negative length.
        int r = f.number < 3 ? f.number + 1 : 6 - f.number;
        c.line(x - r, y, x + r, y, glow.at(0.9));
        c.line(x, y - r, x, y + r, glow.at(0.9));
        c.pixel(x, y, HIGHLIGHT_INDEX);
    }
    return c.finish();
}

Picture paintGeyserBrightener(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    // Integer division and remainder make a pulse that also creeps outward: pictures 0 to 3 give
    // 1.0, 1.08, 1.04 and 1.12.
    double grow = 1.0 + 0.08 * (f.number % 2) + 0.04 * (f.number / 2);
    const Ramp& frost = materialRamp(Material::Frost);
    c.fillEllipse(24, 18, 18 * grow, 10 * grow, [&](int x, int y, double u, double v) {
        double r = dhypot(u, v);
        // Only the outer band is coloured, and only on every other pixel, so the geyser beneath
        // shows through. The 0.22 below is 1 - 0.78, which takes the shade from 0.6 at the inner
        // edge to 1.0 at the rim.
        if (r < 0.78 || ((x + y) & 1)) return TRANSPARENT_INDEX;
        return frost.at(0.6 + 0.4 * (r - 0.78) / 0.22);
    });
    return c.finish();
}

} // namespace datagen
