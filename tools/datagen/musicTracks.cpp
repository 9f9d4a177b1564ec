/// @file The music tracks: a small sequencer of chords, bass, arpeggios, a melody and
/// drums per track; loops are rendered round so that their end runs into their start.
#include "tools/datagen/media.h"

#include <algorithm>

#include "tools/datagen/canvas.h"
#include "tools/datagen/wavWriter.h"

namespace datagen {
namespace {

/// What a track is made of.
struct TrackSpec
{
    const char* name;
    double bpm;
    int bars;            ///< four beats each
    int root;            ///< MIDI note of the key
    bool minor;
    // Must not be empty, as the bar number is taken modulo its size. With 4 chords and 6 bars,
    // bars 4 and 5 use chords 0 and 1 again.
    std::vector<int> chords; ///< scale degree (0..6) of each bar, repeated
    bool loop;           ///< false: plays once and ends in its own release
    bool drums;
    bool arpeggio;
    bool melody;
    int bed;             ///< 0 none, 1 wind, 2 rain drops, 3 thunder rolls
    uint32_t seed;
};

// Semitones above the root for scale degrees 0 to 6.
const int MAJOR[7] = {0, 2, 4, 5, 7, 9, 11};
const int MINOR[7] = {0, 2, 3, 5, 7, 8, 10};

double noteHz(int midi)
{
    double f = 440;
    for (int n = midi - 69; n > 0; n -= 12) f *= 2;
    for (int n = midi - 69; n < 0; n += 12) f /= 2;
    // The second modulo keeps the remainder in 0..11 for notes below 69 too: note 60 gives -9,
    // which becomes 3.
    const int within = ((midi - 69) % 12 + 12) % 12;
    for (int k = 0; k < within; ++k) f *= 1.0594630943592953;
    return f;
}

// Degrees of 7 and more climb into higher octaves. With root 57 in minor, degree 8 at octave 1 is
// degree 1 one octave further up: 57 + 12 * 2 + 2 = 83.
int scaleNote(const TrackSpec& t, int degree, int octave)
{
    const int* scale = t.minor ? MINOR : MAJOR;
    const int d = ((degree % 7) + 7) % 7;
    return t.root + 12 * (octave + (degree < 0 ? -1 : degree / 7)) + scale[d];
}

// Both sides must have the same length, since makeMusic() walks them with one index. wrap is set
// for loops, where a note that outlasts the end carries on at the start.
struct Stereo
{
    Wave left, right;
    bool wrap;

    void add(const Wave& w, double at, double gain, double pan)
    {
        // Each side keeps a quarter of the gain whatever the pan, so a voice is never only on one
        // side: pan 0 gives 0.75 of the gain on both, pan -1 gives 1.25 left and 0.25 right.
        mixInto(left, w, at, gain * (1 - pan) * 0.5 + gain * 0.25, wrap);
        mixInto(right, w, at, gain * (1 + pan) * 0.5 + gain * 0.25, wrap);
    }
};

Wave padNote(double seconds, double f)
{
    // Two saws 0.6 percent apart drift in and out of phase, which makes the pad sound wider than a
    // single tone.
    Wave w = tone(seconds, f, f, Shape::Saw, 0.004, 4.7);
    Wave detuned = tone(seconds, f * 1.006, f * 1.006, Shape::Saw);
    mixInto(w, detuned, 0, 0.7);
    lowpass(w, 1400, 900);
    swell(w, seconds * 0.25, seconds * 0.3);
    return w;
}

Wave bassNote(double seconds, double f)
{
    Wave w = tone(seconds, f, f, Shape::Triangle);
    lowpass(w, 900, 900);
    envelope(w, 0.005, seconds * 0.6);
    return w;
}

Wave kick()
{
    Wave w = tone(0.25, 130, 45, Shape::Sine);
    envelope(w, 0.001, 0.08);
    return w;
}

Wave snare(uint32_t seed)
{
    Wave w = noise(0.2, seed);
    bandpass(w, 1900, 1500, 1.5);
    envelope(w, 0.001, 0.05);
    return w;
}

Wave hat(uint32_t seed)
{
    Wave w = noise(0.05, seed);
    highpass(w, 7000, 7000);
    envelope(w, 0.0005, 0.012);
    return w;
}

// Lays the parts bar by bar at times in seconds. All random choices come from one generator in
// sequence, so an added or removed draw changes everything drawn after it in that track.
Stereo render(const TrackSpec& t)
{
    const double beat = 60.0 / t.bpm;
    const double bar = beat * 4;
    const double length = bar * t.bars;
    // A track that plays once gets 2 seconds more for its release; a loop must be exactly its bars
    // long. The fanfare at 120 bpm has bars of 2 seconds, so 3 bars and the tail make 8.
    Stereo s{Wave(size_t(samplesOf(length + (t.loop ? 0 : 2.0))), 0.0),
             Wave(size_t(samplesOf(length + (t.loop ? 0 : 2.0))), 0.0), t.loop};
    Noise rnd(t.seed);
    int melodyDegree = 7;
    for (int b = 0; b < t.bars; ++b)
    {
        const int degree = t.chords[size_t(b) % t.chords.size()];
        const double at = bar * b;
        // Only a track that plays once has a last bar in this sense: its chord is held for two
        // bars over a single bass note, without arpeggio or drums.
        const bool last = !t.loop && b == t.bars - 1;
        // Every second scale degree builds a triad: root 57 in minor at degree 0 gives notes 57,
        // 60 and 64, spread from left to right. The extra tenth of a bar overlaps the next chord.
        for (int k = 0; k < 3; ++k)
            s.add(padNote(last ? bar * 2 : bar * 1.1, noteHz(scaleNote(t, degree + 2 * k, 0))), at, 0.11,
                  (k - 1) * 0.5);
        for (int q = 0; q < (last ? 1 : 4); ++q)
            s.add(bassNote(beat * (last ? 4 : 0.95), noteHz(scaleNote(t, degree, -2))), at + beat * q, 0.35, 0);
        if (t.arpeggio && !last)
            for (int e = 0; e < 8; ++e)
            {
                // The steps run 0, 1, 2, 1 in each half bar, that is up and back through the chord
                // tones, with the second half 7 degrees, one octave, higher.
                const int step = (e % 4 == 3) ? 1 : e % 4;
                const double f = noteHz(scaleNote(t, degree + 2 * step + (e >= 4 ? 7 : 0), 1));
                s.add(bell(beat * 0.9, f, {1, 2, 3}, 0.18), at + beat * 0.5 * e, 0.1, e % 2 ? 0.6 : -0.6);
            }
        if (t.melody)
            for (int n = 0; n < 4; n += 1 + int(rnd.below(2)))
            {
                melodyDegree = std::clamp(melodyDegree + int(rnd.below(5)) - 2, 3, 12);
                // The first note of a bar drops the walk and takes the chord's root or third an
                // octave up, outside the clamp if need be. The draw above is still used up, which
                // keeps the sequence in step.
                if (n == 0) melodyDegree = degree + 7 + 2 * int(rnd.below(2));
                // The length is drawn apart from the step to the next note, so notes may overlap
                // or leave a gap.
                const double len = last ? bar : beat * (1 + rnd.below(2));
                Wave m = tone(len, noteHz(scaleNote(t, melodyDegree, 1)), noteHz(scaleNote(t, melodyDegree, 1)),
                              Shape::Triangle, 0.006, 5.5);
                lowpass(m, 2500, 1500);
                envelope(m, 0.02, len * 0.7);
                s.add(m, at + beat * n, 0.22, 0.15);
            }
        if (t.drums && !last)
            for (int e = 0; e < 8; ++e)
            {
                if (e % 4 == 0) s.add(kick(), at + beat * 0.5 * e, 0.5, 0);
                if (e % 4 == 2) s.add(snare(t.seed + uint32_t(b * 8 + e)), at + beat * 0.5 * e, 0.25, 0.1);
                // The bar and eighth give each hit its own noise; the offset of 1000 keeps hats
                // from sharing a seed with snares.
                s.add(hat(t.seed + 1000 + uint32_t(b * 8 + e)), at + beat * 0.5 * e, 0.12, -0.3);
            }
        if (t.bed == 2)
            for (int d = 0; d < 6; ++d)
                s.add(bell(0.15, 1800 + 2200 * rnd.unit(), {1, 2.3}, 0.03), at + bar * rnd.unit(), 0.08,
                      rnd.unit() * 2 - 1);
        if (t.bed == 3 && b % 2 == 1)
        {
            Wave roll = noise(bar, t.seed + uint32_t(b));
            lowpass(roll, 300, 90);
            swell(roll, 0.3, bar * 0.6);
            tremolo(roll, 0.5, 2.3);
            // Starting a beat late, the bar-long roll runs into the next bar, and round to the
            // start of a loop from its final bar.
            s.add(roll, at + beat, 1.6, rnd.unit() - 0.5);
        }
    }
    if (t.bed == 1)
    {
        Wave air = noise(length, t.seed + 77);
        bandpass(air, 500, 800, 5);
        tremolo(air, 0.6, 1 / bar);
        s.add(air, 0, 0.25, 0);
    }
    return s;
}

const std::vector<TrackSpec>& trackSpecs()
{
    static const std::vector<TrackSpec> specs = {
        {"wind22.mus", 84, 6, 57, true, {0, 5, 3, 4}, true, false, true, false, 1, 11},
        {"rain22.mus", 76, 6, 55, true, {0, 3, 5, 4}, true, false, false, true, 2, 12},
        {"thu22.mus", 92, 6, 50, true, {0, 0, 5, 6}, true, true, false, true, 3, 13},
        {"sun22.mus", 104, 8, 60, false, {0, 4, 5, 3}, true, true, true, true, 0, 14},
        {"ser22.mus", 88, 8, 62, false, {0, 5, 3, 4}, true, false, true, true, 0, 15},
        {"anticipation.mus", 112, 6, 52, true, {0, 1, 0, 6}, true, true, false, false, 3, 16},
        {"sacrifice.mus", 66, 6, 48, true, {0, 5, 2, 4}, true, false, false, true, 0, 17},
        {"fanfare.mus", 120, 3, 60, false, {0, 3, 4, 0}, false, true, true, true, 0, 18},
        {"defeat.mus", 60, 3, 53, true, {0, 5, 3, 0}, false, false, false, true, 0, 19},
        {"demo.mus", 96, 4, 58, false, {0, 3, 4, 0}, true, false, true, false, 0, 20},
    };
    return specs;
}

} // namespace

std::vector<MusicTrack> makeMusic()
{
    std::vector<MusicTrack> tracks;
    for (const TrackSpec& t : trackSpecs())
    {
        Stereo s = render(t);
        double top = 0;
        for (const Wave* w : {&s.left, &s.right})
            for (double v : *w) top = std::max(top, v < 0 ? -v : v);
        // One gain for both sides keeps the stereo balance and brings the peak to 0.8: a peak of
        // 1.6 gives 0.5. A silent track gets 1 to avoid dividing by zero.
        const double gain = top > 0 ? 0.8 / top : 1;
        Wave interleaved(s.left.size() * 2);
        for (size_t i = 0; i < s.left.size(); ++i)
        {
            interleaved[2 * i] = s.left[i] * gain;
            interleaved[2 * i + 1] = s.right[i] * gain;
        }
        tracks.push_back({t.name, toPcm16(interleaved)});
    }
    return tracks;
}

} // namespace datagen
