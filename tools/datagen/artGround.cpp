/// @file The ground of the islands: ground tiles keyed by their joined sides and corners,
/// the rock hanging under south edges, island blocks, their cells and stalactites.
#include <algorithm>
#include <cmath>

#include "tools/datagen/art.h"
#include "tools/datagen/detmath.h"

namespace datagen {
namespace {

constexpr int N = 1, E = 2, S = 4, W = 8;       // sides
constexpr int NW = 1, NE = 2, SE = 4, SW = 8;   // corners

enum class Cell { Out, Top, Rim, Cliff };

/// Periodic texture of one tile (16 x 11), so that every tile joins every other.
double tileTexture(int x, int y, int seed)
{
    double fx = x / 16.0, fy = y / 11.0;
    double v = 0.5 + 0.18 * dsin(2 * PI * (fx + 2 * fy) + seed) + 0.12 * dsin(2 * PI * (3 * fx - fy) + 2.1 * seed) +
               0.08 * dsin(2 * PI * (2 * fx + 3 * fy) + 0.7);
    uint32_t h = uint32_t(((x % 16) + 16) % 16) * 2654435761u ^ uint32_t(((y % 11) + 11) % 11) * 40503u ^ uint32_t(seed) * 97u;
    h = (h ^ (h >> 15)) * 2246822519u;
    v += ((h >> 8) & 0xFF) / 255.0 * 0.08 - 0.04;
    return std::clamp(v, 0.0, 1.0);
}

/// Where a pixel of a ground tile lies, for the sides and corners that join land.
struct TileShape
{
    int sides, corners;

    bool topAt(int x, int y) const
    {
        if (x < 0 || x >= 16 || y < 0 || y >= 11) return false;
        double left = sides & W ? -1 : 2, right = sides & E ? 17 : 14;
        double top = sides & N ? -1 : 2, bottom = sides & S ? 12 : 7;
        double px = x + 0.5, py = y + 0.5;
        if (px < left || px > right || py < top || py > bottom) return false;
        const double r = 3;
        auto outsideRound = [&](bool open1, bool open2, double cx, double cy, bool xLess, bool yLess) {
            if (!(open1 && open2)) return false;
            bool inCornerBox = (xLess ? px < cx : px > cx) && (yLess ? py < cy : py > cy);
            return inCornerBox && dhypot(px - cx, py - cy) > r;
        };
        if (outsideRound(!(sides & N), !(sides & W), left + r, top + r, true, true)) return false;
        if (outsideRound(!(sides & N), !(sides & E), right - r, top + r, false, true)) return false;
        if (outsideRound(!(sides & S), !(sides & W), left + r, bottom - r, true, false)) return false;
        if (outsideRound(!(sides & S), !(sides & E), right - r, bottom - r, false, false)) return false;
        // Notches where two joined sides meet but the land on the diagonal is missing.
        auto notch = [&](int s1, int s2, int corner, double cx, double cy) {
            return (sides & s1) && (sides & s2) && !(corners & corner) && dhypot(px - cx, py - cy) < 2.6;
        };
        if (notch(N, W, NW, 0, 0) || notch(N, E, NE, 16, 0) || notch(S, E, SE, 16, 11) || notch(S, W, SW, 0, 11))
            return false;
        return true;
    }

    /// Land continues past the tile's border on a joined side.
    bool landBeyond(int x, int y) const
    {
        if (x < 0) return (sides & W) && y >= 0 && y < 11;
        if (x >= 16) return (sides & E) && y >= 0 && y < 11;
        if (y < 0) return (sides & N) && x >= 0 && x < 16;
        if (y >= 11) return (sides & S) && x >= 0 && x < 16;
        return false;
    }

    Cell at(int x, int y) const
    {
        if (topAt(x, y))
        {
            auto land = [&](int a, int b) { return topAt(a, b) || landBeyond(a, b); };
            if (!land(x - 1, y) || !land(x + 1, y) || !land(x, y - 1) || !land(x, y + 1)) return Cell::Rim;
            return Cell::Top;
        }
        // The cliff under a south edge: below the top surface, down to the tile's bottom.
        if (!(sides & S) && y >= 7 && y < 11)
        {
            for (int k = y - 1; k >= 5; --k)
                if (topAt(x, k)) return Cell::Cliff;
        }
        return Cell::Out;
    }
};

/// One ground pixel; farmland replaces the top surface of edge farms.
uint8_t groundPixel(const TileShape& shape, Cell cell, int x, int y, int blockX, int blockY, bool farm, int seed)
{
    switch (cell)
    {
    case Cell::Top:
    {
        if (farm)
        {
            bool furrow = ((blockY + (blockX / 5)) & 1) == 0;
            return furrow ? Canvas::shade(materialRamp(Material::Wood), 0.35 + 0.2 * tileTexture(x, y, 3), x, y)
                          : Canvas::shade(materialRamp(Material::Leaf), 0.45 + 0.35 * tileTexture(x, y, 5), x, y);
        }
        double t = tileTexture(blockX, blockY, seed);
        double moss = tileTexture(blockX + 7, blockY + 3, seed + 11);
        if (moss > 0.6) return Canvas::shade(materialRamp(Material::Moss), 0.35 + t * 0.6, x, y);
        return Canvas::shade(materialRamp(Material::Sand), 0.25 + t * 0.65, x, y);
    }
    case Cell::Rim:
    {
        // Lit from the north-west: northern and western rims brighter.
        double b = 0.55 + 0.25 * tileTexture(x + 3, y + 5, seed + 2);
        if (!shape.topAt(x, y - 1) && !shape.landBeyond(x, y - 1)) b += 0.15;
        if (!shape.topAt(x - 1, y) && !shape.landBeyond(x - 1, y)) b += 0.1;
        if (!shape.topAt(x + 1, y) && !shape.landBeyond(x + 1, y)) b -= 0.2;
        return Canvas::shade(materialRamp(Material::Earth), b, x, y);
    }
    case Cell::Cliff:
        return Canvas::shade(materialRamp(Material::Earth), 0.5 - 0.11 * (y - 7) + 0.15 * tileTexture(x, y, seed + 4), x, y);
    default:
        return TRANSPARENT_INDEX;
    }
}

/// Small things on the interior: grass tufts, pebbles, flowers, cracks, placed inside a
/// 3 x 3 block away from its border so that blocks of any pattern join.
void decorate(Canvas& c, int pattern, int col, int row)
{
    Noise rng(uint32_t(pattern * 131 + 7));
    for (int k = 0; k < 7; ++k)
    {
        int bx = 3 + rng.below(48 - 6), by = 3 + rng.below(33 - 6);
        int kind = (pattern + k) % 4;
        int x = bx - col * 16, y = by - row * 11;
        if (x < -2 || x > 17 || y < -2 || y > 12) continue;
        auto put = [&](int dx, int dy, uint8_t colour) {
            int px = x + dx, py = y + dy;
            if (px >= 0 && px < 16 && py >= 0 && py < 11) c.pixel(px, py, colour);
        };
        const Ramp& moss = materialRamp(Material::Moss);
        switch (kind)
        {
        case 0: // grass tuft
            put(0, 0, moss.at(0.2)), put(1, -1, moss.at(0.6)), put(-1, -1, moss.at(0.5)), put(0, -1, moss.at(0.9));
            break;
        case 1: // pebble
            put(0, 0, materialRamp(Material::Rock).at(0.9)), put(1, 0, materialRamp(Material::Rock).at(0.5)),
                put(0, 1, materialRamp(Material::Rock).at(0.2));
            break;
        case 2: // flower
            put(0, 0, materialRamp(Material::Leaf).at(0.3)), put(0, -1, materialRamp(Material::Glow).at(0.9));
            break;
        default: // crack
            put(0, 0, materialRamp(Material::Earth).at(0.1)), put(1, 1, materialRamp(Material::Earth).at(0.15)),
                put(2, 1, materialRamp(Material::Earth).at(0.1));
            break;
        }
    }
}

Picture groundTile(int sides, int corners, int pattern, int col, int row, bool farm)
{
    Canvas c(1, 1, 0);
    TileShape shape{sides, corners};
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 16; ++x)
        {
            Cell cell = shape.at(x, y);
            c.pixel(x, y, groundPixel(shape, cell, x, y, col * 16 + x, row * 11 + y, farm, 1));
        }
    if (pattern >= 0 && !farm) decorate(c, pattern, col, row);
    return c.finish();
}

} // namespace

Picture paintIsle(const TypeSpec&, const FrameSpec& f)
{
    if (f.pose == "inner")
    {
        if (f.number == 99) return groundTile(15, 15, -1, 0, 0, false);
        int p = f.number / 9, row = (f.number / 3) % 3, col = f.number % 3;
        return groundTile(15, 15, p, col, row, false);
    }
    return groundTile(f.number / 16, f.number % 16, -1, 0, 0, false);
}

Picture paintEdgeFarm(const TypeSpec&, const FrameSpec& f)
{
    if (f.pose == "farmInner")
    {
        int n = f.number == 99 ? 0 : f.number;
        return groundTile(15, 15, -1, n % 3, (n / 3) % 3, true);
    }
    return groundTile(f.number / 16, f.number % 16, -1, 0, 0, true);
}

Picture paintFringe(const TypeSpec&, const FrameSpec& f)
{
    int sides = f.number / 16, variant = f.number % 16;
    Canvas c(1, 1, 0);
    const double top = -33; // the bottom edge of the ground tile this rock hangs from
    double left = sides & W ? 0 : 2.5, right = sides & E ? 16 : 13.5;
    const Ramp& earth = materialRamp(Material::Earth);
    const Ramp& rock = materialRamp(Material::Rock);
    for (int x = 0; x < 16; ++x)
    {
        double px = x + 0.5;
        if (px < left || px > right) continue;
        // Depth profile: the same at both tile borders for every variant, so that
        // neighbouring pieces join; stalactite points in between.
        double mid = dsin(PI * px / 16.0);
        double depth = 12 + mid * (9 + 5 * dsin(px * 1.7 + variant * 2.3)) + 3 * dsin(px * 0.9 + variant) * mid;
        if (!(sides & W)) depth *= std::min(1.0, (px - left) / 5.0 + 0.25);
        if (!(sides & E)) depth *= std::min(1.0, (right - px) / 5.0 + 0.25);
        for (int y = int(top); y < top + depth; ++y)
        {
            double t = (y - top) / std::max(depth, 1.0);
            double b = 0.62 - 0.5 * t + 0.12 * tileTexture(x, y + 40, 9) - (px > 12 ? 0.08 : 0);
            c.pixel(x, y, Canvas::shade(t > 0.55 ? rock : earth, b, x, y));
        }
    }
    if (f.pose == "lit" || f.pose == "unlit")
    {
        // A dweller's window carved into the rock.
        int wx = 6 + (variant * 5) % 5, wy = int(top) + 3;
        uint8_t light = f.pose == "lit" ? materialRamp(Material::Glow).at(0.8) : materialRamp(Material::Shadow).at(0.1);
        c.fillRect(wx, wy, wx + 2, wy + 3, light);
        c.pixel(wx, wy - 1, earth.at(0.1)), c.pixel(wx + 1, wy - 1, earth.at(0.1));
    }
    return c.finish();
}

Picture paintNoIsland(const TypeSpec&, const FrameSpec& f)
{
    // One cell of a 3 x 3 block: joined on the sides its letter names, with all the
    // corners inside the block present.
    int sides = f.number;
    int corners = 0;
    if ((sides & N) && (sides & W)) corners |= NW;
    if ((sides & N) && (sides & E)) corners |= NE;
    if ((sides & S) && (sides & E)) corners |= SE;
    if ((sides & S) && (sides & W)) corners |= SW;
    return groundTile(sides, corners, 0, f.number % 3, f.number % 2, false);
}

Picture paintIsland(const TypeSpec&, const FrameSpec& f)
{
    // The owner's mark paved into the middle of the block: a ring in the colour of the
    // slot (frames 0..7) or plain stone (frame 8).
    Canvas c(3, 3, 0);
    double cx = 24, cy = 16.5;
    const Ramp& stone = materialRamp(Material::Stone);
    c.fillEllipse(cx, cy, 10, 7, [&](int x, int y, double u, double v) {
        double r = dhypot(u, v);
        if (r > 0.7) return Canvas::shade(stone, 0.7 - 0.3 * v, x, y);
        return TRANSPARENT_INDEX;
    });
    if (f.number < 8)
    {
        const auto& ramp = slotRamp(f.number + 1);
        c.fillEllipse(cx, cy, 7, 4.8, [&](int, int, double u, double v) {
            double r = dhypot(u, v);
            if (r > 0.62) return v < 0 ? ramp[1] : ramp[0];
            if (r < 0.25) return ramp[2];
            return TRANSPARENT_INDEX;
        });
    }
    return c.finish();
}

Picture paintIslandStalag(const TypeSpec&, const FrameSpec& f)
{
    // A rock cone hanging from under the block's south edge, with the owner's crystal.
    Canvas c(3, 3, 0);
    const Ramp& earth = materialRamp(Material::Earth);
    const Ramp& rock = materialRamp(Material::Rock);
    for (int x = 2; x < 46; ++x)
    {
        double u = (x + 0.5 - 24) / 22.0;
        double depth = 26 * (1 - u * u) + 3 * dsin(x * 1.3) + 4;
        for (int y = 33; y < 33 + depth; ++y)
        {
            double t = (y - 33) / depth;
            c.pixel(x, y, Canvas::shade(t > 0.5 ? rock : earth, 0.65 - 0.5 * t - 0.2 * u, x, y));
        }
    }
    if (f.number < 8)
    {
        const auto& ramp = slotRamp(f.number + 1);
        c.fillPolygon({{22, 44}, {26, 44}, {24, 52}}, ramp[0]);
        c.pixel(23, 45, ramp[1]);
    }
    return c.finish();
}

Picture paintPuzzlePiece(const TypeSpec&, const FrameSpec& f)
{
    // A cell of a territory: parchment with a border on every side that does not join.
    Canvas c(1, 1, 0);
    const Ramp& cloth = materialRamp(Material::Cloth);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 16; ++x)
        {
            bool border = (!(f.number & N) && y == 0) || (!(f.number & S) && y == 10) ||
                          (!(f.number & W) && x == 0) || (!(f.number & E) && x == 15);
            c.pixel(x, y, border ? cloth.at(0.05) : Canvas::shade(cloth, 0.6 + 0.2 * tileTexture(x, y, 21), x, y));
        }
    return c.finish();
}

Picture paintIsleBig(const TypeSpec&, const FrameSpec& f)
{
    Canvas c(2, 2, 0);
    Noise rng(uint32_t(f.number + 3));
    c.fillEllipse(16, 12, 13, 8, [&](int x, int y, double u, double v) {
        double b = Canvas::light(u, v, std::sqrt(std::max(0.0, 1 - u * u - v * v))) + 0.1 * rng.unit();
        return Canvas::shade(materialRamp(Material::Rock), b, x, y);
    });
    return c.finish();
}

Picture paintPlatform(const TypeSpec& t, const FrameSpec&)
{
    Canvas c = art::canvasFor(t);
    c.box(1, 1, 15, 10, 2, Material::Stone);
    return c.finish();
}

Picture paintEmpty(const TypeSpec&, const FrameSpec&)
{
    return Picture{};
}

} // namespace datagen
