/// @file Colour lists of effects: runs of palette indices that map a particle's age to
/// a colour.
#pragma once

#include <cstddef>
#include <vector>

class ColorRamp;

/// A list of palette indices, first for the oldest particles and last for the newest.
/// Effects keep one per kind, built on first use.
class ParticleColors
{
public:
    /// The indices first to last in order (downward when last < first).
    void setRange(int first, int last);
    /// The indices of the list, in order.
    void setList(const std::vector<int>& list) { colors_ = list; }
    /// The colours of a, then of b (only with a), then of c (only with a and b), each
    /// in ramp order.
    void build(const ColorRamp* a, const ColorRamp* b = nullptr, const ColorRamp* c = nullptr);
    /// The colour of value on a scale up to max: the last colour at max and above, the
    /// first at 0 and below. An empty list gives 0; a max of 0 or less, the last colour.
    int pick(float value, float max) const;

    int totalColors() const { return int(colors_.size()); }
    int color(int i) const { return colors_[size_t(i)]; }

private:
    std::vector<int> colors_;
};

/// A ramp of the start-up palette between two colours given as channel values / 255.
struct RampEnds
{
    int red1, green1, blue1;
    int red2, green2, blue2;
    int points;
};
/// The colours of up to three ramps (factor 2.4) in a list; ramps of 0 points are left
/// out.
void buildColorsFromRamps(ParticleColors& colors, const RampEnds& a, const RampEnds& b = {}, const RampEnds& c = {});
