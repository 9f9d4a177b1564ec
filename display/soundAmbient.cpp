/// @file The ambient sound timer.
#include "display/soundAmbient.h"

#include "core/clock.h"
#include "core/random.h"
#include "display/cloudLayer.h"
#include "display/sound.h"
#include "ui/Gump.h"

namespace
{

constexpr double AMBIENT_INTERVAL = 120.0;
constexpr double AMBIENT_SOON = 10.0;

double nextAmbientSound = 0.0;
int lastChoice = -1;

} // namespace

void ambientSoundTimer()
{
    if (now() < nextAmbientSound)
        return;
    // Counted from now and not from the missed due time, so a long pause is followed by one sound,
    // not several.
    nextAmbientSound = now() + AMBIENT_INTERVAL;
    // Integer division: 0 to 999 gives the thunder, 1000 to 1999 the eagle, and 2000 upward the
    // whale.
    lastChoice = randomRange(0, 3000) / 1000;
    switch (lastChoice)
    {
    case 0:
        playSound("thunderQuietDistant.wav");
        // An open dialog holds back the flash but not the thunder.
        if (noDialogOpen())
            startCloudFlash(0);
        break;
    case 1:
        playSound("eagleScream.wav", 0, 0, randomRange(-10000, 10000));
        break;
    default:
        playSound("whale.wav", 0, 0, randomRange(-10000, 10000));
        break;
    }
}

void scheduleAmbientSoundSoon()
{
    nextAmbientSound = now() + AMBIENT_SOON;
}

double nextAmbientSoundTime()
{
    return nextAmbientSound;
}

int lastAmbientSound()
{
    return lastChoice;
}
