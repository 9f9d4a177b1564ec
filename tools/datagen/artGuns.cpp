/// @file The guns: the sun disc thrower, the wind crossbow, the thunder coil, the sun
/// mortar and the ice and thunder cannons, each on its plinth.
#include <algorithm>
#include <cmath>

#include "tools/datagen/art.h"
#include "tools/datagen/detmath.h"

namespace datagen {
namespace {

constexpr double CX = 24, CY = 20; // centre of a 3 x 3 piece's plinth

double rad(double degrees) { return degrees * PI / 180; }

/// A compass bearing (0 north, clockwise) as a screen step: south is foreshortened.
Point bearingStep(double degrees, double length)
{
    return {dsin(rad(degrees)) * length, -dcos(rad(degrees)) * length * 0.69};
}

/// Screen offset of a barrel direction given as east, south and up components.
Point project(double east, double south, double up, double length)
{
    return {east * length, (south * 0.69 - up) * length};
}

/// The secondary point of a cannon's first frame of a facing (0 north .. 3 west): the
/// ground under its muzzle, on the footprint's middle line, where its line of fire
/// starts; the other frames keep the muzzle as drawn, where the shot leaves.
void setGroundMuzzle(Canvas& c, int quarter, double length)
{
    const double east = dsin(rad(quarter * 90)), north = dcos(rad(quarter * 90));
    const double ox = c.footW() / 2.0, oy = c.footH() / 2.0;
    c.setSecondary(int(std::lround(ox + east * length)), int(std::lround(oy - north * length * TILE_H / TILE_W)));
}

void muzzleFlash(Canvas& c, double x, double y, double size)
{
    const Ramp& fire = materialRamp(Material::Fire);
    c.fillEllipse(x, y, size, size * 0.8, [&](int px, int py, double u, double v) {
        return Canvas::shade(fire, 1.0 - dhypot(u, v) * 0.8, px, py);
    });
}

} // namespace

Picture paintSunArcher(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    const double pivotX = CX, pivotY = 0;
    // The tower; the arm frames draw it too, so that each frame is a whole picture
    // whether or not the tower is drawn under it.
    double top = art::plinth(c, CX, CY, 20, 10, 5);
    c.cylinder(CX, top, 7, 4, top - pivotY - 2, Material::Gold);
    c.cylinder(CX, pivotY + 3, 8.5, 4.5, 3, Material::Gold, 0.1);
    art::pennant(c, CX + 10, top + 1, 14, 0);
    c.outline(materialRamp(Material::Gold).darkest());
    if (f.pose == "tower") return c.finish();
    // Arm frames: frame k points at the bearing 360 - 22.5 k; the sprung arm lags two
    // steps behind its hand and glows with the tension.
    int k = f.number % 16;
    bool sprung = f.number >= 16;
    double hand = 360 - 22.5 * k;
    double armBase = sprung ? hand + 45 : hand;
    Point mid = bearingStep(armBase, 8);
    Point tip = bearingStep(hand, 15);
    double mx = pivotX + mid.x, my = pivotY + mid.y;
    double hx = pivotX + tip.x, hy = pivotY + tip.y - 2;
    c.rod(pivotX, pivotY, mx, my, 3, Material::Metal);
    c.rod(mx, my, hx, hy, 2.5, sprung ? Material::Ember : Material::Metal, sprung ? 0.1 : 0);
    c.sphere(pivotX, pivotY, 2.5, 2, Material::Gold, 0.1);
    c.fillEllipse(hx, hy, 2.5, 1.8, materialRamp(Material::Metal).at(0.3));
    c.setSecondary(int(std::lround(hx)), int(std::lround(hy)));
    return c.finish();
}

Picture paintWindArcher(const TypeSpec& t, const FrameSpec& f)
{
    static const int headings[20] = {0, 21, 35, 52, 71, 86, 97, 115, 121, 148,
                                     180, 205, 237, 256, 272, 282, 291, 314, 328, 345};
    Canvas c = art::canvasFor(t);
    int h = f.number / 8, s = f.number % 8;
    double heading = headings[std::clamp(h, 0, 19)];
    double top = art::plinth(c, CX, CY, 20, 10, 4);
    c.cylinder(CX, top, 4, 2.5, 8, Material::Wood);
    double ay = top - 9;
    Point front = bearingStep(heading, 13), back = bearingStep(heading, -9);
    Point side = bearingStep(heading + 90, 9);
    double fx = CX + front.x, fy = ay + front.y;
    // Stock, then the bow across its front end, then the string drawn back by the state.
    bool farSide = dcos(rad(heading)) > 0; // pointing away: draw the bow first
    auto bow = [&]() {
        c.rod(fx - side.x, fy - side.y, fx, fy - 1, 2, Material::Wind, 0.1);
        c.rod(fx, fy - 1, fx + side.x, fy + side.y, 2, Material::Wind, 0.1);
    };
    if (farSide) bow();
    c.rod(CX + back.x, ay + back.y, fx, fy, 3, Material::Wood);
    double pull = 1.0 - s / 4.0; // 0 loaded (drawn back), 4 released
    Point string = bearingStep(heading, 13 - 9 * pull);
    const Ramp& cloth = materialRamp(Material::Cloth);
    c.line(fx - side.x, fy - side.y, CX + string.x, ay + string.y, cloth.at(0.9));
    c.line(fx + side.x, fy + side.y, CX + string.x, ay + string.y, cloth.at(0.9));
    if (!farSide) bow();
    c.setSecondary(int(std::lround(fx)), int(std::lround(fy)));
    return c.finish();
}

Picture paintThunderArcher(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    double top = art::plinth(c, CX, CY, 20, 10, 4);
    for (int ring = 0; ring < 4; ++ring)
        c.cylinder(CX, top - ring * 5, 6 - ring, 3 - ring * 0.5, 4, ring % 2 ? Material::Metal : Material::Storm);
    double tipY = top - 24;
    c.sphere(CX, tipY, 4.5, 4, Material::Storm, 0.15);
    Noise rng(uint32_t(f.number * 31 + 1));
    const Ramp& frost = materialRamp(Material::Frost);
    for (int k = 0; k < 3; ++k)
    {
        double a = rng.unit() * 2 * PI;
        double x = CX, y = tipY;
        for (int seg = 0; seg < 4; ++seg)
        {
            double nx = x + dcos(a) * 3 + (rng.unit() - 0.5) * 3, ny = y + dsin(a) * 2 + (rng.unit() - 0.5) * 3;
            c.line(x, y, nx, ny, frost.at(0.9));
            x = nx, y = ny;
        }
    }
    c.pixel(int(CX), int(tipY), 195); // the lightning core colour
    c.setSecondary(int(CX), int(tipY));
    return c.finish();
}

Picture paintSunCannon(const TypeSpec& t, const FrameSpec& f)
{
    // Barrel direction of each frame (east, south, up), the yoke's plane and the recoil.
    struct Pose { double east, south, up, yoke; };
    auto elevated = [](double toEast, double toSouth, double elevation, double yoke) {
        return Pose{toEast * dcos(rad(elevation)), toSouth * dcos(rad(elevation)), dsin(rad(elevation)), yoke};
    };
    static const double nsArc[8] = {50, 60, 70, 80, 90, 75, 62, 50}; // frames 4..11
    int n = f.number % 24;
    bool recoil = f.number >= 24;
    Pose p;
    switch (n)
    {
    case 0: p = elevated(0, 1, 40, 0); break;
    case 1: p = elevated(0, -1, 40, 0); break;
    case 2: p = elevated(-1, 0, 40, 90); break;
    case 3: p = elevated(1, 0, 40, 90); break;
    case 20: p = elevated(dsin(rad(60)), dcos(rad(60)), 88, 60); break;
    case 21: p = elevated(dsin(rad(30)), dcos(rad(30)), 88, 30); break;
    case 22: p = elevated(dsin(rad(30)), -dcos(rad(30)), 88, 30); break;
    case 23: p = elevated(dsin(rad(60)), -dcos(rad(60)), 88, 60); break;
    default:
        if (n >= 4 && n <= 11) p = elevated(0, n <= 7 ? 1 : -1, nsArc[n - 4], 0);
        else p = elevated(n <= 15 ? -1 : 1, 0, nsArc[n - 12], 90);
        break;
    }
    Canvas c = art::canvasFor(t);
    double top = art::plinth(c, CX, CY, 20, 10, 4);
    c.cylinder(CX, top, 11, 6, 3, Material::Metal);
    double pivotY = top - 8;
    Point yoke = bearingStep(p.yoke + 90, 7);
    c.rod(CX - yoke.x, top - 3 - yoke.y, CX - yoke.x, pivotY - yoke.y, 3, Material::Metal, -0.1);
    double length = recoil ? 11 : 15;
    Point tip = project(p.east, p.south, p.up, length);
    Point tail = project(p.east, p.south, p.up, -5);
    double tx = CX + tip.x, ty = pivotY + tip.y;
    c.rod(CX + tail.x, pivotY + tail.y, tx, ty, 7, Material::Gold);
    c.fillEllipse(tx, ty, 2.5, 2, materialRamp(Material::Gold).darkest());
    c.rod(CX + yoke.x, top - 3 + yoke.y, CX + yoke.x, pivotY + yoke.y, 3, Material::Metal, 0.1);
    if (recoil) muzzleFlash(c, tx + tip.x * 0.25, ty + tip.y * 0.25, 4);
    c.outline(materialRamp(Material::Gold).darkest());
    // The resting frames face south, north, west and east.
    static const int restingQuarter[4] = {2, 0, 3, 1};
    if (f.number < 4) setGroundMuzzle(c, restingQuarter[f.number], length);
    else c.setSecondary(int(std::lround(tx)), int(std::lround(ty)));
    return c.finish();
}

namespace {

/// A squat cannon body on a plinth facing a quarter (0 north, 1 east, 2 south, 3 west);
/// answers the muzzle point.
Point cannonBody(Canvas& c, int quarter, Material body, Material barrel, double barrelLength)
{
    double top = art::plinth(c, CX, CY, 20, 10, 4);
    Point dir = bearingStep(quarter * 90, 1);
    double by = top - 6;
    bool away = quarter == 0;
    Point muzzle{CX + dir.x * barrelLength, by + dir.y * barrelLength - (away ? 2 : 0)};
    if (away) c.rod(CX, by, muzzle.x, muzzle.y, 6, barrel, 0.05);
    c.sphere(CX, top - 5, 10, 7, body);
    if (!away) c.rod(CX, by, muzzle.x, muzzle.y, 6, barrel, 0.05);
    c.fillEllipse(muzzle.x, muzzle.y, 2.2, 1.8, materialRamp(barrel).darkest());
    return muzzle;
}

int quarterOfLetter(char k0) { return std::clamp(k0 - 'L', 0, 3); }

} // namespace

Picture paintRainCannon(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    int q = quarterOfLetter(f.k0), step = f.variant;
    Point m = cannonBody(c, q, Material::Water, Material::Metal, 14);
    // Frost gathers at the muzzle as the pour goes on.
    const Ramp& frost = materialRamp(Material::Frost);
    for (int k = 0; k < step; ++k)
        c.pixel(int(m.x + dsin(k * 2.1) * 2), int(m.y - 1 - k * 0.7), frost.at(0.7 + 0.05 * k));
    c.outline(materialRamp(Material::Water).darkest());
    if (step == 0) setGroundMuzzle(c, q, 14);
    else c.setSecondary(int(std::lround(m.x)), int(std::lround(m.y)));
    return c.finish();
}

Picture paintThunderCannon(const TypeSpec& t, const FrameSpec& f)
{
    Canvas c = art::canvasFor(t);
    int q = quarterOfLetter(f.k0), step = f.variant;
    // The first frame of a facing is the cannon; the others add the charge growing at
    // the muzzle (drawn whole, so that they look right over the first or alone).
    Point m = cannonBody(c, q, Material::Storm, Material::Metal, 16);
    c.outline(materialRamp(Material::Storm).darkest());
    if (step > 0)
    {
        double r = 1 + step * 0.6;
        c.sphere(m.x, m.y, r, r * 0.9, Material::Frost, 0.2);
        if (step >= 5) c.pixel(int(m.x), int(m.y), 195);
    }
    if (step == 0) setGroundMuzzle(c, q, 16);
    else c.setSecondary(int(std::lround(m.x)), int(std::lround(m.y)));
    return c.finish();
}

} // namespace datagen
