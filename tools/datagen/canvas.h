/// @file An 8-bit picture being painted: palette indices with 255 as transparent, drawing
/// in footprint coordinates, shaded solids lit from the upper left, and the cut to the
/// picture that becomes a frame.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/datagen/palette.h"

namespace datagen {

constexpr int TILE_W = 16; ///< pixels per tile across
constexpr int TILE_H = 11; ///< pixels per tile down

struct Point
{
    double x = 0, y = 0;
};

/// The finished frame picture: pixels of w x h, the hot spot (the squid's position,
/// the bottom-right corner of its footprint unless a painter moves it) and the optional
/// secondary point relative to the hot spot.
struct Picture
{
    int w = 1, h = 1;
    std::vector<uint8_t> pixels = {TRANSPARENT_INDEX};
    int hx = 0, hy = 0;
    int wx = 0, wy = 0;

    uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(w) + size_t(x)]; }
};

/// A canvas with generous margins around a footprint; coordinates are pixels from the
/// footprint's top-left corner, so (16 footX, 11 footY) is the squid's position.
class Canvas
{
public:
    Canvas(int footX, int footY, int height, int margin = 40);

    int footW() const { return footW_; }
    int footH() const { return footH_; }

    void pixel(int x, int y, uint8_t c);
    uint8_t get(int x, int y) const;
    bool opaque(int x, int y) const { return get(x, y) != TRANSPARENT_INDEX; }

    void fillRect(double x0, double y0, double x1, double y1, uint8_t c);
    /// Every pixel whose centre lies in the ellipse; fn gets the pixel and its position
    /// on the ellipse (-1..1 on both axes) and answers a colour or 255 to skip.
    void fillEllipse(double cx, double cy, double rx, double ry,
                     const std::function<uint8_t(int, int, double, double)>& fn);
    void fillEllipse(double cx, double cy, double rx, double ry, uint8_t c);
    void fillPolygon(const std::vector<Point>& pts, const std::function<uint8_t(int, int)>& fn);
    void fillPolygon(const std::vector<Point>& pts, uint8_t c);
    void line(double x0, double y0, double x1, double y1, uint8_t c, double width = 1.0);

    /// A shaded index of a ramp for a brightness 0..1, dithered between neighbours.
    static uint8_t shade(const Ramp& ramp, double brightness, int x, int y);
    /// Lambert brightness of a surface normal (screen x right, y down, z to the viewer).
    static double light(double nx, double ny, double nz, double ambient = 0.28);

    /// Solids: a ball, an upright cylinder (base ellipse at baseY), a cone, a box whose
    /// top face lies height pixels above its ground rectangle, a flat shaded polygon,
    /// and a thick segment shaded as a rod.
    void sphere(double cx, double cy, double rx, double ry, Material m, double bias = 0);
    void cylinder(double cx, double baseY, double rx, double ry, double height, Material m, double bias = 0);
    void cone(double cx, double baseY, double rx, double ry, double height, Material m, double bias = 0);
    void box(double x0, double y0, double x1, double y1, double height, Material m, double bias = 0);
    void facet(const std::vector<Point>& pts, Material m, double brightness);
    void rod(double x0, double y0, double x1, double y1, double width, Material m, double bias = 0);

    /// A one-pixel dark rim around the painted region, where it borders transparency.
    void outline(uint8_t colour);
    /// Scatters darker and lighter pixels of a ramp over the pixels already in that ramp.
    void speckle(Material m, int seed, double amount);

    /// The picture: cut to the painted pixels (one transparent pixel when nothing was
    /// painted), the hot spot at the footprint's bottom-right corner unless set, the
    /// secondary point as given in footprint coordinates (none when not set).
    Picture finish() const;
    void setAnchor(int x, int y) { anchorX_ = x, anchorY_ = y, anchorSet_ = true; }
    void setSecondary(int x, int y) { secX_ = x, secY_ = y, secSet_ = true; }
    /// Keeps the whole footprint rectangle in the picture even where it is transparent.
    void keepFootprint() { keepFoot_ = true; }

private:
    int footW_, footH_, marginX_, marginTop_, marginBottom_;
    int w_, h_;
    std::vector<uint8_t> px_;
    int anchorX_ = 0, anchorY_ = 0;
    bool anchorSet_ = false;
    int secX_ = 0, secY_ = 0;
    bool secSet_ = false;
    bool keepFoot_ = false;
};

/// A small deterministic generator for picture noise (independent of the game's).
class Noise
{
public:
    explicit Noise(uint32_t seed) : s_(seed * 2654435761u + 12345u) {}
    uint32_t next()
    {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    double unit() { return (next() & 0xFFFFFF) / double(0x1000000); } ///< 0..1
    int below(int n) { return n <= 0 ? 0 : int(next() % uint32_t(n)); }

private:
    uint32_t s_;
};

/// Deterministic value noise in 0..1 of a point and a seed (smooth over a few pixels).
double valueNoise(double x, double y, uint32_t seed);

} // namespace datagen
