/// @file Palette analysis into hue, lightness and saturation, and the colour ramps.
#include "display/ColorSort.h"

#include "core/mxassert.h"
#include "display/palette.h"

#include <algorithm>
#include <cmath>

// Turns a 256-entry palette into a table of colour values and builds ramps of palette entries from
// it. Both initColorSort functions lead to the same loop, which fills the shared table and passes
// each entry through analyseColor. A ColorRamp copies that table as it stands, so the table has to
// be filled first. The ramp's constructor does the whole job: it finds the two end entries,
// measures every entry against the line between them, and picks the near ones closest to evenly
// spaced places.
ColorInfo colorInfoTable[256];
bool colorInfoBuilt = false;

// Channels must lie in 0..1. For red 1, green 0, blue 0.5 the lightness is 0.5 and the saturation
// 1; h starts at -0.5, becomes -30 degrees and wraps to 330.
void analyseColor(ColorInfo& c)
{
    const double mx = std::max({c.red, c.green, c.blue});
    const double mn = std::min({c.red, c.green, c.blue});
    c.lightness = (mx + mn) / 2;
    // Greys leave here because d would be 0, and the hue is divided by it.
    if (mx == mn)
    {
        c.saturation = 0.0;
        c.hue = -1.0;
        return;
    }
    const double d = mx - mn;
    c.saturation = c.lightness > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    double h;
    if (c.red == mx)
        h = (c.green - c.blue) / d;
    else if (c.green == mx)
        h = 2 + (c.blue - c.red) / d;
    else
        h = 4 + (c.red - c.green) / d;
    h *= 60;
    if (h < 0)
        h += 360;
    c.hue = h;
}

void initColorSort(const uint8_t* paletteEntries)
{
    if (!MX_ASSERT(paletteEntries))
        return;
    for (int i = 0; i < 256; ++i)
    {
        ColorInfo& c = colorInfoTable[i];
        c = ColorInfo{};
        c.red = paletteEntries[4 * i] / 255.0;
        c.green = paletteEntries[4 * i + 1] / 255.0;
        c.blue = paletteEntries[4 * i + 2] / 255.0;
        MX_ASSERT_TEXT(c.red >= 0.0f && c.red <= 1.0f, "c[i].r>=0.0f && c[i].r<=1.0f");
        MX_ASSERT_TEXT(c.green >= 0.0f && c.green <= 1.0f, "c[i].g>=0.0f && c[i].g<=1.0f");
        MX_ASSERT_TEXT(c.blue >= 0.0f && c.blue <= 1.0f, "c[i].b>=0.0f && c[i].b<=1.0f");
        // Ramps reorder their copies of the entries, so this number is what leads back to the
        // palette.
        c.index = i;
        analyseColor(c);
    }
    colorInfoBuilt = true;
}

void initColorSort()
{
    MX_ASSERT(paletteLoaded);
    uint8_t entries[256 * 4];
    for (int i = 0; i < 256; ++i)
    {
        entries[4 * i] = logicalPalette[i].red;
        entries[4 * i + 1] = logicalPalette[i].green;
        entries[4 * i + 2] = logicalPalette[i].blue;
        entries[4 * i + 3] = logicalPalette[i].flags;
    }
    initColorSort(entries);
}

namespace
{

/// The entry nearest a colour; ties keep the lower index.
int nearestEntry(const ColorRamp::Entry* entries, double r, double g, double b)
{
    // Stays -1 when no distance compares below the start value, as with NaN channels; the
    // constructor checks for that.
    int best = -1;
    double bestDistance = 100000;
    for (int i = 0; i < 256; ++i)
    {
        const ColorInfo& c = entries[i].color;
        const double d = (c.red - r) * (c.red - r) + (c.green - g) * (c.green - g) +
                         (c.blue - b) * (c.blue - b);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace

ColorRamp::ColorRamp(double red1, double green1, double blue1, double red2, double green2,
                     double blue2, int pointCount, double factor)
    : points(pointCount), cylinderFactor(factor)
{
    for (int i = 0; i < 256; ++i)
        entries[i] = Entry{colorInfoTable[i], 0.0, -1.0, 0};
    p = nearestEntry(entries, red1, green1, blue1);
    q = nearestEntry(entries, red2, green2, blue2);
    if (!MX_ASSERT_TEXT(0 <= p && p < 256 && 0 <= q && q < 256,
                        "0 <= p && p < 256 && 0 <= q && q < 256"))
        return;
    // Two points at least (the step divides by points - 1) and one candidate at least.
    if (!MX_ASSERT(points >= 2))
        points = 2;
    // Copied out first, because the loop also moves entry p to zero and later entries would then
    // be shifted by nothing.
    const double origin[3] = {entries[p].color.red, entries[p].color.green, entries[p].color.blue};
    for (Entry& e : entries)
    {
        e.color.red -= origin[0];
        e.color.green -= origin[1];
        e.color.blue -= origin[2];
        e.position = -1.0;
        e.picked = 0;
    }
    // Read before the sorts, while q is still a valid position in entries; after the shift this is
    // the vector from p to q.
    axisR_ = entries[q].color.red;
    axisG_ = entries[q].color.green;
    axisB_ = entries[q].color.blue;
    for (Entry& e : entries)
        computeKey(e);

    // Stable sorts, so that equal keys and positions keep palette order and every run
    // builds the same ramp.
    std::stable_sort(entries, entries + 256, [](const Entry& a, const Entry& b) { return a.key < b.key; });

    // With 5 points and factor 2.4, k is 12, so the 13th smallest key becomes the limit and at
    // most 12 entries lie below it. A limit of 0 would let no entry pass the strict comparison,
    // hence the fallback.
    const int k = std::min(255, int(float(points * cylinderFactor) + 0.5f));
    fitThresh = entries[std::max(0, k)].key;
    if (fitThresh == 0)
        fitThresh = 0.05;
    const double thresh = fitThresh;
    // Candidates come first, by position; the others compare equal and so keep their order by key.
    std::stable_sort(entries, entries + 256, [thresh](const Entry& a, const Entry& b) {
        const bool inA = a.key < thresh, inB = b.key < thresh;
        if (inA != inB)
            return inA;
        return inA && a.position < b.position;
    });

    int colorsInCylinder = int(points * cylinderFactor);
    if (!MX_ASSERT(colorsInCylinder >= 1))
        colorsInCylinder = 1;
    colorsInCylinder = std::min(colorsInCylinder, 256);

    const double a = 1.0 / (points - 1);
    // The quarter step absorbs rounding in the repeated addition. For 5 points the places are 0,
    // 0.25, 0.5, 0.75 and 1; the limit 1.0625 keeps 1 in and 1.25 out.
    for (double c = 0; c <= 1 + a / 4; c += a)
    {
        int bestFit = -1;
        double bestDifference = 10000;
        for (int i = 0; i < colorsInCylinder; ++i)
        {
            const double d = std::fabs(entries[i].position - c);
            if (d < bestDifference)
            {
                bestDifference = d;
                bestFit = i;
            }
        }
        if (MX_ASSERT_TEXT(0 <= bestFit && bestFit < colorsInCylinder,
                           "0 <= bestFit && bestFit < colorsInCylinder"))
            entries[bestFit].picked = 1;
    }
    // One entry can be nearest to several places but is counted once, so count may be smaller than
    // points.
    count = 0;
    for (int i = 0; i < colorsInCylinder; ++i)
        count += entries[i].picked != 0;

    std::stable_sort(entries, entries + 256, [](const Entry& x, const Entry& y) {
        if ((x.picked != 0) != (y.picked != 0))
            return x.picked != 0;
        return x.picked != 0 && x.position < y.position;
    });
    // Makes the ramp end on the requested entry. Only the palette index changes; colour, key and
    // position stay those of the picked entry.
    if (count > 0 && entries[count - 1].color.index != q)
        entries[count - 1].color.index = q;
}

void ColorRamp::computeKey(Entry& e)
{
    // This is the squared length, which makes position a fraction of the axis. For axis (0.5, 0,
    // 0) and colour (0.25, 0.3, 0), position is 0.125 / 0.25 = 0.5 and key is 0.09.
    const double axisLength = axisR_ * axisR_ + axisG_ * axisG_ + axisB_ * axisB_;
    const double dot = e.color.red * axisR_ + e.color.green * axisG_ + e.color.blue * axisB_;
    // Both ends on one entry: the axis has no direction, every entry sits at its start.
    e.position = axisLength > 0 ? dot / axisLength : 0.0;
    const double dr = e.color.red - e.position * axisR_;
    const double dg = e.color.green - e.position * axisG_;
    const double db = e.color.blue - e.position * axisB_;
    e.key = dr * dr + dg * dg + db * db;
}
