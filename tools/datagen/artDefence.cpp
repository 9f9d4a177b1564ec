/// @file Pieces that defend and supply: weather blockers, batteries, fence posts and the
/// walls of light between sun fence posts.
#include <algorithm>
#include <cmath>

#include "tools/datagen/art.h"
#include "tools/datagen/detmath.h"

namespace datagen {
namespace {
constexpr double CX = 24, CY = 20;
}

// The type name picks the shape, and a name that matches none of the first three gets the water
// pillar. Everything is built upward from the height that art::plinth returns, so smaller y values
// are higher.
Picture paintBlocker(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    const std::string& name = t.name;
    double top = art::plinth(c, CX, CY, 19, 10, 4);
    const Ramp& frost = materialRamp(Material::Frost);
    if (name == "sunBlocker")
    {
        // A standing sun disc; the glint travels round its rim.
        c.rod(CX, top, CX, top - 8, 4, Material::Stone);
        c.fillEllipse(CX, top - 18, 11, 11, [&](int x, int y, double u, double v) {
            double r = dhypot(u, v);
            // The highlight turns a quarter circle per picture, so four pictures go round once.
            // With y growing downward it moves clockwise: picture 0 lights the right edge, picture
            // 1 the bottom. The side opposite is darkened by the same amount.
            double glint = dcos(datan2(v, u) - f.number * PI / 2) * (r > 0.75 ? 0.25 : 0);
            return Canvas::shade(materialRamp(Material::Gold), 0.75 - 0.35 * (u + v) / 2 + glint - (r > 0.85 ? 0.2 : 0), x, y);
        });
        c.sphere(CX, top - 18, 4, 4, Material::Fire, 0.1);
    }
    else if (name == "thunderBlocker")
    {
        c.facet({{CX - 8, top}, {CX, top - 26}, {CX + 8, top}}, Material::Storm, 0.5);
        c.facet({{CX - 8, top}, {CX, top - 26}, {CX - 1, top + 2}}, Material::Storm, 0.8);
        Noise rng(uint32_t(f.number + 9));
        for (int k = 0; k < 4; ++k)
            c.pixel(int(CX - 5 + rng.below(11)), int(top - 4 - rng.below(20)), frost.at(1.0));
    }
    else if (name == "windBlocker")
    {
        // A curved sail wall on the side it faces (L north, M east, N south, O west).
        int q = std::clamp(f.k0 - 'L', 0, 3);
        double a0 = q * 90 - 60, a1 = q * 90 + 60;
        for (double a = a0; a <= a1; a += 3)
        {
            // The angle is a compass heading, 0 at the top and clockwise. For M the arc runs from
            // 30 to 150 degrees, and its middle, 90, lies at CX + 15. The smaller vertical radius
            // flattens the arc to match the base.
            double x = CX + dsin(a * PI / 180) * 15, y = top - dcos(a * PI / 180) * 8;
            double b = 0.5 + 0.3 * dcos((a - 315) * PI / 180) + 0.08 * f.variant;
            c.rod(x, y, x, y - 16, 3, Material::Wind, b - 0.5);
        }
        // Drawn after the sail, so the mast covers the rods behind it.
        c.cylinder(CX, top, 3, 2, 18, Material::Wood);
    }
    else
    {
        // Rain shields: a water pillar; the growing shield rises stage by stage.
        double growth = name == "growingRainBlocker" ? (f.number + 1) / 10.0 : 1.0;
        // Picture 0 of the growing shield has growth 0.1 and height 2.6; picture 9 reaches the
        // full 26. The widths below stop shrinking at half size, so early stages are low but not
        // thread-thin.
        double h = 26 * growth;
        c.cylinder(CX, top, 8 * std::max(0.5, growth), 4 * std::max(0.5, growth), h, Material::Water, 0.05);
        // Each fleck climbs 11 percent of the pillar per picture and wraps to the bottom through
        // the remainder. For k = 2 in picture 3, 74 + 33 = 107 becomes 7 percent. Scaling by h
        // keeps flecks inside a pillar that is still growing.
        for (int k = 0; k < 5; ++k)
            c.pixel(int(CX - 5 + k * 2.5), int(top - h * ((k * 37 + f.number * 11) % 100) / 100.0), frost.at(0.95));
        c.sphere(CX, top - h, 5 * std::max(0.5, growth), 3 * std::max(0.5, growth), Material::Frost, -0.1);
    }
    return c.finish();
}

Picture paintBattery(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    double top = art::plinth(c, CX, CY, 19, 10, 4);
    double hum = dsin(f.number * PI / 3);
    if (t.name == "windBattery")
    {
        c.cylinder(CX, top, 4, 2.5, 16, Material::Wood);
        for (int blade = 0; blade < 4; ++blade)
        {
            // Each picture turns the blades 15 degrees. Six pictures make 90, where the four
            // blades coincide again, which matches the six-picture period of hum.
            double a = blade * PI / 2 + f.number * PI / 12;
            c.rod(CX, top - 18, CX + dcos(a) * 11, top - 18 + dsin(a) * 7, 3, Material::Wind, 0.1);
        }
        c.sphere(CX, top - 18, 2.5, 2.5, Material::Metal);
    }
    else if (t.name == "rainBattery")
    {
        c.cylinder(CX, top, 10, 6, 14, Material::Metal, -0.05);
        c.cylinder(CX, top - 2, 8.5, 5, 10 + hum, Material::Water, 0.1);
    }
    else
    {
        for (int k = -1; k <= 1; ++k)
        {
            // The outer columns stand two pixels lower than the middle one, which puts them nearer
            // the viewer. Each sphere sits two pixels above its 14-pixel column.
            c.cylinder(CX + k * 9, top + std::abs(k) * 2, 4, 2.5, 14, Material::Storm);
            c.sphere(CX + k * 9, top + std::abs(k) * 2 - 16, 2.5, 2.5, Material::Frost, 0.1 + 0.1 * hum);
        }
    }
    // A team-coloured lamp that pulses with the hum.
    c.fillEllipse(CX, top + 3, 2, 1.3, Canvas::shade(materialRamp(Material::Team), 0.6 + 0.3 * hum, 0, 0));
    return c.finish();
}

Picture paintSunFence(const TypeSpec& t, const FrameSpec& f)
{
    // A tall post; its orb glows; the secondary point is where the wall of light leaves
    // the orb toward the post's facing side (groups A north, B east, C south, D west).
    Canvas c = art::canvasFor(t);
    c.cylinder(8, 9, 3, 1.8, 26, Material::Gold, -0.05);
    double glow = 0.55 + 0.12 * f.variant;
    c.sphere(8, -19, 4, 4, Material::Fire, glow - 0.6);
    int group = std::clamp(f.k0 - 'A', 0, 3);
    const int dx[4] = {0, 3, 0, -3}, dy[4] = {-3, 0, 2, 0};
    // The offsets are taken from the orb centre (8, -19), so group B gives (11, -19). If the orb
    // is moved, this base point must move with it.
    c.setSecondary(8 + dx[group], -19 + dy[group]);
    return c.finish();
}

Picture paintLinkedFence(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    bool rain = t.name == "rainFence";
    c.cylinder(8, 9, 3, 1.8, 14, rain ? Material::Water : Material::Storm);
    if (rain)
    {
        // Drops fall three pixels per picture and wrap after 13 rows, which keeps them between y =
        // -4 and 8, on the post. For k = 2 in picture 4, 22 % 13 = 9 gives y = 5.
        for (int k = 0; k < 3; ++k)
            c.pixel(6 + k * 2, int(-4 + (f.number * 3 + k * 5) % 13), materialRamp(Material::Frost).at(0.9));
        c.sphere(8, -6, 3.5, 2.5, Material::Water, 0.2);
    }
    else
    {
        c.sphere(8, -7, 3, 3, Material::Metal, 0.1);
        if (f.number % 2) c.line(5, -9, 11, -5, materialRamp(Material::Frost).at(1.0));
        else c.line(5, -5, 11, -9, materialRamp(Material::Frost).at(1.0));
    }
    return c.finish();
}

Picture paintFenceShield(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    const Ramp& glow = materialRamp(Material::Glow);
    bool vertical = f.k0 == 'J';
    for (int y = vertical ? -16 : -20; y < (vertical ? 11 : 9); ++y)
        for (int x = vertical ? 7 : 0; x < (vertical ? 10 : 16); ++x)
        {
            // The wide wall fills half its pixels, and the half changes with each variant. The J
            // wall is only three pixels wide and stays solid.
            if (((x + y + f.variant) & 1) && !vertical) continue;
            // Adding two rows per variant moves the bright bands upward; the shade stays between
            // 0.4 and 0.9.
            double b = 0.4 + 0.5 * std::fabs(dsin((y + f.variant * 2) * 0.6 + x * 0.2));
            c.pixel(x, y, glow.at(b));
        }
    return c.finish();
}

} // namespace datagen
