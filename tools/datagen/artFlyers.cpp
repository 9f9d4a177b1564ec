/// @file Flyers and the aviaries that raise them: the burning sun bird, the whirlwind,
/// the storm jelly, and the nest, the mill and the cloud pool.
#include <algorithm>
#include <cmath>

#include "tools/datagen/art.h"
#include "tools/datagen/detmath.h"

namespace datagen {
namespace {

constexpr double CX = 24, CY = 20;

void sunBird(Canvas& c, double x, double y, int beat, double size)
{
    double lift = dsin(beat * PI / 4) * 5 * size;
    for (int side = -1; side <= 1; side += 2)
    {
        c.facet({{x, y}, {x + side * 10 * size, y - lift - 2 * size}, {x + side * 12 * size, y - lift + 1 * size},
                 {x + side * 3 * size, y + 3 * size}},
                Material::Fire, 0.55 + 0.2 * side * -1);
        c.pixel(int(x + side * 11 * size), int(y - lift), materialRamp(Material::Team).at(0.7));
    }
    c.sphere(x, y + 1 * size, 3.5 * size, 2.5 * size, Material::Gold, 0.1);
    c.sphere(x, y - 3 * size, 2 * size, 2 * size, Material::Fire, 0.2);
    c.rod(x, y + 3 * size, x, y + 7 * size, 2 * size, Material::Ember);
}

} // namespace

Picture paintSunFlyer(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    sunBird(c, 8, -6, f.number, 1.0);
    return c.finish();
}

Picture paintWindFlyer(const TypeSpec& t, const FrameSpec& f)
{
    // A funnel of wind; frames 13..21 grow it from a wisp.
    Canvas c = art::canvasFor(t);
    double size = f.k0 == 'B' ? 0.3 + 0.7 * (f.variant + 1) / 9.0 : 1.0;
    int spin = f.k0 == 'B' ? f.variant : f.number;
    const Ramp& wind = materialRamp(Material::Wind);
    for (int y = 0; y < int(30 * size); ++y)
    {
        double r = (2 + y * 0.35) * size + 1;
        double sway = dsin(y * 0.25 + spin * 0.5) * 2 * size;
        for (int k = 0; k < 3; ++k)
        {
            double a = spin * 0.9 + y * 0.45 + k * 2.1;
            double x = 8 + sway + dcos(a) * r;
            c.pixel(int(x), int(9 - y), wind.at(0.45 + 0.5 * dsin(a)));
        }
    }
    return c.finish();
}

Picture paintRainFlyer(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    double pulse = dsin(f.number * PI / 4);
    for (int k = 0; k < 5; ++k)
    {
        double x = 3.5 + k * 2.3, sway = dsin(f.number * 0.8 + k) * 1.5;
        c.rod(x, -6, x + sway, 4 + (k % 2) * 2, 1.3, Material::Team, -0.1);
    }
    c.sphere(8, -9, 7 + pulse * 0.6, 5, Material::Water, 0.15);
    if (f.number == 6) c.line(8, -4, 8, 8, 195); // the strike
    c.pixel(6, -11, HIGHLIGHT_INDEX);
    return c.finish();
}

Picture paintSunAviary(const TypeSpec& t, const FrameSpec& f)
{
    // A round nest tower whose dome opens in eight petals (frames 0..10); frames 11..26
    // are the bird rising out of the opening dome; 27..30 the bird beating
    // its wings in the open nest.
    Canvas c = art::canvasFor(t);
    int n = f.number;
    auto nest = [&](double open) {
        double top = art::plinth(c, CX, CY, 20, 10, 4);
        c.cylinder(CX, top, 12, 6, 14, Material::Stone);
        double domeY = top - 14;
        for (int k = 0; k < 8; ++k)
        {
            double a = k * PI / 4;
            double fold = open * 1.1;
            double px = CX + dcos(a) * 12, py = domeY + dsin(a) * 6;
            double tx = CX + dcos(a) * (3 + 10 * fold), ty = domeY - 10 * (1 - fold) + dsin(a) * 3 * (1 + fold);
            c.facet({{px - 3 * dsin(a), py + 1.5 * dcos(a)}, {px + 3 * dsin(a), py - 1.5 * dcos(a)}, {tx, ty}},
                    Material::Gold, 0.5 + 0.3 * dcos(a - 3.9));
        }
        return domeY;
    };
    if (n <= 10)
        nest(n / 10.0);
    else if (n <= 26)
    {
        // The bird rising out of the dome it is drawn over (frame - 9, or 10).
        double domeY = nest(n <= 19 ? (n - 9) / 10.0 : 1.0);
        double rise = n <= 19 ? (n - 10) * 1.5 : 14 + (n - 20) * 3.0;
        sunBird(c, CX, domeY - 2 - rise, n, 0.9);
    }
    else
    {
        double domeY = nest(1.0);
        sunBird(c, CX, domeY - 3, n - 27, 0.9);
    }
    return c.finish();
}

Picture paintWindAviary(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    double top = art::plinth(c, CX, CY, 20, 10, 4);
    c.cone(CX, top, 9, 5, 22, Material::Wood, -0.05);
    double hub = top - 20;
    for (int blade = 0; blade < 4; ++blade)
    {
        double a = blade * PI / 2 + f.number * PI / 12;
        double ex = CX + dcos(a) * 15, ey = hub + dsin(a) * 10;
        c.rod(CX, hub, ex, ey, 1.5, Material::Wood);
        c.facet({{CX + dcos(a) * 4, hub + dsin(a) * 3}, {ex, ey}, {ex - dsin(a) * 4, ey + dcos(a) * 2.5}},
                Material::Wind, 0.6 + 0.2 * dcos(a - 3.9));
    }
    c.sphere(CX, hub, 2.5, 2.5, Material::Team, 0.1);
    c.setSecondary(int(CX), int(hub - 3));
    return c.finish();
}

Picture paintRainAviary(const TypeSpec& t, const FrameSpec& f)
{
    // A cloud pool in a stone ring; the storm jelly rises out of it over twelve frames.
    Canvas c = art::canvasFor(t);
    double top = art::plinth(c, CX, CY, 20, 10, 6);
    c.fillEllipse(CX, top, 15, 7, [&](int x, int y, double u, double v) {
        return Canvas::shade(materialRamp(Material::Water), 0.45 + 0.3 * dsin(u * 5 + f.number) * 0.5 - 0.2 * v, x, y);
    });
    double rise = f.number * 2.0;
    double size = 0.3 + f.number / 16.0;
    for (int k = 0; k < 4; ++k)
        c.rod(CX - 4 * size + k * 2.6 * size, top - rise, CX - 4 * size + k * 2.6 * size, top - rise + 7 * size, 1.3,
              Material::Team, -0.1);
    c.sphere(CX, top - rise - 2 * size, 7 * size, 5 * size, Material::Water, 0.15);
    return c.finish();
}

} // namespace datagen
