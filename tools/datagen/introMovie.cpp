/// @file The intro movie of the data set: the title scene's frames with a sound track
/// of wind and a swelling chord, written as a Smacker movie.
#include "tools/datagen/media.h"

#include "tools/datagen/screenArt.h"
#include "tools/datagen/synth.h"
#include "tools/datagen/wavWriter.h"
#include "tools/movie_writer/SmackerWriter.h"

#include <cstddef>

namespace datagen {
namespace {

// Makes the sound track first as one mono wave, then cuts it into equal slices and joins each to a
// picture and its palette as a movie frame, which smk::writeSmacker turns into bytes. The
// constants here tie sound and pictures together: 48 frames of 80 ms make 3.84 seconds.
constexpr int INTRO_FRAMES = 48;
constexpr int INTRO_FRAME_MS = 80; // 12.5 frames a second
// Whole samples only: a rate of 22050 would give 1764. The rate must divide by 25, or the dropped
// fraction would make the sound shorter than the pictures.
constexpr int SOUND_PER_FRAME = SAMPLE_RATE * INTRO_FRAME_MS / 1000;

std::vector<int16_t> introSound()
{
    const double seconds = INTRO_FRAMES * INTRO_FRAME_MS / 1000.0;
    Wave mix(size_t(INTRO_FRAMES) * SOUND_PER_FRAME, 0.0);
    Wave wind = noise(seconds, nameSeed("intro wind"));
    bandpass(wind, 300, 900, 0.7);
    swell(wind, 0.8, 1.2);
    mixInto(mix, wind, 0, 0.5);
    for (double f : {220.0, 329.63, 440.0, 554.37})
    {
        // The chord enters 0.4 seconds late, so its voices are made that much shorter to end with
        // the track.
        Wave voice = tone(seconds - 0.4, f, f, Shape::Triangle, 0.003, 4.5);
        lowpass(voice, 1200, 1800);
        swell(voice, 1.4, 1.0);
        mixInto(mix, voice, 0.4, 0.16);
    }
    mixInto(mix, bell(1.0, 880, {1, 2.76, 5.4}, 0.35), seconds * 0.7, 0.35);
    // The slicing in introMovie relies on exactly this length, whatever the mixing did to it; a
    // shorter wave would be read past its end.
    mix.resize(size_t(INTRO_FRAMES) * SOUND_PER_FRAME);
    normalize(mix, 0.7);
    return toPcm16(mix);
}

} // namespace

std::vector<uint8_t> introMovie(std::vector<std::string>& errors)
{
    smk::Movie movie;
    movie.width = SCREEN_W;
    movie.height = SCREEN_H;
    movie.frameMicroseconds = INTRO_FRAME_MS * 1000;
    movie.soundRate = SAMPLE_RATE;
    movie.soundChannels = 1;
    const std::vector<int16_t> sound = introSound();
    const std::vector<ScreenPicture> frames = introFrames(INTRO_FRAMES);
    for (size_t f = 0; f < frames.size(); ++f)
    {
        smk::Frame frame;
        frame.pixels = frames[f].pixels;
        for (size_t i = 0; i < 256; ++i)
        {
            frame.palette[3 * i] = frames[f].palette[i].r;
            frame.palette[3 * i + 1] = frames[f].palette[i].g;
            frame.palette[3 * i + 2] = frames[f].palette[i].b;
        }
        // Frame f takes samples from f * SOUND_PER_FRAME up to the start of the next slice, so
        // there must be no more than INTRO_FRAMES pictures.
        frame.sound.assign(sound.begin() + std::ptrdiff_t(f * SOUND_PER_FRAME),
                           sound.begin() + std::ptrdiff_t((f + 1) * SOUND_PER_FRAME));
        movie.frames.push_back(std::move(frame));
    }
    std::string error;
    std::vector<uint8_t> bytes = smk::writeSmacker(movie, error);
    // Empty bytes are the sign of failure, for this function's caller as well.
    if (bytes.empty())
        errors.push_back("intro movie: " + error);
    return bytes;
}

} // namespace datagen
