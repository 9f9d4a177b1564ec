/// @file The palette layout: which index holds which colour, built around the fixed
/// indices, and the mode and weather variants written as ".col" files.
#include "tools/datagen/palette.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace datagen {
namespace {

// Assigns a colour and a role to each of 256 palette indices, once, and derives every palette
// variant from that one layout. Colours are first collected as wishes per index and then settled
// into averages; further colours take the lowest index still free, so the order of the steps
// decides the numbering. Material ramps hold indices rather than colours. A variant rewrites sky
// and world entries and leaves fixed ones alone, which lets a picture drawn for one palette work
// with the others. The shared layout is built on first use and stays unchanged afterwards.
struct Hsl
{
    double h, s, l;
};

// Gives one channel of the standard HSL conversion: p is the floor, q the ceiling and t the hue in
// turns, shifted per channel. The wrap happens once, so t must lie within -1..2.
double hueChannel(double p, double q, double t)
{
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

// The clamp comes before the cast, since a value outside 0..1 would wrap around in a byte. Halves
// round up: 0.5 gives 127.5 and so 128.
uint8_t toByte(double v)
{
    return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// Takes hue in degrees, saturation and lightness in 0..1. For {0, 0.68, 0.54}, entry 4 of the red
// slot, q is 0.8528 and p is 0.2272; red lands on q and the other two on p, which gives {217, 58,
// 58}.
Rgb fromHsl(Hsl c)
{
    double h = c.h / 360.0;
    if (c.s <= 0) return {toByte(c.l), toByte(c.l), toByte(c.l)};
    double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
    double p = 2 * c.l - q;
    return {toByte(hueChannel(p, q, h + 1.0 / 3)), toByte(hueChannel(p, q, h)),
            toByte(hueChannel(p, q, h - 1.0 / 3))};
}

// Mixes in int, so a falling channel gives a negative difference instead of wrapping. Both ends
// are exact at t = 0 and t = 1; t must stay in 0..1, because the result is cast to a byte without
// a clamp.
Rgb lerp(Rgb a, Rgb b, double t)
{
    auto mix = [t](int x, int y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

/// How a variant may change an entry.
enum class Role : uint8_t
{
    Free,  ///< not assigned (an error once the layout is complete)
    Fixed, ///< the same in every palette: black, white, team ramps, named colours, effects
    Sky,   ///< the sky gradient and the starting background
    World, ///< island ground and the materials of the pictures
};

/// The colour slots: main colour, then the hue and saturation of entries 1..7, which
/// run from light (1) to dark (7), as the program chooses them by lightness.
struct SlotDesign
{
    std::array<uint8_t, 8> index;
    Rgb main;
    double hue, saturation;
};

// Five indices stand in two rows: 10, 70, 143, 213 and 227. Editing the hue or saturation of one
// row therefore also shifts the shared shade of the other.
const SlotDesign slotDesigns[8] = {
    {{81, 80, 76, 145, 146, 147, 4, 10}, {40, 84, 204}, 222, 0.62},        // blue
    {{94, 100, 170, 169, 204, 249, 217, 227}, {204, 38, 38}, 0, 0.68},     // red
    {{195, 93, 185, 35, 31, 149, 70, 15}, {242, 242, 236}, 48, 0.07},      // white
    {{207, 131, 133, 128, 136, 2, 142, 143}, {48, 164, 60}, 124, 0.52},    // green
    {{189, 190, 253, 150, 148, 70, 14, 10}, {142, 64, 194}, 280, 0.50},    // purple
    {{113, 218, 219, 3, 52, 59, 67, 213}, {238, 204, 44}, 48, 0.72},       // yellow
    {{9, 85, 155, 156, 6, 72, 144, 143}, {98, 192, 238}, 198, 0.70},       // light blue
    {{220, 221, 222, 223, 224, 63, 227, 213}, {232, 124, 32}, 26, 0.74},   // orange
};
// Element 0 is a placeholder: entry 0 takes the main colour of its slot, and the loop that reads
// this table starts at 1.
const double slotLightness[8] = {0, 0.86, 0.76, 0.65, 0.54, 0.42, 0.30, 0.16};

/// The named colours the program looks up by nearest colour, given exact entries.
const Rgb namedColours[] = {
    {255, 22, 22},   {22, 255, 22},   {22, 22, 255},   {255, 22, 255},  {255, 255, 22},
    {240, 61, 0},    {128, 128, 128}, {181, 140, 111}, {95, 188, 92},   {151, 215, 210},
    {233, 214, 186}, {200, 175, 144}, {249, 233, 145}, {219, 213, 203}, {114, 106, 103},
    {250, 248, 238}, {84, 80, 81},    {206, 193, 178}, {47, 24, 17},    {55, 51, 54},
    // meta display colours, dark then light
    {54, 100, 130},  {191, 75, 71},   {204, 193, 180}, {91, 129, 50},   {127, 113, 182},
    {226, 185, 82},  {53, 122, 112},  {238, 126, 40},  {146, 168, 186}, {223, 133, 116},
    {249, 247, 239}, {118, 173, 105}, {178, 172, 215}, {223, 206, 108}, {129, 192, 185},
    {238, 144, 41},
};

// The order in this list and the two below does not matter, as build() sorts the resulting ramps
// by lightness. An index without a colour of its own would end up as a spare grey.
const uint8_t SUN_BALLOON_LIST[] = {86, 188, 85, 247, 84, 31, 34, 75, 82, 74,
                                  83, 156, 153, 70, 72, 71, 73, 152, 13, 144};
const uint8_t WIND_BALLOON_LIST[] = {87, 88, 85, 86, 84, 156, 75, 82, 153, 74, 73,
                                   83, 155, 72, 71, 44, 152, 154, 70, 13, 144};
const uint8_t WIND_WALKER_LIST[] = {218, 219, 220, 52, 53, 54, 55, 56, 57, 58,
                                  59, 66, 161, 210, 19, 21, 214, 141, 18};

// Works in rounds: want() and add() collect colours, settle() writes them to the palette. Between
// the two calls an index is already reserved but its colour is not yet readable.
class Layout
{
public:
    Layout() { build(); }

    Palette colours{};
    std::array<Role, 256> role{};
    std::array<Ramp, size_t(Material::Count)> ramps;

private:
    std::map<int, std::vector<Rgb>> wanted_; // several owners of one index share it

    // The first role given to an index stays, except that Fixed overrides the others and is never
    // lowered again. The colour joins the average in either case.
    void want(int i, Rgb c, Role r)
    {
        wanted_[i].push_back(c);
        if (role[i] == Role::Free || r == Role::Fixed) role[i] = r;
    }
    void settle()
    {
        // Averages with rounding to nearest; a list here has at least one colour, so n is never
        // zero. Index 10 is wanted as {16, 31, 66} by blue and {48, 20, 61} by purple and becomes
        // {32, 26, 64}.
        for (auto& [i, list] : wanted_)
        {
            int r = 0, g = 0, b = 0;
            for (Rgb c : list) r += c.r, g += c.g, b += c.b;
            int n = int(list.size());
            colours[i] = {uint8_t((r + n / 2) / n), uint8_t((g + n / 2) / n), uint8_t((b + n / 2) / n)};
        }
        // Ends the round, so that a later wish for the same index starts a new list and is not
        // averaged with the old one.
        wanted_.clear();
    }
    int takeFree()
    {
        // Leaves out 0 and 255, which are reserved, and answers the lowest free index. The first
        // three named colours thus get 1, 5 and 7, because 2, 3, 4 and 6 belong to team ramps.
        // Adding or moving an add() call renumbers the entries after it.
        for (int i = 1; i < 255; ++i)
            if (role[i] == Role::Free && !wanted_.count(i)) return i;
        throw std::runtime_error("palette layout: no free entry left");
    }
    /// New entries for a list of colours; answers their indices in list order.
    std::vector<uint8_t> add(const std::vector<Rgb>& list, Role r)
    {
        std::vector<uint8_t> out;
        for (Rgb c : list)
        {
            int i = takeFree();
            // The wish is recorded before the next search, which is what keeps takeFree() from
            // answering the same index twice.
            want(i, c, r);
            out.push_back(uint8_t(i));
        }
        return out;
    }
    // Evenly spaced colours from a to b; points counts both ends even when one is left out, so 8
    // points without the last give 7 colours. It must be at least 2, as the step divides by points
    // - 1.
    std::vector<Rgb> line(Rgb a, Rgb b, int points, bool withFirst, bool withLast)
    {
        std::vector<Rgb> out;
        for (int k = 0; k < points; ++k)
        {
            if ((k == 0 && !withFirst) || (k == points - 1 && !withLast)) continue;
            out.push_back(lerp(a, b, double(k) / (points - 1)));
        }
        return out;
    }
    Ramp& ramp(Material m) { return ramps[size_t(m)]; }
    // Compares settled colours, so the entries of the ramp must have gone through settle() first.
    // Equal lightness keeps the list order, which makes the result reproducible.
    void sortByLightness(Ramp& r)
    {
        std::stable_sort(r.index.begin(), r.index.end(), [this](uint8_t a, uint8_t b) {
            return lightness(colours[a]) < lightness(colours[b]);
        });
    }

    void build();
};

void Layout::build()
{
    role.fill(Role::Free);
    // Reserved before any wish is made. Both colours are written directly, as these two entries
    // take no part in the averaging.
    role[0] = role[255] = Role::Fixed;
    colours[0] = {0, 0, 0};
    colours[255] = {255, 255, 255};
    want(HIGHLIGHT_INDEX, {252, 252, 246}, Role::Fixed);

    // Sky and cloud gradient, also the team-colour marker range of the pictures.
    for (int i = 228; i <= 245; ++i)
    {
        // The slightly bent curve still runs from 0 at 228 to 1 at 245, with 0.4125 at the
        // midpoint. makeVariant() repeats the formula, and the two must agree for the sky to keep
        // its shape between palettes.
        double t = (i - 228) / 17.0;
        want(i, lerp({70, 112, 186}, {238, 243, 250}, t * t * 0.35 + t * 0.65), Role::Sky);
    }
    // The sky entry outside the 228..245 run; makeVariant() recognises it by its number.
    want(167, {100, 144, 206}, Role::Sky);

    // Team colour ramps; entries shared by two slots get the mean of both wishes.
    for (const SlotDesign& s : slotDesigns)
    {
        want(s.index[0], s.main, Role::Fixed);
        for (int e = 1; e < 8; ++e)
            want(s.index[e], fromHsl({s.hue, s.saturation, slotLightness[e]}), Role::Fixed);
    }
    // Selection colours outside the ramps, and the scratch entries.
    want(184, {232, 232, 238}, Role::Fixed);
    want(140, {96, 210, 96}, Role::Fixed);
    want(112, {252, 224, 64}, Role::Fixed);
    want(84, {118, 168, 240}, Role::Fixed);
    want(32, {26, 10, 38}, Role::Fixed);
    want(103, {134, 2, 118}, Role::Fixed);

    // Smoke, old (77, pale) to new (88, dark); 80, 81, 84 and 85 belong to ramps above.
    const int smoke[] = {77, 78, 79, 82, 83, 86, 87, 88};
    const Rgb smokeColour[] = {{206, 210, 218}, {190, 195, 204}, {174, 180, 191}, {150, 156, 167},
                               {138, 143, 154}, {112, 116, 126}, {98, 101, 110}, {84, 87, 94}};
    for (int k = 0; k < 8; ++k) want(smoke[k], smokeColour[k], Role::World);

    // Island ground (the indices the owner colours re-tint when banners are off).
    for (int k = 0; k < 8; ++k) want(51 - k, fromHsl({38, 0.42, 0.40 + k * 0.06}), Role::World);
    // Counts down, so the higher index is the darker one: 58 has lightness 0.20 and 53 has 0.625.
    for (int k = 0; k < 6; ++k) want(58 - k, fromHsl({24, 0.40, 0.20 + k * 0.085}), Role::World);
    const int rock[] = {64, 62, 61, 60};
    for (int k = 0; k < 4; ++k) want(rock[k], fromHsl({28, 0.12, 0.14 + k * 0.10}), Role::World);
    const int moss[] = {226, 114, 203, 201, 200, 177};
    for (int k = 0; k < 6; ++k) want(moss[k], fromHsl({86, 0.36, 0.17 + k * 0.085}), Role::World);

    // The free entries of the balloons' and the wind walker's re-tinted lists.
    const int balloonFree[] = {13, 152, 73, 71, 153, 74, 75, 34, 247, 188, 154};
    for (int k = 0; k < 11; ++k)
        want(balloonFree[k], fromHsl({190, 0.45, 0.18 + k * 0.068}), Role::World);
    const int walkerFree[] = {18, 141, 214, 21, 19, 210, 161, 66};
    for (int k = 0; k < 8; ++k)
        want(walkerFree[k], fromHsl({36, 0.34, 0.15 + k * 0.095}), Role::World);
    settle();

    // Named colours, exact.
    std::vector<uint8_t> named = add(std::vector<Rgb>(std::begin(namedColours), std::end(namedColours)), Role::Fixed);

    // Effect ramps on the exact lines the effects ask for.
    ramp(Material::Fire).index = add(line({255, 115, 7}, {255, 245, 117}, 8, true, true), Role::Fixed);
    ramp(Material::Ember).index = add(line({185, 0, 0}, {255, 195, 6}, 8, true, true), Role::Fixed);
    {
        // The first point equals the last Ember colour, so it is left out and that index is reused
        // below. Ember must therefore be filled before Glow.
        auto glow = add(line({255, 195, 6}, {255, 255, 173}, 3, false, true), Role::Fixed);
        ramp(Material::Glow).index = {ramp(Material::Ember).index.back(), glow[0], glow[1]};
    }
    ramp(Material::Frost).index = add(line({0, 0, 255}, {255, 255, 255}, 8, true, false), Role::Fixed);
    // The line stops one point short of pure white, and the near-white takes its place, since
    // index 255 would come out transparent in a picture.
    ramp(Material::Frost).index.push_back(HIGHLIGHT_INDEX);
    add({{191, 191, 191}}, Role::Fixed); // white to grey, with colorGrey and 255
    ramp(Material::Ray).index = add(line({129, 154, 81}, {223, 255, 154}, 3, true, true), Role::Fixed);
    settle();

    // Works because named lists its indices in the order of namedColours. A colour that does not
    // match an entry exactly stops the build with an exception rather than picking a near one.
    auto namedIndex = [&](Rgb c) {
        for (size_t k = 0; k < std::size(namedColours); ++k)
            if (namedColours[k] == c) return named[k];
        throw std::runtime_error("palette layout: unknown named colour");
    };
    const uint8_t slate = namedIndex({55, 51, 54}), charcoal = namedIndex({84, 80, 81});
    const uint8_t darkGrey = namedIndex({114, 106, 103}), stone = namedIndex({206, 193, 178});
    const uint8_t paleGrey = namedIndex({219, 213, 203}), ivory = namedIndex({250, 248, 238});
    const uint8_t darkBrown = namedIndex({47, 24, 17}), tan = namedIndex({181, 140, 111});
    const uint8_t sand = namedIndex({200, 175, 144}), cream = namedIndex({233, 214, 186});
    const uint8_t paleYellow = namedIndex({249, 233, 145}), paleCyan = namedIndex({151, 215, 210});
    const uint8_t leafGreen = namedIndex({95, 188, 92});

    // Materials of the pictures.
    auto stoneExtra = add({{150, 142, 136}, {178, 168, 158}}, Role::World);
    // Mixes fixed named colours with two world entries. A variant tints those two and leaves the
    // rest, so the order from dark to light has to survive a moderate shift.
    ramp(Material::Stone).index = {slate, charcoal, darkGrey, stoneExtra[0], stoneExtra[1], stone, paleGrey, ivory};
    auto wood = add({{84, 50, 30}, {118, 76, 44}, {150, 104, 64}}, Role::World);
    ramp(Material::Wood).index = {darkBrown, wood[0], wood[1], wood[2], tan, sand, cream};
    ramp(Material::Metal).index = add({{38, 44, 56}, {66, 76, 92}, {100, 112, 128}, {138, 150, 166}, {180, 190, 204}, {222, 228, 236}}, Role::World);
    auto gold = add({{92, 50, 4}, {150, 96, 12}, {206, 150, 22}, {240, 200, 62}}, Role::World);
    ramp(Material::Gold).index = {gold[0], gold[1], gold[2], gold[3], paleYellow};
    auto wind = add({{36, 86, 88}, {66, 136, 132}, {108, 182, 172}, {200, 240, 234}}, Role::World);
    ramp(Material::Wind).index = {wind[0], wind[1], wind[2], paleCyan, wind[3], ivory};
    ramp(Material::Water).index = add({{10, 28, 86}, {20, 58, 138}, {40, 98, 188}, {80, 148, 224}, {150, 200, 246}}, Role::World);
    ramp(Material::Storm).index = add({{28, 14, 58}, {58, 32, 108}, {94, 60, 160}, {130, 100, 202}, {176, 152, 232}, {216, 202, 250}}, Role::World);
    auto leaf = add({{20, 50, 16}, {34, 84, 26}, {54, 120, 40}, {150, 214, 118}}, Role::World);
    ramp(Material::Leaf).index = {leaf[0], leaf[1], leaf[2], leafGreen, leaf[3]};
    ramp(Material::Skin).index = add({{118, 70, 46}, {174, 116, 80}, {220, 166, 126}, {245, 210, 176}}, Role::World);
    ramp(Material::Shadow).index = add({{18, 22, 34}, {36, 42, 58}}, Role::World);
    ramp(Material::Cloth).index = {darkGrey, tan, sand, stone, cream, ivory};
    // Without this round the entries added since the last one would stay black: they already have
    // a role, so the spare-entry loop at the end passes them over.
    settle();

    // Ramps over the fixed layout.
    ramp(Material::Team).index = {238, 239, 240, 241, 245, 242, 243, 244};
    for (int i = 228; i <= 245; ++i) ramp(Material::Sky).index.push_back(uint8_t(i));
    ramp(Material::Sand).index = {59, 51, 50, 49, 52, 48, 47, 3, 46, 45, 44};
    ramp(Material::Earth).index = {213, 58, 57, 63, 56, 55, 54, 224, 53, 223};
    ramp(Material::Rock).index = {64, 62, 61, 60};
    ramp(Material::Moss).index = {226, 114, 203, 201, 200, 177};
    for (int i = 88; i >= 77; --i) ramp(Material::Smoke).index.push_back(uint8_t(i));
    ramp(Material::BalloonSun).index.assign(std::begin(SUN_BALLOON_LIST), std::end(SUN_BALLOON_LIST));
    ramp(Material::BalloonWind).index.assign(std::begin(WIND_BALLOON_LIST), std::end(WIND_BALLOON_LIST));
    ramp(Material::WindWalker).index.assign(std::begin(WIND_WALKER_LIST), std::end(WIND_WALKER_LIST));
    // These lists mix indices from several sources, team ramps among them, so their order says
    // nothing about brightness. Ramp::at() turns brightness into a position and needs them dark to
    // light.
    for (Material m : {Material::Sand, Material::Earth, Material::BalloonSun, Material::BalloonWind,
                       Material::WindWalker, Material::Smoke})
        sortByLightness(ramp(m));

    for (int i = 0; i < 256; ++i)
        if (role[i] == Role::Free)
        {
            // Spare entries: a neutral grey ramp keeps them useful and harmless.
            colours[i] = fromHsl({210, 0.05, 0.1 + 0.8 * (i / 255.0)});
            // From here on no entry is Free, and the spare greys follow the tint of a variant like
            // other world entries.
            role[i] = Role::World;
        }
}

// Built on the first call and kept until the program ends, so references into it stay valid. If
// the build throws, the next call tries again.
const Layout& layout()
{
    static const Layout instance;
    return instance;
}

/// A variant: the sky replaced by a gradient, the world scaled and tinted.
struct Variant
{
    const char* name;
    Rgb skyLow, skyHigh, background;
    double worldScale;  ///< brightness factor of world entries
    Rgb tint;           ///< colour mixed into world entries
    double tintAmount;
    double desaturate;  ///< 0..1 toward grey
};

// Starts from a copy of the base palette, so entries with a fixed role pass through untouched.
Palette makeVariant(const Variant& v)
{
    const Layout& lay = layout();
    Palette p = lay.colours;
    for (int i = 0; i < 256; ++i)
    {
        switch (lay.role[i])
        {
        case Role::Sky:
            if (i == 167) p[i] = v.background;
            else
            {
                double t = (i - 228) / 17.0;
                p[i] = lerp(v.skyLow, v.skyHigh, t * t * 0.35 + t * 0.65);
            }
            break;
        case Role::World:
        {
            // Desaturates, then scales, then tints, and the order affects the result. Index 77 is
            // {206, 210, 218} with a grey of 211.33; under "rainy" its red goes to 207.33, to
            // 174.16 and to 162.74, stored as 163.
            Rgb c = lay.colours[i];
            double grey = (c.r + c.g + c.b) / 3.0;
            auto channel = [&](double x, double t) {
                x = x + (grey - x) * v.desaturate;
                x = x * v.worldScale;
                x = x + (t - x) * v.tintAmount;
                return uint8_t(std::lround(std::clamp(x, 0.0, 255.0)));
            };
            p[i] = {channel(c.r, v.tint.r), channel(c.g, v.tint.g), channel(c.b, v.tint.b)};
            break;
        }
        default:
            break;
        }
    }
    return p;
}

} // namespace

// Splits 0..1 into equal bands, one per entry. With four entries 0.5 gives position 2, and 1.0 is
// first lowered to 0.9999 so that it gives 3 and not 4. An empty ramp answers index 0.
uint8_t Ramp::at(double brightness) const
{
    if (index.empty()) return 0;
    int n = int(index.size());
    int k = int(std::floor(std::clamp(brightness, 0.0, 0.9999) * n));
    return index[size_t(std::clamp(k, 0, n - 1))];
}

double lightness(Rgb c)
{
    int mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    return (mx + mn) / 510.0;
}

const Ramp& materialRamp(Material m)
{
    return layout().ramps[size_t(m)];
}

// Out-of-range slots are clamped: 0 answers slot 1 and 9 answers slot 8.
const std::array<uint8_t, 8>& slotRamp(int slot)
{
    return slotDesigns[std::clamp(slot, 1, 8) - 1].index;
}

const Palette& basePalette()
{
    return layout().colours;
}

// The first two palettes are identical copies of the base; the other six keep the same indices
// with changed sky and world colours.
std::vector<PaletteFile> buildPalettes()
{
    const Palette& base = layout().colours;
    const Variant variants[] = {
        {"battle", {52, 92, 168}, {226, 234, 248}, {84, 124, 190}, 1.0, {40, 60, 120}, 0.04, 0.0},
        {"challenge", {64, 54, 118}, {240, 206, 196}, {88, 76, 140}, 0.95, {120, 90, 160}, 0.08, 0.05},
        {"windy", {118, 160, 186}, {236, 246, 246}, {130, 170, 196}, 1.0, {200, 230, 230}, 0.06, 0.18},
        {"rainy", {92, 104, 124}, {200, 206, 214}, {100, 112, 132}, 0.84, {60, 80, 120}, 0.10, 0.25},
        {"thundery", {34, 24, 66}, {150, 136, 186}, {44, 32, 80}, 0.72, {60, 40, 110}, 0.12, 0.15},
        {"sunny", {88, 150, 222}, {255, 244, 214}, {110, 164, 230}, 1.04, {255, 220, 140}, 0.07, 0.0},
    };
    std::vector<PaletteFile> out;
    out.push_back({"startup", base});
    out.push_back({"fort", base});
    for (const Variant& v : variants) out.push_back({v.name, makeVariant(v)});
    return out;
}

int nearestIndex(const Palette& palette, Rgb c)
{
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry is always
    // accepted. The strict comparison below then keeps the lower index on a tie.
    double best = 1e7;
    int bestIndex = 0;
    for (int i = 0; i < 256; ++i)
    {
        double dr = c.r - palette[i].r, dg = c.g - palette[i].g, db = c.b - palette[i].b;
        double d = dr * dr + dg * dg + db * db;
        if (d < best) best = d, bestIndex = i;
    }
    return bestIndex;
}

std::vector<uint8_t> encodePaletteFile(const Palette& palette)
{
    std::vector<uint8_t> out = {'C', 'V', 'X', 'P', 'A', 'L', 1, 0};
    for (const Rgb& c : palette)
    {
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
    }
    return out;
}

} // namespace datagen
