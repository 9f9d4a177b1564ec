/// @file The synthesizer's oscillators, filters and envelopes; only basic arithmetic
/// and the generator's own trigonometry, so every machine writes the same samples.
#include "tools/datagen/synth.h"

#include <algorithm>
#include <cmath>

#include "tools/datagen/canvas.h"
#include "tools/datagen/detmath.h"
#include "tools/datagen/wavWriter.h"

namespace datagen {
namespace {

/// e^x for the small ranges the envelopes use, by halving and a series.
double dexp(double x)
{
    // Halves x until it is at most 0.5 in size, where the short series is accurate, then squares
    // the sum once per halving. For x = -3, three halvings give -0.375 and three squarings undo
    // them. The limit of 60 ends the loop even for an infinite x.
    int halvings = 0;
    while (std::fabs(x) > 0.5 && halvings < 60)
    {
        x /= 2;
        ++halvings;
    }
    double sum = 1, term = 1;
    for (int k = 1; k < 14; ++k)
    {
        term *= x / k;
        sum += term;
    }
    while (halvings-- > 0) sum *= sum;
    return sum;
}

/// Natural logarithm of a positive value, by Newton steps on dexp.
double dlog(double v)
{
    // Zero and negative values have no logarithm; a large negative number stands in and the Newton
    // steps are skipped.
    if (v <= 0) return -745;
    // Scales v into 0.5..2, where v - 1 is a good first guess, and counts the factors of two. For
    // 10, v becomes 1.25 with twos = 3, and ln 1.25 + 3 ln 2 = 2.303.
    int twos = 0;
    while (v > 2) v /= 2, ++twos;
    while (v < 0.5) v *= 2, --twos;
    double y = v - 1;
    for (int i = 0; i < 30; ++i) y -= 1 - v / dexp(y);
    return y + twos * 0.69314718055994530942;
}

/// An exponential glide from f0 to f1 over n steps, one multiplication a step.
class Glide
{
public:
    Glide(double f0, double f1, size_t n) : f_(f0)
    {
        // Equal or non-positive ends leave the factor at 1, so the glide stays at f0. From 100 to
        // 400 in two steps the factor is 2 and next() yields 100, then 200: f1 itself would only
        // come after the last step.
        if (f0 > 0 && f1 > 0 && f0 != f1 && n > 0) k_ = dexp(dlog(f1 / f0) / double(n));
    }
    double next()
    {
        const double f = f_;
        f_ *= k_;
        return f;
    }

private:
    double f_;
    double k_ = 1;
};

double shapeValue(Shape s, double phase)
{
    // Keeps only the fraction of the phase, so any cycle count works, negative ones included.
    phase -= std::floor(phase);
    switch (s)
    {
    case Shape::Sine: return dsin(2 * PI * phase);
    case Shape::Triangle: return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    case Shape::Saw: return 2 * phase - 1;
    case Shape::Square: return phase < 0.5 ? 1 : -1;
    }
    return 0;
}

/// The filter coefficient of a one-pole filter for a cutoff.
double onePole(double cutoff)
{
    // The cutoff is capped below half the sample rate. For a positive cutoff, x / (1 + x) lies
    // between 0 and 1, so the filter never overshoots its input.
    double x = 2 * PI * std::min(cutoff, SAMPLE_RATE * 0.45) / SAMPLE_RATE;
    return x / (1 + x);
}

} // namespace

int samplesOf(double seconds)
{
    // Negative durations become zero, since callers convert the result to size_t, where a negative
    // count would turn huge.
    return std::max(0, int(std::lround(seconds * SAMPLE_RATE)));
}

Wave tone(double seconds, double f0, double f1, Shape shape, double vibratoDepth, double vibratoRate)
{
    Wave w(size_t(samplesOf(seconds)));
    double phase = 0;
    Glide g(f0, f1, w.size());
    for (size_t i = 0; i < w.size(); ++i)
    {
        double f = g.next();
        // The depth is a fraction of the pitch: 0.03 swings it 3% either way.
        if (vibratoDepth != 0) f *= 1 + vibratoDepth * dsin(2 * PI * vibratoRate * double(i) / SAMPLE_RATE);
        w[i] = shapeValue(shape, phase);
        // The phase is summed step by step instead of computed from time, so a changing pitch
        // bends the wave without jumps.
        phase += f / SAMPLE_RATE;
        phase -= std::floor(phase);
    }
    return w;
}

// One sine shifts the phase of another. The modulator runs at ratio times the gliding pitch, which
// keeps the timbre as the pitch moves, while the index changes linearly and sets the strength of
// the overtones.
Wave fmTone(double seconds, double f0, double f1, double ratio, double index0, double index1)
{
    Wave w(size_t(samplesOf(seconds)));
    double carrier = 0, modulator = 0;
    Glide g(f0, f1, w.size());
    for (size_t i = 0; i < w.size(); ++i)
    {
        double t = double(i) / double(w.size());
        double f = g.next();
        double index = index0 + (index1 - index0) * t;
        w[i] = dsin(2 * PI * carrier + index * dsin(2 * PI * modulator));
        carrier += f / SAMPLE_RATE;
        modulator += f * ratio / SAMPLE_RATE;
        carrier -= std::floor(carrier);
        modulator -= std::floor(modulator);
    }
    return w;
}

Wave noise(double seconds, uint32_t seed)
{
    Wave w(size_t(samplesOf(seconds)));
    Noise n(seed);
    for (double& s : w) s = n.unit() * 2 - 1;
    return w;
}

Wave bell(double seconds, double f, const std::vector<double>& ratios, double decay)
{
    Wave w(size_t(samplesOf(seconds)), 0.0);
    for (size_t k = 0; k < ratios.size(); ++k)
    {
        const double fk = f * ratios[k];
        // Partials near or above half the sample rate would fold back as false low tones, so they
        // are left out.
        if (fk >= SAMPLE_RATE * 0.45) continue;
        // Higher partials fade faster and start quieter: with a decay of 0.35, the second has a
        // time constant of about 0.22 s and half the gain.
        const double tau = decay / (1 + 0.6 * double(k));
        const double step = dexp(-1.0 / (tau * SAMPLE_RATE));
        const double gain = 1.0 / (1 + double(k));
        double level = gain, phase = 0;
        for (size_t i = 0; i < w.size(); ++i)
        {
            w[i] += level * dsin(2 * PI * phase);
            level *= step;
            phase += fk / SAMPLE_RATE;
            phase -= std::floor(phase);
        }
    }
    // The slow decay costs only about a fifth of the level by the end; the call mainly adds a soft
    // start and a fade to zero.
    envelope(w, 0.002, seconds * 4);
    return w;
}

/// The one-pole filter over a buffer: the smoothed signal, or what it leaves out.
static void onePoleRun(Wave& w, double c0, double c1, bool keepHigh)
{
    double y = 0;
    Glide g(c0, c1, w.size());
    for (double& s : w)
    {
        // y moves a fraction of the way towards each sample, and the high-pass keeps the
        // remainder. The coefficient is recomputed per sample because the cutoff glides.
        y += onePole(g.next()) * (s - y);
        s = keepHigh ? s - y : y;
    }
}

void lowpass(Wave& w, double c0, double c1)
{
    onePoleRun(w, c0, c1, false);
}

void highpass(Wave& w, double c0, double c1)
{
    onePoleRun(w, c0, c1, true);
}

void bandpass(Wave& w, double c0, double c1, double q)
{
    double low = 0, band = 0;
    // A higher q means less damping and a narrower band; values under 0.5 count as 0.5.
    const double damp = 1.0 / std::max(q, 0.5);
    Glide g(c0, c1, w.size());
    for (size_t i = 0; i < w.size(); ++i)
    {
        const double fc = std::min(g.next(), SAMPLE_RATE * 0.2);
        const double f = 2 * dsin(PI * fc / SAMPLE_RATE);
        // This order matters: high uses low and band from the previous sample, then low takes the
        // band just updated.
        const double high = w[i] - low - damp * band;
        band += f * high;
        low += f * band;
        w[i] = band;
    }
}

void envelope(Wave& w, double attack, double decay)
{
    const size_t a = size_t(samplesOf(attack));
    // decay is the time in which the level falls to about 37%. Its lower limit avoids a division
    // by zero.
    const double step = dexp(-1.0 / (std::max(decay, 1e-4) * SAMPLE_RATE));
    double level = 1;
    for (size_t i = 0; i < w.size(); ++i)
    {
        if (i < a)
            w[i] *= double(i) / double(a);
        else
        {
            w[i] *= level;
            level *= step;
        }
    }
    // The last 4 ms, or the whole wave if shorter, ramp to exactly zero, so a sound cut off
    // mid-decay ends without a click.
    const size_t fade = std::min(w.size(), size_t(samplesOf(0.004)));
    for (size_t i = 0; i < fade; ++i) w[w.size() - 1 - i] *= double(i) / double(fade);
}

void swell(Wave& w, double attack, double release)
{
    const size_t a = std::min(w.size(), size_t(samplesOf(attack)));
    // The attack has first claim on the samples. In a 1 s wave, an attack of 0.3 s leaves at most
    // 0.7 s for the release.
    const size_t r = std::min(w.size() - a, size_t(samplesOf(release)));
    for (size_t i = 0; i < a; ++i) w[i] *= double(i) / double(a);
    for (size_t i = 0; i < r; ++i) w[w.size() - 1 - i] *= double(i) / double(r);
}

void tremolo(Wave& w, double depth, double rate)
{
    // The gain moves between 1 - depth and 1, starting midway: a depth of 0.4 starts at 0.8 and
    // swings from 0.6 to 1.
    for (size_t i = 0; i < w.size(); ++i)
        w[i] *= 1 - depth * 0.5 * (1 + dsin(2 * PI * rate * double(i) / SAMPLE_RATE));
}

void mixInto(Wave& dst, const Wave& src, double atSeconds, double gain, bool wrap)
{
    const size_t at = size_t(samplesOf(atSeconds));
    // Without wrap the target grows to hold the source, so a recipe can begin with an empty wave.
    // With wrap its length stays fixed and the overhang is added from the start again.
    if (!wrap && dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0);
    // An empty target would make the modulo below divide by zero.
    if (dst.empty()) return;
    for (size_t i = 0; i < src.size(); ++i) dst[(at + i) % dst.size()] += gain * src[i];
}

void normalize(Wave& w, double peak)
{
    double top = 0;
    for (double s : w) top = std::max(top, std::fabs(s));
    // Silence has no peak to scale from and stays as it is.
    if (top <= 0) return;
    for (double& s : w) s *= peak / top;
}

void saturate(Wave& w, double drive)
{
    for (double& s : w)
    {
        const double x = s * drive;
        // Nearly linear for small values and always below 1 in size: a sample of 1 with drive 1.8
        // gives about 0.87.
        s = x / std::sqrt(1 + x * x);
    }
}

uint32_t nameSeed(const char* name)
{
    uint32_t h = 2166136261u;
    // An FNV-1a hash with ASCII capitals folded to lower case, so "Zap" and "zap" share a seed.
    // The unsigned product wraps by design; changing anything here changes the sounds of existing
    // names.
    for (; *name; ++name) h = (h ^ uint8_t(*name >= 'A' && *name <= 'Z' ? *name + 32 : *name)) * 16777619u;
    return h;
}

} // namespace datagen
