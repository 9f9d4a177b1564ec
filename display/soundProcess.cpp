/// @file Sound processes: one voice per squid type and frame, started or renewed as the
/// squid moves through the view.
#include "display/soundProcess.h"

#include "core/clock.h"
#include "core/mxassert.h"
#include "display/sound.h"
#include "world/RiftTypeNumbers.h"
#include "world/Squid.h"

#include <algorithm>
#include <iterator>

namespace
{

/// Indexed by type number (a squid's type is one byte).
int frameStamps[256];
bool stampsCleared = false;

int& stampOf(int typeNum)
{
    if (!stampsCleared)
        clearSoundFrameStamps();
    return frameStamps[typeNum & 0xFF];
}

} // namespace

int soundFrameStamp(int typeNum)
{
    return stampOf(typeNum);
}

void clearSoundFrameStamps()
{
    std::fill(std::begin(frameStamps), std::end(frameStamps), -1);
    stampsCleared = true;
}

SoundProcess::SoundProcess(int sid, Sound* sound, Sound* altSound, int flags)
    : sound(sound), altSound(altSound), flags(flags)
{
    initProcess(soundProcessType, sid, 0, pfCLIENT_POP);
}

void SoundProcess::tick()
{
    const Squid& squid = getParent();
    Sound* wanted = (flags & SPF_ALT_SOUND) && squid.getQ() != 0 ? altSound : sound;
    if (now() < startTime)
        return;
    int& stamp = stampOf(squid.getType());
    const bool stamped = stamp == frameCount;
    const bool oneShot = (flags & SPF_ONE_SHOT) != 0;
    const int force = (flags & SPF_FORCE) ? 1 : 0;

    if (flags & SPF_POSITIONAL)
    {
        if (!oneShot)
        {
            if (currentSound || !stamped)
            {
                currentSound = updateSoundAt(squid.x, squid.y, currentSound, wanted);
                if (currentSound)
                    stamp = frameCount;
            }
        }
        else if (!stamped)
        {
            playSoundRecordAt(squid.x, squid.y, wanted, 0, force);
            stamp = frameCount;
        }
    }
    else if (!currentSound && !stamped)
    {
        currentSound = Sound::play(wanted, oneShot ? 0 : 1, 0, 0, force, 0);
        stamp = frameCount;
    }
    if (oneShot)
        kill(0);
}

void SoundProcess::onKill(int popFlags)
{
    // A looping process that never got a voice has nothing to stop.
    if ((flags & SPF_ONE_SHOT) || !currentSound)
        return;
    stopSound(currentSound);
    MX_ASSERT_TEXT(!isSoundPlaying(currentSound), "!isSoundPlaying( currentSound )");
}
