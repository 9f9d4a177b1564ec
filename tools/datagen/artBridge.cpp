/// @file Bridges and their connectors: plank decks that join on the sides their letter
/// names, plain, cracked and hardened.
#include <algorithm>
#include <cmath>

#include "tools/datagen/art.h"
#include "tools/datagen/detmath.h"

namespace datagen {
namespace {

constexpr int N = 1, E = 2, S = 4, W = 8;

/// The deck: a hub in the tile's middle and a band from it toward every joined side.
bool onDeck(int sides, int x, int y)
{
    if (x < 0) return (sides & W) && y >= 3 && y <= 8;
    if (x > 15) return (sides & E) && y >= 3 && y <= 8;
    if (y < 0) return (sides & N) && x >= 4 && x <= 11;
    if (y > 10) return (sides & S) && x >= 4 && x <= 11;
    bool hubX = x >= 4 && x <= 11, hubY = y >= 3 && y <= 8;
    if (hubX && hubY) return true;
    if (hubX && ((sides & N) && y < 3)) return true;
    if (hubX && ((sides & S) && y > 8)) return true;
    if (hubY && ((sides & W) && x < 4)) return true;
    if (hubY && ((sides & E) && x > 11)) return true;
    return false;
}

/// A deck pixel at the deck's border carries the rope.
bool onRope(int sides, int x, int y)
{
    return !onDeck(sides, x - 1, y) || !onDeck(sides, x + 1, y) || !onDeck(sides, x, y - 1) ||
           !onDeck(sides, x, y + 1);
}

} // namespace

Picture paintBridge(const TypeSpec&, const FrameSpec& f)
{
    int sides = f.number / 16, variant = f.number % 16;
    bool cracked = f.pose == "cracked", hard = f.pose == "hard";
    bool brokenEnd = f.k0 >= 'L' && f.k0 <= 'O';
    Canvas c(1, 1, 0);
    const Ramp& wood = materialRamp(Material::Wood);
    const Ramp& team = materialRamp(Material::Team);
    const Ramp& metal = materialRamp(Material::Metal);
    // The hub's planks follow the straight run through it, if any.
    bool vertical = ((sides & N) && (sides & S)) || (!((sides & E) && (sides & W)) && (sides & (N | S)));
    Noise rng(uint32_t(f.number * 7 + (cracked ? 3 : 0)));
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 16; ++x)
        {
            if (!onDeck(sides, x, y)) continue;
            bool rope = onRope(sides, x, y);
            if (brokenEnd)
            {
                // The side away from the joined one is splintered.
                double d = (sides & N) ? y : (sides & S) ? 10 - y : (sides & W) ? x : 15 - x;
                if (d > 6 + 2 * dsin(x * 2.1 + y * 1.3)) continue;
            }
            if (rope)
            {
                c.pixel(x, y, Canvas::shade(team, 0.55 + 0.25 * ((x + y) & 1), x, y));
                continue;
            }
            // Planks lie across the way: rows on a north-south run, columns on an east-west one.
            bool inVerticalArm = y < 3 || y > 8, inHorizontalArm = x < 4 || x > 11;
            bool rows = inVerticalArm || (!inHorizontalArm && vertical);
            int plank = rows ? y : x;
            bool gap = (plank + variant) % 3 == 0;
            double b = gap ? 0.18 : 0.55 + 0.15 * dsin(plank * 1.9 + variant) + 0.1 * rng.unit();
            uint8_t colour = Canvas::shade(wood, b, x, y);
            if (hard && (plank + variant) % 4 == 1) colour = Canvas::shade(metal, 0.6 + 0.2 * rng.unit(), x, y);
            if (cracked && rng.unit() < 0.18) colour = wood.at(0.0);
            c.pixel(x, y, colour);
        }
    if (cracked)
    {
        // One dark crack across the deck.
        for (int k = 0; k < 10; ++k) c.pixel(3 + k, 2 + (k * 7 + variant) % 7, wood.at(0.0));
    }
    return c.finish();
}

Picture paintBridgeConnector(const TypeSpec&, const FrameSpec& f)
{
    // Two posts with the bridge's ropes, on the island tile next to the bridge: frame 0
    // stands on the tile north of the bridge (posts at its south edge), 1 east (west
    // edge), 2 south (north edge), 3 west (east edge).
    Canvas c(1, 1, 0);
    const Ramp& team = materialRamp(Material::Team);
    auto post = [&](double x, double y) {
        c.rod(x, y, x, y - 4, 2, Material::Wood);
        c.pixel(int(x), int(y - 5), team.at(0.8));
    };
    switch (f.variant & 3)
    {
    case 0: post(3.5, 10), post(12.5, 10), c.line(4, 6, 12, 6, team.at(0.6)); break;
    case 1: post(1, 3), post(1, 9), c.line(1, 3, 1, 8, team.at(0.6)); break;
    case 2: post(3.5, 3), post(12.5, 3), c.line(4, 0, 12, 0, team.at(0.6)); break;
    default: post(15, 3), post(15, 9), c.line(15, 3, 15, 8, team.at(0.6)); break;
    }
    return c.finish();
}

} // namespace datagen
