/// @file The people and carriers: dwellers, the priest, the walkers, the bulf and the
/// balloons, with their walking and praying pictures.
#include <algorithm>
#include <cmath>

#include "tools/datagen/art.h"
#include "tools/datagen/detmath.h"

namespace datagen {
namespace {

/// Screen step of an octant direction (0 north, clockwise).
Point octant(int d)
{
    // Diagonals use 0.7 on both axes, so a diagonal step is about as long as a straight one before
    // the vertical squash.
    static const double dx[8] = {0, 0.7, 1, 0.7, 0, -0.7, -1, -0.7};
    static const double dy[8] = {-1, -0.7, 0, 0.7, 1, 0.7, 0, -0.7};
    // The mask wraps any direction into the table: 8 reads entry 0 and -1 reads entry 7. The 0.69
    // shortens vertical steps to about the 11:16 shape of a tile, so south comes out as (0, 0.69).
    return {dx[d & 7], dy[d & 7] * 0.69};
}

/// A small standing figure with its feet at (x, y): robe, head, legs that step.
void figure(Canvas& c, double x, double y, int dir, int step, Material robe, double size, bool staff)
{
    // All offsets scale with size and grow upward from the feet, so a caller moves or resizes the
    // figure without touching the proportions.
    Point o = octant(dir);
    // The swing runs 0, +, 0, - over four steps, so the eight pictures of one direction hold two
    // full strides and the eighth leads back into the first.
    double swing = dsin(step * PI / 2) * 1.5 * size;
    const Ramp& skin = materialRamp(Material::Skin);
    // Legs, then the robe, then the head turned toward the direction.
    c.rod(x - 1.5 * size, y - 3 * size, x - 1.5 * size + swing * o.x, y + swing * o.y * 0.5, 1.6 * size, Material::Cloth, -0.2);
    // This leg takes the opposite sign of the swing, which makes the two legs scissor. Step 0 puts
    // both straight down, which is why the idle poses pass 0.
    c.rod(x + 1.5 * size, y - 3 * size, x + 1.5 * size - swing * o.x, y - swing * o.y * 0.5, 1.6 * size, Material::Cloth, -0.2);
    c.facet({{x - 3.5 * size, y - 2 * size}, {x - 2 * size, y - 10 * size}, {x + 2 * size, y - 10 * size}, {x + 3.5 * size, y - 2 * size}},
            robe, 0.5);
    // Repaints the left half of the robe brighter, matching the light from the upper left. It must
    // follow the full robe, which would otherwise cover it.
    c.facet({{x - 3.5 * size, y - 2 * size}, {x - 2 * size, y - 10 * size}, {x, y - 10 * size}, {x - 0.5 * size, y - 2 * size}}, robe, 0.75);
    double hx = x + o.x * size, hy = y - 12 * size;
    c.sphere(hx, hy, 2.4 * size, 2.4 * size, Material::Skin);
    if (o.y < 0.3) c.pixel(int(hx + o.x * 1.5 * size), int(hy), skin.at(0.0)); // the eyes toward the viewer side
    if (staff)
    {
        // The staff shifts with the facing but stays vertical and ignores the step, so it does not
        // swing with the legs.
        double sx = x + 4 * size + o.x * size;
        c.rod(sx, y, sx, y - 15 * size, 1.4 * size, Material::Wood);
        c.sphere(sx, y - 16 * size, 1.6 * size, 1.6 * size, Material::Gold, 0.15);
    }
}

} // namespace

Picture paintDude(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    // The fall pose is a fixed lying shape that ignores the picture number, so it returns before
    // any direction is worked out.
    if (f.pose == "fall")
    {
        c.facet({{3, 7}, {13, 5}, {13, 8}, {3, 10}}, Material::Cloth, 0.5);
        c.sphere(14, 5, 2, 2, Material::Skin);
        return c.finish();
    }
    // Walking pictures come in runs of eight per octant: number 21 gives direction 2 (east) and
    // step 5. Idle has no direction of its own and faces south, toward the viewer.
    int dir = f.pose == "idle" ? 4 : f.number / 8;
    figure(c, 8, 9, dir, f.pose == "idle" ? 0 : f.number % 8, Material::Cloth, 0.55, false);
    return c.finish();
}

Picture paintPriest(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    const double s = 0.8;
    // Uses the same numbering as the dweller, eight steps per octant, but with a larger figure
    // that carries the staff.
    if (f.pose == "walk") figure(c, 8, 9, f.number / 8, f.number % 8, Material::Team, s, true);
    else if (f.pose == "idle") figure(c, 8, 9, 4, 0, Material::Team, s, true);
    else if (f.pose == "settled")
    {
        c.facet({{3, 9}, {5, 3}, {11, 3}, {13, 9}}, Material::Team, 0.55);
        c.sphere(8, 1, 2.2, 2.2, Material::Skin);
    }
    else if (f.pose == "fall" || f.pose == "lying")
    {
        // While falling, the upper left corner of the robe is raised four pixels, from 9 to 5;
        // lying flat it rests at 9.
        double tilt = f.pose == "fall" ? 4 : 0;
        // Odd pictures of the lying pose lift the chest and head by 0.4 pixel, so alternating
        // pictures look like breathing.
        double breathe = f.pose == "lying" ? 0.4 * (f.number % 2) : 0;
        c.facet({{1, 9 - tilt}, {12, 7 - breathe}, {13, 10}, {2, 11}}, Material::Team, 0.55);
        c.sphere(14, 7 - breathe, 2.2, 2.2, Material::Skin);
        c.rod(0, 11, 12, 11, 1.2, Material::Wood);
    }
    else
    {
        // Prayers: arms raised, a halo that grows over the sixteen pictures; each of the
        // five prayers has its own colour of light.
        int prayer = f.pose.back() - '0';
        // Indexed by the last character of the pose name. Every pose not matched above ends up
        // here, so the name must not be empty; a character outside '0' to '4' is clamped to the
        // nearer end of this table.
        static const Material light[5] = {Material::Frost, Material::Glow, Material::Wind, Material::Storm, Material::Fire};
        figure(c, 8, 9, 4, 0, Material::Team, s, false);
        // The arms rise during the first four pictures and then stay up: picture 2 has lift 0.5
        // and hands at y -1.5, and from picture 4 on they stay at y -4.
        double lift = std::min(1.0, f.number / 4.0);
        c.rod(5, 1, 3, 1 - 5 * lift, 1.5, Material::Skin);
        c.rod(11, 1, 13, 1 - 5 * lift, 1.5, Material::Skin);
        // The radius grows from 2 at picture 0 to 8.75 at picture 15.
        double r = 2 + f.number * 0.45;
        const Ramp& ramp = materialRamp(light[std::clamp(prayer, 0, 4)]);
        // Only the outer ring, from 0.7 of the radius, is painted, and only on every other pixel.
        // Adding the picture number flips that checkerboard each time, so the light shimmers.
        // Skipped pixels keep the figure beneath visible.
        c.fillEllipse(8, -4, r, r * 0.8, [&](int x, int y, double u, double v) {
            double d = dhypot(u, v);
            if (d < 0.7 || ((x + y + f.number) & 1)) return TRANSPARENT_INDEX;
            return ramp.at(0.5 + 0.5 * (1 - d));
        });
    }
    return c.finish();
}

Picture paintSunWalker(const TypeSpec& t, const FrameSpec& f)
{
    // A stone golem with a team-coloured core; groups face the eight octants.
    Canvas c = art::canvasFor(t);
    int dir = f.number / 8, step = f.number % 8;
    Point o = octant(dir);
    // Only steps 1 and 2 move the legs, in opposite ways, and only step 1 lifts the body by a
    // pixel; the other steps show the golem standing.
    double bob = step == 1 ? -1 : 0;
    double swing = (step == 1 ? 2 : step == 2 ? -2 : 0);
    c.rod(5, 4, 5 + swing * o.x, 10, 3, Material::Gold, -0.2);
    c.rod(11, 4, 11 - swing * o.x, 10, 3, Material::Gold, -0.2);
    // Painted after the legs so the body hides their upper ends. With height 8 the front face
    // spans y -4 to 4 and the top face y -8 to -4, before the bob.
    c.box(3, 0 + bob, 13, 4 + bob, 8, Material::Gold);
    c.sphere(8 + o.x * 1.5, -6 + bob + o.y, 2.5, 2, Material::Team, 0.1);
    c.sphere(8 + o.x, -11 + bob, 3, 2.5, Material::Gold, 0.05);
    // The rim recolours the border of whatever is already painted, so it has to come after the
    // last solid.
    c.outline(materialRamp(Material::Gold).darkest());
    return c.finish();
}

Picture paintWindWalker(const TypeSpec& t, const FrameSpec& f)
{
    // A long-legged sand strider in the wind walker's own colours (which take the owner's
    // colour); 0..15 walk up, left, down and right, 16..34 turn.
    Canvas c = art::canvasFor(t);
    double heading;
    int step = 0;
    // Nineteen pictures share the full circle, each taken at the middle of its slice. Number 0
    // gives about 350.5 degrees and each later one turns some 18.9 degrees further anticlockwise.
    if (f.pose == "turn") heading = 360.0 * (1.0 - (f.number + 0.5) / 19.0);
    else
    {
        // Headings are degrees clockwise from north, so the groups read north, west, south, east.
        // Number 20 is group 1, west, at step 4; numbers past the last group stay in it.
        static const double byGroup[4] = {0, 270, 180, 90};
        heading = byGroup[std::clamp(f.number / 16, 0, 3)];
        step = f.number % 16;
    }
    double hx = dsin(heading * PI / 180), hy = -dcos(heading * PI / 180) * 0.69;
    double swing = dsin(step * PI / 2) * 3;
    for (int leg = -1; leg <= 1; leg += 2)
    {
        // Knees spread with the view: walking north or south puts them about 4.3 pixels to either
        // side, while sideways they nearly overlap at 1.5.
        double kx = 8 + leg * 4 * std::fabs(hy) + leg * 1.5, ky = -6;
        // Multiplying by the leg's sign sends the two feet in opposite directions along the
        // heading.
        double fx = kx + hx * swing * leg, fy = 9 + hy * swing * leg;
        c.rod(8, -9, kx, ky, 2, Material::WindWalker, -0.1);
        c.rod(kx, ky, fx, fy, 1.6, Material::WindWalker, -0.2);
    }
    c.sphere(8, -11, 5, 3.5, Material::WindWalker, 0.1);
    c.fillPolygon({{8 + hx * 3, -13 + hy * 3}, {8 - hx * 6 - 2, -24}, {8 - hx * 6 + 2, -22}}, materialRamp(Material::WindWalker).at(0.9));
    c.outline(materialRamp(Material::WindWalker).darkest());
    return c.finish();
}

Picture paintRainWalker(const TypeSpec& t, const FrameSpec& f)
{
    // A floating water spirit; it bobs, and its tentacles trail behind its motion.
    Canvas c = art::canvasFor(t);
    bool sideways = f.k0 == 'A';
    // Six variants make one full cycle, so variant 6 would repeat variant 0.
    double bob = dsin(f.variant * PI / 3) * 1.2;
    for (int k = 0; k < 4; ++k)
    {
        double x = 4.5 + k * 2.3;
        // Adding k shifts the phase by one radian per tentacle, so the sway runs along the row as
        // a wave. Sideways motion sways more than twice as far.
        double sway = dsin(f.variant * PI / 3 + k) * (sideways ? 2 : 0.8);
        c.rod(x, -2 + bob, x + sway, 6 + bob + (k % 2), 1.5, Material::Team, -0.1);
    }
    c.sphere(8, -5 + bob, 6, 4.5, Material::Water, 0.1);
    c.pixel(6, -7 + int(bob), HIGHLIGHT_INDEX);
    // The shadow leaves out the bob and so stays on the ground while the spirit moves above it.
    c.fillEllipse(8, 9, 4, 1.2, materialRamp(Material::Shadow).at(0.5));
    return c.finish();
}

Picture paintBulf(const TypeSpec& t, const FrameSpec& f)
{
    // A heavy horned beast; groups A..D walk north, east, south, west; E and F show the
    // headings of a turn (k x 45 degrees).
    Canvas c = art::canvasFor(t);
    double heading;
    int step = 0;
    // The remainder wraps a full turn back to north: variant 8 gives 360, which becomes 0.
    if (f.pose == "turn") heading = std::fmod(f.variant * 45.0, 360.0);
    else heading = (f.number / 16) * 90.0, step = f.number % 16;
    double hx = dsin(heading * PI / 180), hy = -dcos(heading * PI / 180) * 0.69;
    double gait = dsin(step * PI / 4) * 1.5;
    for (int k = 0; k < 4; ++k)
    {
        // Legs 0 and 1 are the front pair and 2 and 3 the rear pair; odd ones lie on the other
        // flank.
        double along = (k < 2 ? 4 : -4), across = (k % 2 ? 3 : -3);
        // Rotates the leg's place into the heading, with (-hy, hx) as the sideways axis. The
        // factor 1.4 roughly undoes the 0.69 squash in hy, so the beast keeps its width when seen
        // from front or back.
        double lx = 8 + hx * along - hy * across * 1.4, ly = 6 + hy * along + hx * across * 0.5;
        // Diagonally opposite legs move together and against the other pair, as in a trot.
        double g = (k == 0 || k == 3) ? gait : -gait;
        c.rod(lx, ly - 5, lx + hx * g, ly + 3 + hy * g, 2.5, Material::Storm, -0.25);
    }
    c.sphere(8, 0, 8, 5, Material::Storm, 0.05);
    c.sphere(8 - hx * 2, -2, 5, 3, Material::Team, -0.05); // the owner's colour on its back
    // The head sits eight pixels ahead of the body centre: heading east it lands at (16, -2).
    double headX = 8 + hx * 8, headY = 0 + hy * 8 - 2;
    c.sphere(headX, headY, 3.5, 3, Material::Storm, 0.1);
    c.rod(headX - 2, headY - 2, headX - 4, headY - 5, 1.5, Material::Cloth, 0.3);
    c.rod(headX + 2, headY - 2, headX + 4, headY - 5, 1.5, Material::Cloth, 0.3);
    c.outline(materialRamp(Material::Storm).darkest());
    return c.finish();
}

Picture paintBalloon(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    Material envelope = t.name == "sunBalloon" ? Material::BalloonSun
                        : t.name == "windBalloon" ? Material::BalloonWind : Material::Water;
    // Basket, ropes and envelope all add this same bob, so the balloon moves as one piece over a
    // cycle of four variants.
    double bob = dsin(f.variant * PI / 2) * 0.8;
    // Basket, ropes, envelope; the rain balloon has team stripes and rains when idle.
    c.box(5, 5 + bob, 11, 9 + bob, 3, Material::Wood);
    const Ramp& rope = materialRamp(Material::Cloth);
    c.line(5, 3 + bob, 3, -6 + bob, rope.at(0.3));
    c.line(11, 3 + bob, 13, -6 + bob, rope.at(0.3));
    c.sphere(8, -14 + bob, 8, 9, envelope, 0.05);
    if (t.name == "rainBalloon")
    {
        const Ramp& team = materialRamp(Material::Team);
        // Stripes go only onto pixels that are already opaque, so they follow the round edge of
        // the envelope and must be painted after it.
        for (int y = -22; y <= -6; ++y)
            for (int x = 0; x < 16; ++x)
                if (c.opaque(x, y + int(bob)) && (x == 5 || x == 10)) c.pixel(x, y + int(bob), team.at(0.6));
        if (f.k0 == 'B')
            for (int k = 0; k < 3; ++k)
                c.pixel(4 + k * 4, int(12 + (f.variant * 2 + k * 3) % 6), materialRamp(Material::Frost).at(0.8));
    }
    else if (t.name == "sunBalloon")
    {
        // Burner flame that flickers.
        c.fillEllipse(8, 3 + bob, 1.5, 1.5 + (f.variant % 2), materialRamp(Material::Fire).at(0.9));
    }
    else
    {
        // Wind balloon: a sail fin.
        c.facet({{14, -16 + bob}, {20, -12 + bob}, {14, -8 + bob}}, envelope, 0.7);
    }
    c.outline(materialRamp(Material::Shadow).at(0.9));
    return c.finish();
}

Picture paintTeleportEffect(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    // The seed depends on the picture number alone, so each picture gets its own sparks and every
    // run repeats them exactly.
    Noise rng(uint32_t(f.number * 13 + 5));
    const Ramp& frost = materialRamp(Material::Frost);
    for (int k = 0; k < 14; ++k)
    {
        // Sparks fall in x 3 to 13 and y -16 to 9, a column rising from the ground.
        int x = 3 + rng.below(11), y = 9 - rng.below(26);
        c.pixel(x, y, frost.at(0.5 + rng.unit() * 0.5));
    }
    c.fillEllipse(8, 9, 6, 2, frost.at(0.4 + 0.05 * f.number));
    return c.finish();
}

Picture paintMog(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    c.rod(3, 9, 3, -4, 3, Material::Stone);
    c.rod(13, 9, 13, -4, 3, Material::Stone);
    c.rod(2, -5, 14, -5, 3, Material::Stone, 0.1);
    const Ramp& frost = materialRamp(Material::Frost);
    c.fillEllipse(8, 2, 4, 5.5, [&](int x, int y, double u, double v) {
        // Doubling the angle gives two spiral arms and hides the jump where the arctangent wraps.
        // A quarter turn thus becomes half a wave, so light and dark swap from one picture to the
        // next.
        double a = datan2(v, u) + f.number * PI / 2;
        return frost.at(0.4 + 0.4 * dsin(a * 2 + dhypot(u, v) * 5));
    });
    return c.finish();
}

Picture paintForceField(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    const Ramp& frost = materialRamp(Material::Frost);
    c.fillEllipse(8, 2, 9, 12, [&](int x, int y, double u, double v) {
        double r = dhypot(u, v);
        // Inside the rim one pixel in eleven lights up along slanted rows, and the picture number
        // shifts them. Negative coordinates are fine, since a remainder of zero does not depend on
        // the sign.
        if (r < 0.82) return (x * 3 + y * 5 + f.number) % 11 == 0 ? frost.at(0.9) : TRANSPARENT_INDEX;
        return ((x + y + f.number) & 1) ? frost.at(0.7) : TRANSPARENT_INDEX;
    });
    return c.finish();
}

} // namespace datagen
