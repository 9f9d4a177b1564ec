/// @file The cloud flash: a process that brightens the cloud colours of the palette at
/// once and fades them back step by step (a thunder clap).
#include "display/cloudFlash.h"

#include "core/clock.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "net/Player.h"
#include "net/metaDisplay.h"
#include "display/Screen.h"
#include "display/cloudLayer.h"
#include "display/palette.h"
#include "world/Squid.h"

#include <algorithm>

namespace
{

// Brightens the cloud colours in a working copy of the palette, then walks each channel back
// toward its saved value one unit per step. The start saves the entries and sets the step clock;
// each tick turns elapsed frame time into steps and uploads the copy in direct draw mode only. The
// applied flag tells the destructor whether the palette still has to be reset.
bool directDraw()
{
    return (screenModeFlags & SM_DIRECT_DRAW) != 0;
}

} // namespace

CloudFlashProcess::CloudFlashProcess(int offset)
    : first(CLOUD_LOW_COLOR), count(CLOUD_HIGH_COLOR - CLOUD_LOW_COLOR + 1), offset_(offset),
      interval(directDraw() ? 0.5 : 1.0 / 60)
{
    MX_ASSERT_TEXT(offset_ != 0, "_offset != 0");
}

CloudFlashProcess::~CloudFlashProcess()
{
    if (applied && directDraw())
        setPalette(0, 256, nullptr, 1);
}

void CloudFlashProcess::start()
{
    stepTime = interval * (1.0 / FLASH_STEPS);
    lastTime = frameNow;
    getPaletteEntries(first, count, savedEntries);
    std::copy(savedEntries, savedEntries + 4 * count, workingEntries);
    applied = 1;
    // The fourth byte of an entry is left alone, and the sum is capped: 230 + 64 becomes 255.
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            workingEntries[4 * i + c] = uint8_t(std::min(255, workingEntries[4 * i + c] + offset_));
    stepsLeft = FLASH_STEPS;
}

void CloudFlashProcess::tick()
{
    double elapsed = frameNow - lastTime;
    // The remainder stays in lastTime: at 0.5 / 64 = 0.0078 s a step, a 0.02 s frame takes two
    // steps and leaves about 0.0044 s.
    while (elapsed > stepTime && stepsLeft > 0)
    {
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
            {
                uint8_t& w = workingEntries[4 * i + c];
                const uint8_t s = savedEntries[4 * i + c];
                w = uint8_t(w < s ? w + 1 : (w > s ? w - 1 : w));
            }
        lastTime += stepTime;
        elapsed -= stepTime;
        --stepsLeft;
    }
    if (stepsLeft >= 1 && stepsLeft <= FLASH_STEPS)
    {
        if (directDraw())
            setPalette(first, count, workingEntries, 1);
        return;
    }
    if (directDraw())
        setPalette(0, 256, nullptr, 1);
    // Cleared so that the destructor does not reset the palette a second time.
    applied = 0;
    kill(0);
}

void startCloudFlash(int offset)
{
    if (offset == 0)
        offset = DEFAULT_FLASH_OFFSET;
    auto* flash = new CloudFlashProcess(offset);
    const int sid = inMetamapMode ? getMyMetaSquid() : getMySid();
    if (sid == 0)
    {
        // The flash has not started, so applied is 0 and the destructor leaves the palette alone.
        delete flash;
        return;
    }
    flash->initProcess(paletteFlasherProcessType, sid, 0, pfCLIENT_POP);
}
