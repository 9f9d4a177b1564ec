/// @file Buildings: workshops and outposts by level, houses, temples, and the dais with
/// its altar and runes.
#include <algorithm>
#include <cmath>

#include "tools/datagen/art.h"
#include "tools/datagen/detmath.h"

namespace datagen {
namespace {

constexpr double CX = 24, CY = 20;

/// The building of a workshop of a weather at a level (0..2); answers the roof's y.
double workshop(Canvas& c, int theme, int level)
{
    Material m = art::themeMaterial(theme);
    double top = art::plinth(c, CX, CY + 2, 21, 10, 3);
    double height = 12 + level * 5;
    c.box(CX - 15, top - 9, CX + 15, top + 1, height, Material::Stone, -0.15);
    c.box(CX - 13, top - 8 - height, CX + 13, top - height, 3, m, 0.05);
    // Door and windows.
    c.fillRect(CX - 3, top - 6, CX + 3, top + 1, materialRamp(Material::Wood).at(0.1));
    for (int k = 0; k <= level; ++k)
        c.fillRect(CX - 12 + k * 8, top - height + 4, CX - 10 + k * 8, top - height + 7, materialRamp(Material::Glow).at(0.5));
    if (level >= 1) art::pennant(c, CX + 14, top - height - 3, 9, level);
    if (level >= 2) c.cylinder(CX - 10, top - height - 2, 3, 1.8, 8, m);
    return top - height - 3;
}

} // namespace

Picture paintFactory(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    int level = f.k0 - 'A', step = f.variant;
    int theme = t.theme();
    double roof = workshop(c, theme, level);
    // The working part of each weather, in its step of four.
    switch (theme)
    {
    case 3: // sun: a forge chimney breathing fire
        c.cylinder(CX + 6, roof, 3, 2, 7, Material::Stone);
        if (step > 0) c.fillEllipse(CX + 6, roof - 8 - step, 2 + step * 0.4, 2, materialRamp(Material::Fire).at(0.4 + 0.15 * step));
        break;
    case 0: // wind: a wheel of vanes turning on the roof
        for (int k = 0; k < 4; ++k)
        {
            double a = k * PI / 2 + step * PI / 8;
            c.rod(CX + 4, roof - 5, CX + 4 + dcos(a) * 7, roof - 5 + dsin(a) * 4.5, 2, Material::Wind, 0.1);
        }
        break;
    case 1: // rain: a gutter that pours
        c.rod(CX + 12, roof + 2, CX + 18, roof + 6, 2, Material::Metal);
        for (int k = 0; k < step; ++k)
            c.pixel(int(CX + 18), int(roof + 8 + k * 3), materialRamp(Material::Frost).at(0.8));
        break;
    default: // thunder: a coil that sparks
        c.cylinder(CX + 5, roof, 2, 1.3, 8, Material::Metal);
        if (step > 0) c.line(CX + 5, roof - 9, CX + 5 + (step % 2 ? 4 : -4), roof - 13, materialRamp(Material::Frost).at(1.0));
        break;
    }
    return c.finish();
}

Picture paintOutpost(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    int level = f.k0 - 'A';
    double top = art::plinth(c, CX, CY, 20, 10, 3);
    // A storehouse of crates under an awning, larger with every level.
    for (int k = 0; k <= level + 1; ++k)
        c.box(CX - 14 + k * 7, top - 6, CX - 8 + k * 7, top + 1, 5 + (k % 2) * 2, Material::Wood);
    c.facet({{CX - 17, top - 10 - level * 2}, {CX + 17, top - 10 - level * 2}, {CX + 14, top - 16 - level * 3}, {CX - 14, top - 16 - level * 3}},
            Material::Team, 0.6);
    art::pennant(c, CX + 15, top - 10, 10, f.variant);
    return c.finish();
}

Picture paintResidence(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    c.box(4, 6, 28, 20, 10, Material::Stone);
    c.facet({{2, 7}, {16, -6 - 2 * f.variant}, {30, 7}}, Material::Wood, 0.45);
    c.facet({{2, 7}, {16, -6 - 2 * f.variant}, {16, 7}}, Material::Wood, 0.7);
    bool lit = f.pose == "lit";
    uint8_t window = lit ? materialRamp(Material::Glow).at(0.8) : materialRamp(Material::Shadow).at(0.2);
    c.fillRect(7, 12, 10, 15, window);
    c.fillRect(22, 12, 25, 15, window);
    c.fillRect(14, 14, 18, 20, materialRamp(Material::Wood).at(0.1));
    return c.finish();
}

Picture paintVortex(const TypeSpec& t, const FrameSpec& f)
{
    // A ring temple around a whirl of its weather; every frame shows the whole temple.
    Canvas c = art::canvasFor(t);
    Material m = art::themeMaterial(t.theme());
    double top = art::plinth(c, CX, CY + 2, 21, 11, 4);
    for (int k = 0; k < 6; ++k)
    {
        double a = k * PI / 3 + PI / 6;
        if (dsin(a) > 0) continue; // back pillars first
        c.cylinder(CX + dcos(a) * 16, top + dsin(a) * 8, 2.5, 1.5, 20, Material::Stone, -0.2);
    }
    if (f.pose != "base")
    {
        int step = f.variant;
        double strength = f.pose == "start" ? (step + 1) / 8.0 : 1.0;
        const Ramp& ramp = materialRamp(m);
        for (int y = 0; y < 26; ++y)
        {
            double r = (3 + y * 0.35) * strength + 1;
            for (int k = 0; k < 3; ++k)
            {
                double a = step * 0.8 + y * 0.5 + k * 2.1;
                c.pixel(int(CX + dcos(a) * r), int(top - 2 - y), ramp.at(0.45 + 0.5 * dsin(a)));
            }
        }
        if (f.pose == "ascend")
        {
            // The island lifting: a column of light that brightens.
            const Ramp& glow = materialRamp(Material::Glow);
            for (int y = -40; y < 0; ++y)
                for (int x = -3; x <= 3; ++x)
                    if (((x + y + step) % 3) == 0) c.pixel(int(CX + x * (1 + step * 0.3)), int(top + y), glow.at(0.5 + step * 0.05));
        }
    }
    for (int k = 0; k < 6; ++k)
    {
        double a = k * PI / 3 + PI / 6;
        if (dsin(a) <= 0) continue; // front pillars over the whirl
        c.cylinder(CX + dcos(a) * 16, top + dsin(a) * 8, 2.5, 1.5, 20, Material::Stone, -0.2);
    }
    c.fillEllipse(CX, top - 21, 18, 3, [&](int x, int y, double u, double v) {
        return dhypot(u, v) > 0.78 ? Canvas::shade(materialRamp(Material::Team), 0.6 - 0.3 * v, x, y) : TRANSPARENT_INDEX;
    });
    return c.finish();
}

namespace {

/// Station spots of the dais (pixels from its footprint's top-left), in ritual order.
const Point stations[5] = {{9, 18}, {39, 18}, {43, 38}, {24, 48}, {5, 38}};

void daisBody(Canvas& c, int level, int stage, double progress, bool burning, int burnStep)
{
    const double cx = 24, cy = 30;
    c.cylinder(cx, cy + 12, 23, 14, 4, Material::Stone, -0.3);
    c.cylinder(cx, cy + 8, 19, 11, 3, level >= 2 ? Material::Gold : Material::Stone, -0.15);
    c.cylinder(cx, cy + 5, 12, 7, 3, Material::Stone, -0.1);
    // The rune bridges of the stations built so far glow; the next one fades in.
    for (int s = 0; s < 5; ++s)
    {
        double amount = s < stage ? 1.0 : s == stage ? progress : 0.0;
        if (amount <= 0) continue;
        Point p = stations[s];
        const Ramp& glow = materialRamp(Material::Glow);
        c.rod(p.x, p.y + 4, cx + (p.x - cx) * 0.45, cy + 2 + (p.y - cy) * 0.45, 3, Material::Glow, amount - 0.8);
        c.pixel(int(p.x), int(p.y + 3), glow.at(amount));
    }
    if (level >= 3)
        for (int k : {-1, 1}) c.cylinder(cx + k * 20, cy + 4, 2, 1.3, 18, Material::Gold);
    if (burning)
    {
        const Ramp& fire = materialRamp(Material::Fire);
        Noise rng(uint32_t(burnStep * 7 + level));
        for (int k = 0; k < 30; ++k)
        {
            int x = int(cx - 18 + rng.below(37)), y = int(cy - 4 + rng.below(20));
            c.line(x, y, x, y - 2 - rng.below(4), fire.at(rng.unit()));
        }
    }
}

} // namespace

Picture paintDais(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    if (f.pose == "ruin")
    {
        Noise rng(99);
        for (int k = 0; k < 40; ++k)
            c.box(4 + rng.below(38), 24 + rng.below(24), 8 + rng.below(38), 28 + rng.below(24), 2 + rng.below(4), Material::Stone, -0.1);
        return c.finish();
    }
    if (f.pose.rfind("burn", 0) == 0)
    {
        daisBody(c, f.pose[4] - '0' + 1, 5, 1, true, f.variant);
        return c.finish();
    }
    if (f.pose == "menu")
    {
        daisBody(c, f.number + 1, 5, 1, false, 0);
        return c.finish();
    }
    // Ritual frames: d frames after the level's base; 11 per station.
    int level = f.pose.back() - '0' + 1, d = f.number;
    int stage = std::min(5, d / 11);
    double progress = (d % 11) / 10.0;
    daisBody(c, level, stage, progress, false, 0);
    if (level == 1 && d % 11 == 0 && d / 11 < 5)
    {
        Point p = stations[d / 11];
        c.setSecondary(int(p.x), int(p.y));
    }
    return c.finish();
}

Picture paintDaisExtra(const TypeSpec& t, const FrameSpec& f)
{
    // Motes of light over the dais; the upgrade groups gather them into pillars.
    Canvas c = art::canvasFor(t);
    Noise rng(uint32_t(f.number * 3 + (f.k0 == 'B' ? 1000 : 0)));
    const Ramp& glow = materialRamp(f.k0 == 'B' ? Material::Glow : Material::Frost);
    int motes = 2 + f.number / 6;
    for (int k = 0; k < motes; ++k)
    {
        int x = 6 + rng.below(37), y = 40 - rng.below(30) - f.number / 3;
        c.pixel(x, y, glow.at(0.6 + rng.unit() * 0.4));
    }
    return c.finish();
}

Picture paintAltar(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    c.box(1, 2, 15, 10, 6, Material::Stone);
    if (f.pose == "bound")
    {
        // The priest lying bound, in the colour of its owner; it writhes.
        double twist = dsin(f.variant * PI / 3) * 1.2;
        c.facet({{2, -2 + twist}, {12, -3}, {12, -1}, {2, 0 + twist}}, Material::Team, 0.6);
        c.sphere(13.5, -2.5, 2, 1.8, Material::Skin);
        c.line(5, -3, 5, 0, materialRamp(Material::Metal).at(0.4));
        c.line(9, -3, 9, 0, materialRamp(Material::Metal).at(0.4));
    }
    else if (f.pose == "burn")
    {
        const Ramp& fire = materialRamp(Material::Fire);
        Noise rng(uint32_t(f.variant + 40));
        for (int k = 0; k < 16; ++k)
        {
            int x = 2 + rng.below(12), y = -3 + rng.below(4);
            c.line(x, y, x, y - 2 - rng.below(5 + f.variant), fire.at(rng.unit()));
        }
    }
    else if (f.pose == "glow")
        c.fillEllipse(8, -3, 6, 2.5 + f.variant, materialRamp(Material::Glow).at(0.7));
    else if (f.variant == 2)
        c.fillEllipse(8, -4, 5, 1.5, materialRamp(Material::Shadow).at(0.2)); // scorch after a sacrifice
    return c.finish();
}

Picture paintRune(const TypeSpec& t, const FrameSpec& f)
{
    // A standing stone with the glyph of its station; frames 1..5 say where the priest
    // stands to pray at station frame - 1.
    Canvas c = art::canvasFor(t);
    c.box(4, 5, 12, 9, 10, Material::Stone);
    const Ramp& frost = materialRamp(Material::Frost);
    int n = f.number;
    for (int k = 0; k < 4; ++k)
        c.pixel(6 + (k * (n + 1)) % 5, -3 + (k * 2 + n) % 6, frost.at(0.9));
    if (n >= 1) c.setSecondary(12, 14);
    return c.finish();
}

} // namespace datagen
