/// @file Colour analysis of the start-up palette and colour ramps: short runs of
/// palette entries that go smoothly from one colour to another.
#pragma once

#include <cstdint>

/// One palette entry as colour values.
struct ColorInfo
{
    double hue = -1.0;       ///< degrees 0 <= hue < 360; -1 for a grey
    double lightness = 0.0;  ///< mean of the largest and the smallest channel
    double saturation = 0.0; ///< 0 for a grey
    double red = 0.0, green = 0.0, blue = 0.0; ///< channel bytes / 255
    int index = 0;
};

/// The 256 entries of the palette that was loaded when initColorSort ran; later
/// palette loads leave it alone.
extern ColorInfo colorInfoTable[256];
/// Set once colorInfoTable describes a palette.
extern bool colorInfoBuilt;

/// Analyses a palette of 256 entries of red, green, blue and a flag byte.
void initColorSort(const uint8_t* paletteEntries);
/// The same for the logical palette (the start-up call, after the first palette load).
void initColorSort();

/// Hue, lightness and saturation of one colour (channels in 0..1).
void analyseColor(ColorInfo& c);

/// A run of palette entries between the entries nearest two colours. After
/// construction entries 0 .. count - 1 are the picked ones by position along the
/// line, the last being q.
class ColorRamp
{
public:
    struct Entry
    {
        ColorInfo color;       ///< red, green and blue moved so that entry p is the origin
        double key = 0.0;      ///< squared distance from the line p-q
        double position = -1.0; ///< projection onto the line: 0 at p, 1 at q
        int picked = 0;
    };

    /// Channels in 0..1; points >= 2 and points * cylinderFactor >= 1 (callers pass
    /// 3 to 8 points with factor 2.4).
    ColorRamp(double red1, double green1, double blue1, double red2, double green2, double blue2,
              int points, double cylinderFactor);
    virtual ~ColorRamp() = default;

    /// Sets an entry's position and key against the axis.
    virtual void computeKey(Entry& entry);

    /// Palette index of ramp place i (0 .. count - 1).
    int index(int i) const { return entries[i].color.index; }

    Entry entries[256];
    int p = 0;
    int q = 0;
    int points = 0;
    int count = 0;
    double cylinderFactor = 0.0;
    /// The key below which an entry is a candidate, kept for inspection.
    double fitThresh = 0.0;

private:
    double axisR_ = 0.0, axisG_ = 0.0, axisB_ = 0.0;
};
