/// @file Interface pictures: the panel stock, rank icons, mana letters, range markers and
/// the islands of the challenge lobby. Interface frames put their hot spot at their
/// top-left corner unless a caller places them by their centre (or, for pictures in
/// a line of text, by their foot).
#include <algorithm>
#include <cmath>

#include "tools/datagen/art.h"
#include "tools/datagen/detmath.h"

namespace datagen {
namespace {

/// A canvas whose hot spot is the top-left pixel of what is painted from (0, 0).
Canvas topLeft() { return art::anchored(0, 0); }

/// Glyphs of 5 x 7 pixels for the mana letters, row by row ('#' ink).
const char* const* glyph(char ch)
{
    static const char* const w[7] = {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."};
    static const char* const r[7] = {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."};
    static const char* const t[7] = {"..#..", "..#..", "#####", "..#..", "..#..", "..#..", "...##"};
    static const char* const s[7] = {".....", ".....", ".####", "#....", ".###.", "....#", "####."};
    static const char* const W[7] = {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"};
    static const char* const R[7] = {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"};
    static const char* const T[7] = {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."};
    static const char* const S[7] = {".####", "#....", "#....", ".###.", "....#", "....#", "####."};
    static const char* const dot[7] = {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."};
    static const char* const q[7] = {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."};
    static const char* const gt[7] = {"#....", ".#...", "..#..", "...#.", "..#..", ".#...", "#...."};
    switch (ch)
    {
    case 'w': return w;
    case 'r': return r;
    case 't': return t;
    case 's': return s;
    case 'W': return W;
    case 'R': return R;
    case 'T': return T;
    case 'S': return S;
    case '.': return dot;
    case '?': return q;
    default: return gt;
    }
}

void drawGlyph(Canvas& c, char ch, int x0, int y0, uint8_t ink)
{
    const char* const* g = glyph(ch);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x)
            if (g[y][x] == '#') c.pixel(x0 + x, y0 + y, ink);
}

/// A periodic texture of period (w - 1, h - 1), so that it tiles at that step.
void texture(Canvas& c, int w, int h, Material m, double base, double contrast, int seed)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            int px = x % (w - 1), py = y % (h - 1);
            double fx = px / double(w - 1), fy = py / double(h - 1);
            double v = base + contrast * (0.5 * dsin(2 * PI * (fx * 2 + fy) + seed) + 0.3 * dsin(2 * PI * (fx * 3 - fy * 2) + seed * 2) +
                                          0.2 * valueNoise(px * 0.6, py * 0.6, uint32_t(seed)) - 0.1);
            c.pixel(x, y, Canvas::shade(materialRamp(m), v, px, py));
        }
}

void bevel(Canvas& c, int w, int h, uint8_t light, uint8_t dark)
{
    c.line(0, 0, w - 1, 0, light), c.line(0, 0, 0, h - 1, light);
    c.line(0, h - 1, w - 1, h - 1, dark), c.line(w - 1, 0, w - 1, h - 1, dark);
}

} // namespace

Picture paintFortGump(const TypeSpec&, const FrameSpec& f)
{
    Canvas c = topLeft();
    const Ramp& stone = materialRamp(Material::Stone);
    const Ramp& team = materialRamp(Material::Team);
    const Ramp& glow = materialRamp(Material::Glow);
    switch (f.k0)
    {
    case 'A':
        if (f.variant == 0) texture(c, 32, 32, Material::Stone, 0.35, 0.25, 3);
        else if (f.variant == 1) texture(c, 32, 32, Material::Wood, 0.3, 0.18, 7); // dark enough for white menu labels
        else if (f.variant == 2) texture(c, 32, 16, Material::Wood, 0.5, 0.3, 11);
        else
        {
            // The money icon: a mana crystal of ten pixels, standing on its hot spot so
            // that a text's baseline carries it.
            c.setAnchor(0, 10);
            c.facet({{5, 0}, {9, 4}, {5, 9}, {1, 4}}, Material::Frost, 0.5);
            c.facet({{5, 0}, {1, 4}, {5, 5}}, Material::Frost, 0.85);
            c.pixel(4, 2, HIGHLIGHT_INDEX);
        }
        break;
    case 'B': // close button: idle, (unused), flash, pressed
        c.fillRect(0, 0, 12, 12, stone.at(f.variant >= 2 ? 0.6 : 0.45));
        bevel(c, 12, 12, stone.at(f.variant == 3 ? 0.1 : 0.9), stone.at(f.variant == 3 ? 0.9 : 0.1));
        c.line(3, 3, 8.5, 8.5, f.variant == 2 ? glow.at(0.9) : stone.at(0.05), 1.5);
        c.line(8.5, 3, 3, 8.5, f.variant == 2 ? glow.at(0.9) : stone.at(0.05), 1.5);
        break;
    case 'C': // arrows up, down, left, right
    {
        static const Point tri[4][3] = {{{4.5, 1}, {8.5, 7}, {0.5, 7}}, {{0.5, 2}, {8.5, 2}, {4.5, 8}},
                                        {{1, 4.5}, {7, 0.5}, {7, 8.5}}, {{2, 0.5}, {8, 4.5}, {2, 8.5}}};
        const Point* p = tri[f.variant & 3];
        c.fillPolygon({p[0], p[1], p[2]}, stone.at(0.85));
        break;
    }
    case 'D': // scroll thumb
        c.fillRect(0, 0, 10, 14, stone.at(f.variant ? 0.75 : 0.6));
        bevel(c, 10, 14, stone.at(0.95), stone.at(0.15));
        break;
    case 'E': // radio button off, on
        c.fillEllipse(5, 5, 5, 5, stone.at(0.2));
        c.fillEllipse(5, 5, 4, 4, stone.at(0.7));
        if (f.variant) c.fillEllipse(5, 5, 2, 2, team.at(0.7));
        break;
    case 'F': // slider knob
        c.fillRect(0, 0, 8, 12, stone.at(0.65));
        bevel(c, 8, 12, stone.at(0.95), stone.at(0.15));
        break;
    case 'G': // separator
        c.line(0, 0, 31, 0, stone.at(0.9)), c.line(0, 1, 31, 1, stone.at(0.1));
        break;
    case 'H': // resize grip
        for (int k = 0; k < 4; ++k) c.line(9 - k * 3, 9, 9, 9 - k * 3, stone.at(0.9));
        break;
    case 'I': // corners, centred over the panel corner: top-left, top-right, bottom-right, bottom-left
    {
        c.setAnchor(6, 6);
        c.fillEllipse(6, 6, 6, 6, [&](int x, int y, double u, double v) {
            return Canvas::shade(materialRamp(Material::Gold), 0.6 - 0.3 * (u + v) / 2, x, y);
        });
        static const int dx[4] = {-1, 1, 1, -1}, dy[4] = {-1, -1, 1, 1};
        c.fillEllipse(6 + dx[f.variant & 3] * 2, 6 + dy[f.variant & 3] * 2, 2, 2, team.at(0.7));
        break;
    }
    case 'J': // menu check mark, placed by its centre
        c.setAnchor(5, 4);
        c.line(0, 4, 3, 8, glow.at(0.9), 1.5), c.line(3, 8, 9, 0, glow.at(0.9), 1.5);
        break;
    case 'K': // small pointers
        c.fillPolygon({{0, 0}, {7, 3.5}, {0, 7}}, f.variant ? team.at(0.7) : stone.at(0.85));
        break;
    default: // 'L' marks: info, failed diagnostics, four lamps, the two check-box ticks
        switch (f.variant)
        {
        case 0:
            c.fillEllipse(5, 5, 5, 5, materialRamp(Material::Water).at(0.6));
            c.line(5, 2, 5, 2, HIGHLIGHT_INDEX), c.line(5, 4, 5, 8, HIGHLIGHT_INDEX);
            break;
        case 1:
            c.fillPolygon({{5, 0}, {10, 10}, {0, 10}}, materialRamp(Material::Gold).at(0.8));
            c.line(5, 3, 5, 7, materialRamp(Material::Ember).at(0.0)), c.pixel(5, 9, materialRamp(Material::Ember).at(0.0));
            break;
        case 2: case 3: case 4: case 5:
        {
            static const Material lamp[4] = {Material::Leaf, Material::Gold, Material::Ember, Material::Stone};
            c.sphere(4, 4, 4, 4, lamp[f.variant - 2], 0.1);
            break;
        }
        case 6:
            c.setAnchor(4, 4); // the check box draws its ticks by their centre
            c.line(0, 4, 3, 7, materialRamp(Material::Shadow).at(0.0), 2), c.line(3, 7, 8, 0, materialRamp(Material::Shadow).at(0.0), 2);
            break;
        default:
            c.setAnchor(4, 4);
            c.fillEllipse(4, 4, 3, 3, materialRamp(Material::Shadow).at(0.0));
            break;
        }
        break;
    }
    return c.finish();
}

Picture paintIcon(const TypeSpec&, const FrameSpec& f)
{
    // Rank icons of at most 12 pixels: A a medal, B chevrons for the minor ranks,
    // C stars for the major ranks. They stand in chat lines, so their hot spot is
    // their foot, where the text's baseline carries them.
    Canvas c = topLeft();
    c.setAnchor(0, 12);
    const Ramp& gold = materialRamp(Material::Gold);
    if (f.k0 == 'A')
    {
        c.sphere(6, 6, 5, 5, Material::Gold, 0.1);
        c.pixel(6, 6, materialRamp(Material::Ember).at(0.5));
    }
    else if (f.k0 == 'B')
    {
        for (int k = 0; k <= f.variant; ++k)
        {
            int y = 9 - k * 3;
            c.line(0, y - 2, 4, y, gold.at(0.85), 1.5), c.line(4, y, 8, y - 2, gold.at(0.85), 1.5);
        }
    }
    else
    {
        int n = f.variant + 1;
        for (int k = 0; k < n; ++k)
        {
            double cx = 4 + k * 7, cy = 6;
            std::vector<Point> star;
            for (int i = 0; i < 10; ++i)
            {
                double a = -PI / 2 + i * PI / 5, r = i % 2 ? 2.2 : 5.5;
                star.push_back({cx + dcos(a) * r * 0.7, cy + dsin(a) * r});
            }
            c.fillPolygon(star, gold.at(0.9));
        }
    }
    return c.finish();
}

Picture paintMana(const TypeSpec&, const FrameSpec& f)
{
    // Frames 0..10: w r t s W R T S . ? > on a gem of the weather; 11..21 highlighted.
    static const char letters[] = "wrtsWRTS.?>";
    int n = f.number % 11;
    bool highlight = f.number >= 11;
    char ch = letters[n];
    Material gem = Material::Stone;
    switch (ch | 0x20)
    {
    case 'w': gem = Material::Wind; break;
    case 'r': gem = Material::Water; break;
    case 't': gem = Material::Storm; break;
    case 's': gem = Material::Gold; break;
    default: break;
    }
    Canvas c = topLeft();
    uint8_t shadow = materialRamp(Material::Shadow).at(0.0);
    bool capital = ch >= 'A' && ch <= 'Z';
    double r = capital ? 6.5 : 5.5;
    c.fillEllipse(7.5, 7.5, r, r, shadow); // the black shadow, one pixel down and right
    c.sphere(6.5, 6.5, r, r, gem, highlight ? 0.25 : 0.0);
    if (highlight) c.fillEllipse(6.5, 6.5, r, r, [&](int x, int y, double u, double v) {
        return dhypot(u, v) > 0.82 ? HIGHLIGHT_INDEX : TRANSPARENT_INDEX;
    });
    drawGlyph(c, ch, 4, 3, capital ? HIGHLIGHT_INDEX : shadow);
    return c.finish();
}

Picture paintRange(const TypeSpec&, const FrameSpec& f)
{
    Canvas c = art::anchored(8, 5);
    if (f.k0 == 'A')
    {
        const Ramp& glow = materialRamp(Material::Glow);
        c.fillEllipse(8, 5, 1.6, 1.2, glow.at(0.3 + f.variant * 0.13));
        c.pixel(8, 5, HIGHLIGHT_INDEX);
    }
    else
    {
        const Ramp& ember = materialRamp(Material::Ember);
        double r = 1.5 + f.variant * 0.3;
        c.fillPolygon({{8, 5 - r}, {8 + r, 5}, {8, 5 + r}, {8 - r, 5}}, ember.at(0.6 + f.variant * 0.1));
    }
    return c.finish();
}

namespace {

/// A floating island of the lobby centred on (cx, cy); spin turns its features.
void lobbyIsland(Canvas& c, double cx, double cy, double rx, double ry, double spin)
{
    const Ramp& earth = materialRamp(Material::Earth);
    for (int x = int(cx - rx); x <= int(cx + rx); ++x)
    {
        double u = (x + 0.5 - cx) / rx;
        if (std::fabs(u) > 1) continue;
        double depth = ry * 2.2 * (1 - u * u) + 2;
        for (int y = int(cy); y < cy + depth; ++y)
            c.pixel(x, y, Canvas::shade(earth, 0.6 - 0.4 * (y - cy) / depth - 0.2 * u, x, y));
    }
    c.fillEllipse(cx, cy, rx, ry, [&](int x, int y, double u, double v) {
        double moss = dsin(u * 4 + spin) * dcos(v * 3 - spin);
        return moss > 0.3 ? Canvas::shade(materialRamp(Material::Moss), 0.7 - 0.3 * v, x, y)
                          : Canvas::shade(materialRamp(Material::Sand), 0.75 - 0.3 * v - 0.1 * u, x, y);
    });
}

} // namespace

Picture paintBattleIsland(const TypeSpec&, const FrameSpec& f)
{
    // The hot spot is the island's centre. Frames 1..8 are slot anchors in octant order
    // (their secondary points), frames 9..16 the slot markers (a flag standing on its
    // hot spot).
    Canvas c = art::anchored(0, 0);
    static const double ox[8] = {0, 0.707, 1, 0.707, 0, -0.707, -1, -0.707};
    static const double oy[8] = {-1, -0.707, 0, 0.707, 1, 0.707, 0, -0.707};
    if (f.k0 == 'A')
        lobbyIsland(c, 0, 0, 44, 26, 0.3);
    else if (f.k0 == 'B')
    {
        int s = f.variant & 7;
        int ax = int(std::lround(ox[s] * 56)), ay = int(std::lround(oy[s] * 36));
        c.rod(ax, ay, ax, ay - 6, 2, Material::Wood);
        c.setSecondary(ax == 0 ? 1 : ax, ay == 0 ? 1 : ay);
    }
    else
    {
        const Ramp& team = materialRamp(Material::Team);
        c.line(0, 0, 0, -12, materialRamp(Material::Wood).at(0.4));
        c.fillPolygon({{1, -12}, {8, -9}, {1, -6}}, team.at(0.75));
    }
    return c.finish();
}

Picture paintChallengeIsland(const TypeSpec&, const FrameSpec& f)
{
    Canvas c = art::anchored(0, 0);
    lobbyIsland(c, 0, 0, 32, 18, f.number * PI / 4);
    c.cylinder(dcos(f.number * PI / 4) * 14, 4 + dsin(f.number * PI / 4) * 6, 3, 2, 14, Material::Stone);
    return c.finish();
}

Picture paintPlayerIsland(const TypeSpec& t, const FrameSpec&)
{
    Canvas c = art::canvasFor(t);
    lobbyIsland(c, 8, 5, 7, 4, 0);
    return c.finish();
}

} // namespace datagen
