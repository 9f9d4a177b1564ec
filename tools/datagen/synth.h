/// @file A small deterministic synthesizer for the sounds and music of the data set:
/// oscillators with pitch sweeps, noise, filters, envelopes and mixing, over mono
/// buffers of floating samples at the data set's sample rate.
#pragma once

#include <cstdint>
#include <vector>

namespace datagen {

using Wave = std::vector<double>;

enum class Shape
{
    Sine,
    Triangle,
    Saw,
    Square,
};

/// Samples in a duration.
int samplesOf(double seconds);

/// An oscillator gliding exponentially from f0 to f1 Hz, with an optional vibrato
/// (depth as a frequency ratio, rate in Hz); amplitude 1.
Wave tone(double seconds, double f0, double f1, Shape shape, double vibratoDepth = 0, double vibratoRate = 0);
/// Frequency-modulated sine: carrier glide f0..f1, modulator at ratio times the
/// carrier with the index falling from index0 to index1.
Wave fmTone(double seconds, double f0, double f1, double ratio, double index0, double index1);
/// White noise in -1..1 from a seed.
Wave noise(double seconds, uint32_t seed);
/// A bell or plucked string: partials at the ratios, each decaying faster the higher it is.
Wave bell(double seconds, double f, const std::vector<double>& ratios, double decay);

/// One-pole low-pass and high-pass whose cutoff glides exponentially from c0 to c1 Hz.
void lowpass(Wave& w, double c0, double c1);
void highpass(Wave& w, double c0, double c1);
/// Resonant band-pass (state-variable) around a centre gliding from c0 to c1 Hz.
void bandpass(Wave& w, double c0, double c1, double q);

/// Linear attack, then exponential decay with the time constant (seconds); a short
/// fade at the very end so that no sound ends in a click.
void envelope(Wave& w, double attack, double decay);
/// Attack, hold at full level, then a linear release to the end.
void swell(Wave& w, double attack, double release);
/// Multiplies by a slow tremolo (depth 0..1, rate Hz).
void tremolo(Wave& w, double depth, double rate);

/// Adds src into dst starting at a time (dst grows as needed); wrap adds the part that
/// runs past the end of dst at its start instead, for seamless loops.
void mixInto(Wave& dst, const Wave& src, double atSeconds, double gain, bool wrap = false);
/// Scales so that the largest magnitude is peak (silence stays silent).
void normalize(Wave& w, double peak);
/// Soft saturation (tanh-like, deterministic) with a drive factor.
void saturate(Wave& w, double drive);

/// A hash of a name for seeds (FNV-1a).
uint32_t nameSeed(const char* name);

} // namespace datagen
