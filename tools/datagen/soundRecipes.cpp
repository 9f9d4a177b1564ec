/// @file The sound recipes: explosions, zaps, clicks, chimes, creatures and loops, each
/// a few synthesizer calls varied by a seed drawn from the sound's name.
#include "tools/datagen/soundRecipes.h"

#include <algorithm>
#include <cctype>

#include "tools/datagen/canvas.h"

namespace datagen {
namespace {

/// 0..1 from the seed, a different value for each salt.
double vary(uint32_t seed, int salt)
{
    // A fresh generator per call makes the result depend on seed and salt alone, so calls can be
    // added or reordered without changing other values. The first draw is thrown away.
    Noise n(seed + uint32_t(salt) * 7919u);
    n.next();
    return n.unit();
}

// A sine gliding from f0 to f1 with a 2 ms attack; decay is the time constant of its fall, not its
// length.
Wave thump(double seconds, double f0, double f1, double decay)
{
    Wave w = tone(seconds, f0, f1, Shape::Sine);
    envelope(w, 0.002, decay);
    return w;
}

// Layers a darkening noise burst, a slower rumble and a falling thump, 1.1 to 1.7 seconds long in
// all. The rumble uses seed + 1 so that it isn't the same noise as the body.
Wave explosion(uint32_t seed)
{
    const double len = 1.1 + 0.6 * vary(seed, 1);
    Wave w = noise(len, seed);
    lowpass(w, 1600 + 800 * vary(seed, 2), 150);
    envelope(w, 0.004, 0.28 + 0.15 * vary(seed, 3));
    Wave rumble = noise(len, seed + 1);
    lowpass(rumble, 260, 90);
    envelope(rumble, 0.02, 0.45);
    // The low cutoff leaves little of the noise's amplitude, hence a gain above 1.
    mixInto(w, rumble, 0, 2.5);
    mixInto(w, thump(0.5, 95 + 30 * vary(seed, 4), 38, 0.16), 0, 0.9);
    // Saturation bends the summed layers into the range -1..1 and adds overtones, which the
    // low-pass after it softens; swapping the two would leave those overtones in.
    saturate(w, 1.8);
    lowpass(w, 1400, 500);
    return w;
}

// The thump is shorter than the noise, so mixing it in doesn't lengthen the sound.
Wave smallBlast(uint32_t seed)
{
    Wave w = noise(0.45, seed);
    lowpass(w, 5000, 600);
    envelope(w, 0.002, 0.08 + 0.05 * vary(seed, 1));
    mixInto(w, thump(0.25, 160 + 60 * vary(seed, 2), 60, 0.06), 0, 0.8);
    return w;
}

// Nine short noise bursts over a low groan. The latest burst starts by 0.51 s and lasts at most
// 0.08 s, so all of them fit into the 0.7 s buffer.
Wave crack(uint32_t seed)
{
    Wave w(size_t(samplesOf(0.7)), 0.0);
    Noise n(seed);
    for (int k = 0; k < 9; ++k)
    {
        Wave c = noise(0.03 + 0.05 * n.unit(), seed + uint32_t(k) + 10);
        highpass(c, 1500, 900);
        envelope(c, 0.0005, 0.012);
        // Bursts come about 60 ms apart with up to 30 ms of jitter, their gain falling from 1 to
        // 0.36.
        mixInto(w, c, 0.06 * k + 0.03 * n.unit(), 1 - 0.08 * k);
    }
    Wave groan = tone(0.7, 110 + 40 * vary(seed, 3), 70, Shape::Saw);
    lowpass(groan, 600, 300);
    envelope(groan, 0.05, 0.25);
    mixInto(w, groan, 0, 0.5);
    return w;
}

// A bright crack that dies within a fraction of a second, then a long wavering roll. The roll
// enters 20 ms late, which extends the sound from 2.6 to 2.62 s.
Wave thunderCrack(uint32_t seed)
{
    Wave w = noise(2.6, seed);
    highpass(w, 700, 400);
    envelope(w, 0.001, 0.07);
    Wave roll = noise(2.6, seed + 3);
    lowpass(roll, 420, 80);
    envelope(roll, 0.08, 0.9);
    tremolo(roll, 0.45, 3.1);
    mixInto(w, roll, 0.02, 3.2);
    saturate(w, 1.5);
    return w;
}

// Only muffled noise with a half-second rise and no sharp attack. The second low-pass runs after
// the tremolo and darkens the result again.
Wave thunderDistant(uint32_t seed)
{
    Wave w = noise(3.2, seed);
    lowpass(w, 260, 70);
    swell(w, 0.5, 2.2);
    tremolo(w, 0.6, 1.7);
    lowpass(w, 200, 120);
    return w;
}

// The modulation index falls from 6 to 1 while the pitch drops, so the tone starts harsh and ends
// purer. The fizz is mixed in before the envelope so that both fade together; with a time constant
// of a third of the length, about 5% is left at the end.
Wave zap(uint32_t seed)
{
    const double len = 0.22 + 0.2 * vary(seed, 1);
    Wave w = fmTone(len, 1800 + 1400 * vary(seed, 2), 220, 1.41, 6, 1);
    Wave fizz = noise(len, seed);
    highpass(fizz, 4000, 2000);
    mixInto(w, fizz, 0, 0.25);
    envelope(w, 0.002, len / 3);
    return w;
}

// Rises from 180..240 Hz to 1300 Hz under an 18 Hz flutter.
Wave powerUp(uint32_t seed)
{
    Wave w = fmTone(0.7, 180 + 60 * vary(seed, 1), 1300, 2.0, 3, 0.5);
    tremolo(w, 0.4, 18);
    swell(w, 0.05, 0.2);
    return w;
}

// Filtered noise whose centre frequency sweeps upward. The release scales with the varied length,
// so short and long versions keep a similar outline.
Wave launch(uint32_t seed)
{
    const double len = 0.35 + 0.25 * vary(seed, 1);
    Wave w = noise(len, seed);
    bandpass(w, 600 + 900 * vary(seed, 2), 2600 + 1200 * vary(seed, 3), 3);
    swell(w, 0.01, len * 0.8);
    mixInto(w, thump(0.12, 220, 90, 0.03), 0, 0.35);
    return w;
}

// A 12 ms noise tick plus a 50 ms blip that starts 2 ms later, which extends the wave to 52 ms.
Wave click(uint32_t seed)
{
    Wave w = noise(0.012, seed);
    highpass(w, 3000, 3000);
    envelope(w, 0.0003, 0.003);
    const double f = 900 + 1500 * vary(seed, 1);
    Wave blip = tone(0.05, f, f * 0.8, Shape::Triangle);
    envelope(blip, 0.0005, 0.012);
    mixInto(w, blip, 0.002, 0.6);
    return w;
}

// Plays bell notes 90 ms apart on multiples of a root of 520 to 780 Hz. Later notes ring over
// earlier ones: two notes last 0.99 s, five 1.26 s. Zero notes give an empty wave, and a sixth
// would start again at the root.
Wave chime(uint32_t seed, int notes)
{
    static const double steps[] = {1.0, 1.25, 1.5, 2.0, 2.5};
    const double root = 520 * (1 + 0.5 * vary(seed, 1));
    Wave w;
    for (int k = 0; k < notes; ++k)
        mixInto(w, bell(0.9, root * steps[k % 5], {1, 2.0, 3.01, 4.2}, 0.35), 0.09 * k, 0.7);
    return w;
}

// Four beeps alternate between f and three quarters of f. Each lasts 110 ms in a 130 ms slot,
// leaving 20 ms of silence between them.
Wave alarm(uint32_t seed)
{
    const double f = 500 + 300 * vary(seed, 1);
    Wave w;
    for (int k = 0; k < 4; ++k)
    {
        Wave b = tone(0.11, k % 2 ? f * 0.75 : f, k % 2 ? f * 0.75 : f, Shape::Square);
        lowpass(b, 2500, 2500);
        swell(b, 0.005, 0.02);
        mixInto(w, b, 0.13 * k, 0.6);
    }
    return w;
}

Wave scream(uint32_t seed)
{
    Wave w = fmTone(1.2, 2300 + 300 * vary(seed, 1), 1300, 1.0, 1.2, 0.4);
    Wave v = tone(1.2, 7, 7, Shape::Sine);
    // The 7 Hz sine serves as a gain between 0.6 and 1.0. Both waves are made with the same
    // duration, so the index is valid for each.
    for (size_t i = 0; i < w.size(); ++i) w[i] *= 0.8 + 0.2 * v[i];
    bandpass(w, 2000, 1500, 2);
    swell(w, 0.06, 0.7);
    return w;
}

// The rising call runs from 1.3 to 2.5 s, inside the 2.6 s of the falling one. The swell comes
// last so that it shapes both.
Wave whale(uint32_t seed)
{
    Wave w = tone(2.6, 240 + 40 * vary(seed, 1), 150, Shape::Sine, 0.03, 4.5);
    Wave up = tone(1.2, 150, 230, Shape::Triangle, 0.02, 5);
    lowpass(up, 900, 700);
    mixInto(w, up, 1.3, 0.5);
    swell(w, 0.4, 0.9);
    return w;
}

/// A loop of a whole number of tremolo periods, with no fade at its ends.
Wave hum(uint32_t seed)
{
    // Two seconds at the 4 Hz tremolo below hold exactly eight periods; change the length or the
    // rate only together.
    const double f = 55 + 20 * vary(seed, 1);
    Wave w = tone(2.0, f, f, Shape::Saw);
    Wave fifth = tone(2.0, f * 1.5, f * 1.5, Shape::Saw);
    mixInto(w, fifth, 0, 0.4);
    lowpass(w, 700, 700);
    tremolo(w, 0.3, 4);
    return w;
}

Wave wind(uint32_t seed)
{
    Wave w = noise(6.0, seed);
    bandpass(w, 500, 900, 4);
    tremolo(w, 0.55, 0.5);
    // Seamless loop: the last half second cross-fades into the start.
    const size_t fade = size_t(samplesOf(0.5));
    // The first half second is copied and cut off, leaving 5.5 s. The loop then starts with the
    // sample that followed this head.
    Wave head(w.begin(), w.begin() + long(fade));
    w.erase(w.begin(), w.begin() + long(fade));
    for (size_t i = 0; i < fade; ++i)
    {
        const double t = double(i) / double(fade);
        // The tail ends almost wholly as the head, whose natural continuation is the new first
        // sample, so playback runs on across the joint.
        w[w.size() - fade + i] = w[w.size() - fade + i] * (1 - t) + head[i] * t;
    }
    return w;
}

// A high q keeps the noise band narrow enough to suggest a pitch, which glides up from 400 Hz.
Wave howl(uint32_t seed)
{
    Wave w = noise(1.4, seed);
    bandpass(w, 400, 1400 + 500 * vary(seed, 1), 8);
    swell(w, 0.3, 0.7);
    return w;
}

// Fourteen 80 ms bells about 45 ms apart, so neighbours overlap; the jitter of up to 10 ms breaks
// the even beat.
Wave rattle(uint32_t seed)
{
    Wave w;
    Noise n(seed);
    for (int k = 0; k < 14; ++k)
        mixInto(w, bell(0.08, 1800 + 1600 * n.unit(), {1, 2.7, 5.1}, 0.02), 0.045 * k + 0.01 * n.unit(), 0.5);
    return w;
}

// Each bubble is a short sine whose pitch rises to 2.2 times its start, for example from 300 to
// 660 Hz.
Wave bubbles(uint32_t seed)
{
    Wave w;
    Noise n(seed);
    for (int k = 0; k < 10; ++k)
    {
        const double f = 300 + 500 * n.unit();
        Wave b = tone(0.07, f, f * 2.2, Shape::Sine);
        envelope(b, 0.003, 0.025);
        mixInto(w, b, 0.07 * k + 0.03 * n.unit(), 0.6);
    }
    return w;
}

// Two footfalls 0.28 s apart, each with its own noise but the same thump pitch.
Wave steps(uint32_t seed)
{
    Wave w;
    const double f = 70 + 60 * vary(seed, 1);
    for (int k = 0; k < 2; ++k)
    {
        Wave s = noise(0.12, seed + uint32_t(k));
        lowpass(s, 900, 300);
        envelope(s, 0.002, 0.03);
        mixInto(s, thump(0.12, f * 1.4, f, 0.04), 0, 0.8);
        mixInto(w, s, 0.28 * k, 0.8);
    }
    return w;
}

Wave voice(uint32_t seed)
{
    const double f = 140 + 90 * vary(seed, 1);
    Wave w = tone(1.0, f, f * (0.7 + 0.5 * vary(seed, 2)), Shape::Saw, 0.02, 5.5);
    // The filters work in place, so each resonance needs its own copy of the raw tone. One centre
    // falls from 700 to 500 Hz, the other climbs from 1200 to 2200 Hz.
    Wave a = w, b = w;
    bandpass(a, 700, 500, 6);
    bandpass(b, 1200, 2200, 6);
    w = a;
    mixInto(w, b, 0, 0.6);
    swell(w, 0.08, 0.4);
    return w;
}

Wave magic(uint32_t seed)
{
    const double f = 400 + 500 * vary(seed, 1);
    // The end pitch is 0.6 to 1.6 times the start, so the seed decides whether the tone falls or
    // rises.
    Wave w = fmTone(1.1, f, f * (0.6 + 1.0 * vary(seed, 2)), 3.5, 2.5, 0.3);
    tremolo(w, 0.5, 9 + 6 * vary(seed, 3));
    Wave sparkle(size_t(samplesOf(1.1)), 0.0);
    Noise n(seed);
    for (int k = 0; k < 8; ++k) mixInto(sparkle, bell(0.2, 2000 + 2000 * n.unit(), {1, 2.4}, 0.05), 0.12 * k, 0.25);
    // Mixed in after the tremolo so that the sparkles don't waver with the tone, but before the
    // swell so that they fade with it.
    mixInto(w, sparkle, 0, 1);
    swell(w, 0.05, 0.5);
    return w;
}

Wave blip(uint32_t seed)
{
    const double f = 300 + 600 * vary(seed, 1);
    Wave w = tone(0.25, f, f * (0.5 + vary(seed, 2)), Shape::Triangle);
    envelope(w, 0.003, 0.07);
    return w;
}

// A plain function pointer, so an entry may be a function or a lambda without captures; chime and
// fanfare use lambdas to fix the number of notes.
struct Recipe
{
    const char* name;
    Wave (*make)(uint32_t seed);
};

// Each recipe named in WORDS must appear here with the same spelling, or makeSound returns an
// empty wave for it. No word leads to wind or blip; they have to be asked for by name.
const Recipe RECIPES[] = {
    {"explosion", explosion},
    {"blast", smallBlast},
    {"crack", crack},
    {"thunder", thunderCrack},
    {"distantThunder", thunderDistant},
    {"zap", zap},
    {"powerup", powerUp},
    {"launch", launch},
    {"click", click},
    {"chime", [](uint32_t s) { return chime(s, 2); }},
    {"fanfare", [](uint32_t s) { return chime(s, 5); }},
    {"alarm", alarm},
    {"scream", scream},
    {"whale", whale},
    {"hum", hum},
    {"wind", wind},
    {"howl", howl},
    {"rattle", rattle},
    {"bubbles", bubbles},
    {"steps", steps},
    {"voice", voice},
    {"magic", magic},
    {"blip", blip},
};

/// Words of a name and the recipe they choose, first match wins.
const std::pair<const char*, const char*> WORDS[] = {
    {"thundercrack", "thunder"}, {"quietdistant", "distantThunder"}, {"explo", "explosion"},
    {"bomblarge", "explosion"}, {"bombmedium", "explosion"}, {"collapse", "explosion"}, {"fall", "explosion"},
    {"bomb", "blast"}, {"impact", "blast"}, {"crack", "crack"}, {"zap", "zap"}, {"bolt", "zap"},
    {"beam", "zap"}, {"powerup", "powerup"}, {"fire", "launch"}, {"throw", "launch"}, {"whoosh", "launch"},
    {"drop", "click"}, {"button", "click"}, {"select", "click"}, {"gump", "click"}, {"rotate", "click"},
    {"piece", "click"}, {"message", "chime"}, {"done", "fanfare"}, {"complete", "fanfare"},
    {"upgrade", "fanfare"}, {"build", "chime"}, {"kicked", "alarm"}, {"lost", "alarm"},
    {"underattack", "alarm"}, {"preparing", "alarm"}, {"eagle", "scream"}, {"whale", "whale"},
    {"hum", "hum"}, {"work", "hum"}, {"howl", "howl"}, {"rattle", "rattle"},
    {"bubble", "bubbles"}, {"move", "steps"}, {"step", "steps"}, {"float", "steps"}, {"wings", "steps"},
    {"priest", "voice"}, {"guy", "voice"}, {"crab", "voice"},
};

std::string lower(const std::string& s)
{
    std::string out = s;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

} // namespace

bool isRecipe(const std::string& recipe)
{
    // The match is exact and case-sensitive, unlike the search in recipeByWords.
    return std::any_of(std::begin(RECIPES), std::end(RECIPES), [&](const Recipe& r) { return recipe == r.name; });
}

std::string recipeByWords(const std::string& name)
{
    const std::string l = lower(name);
    // The name is lowered first, so the words must be lower case. Order decides when several
    // match: "thundercrack" must stand before "crack", and "CrabMove" gives steps because "move"
    // comes before "crab".
    for (const auto& [word, recipe] : WORDS)
        if (l.find(word) != std::string::npos) return recipe;
    return "magic";
}

// The seed comes from the name alone, so one name gives the same sound on every run, while two
// names sharing a recipe normally differ. The peak is brought to 0.85 whatever the layers added up
// to; an unknown recipe gives an empty wave.
Wave makeSound(const std::string& recipe, const std::string& name)
{
    const uint32_t seed = nameSeed(name.c_str());
    for (const Recipe& r : RECIPES)
        if (recipe == r.name)
        {
            Wave w = r.make(seed);
            normalize(w, 0.85);
            return w;
        }
    return {};
}

} // namespace datagen
