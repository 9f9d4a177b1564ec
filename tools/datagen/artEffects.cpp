/// @file Missiles, bombs and effect pictures: balls, bolts, discs, shards, lightning,
/// explosions, sparks, influence icons and clouds. Effects put their hot spot at their
/// centre, where the program places them.
#include <algorithm>
#include <cmath>

#include "tools/datagen/art.h"
#include "tools/datagen/detmath.h"

namespace datagen {
namespace {

/// A canvas whose hot spot is the point (8, 5) of a one-tile footprint.
Canvas centred() { return art::anchored(8, 5); }

// Turns a compass heading, 0 up and clockwise, into an offset that callers add to the hot spot.
// The 0.69 shortens vertical distances for the slanted view: length 5 gives (5, 0) at 90 degrees
// but (0, 3.45) at 180. A negative length points backward.
Point headingStep(double degrees, double length)
{
    return {dsin(degrees * PI / 180) * length, -dcos(degrees * PI / 180) * length * 0.69};
}

} // namespace

Picture paintBlankMissile(const TypeSpec&, const FrameSpec& f)
{
    Canvas c = centred();
    c.sphere(8, 5, 3, 3, Material::Ember, 0.25 + 0.1 * f.number);
    c.pixel(7, 4, HIGHLIGHT_INDEX);
    return c.finish();
}

Picture paintBolt(const TypeSpec&, const FrameSpec& f)
{
    Canvas c = centred();
    double h = f.number * 22.5;
    // At 22.5 degrees per picture, sixteen pictures cover the circle. Picture 4 heads right, with
    // the tip at (13, 5) and the tail at (3, 5).
    Point tip = headingStep(h, 5), tail = headingStep(h, -5);
    c.line(8 + tail.x, 5 + tail.y, 8 + tip.x, 5 + tip.y, materialRamp(Material::Wood).at(0.5), 1.5);
    c.pixel(int(8 + tip.x), int(5 + tip.y), materialRamp(Material::Metal).at(0.9));
    // Headings 150 degrees either side of the flight direction point mostly backward, so the fins
    // sweep out behind the tail.
    Point fin = headingStep(h + 150, 2.5), fin2 = headingStep(h - 150, 2.5);
    c.line(8 + tail.x, 5 + tail.y, 8 + tail.x + fin.x, 5 + tail.y + fin.y, materialRamp(Material::Wind).at(0.8));
    c.line(8 + tail.x, 5 + tail.y, 8 + tail.x + fin2.x, 5 + tail.y + fin2.y, materialRamp(Material::Wind).at(0.8));
    return c.finish();
}

Picture paintSunDisc(const TypeSpec&, const FrameSpec& f)
{
    Canvas c = centred();
    double a = f.number * PI / 4;
    c.fillEllipse(8, 5, 4, 2.5, [&](int x, int y, double u, double v) {
        // Tripling the angle gives three bright spokes. Each picture turns them by 15 degrees, a
        // third of the phase step, so after eight pictures they have moved 120 degrees and look
        // the same.
        double spoke = dcos(datan2(v, u) * 3 + a);
        return Canvas::shade(materialRamp(Material::Fire), 0.55 + 0.35 * spoke - 0.2 * dhypot(u, v), x, y);
    });
    return c.finish();
}

Picture paintIceShard(const TypeSpec&, const FrameSpec& f)
{
    Canvas c = centred();
    double h = f.number * 45;
    Point tip = headingStep(h, 5), tail = headingStep(h, -4), side = headingStep(h + 90, 1.8);
    // The corners go round the kite as tip, side, tail, other side; another order would make the
    // edges cross. Picture 2 heads right, from (4, 5) to (13, 5).
    c.facet({{8 + tip.x, 5 + tip.y}, {8 + side.x, 5 + side.y}, {8 + tail.x, 5 + tail.y}, {8 - side.x, 5 - side.y}},
            Material::Frost, 0.75);
    return c.finish();
}

Picture paintBallLightning(const TypeSpec&, const FrameSpec& f)
{
    Canvas c = centred();
    c.sphere(8, 5, 4, 4, Material::Storm, 0.35);
    const Ramp& frost = materialRamp(Material::Frost);
    for (int k = 0; k < 4; ++k)
    {
        // The arms stand 90 degrees apart and turn 45 per picture, so the pictures alternate
        // between an upright and a diagonal cross.
        double a = f.number * PI / 4 + k * PI / 2;
        c.line(8, 5, 8 + dcos(a) * 6, 5 + dsin(a) * 4.5, frost.at(1.0));
    }
    c.pixel(8, 5, 195);
    return c.finish();
}

Picture paintSunFlyerBomb(const TypeSpec&, const FrameSpec& f)
{
    Canvas c = centred();
    if (f.k0 == 'A')
    {
        c.sphere(8, 5, 2.5, 3, Material::Ember, 0.2);
        c.pixel(8, 1 - f.variant % 2, materialRamp(Material::Fire).at(1.0));
    }
    else
    {
        double r = 2 + f.variant * 1.6;
        const Ramp& fire = materialRamp(Material::Fire);
        c.fillEllipse(8, 5, r, r * 0.75, [&](int x, int y, double u, double v) {
            double d = dhypot(u, v);
            // From variant 4, where the radius is 8.4, the middle is thinned to a checkerboard so
            // that the burst seems to hollow out as it spreads.
            if (f.variant >= 4 && d < 0.4 && ((x + y) & 1)) return TRANSPARENT_INDEX;
            return Canvas::shade(fire, 1.0 - d * 0.7 - f.variant * 0.06, x, y);
        });
    }
    return c.finish();
}

Picture paintLightning(const TypeSpec&, const FrameSpec& f)
{
    Canvas c = centred();
    Noise rng(uint32_t(f.number * 19 + 2));
    double x = 8, y = -30;
    // Each step goes down at least three rows, which is what ends the loop. The last segment may
    // run past y = 8, because the test comes before the step and not after it.
    while (y < 8)
    {
        double nx = x + (rng.unit() - 0.5) * 6, ny = y + 3 + rng.unit() * 3;
        // Within a segment this line goes first, one pixel to the right, so the main stroke below
        // covers it where the two meet.
        c.line(x + 1, y, nx + 1, ny, 85);
        c.line(x, y, nx, ny, 195);
        x = nx, y = ny;
    }
    return c.finish();
}

Picture paintAnim(const TypeSpec&, const FrameSpec& f)
{
    // A dust puff, a shattering burst, a small impact, an explosion, a splash; each
    // grows and fades over its frames. The hot spot is the centre of its base.
    Canvas c = art::anchored(8, 8);
    int n = f.variant;
    Noise rng(uint32_t(f.k0 * 31 + n));
    switch (f.k0)
    {
    case 'A':
        // The puff climbs one pixel per frame while it widens and dims; adding n to the parity
        // swaps the filled pixels each frame.
        c.fillEllipse(8, 7 - n, 2 + n, 1.5 + n * 0.7, [&](int x, int y, double, double) {
            return ((x + y + n) & 1) ? TRANSPARENT_INDEX : materialRamp(Material::Smoke).at(0.7 - 0.1 * n);
        });
        break;
    case 'B':
    case 'D':
    {
        // The frame count must match the length of the sequence, since t has to reach exactly 1 on
        // the last frame: n = 7 for B and n = 9 for D.
        int frames = f.k0 == 'B' ? 8 : 10;
        double t = double(n) / (frames - 1);
        // The square root makes the burst fast at first and slow later. B starts at radius 3, has
        // 6.5 by t = 0.25 and ends at 10.
        double r = (f.k0 == 'B' ? 10 : 14) * (0.3 + 0.7 * std::sqrt(t));
        const Ramp& fire = materialRamp(Material::Fire);
        const Ramp& smoke = materialRamp(Material::Smoke);
        // The centre rises with r, so the lower edge stays near the ground, at 8 + 0.2 * r, while
        // the ball grows upward.
        c.fillEllipse(8, 8 - r * 0.6, r, r * 0.8, [&](int x, int y, double u, double v) {
            double d = dhypot(u, v);
            // Past t = 0.6 pixels drop out at random, up to a chance of 0.6 on the last frame. The
            // fire core also shrinks, from 0.75 of the radius to 0.4, and smoke takes its place.
            if (t > 0.6 && rng.unit() < (t - 0.6) * 1.5) return TRANSPARENT_INDEX;
            if (d > 0.75 - 0.35 * t) return Canvas::shade(smoke, 0.3 + 0.5 * (1 - v), x, y);
            return Canvas::shade(fire, 1.0 - d - 0.4 * t, x, y);
        });
        if (f.k0 == 'B')
            for (int k = 0; k < 6; ++k)
            {
                // Fixed angles make each fragment fly straight outward as r grows, just outside
                // the ball.
                double a = k * PI / 3 + 0.3;
                c.pixel(int(8 + dcos(a) * r * 1.2), int(8 - r * 0.6 + dsin(a) * r), materialRamp(Material::Stone).at(0.4));
            }
        break;
    }
    case 'C':
    {
        const Ramp& frost = materialRamp(Material::Frost);
        for (int k = 0; k < 6; ++k)
        {
            double a = k * PI / 3;
            double r = 1 + n * 1.2;
            c.pixel(int(8 + dcos(a) * r), int(6 + dsin(a) * r * 0.7), frost.at(1.0 - n * 0.12));
        }
        break;
    }
    default:
    {
        const Ramp& water = materialRamp(Material::Water);
        for (int k = 0; k < 7; ++k)
        {
            double x = 8 + (k - 3) * (1 + n * 0.6);
            // The arc's height grows linearly while the n * n term pulls it down. The middle drop
            // is at y = 6 for n = 0, peaks at 3.75 for n = 3 and is back at 6 for n = 6.
            double y = 8 - dsin(PI * (k + 0.5) / 7) * (2 + n * 1.5) + n * n * 0.25;
            c.pixel(int(x), int(y), water.at(0.9 - n * 0.1));
        }
        break;
    }
    }
    return c.finish();
}

Picture paintFlare(const TypeSpec&, const FrameSpec& f)
{
    Canvas c = centred();
    int n = f.number;
    bool power = f.k0 == 'B';
    const Ramp& ramp = materialRamp(power ? Material::Glow : Material::Frost);
    // The arms go 1, 2, 3, 4, 4, 3, 2, 1 over pictures 0 to 7.
    int r = n < 4 ? n + 1 : 8 - n;
    c.line(8 - r, 5, 8 + r, 5, ramp.at(0.8));
    c.line(8, 5 - r, 8, 5 + r, ramp.at(0.8));
    // With r = 1 the four diagonal pixels would all land on the centre, so they start at r = 2.
    if (power && r > 1)
    {
        c.pixel(8 - r + 1, 5 - r + 1, ramp.at(0.6)), c.pixel(8 + r - 1, 5 + r - 1, ramp.at(0.6));
        c.pixel(8 - r + 1, 5 + r - 1, ramp.at(0.6)), c.pixel(8 + r - 1, 5 - r + 1, ramp.at(0.6));
    }
    c.pixel(8, 5, HIGHLIGHT_INDEX);
    return c.finish();
}

Picture paintManabolt(const TypeSpec&, const FrameSpec& f)
{
    // An orb of its weather circled by a spark.
    static const Material byTheme[4] = {Material::Wind, Material::Water, Material::Storm, Material::Gold};
    Canvas c = centred();
    int theme = f.k0 - 'A';
    // The clamp keeps the table index valid for a letter outside A to D.
    c.sphere(8, 5, 4, 4, byTheme[std::clamp(theme, 0, 3)], 0.15);
    double a = f.variant * PI / 3;
    c.pixel(int(8 + dcos(a) * 5.5), int(5 + dsin(a) * 5.5), HIGHLIGHT_INDEX);
    return c.finish();
}

Picture paintBomb(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    // This pose ignores the bomb's type and returns early, so it gets neither the body, the fuse
    // nor the outline.
    if (f.pose == "stunned")
    {
        // Drawn over a paralysed squid: a ring of sparks above it.
        c.setAnchor(8, 11);
        const Ramp& glow = materialRamp(Material::Glow);
        for (int k = 0; k < 8; ++k)
        {
            double a = k * PI / 4;
            c.pixel(int(4 + dcos(a) * 5), int(-8 + dsin(a) * 2.5), glow.at(k % 2 ? 0.6 : 1.0));
        }
        return c.finish();
    }
    struct Look { const char* name; Material body; };
    static const Look looks[] = {
        {"bombExplodeSmall", Material::Metal}, {"bombExplodeMedium", Material::Ember},
        {"bombExplodeLarge", Material::Shadow}, {"bombHeal", Material::Leaf},
        {"bombInvisible", Material::Frost}, {"bombParalyze", Material::Gold},
        {"bombHardener", Material::Stone}, {"bombTreason", Material::Storm},
        {"bombSpecialOne", Material::Fire}};
    // Stays in use when no table entry matches the type name.
    Material body = Material::Metal;
    for (const Look& l : looks)
        if (t.name == l.name) body = l.body;
    double size = t.name == "bombExplodeLarge" || t.name == "bombSpecialOne" ? 4.5 : t.name == "bombExplodeSmall" ? 3 : 3.8;
    // Raising the centre by the radius rests every bomb on y = 8, whatever its size.
    c.sphere(8, 8 - size, size, size, body, body == Material::Shadow ? 0.3 : 0.05);
    // The fuse; its spark runs along it over the six frames.
    const Ramp& wood = materialRamp(Material::Wood);
    double fx = 8 + size * 0.6, fy = 8 - 2 * size;
    c.line(fx, fy, fx + 3, fy - 3, wood.at(0.7));
    // The spark starts at the free end of the fuse and moves toward the body. At variant 3 it is
    // halfway; at variant 5 it has covered five sixths, so it does not quite reach the bomb.
    double s = f.variant / 6.0;
    c.pixel(int(fx + 3 - 3 * s), int(fy - 3 + 3 * s), materialRamp(Material::Fire).at(1.0));
    if (t.name == "bombSpecialOne")
        c.pixel(7, int(8 - size), materialRamp(Material::Storm).at(0.2));
    // Comes last so that the outline takes in the body, fuse and spark together.
    c.outline(materialRamp(Material::Shadow).at(0.0));
    return c.finish();
}

Picture paintCloud(const TypeSpec&, const FrameSpec& f)
{
    Canvas c = centred();
    Noise rng(uint32_t(f.number + 77));
    for (int k = 0; k < 5; ++k)
    {
        double x = 8 + (rng.unit() - 0.5) * 18, y = 5 + (rng.unit() - 0.5) * 6;
        double r = 4 + rng.unit() * 4;
        // Later puffs cover earlier ones. Each is darker below than above, 0.35 at v = 1 against
        // 0.55 at v = -1, which keeps the overlapping puffs distinct.
        c.fillEllipse(x, y, r, r * 0.7, [&](int px, int py, double u, double v) {
            return Canvas::shade(materialRamp(Material::Sky), 0.95 - 0.4 * v * v - 0.2 * std::max(0.0, v), px, py);
        });
    }
    return c.finish();
}

} // namespace datagen
