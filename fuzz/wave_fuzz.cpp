/// @file Fuzz target: a wave file as a sound effect (its layout checked, the data read
/// into a mixer buffer and played) and as a music track (the header opened, the ring
/// filled from the data and played), both on the offline mixer.
#include "game_support.h"

#include "core/options.h"
#include "display/music.h"
#include "display/sound.h"
#include "display/soundWave.h"
#include "platform/audio.h"

#include <vector>

namespace
{

std::vector<unsigned char> output(4096);

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame::start();
    soundDir = "snd";
    musicDir = "mus";
    soundOption = 1;
    audioSetOffline(true);
    initSound(3);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const int id = loadWaveBuffer(fuzzgame::writeInput("snd\\fuzz.wav", data, size));
    if (id > 0)
    {
        {
            AudioAccess access;
            if (access.mixer())
                access.mixer()->play(id, false);
        }
        audioRenderOffline(output.data(), int(output.size()));
        AudioAccess access;
        if (access.mixer())
            access.mixer()->releaseBuffer(id);
    }
    fuzzgame::writeInput("mus\\fuzz.mus", data, size);
    if (startMusic("fuzz.mus", 1))
    {
        getMusicLength();
        fillBuffer();
        audioRenderOffline(output.data(), int(output.size()));
        fillBuffer();
        stopMusic();
    }
    return 0;
}
