/// @file Screen-mode switching from the keyboard and commands, screen shots with their
/// tell, owner adoption in the editor, the shifted-digit row, and edge-scroll speeds.
#include "core/UserInput.h"

#include "core/ConfigInterface.h"
#include "core/exceptions.h"
#include "display/Renderer.h"
#include "display/Screen.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "display/screenShot.h"
#include "net/Player.h"
#include "ui/ui.h"
#include "world/MainSquid.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cstring>

// Turns player requests into changes of screen mode and displayed player, and computes shortcut
// and scrolling values. toggleFullScreen picks configured flags and hands them to
// setScreenModeFlags, which applies them, goes back on failure and records the outcome. The
// digit-row and edge-scroll functions keep no state between calls.
int screenModeChangeCount = 0;

namespace
{
bool modeSetBefore = false;
} // namespace

void toggleFullScreen()
{
    if (!ddrawInstalled)
        return;
    // A configured full-screen value of 0 means that no working mode is known, so a tell is shown
    // and the mode stays.
    if (screenModeFlags & SM_DIRECT_DRAW)
        setScreenModeFlags(getConfigInt("windowScreenFlags"));
    else if (const int flags = getConfigInt("workingFullScreenFlags"))
        setScreenModeFlags(flags);
    else
        showTell("DirectDrawManager");
}

void setScreenModeFlags(int flags)
{
    if (!(flags & SM_DIRECT_DRAW))
        flags = (flags | 0x02) & ~(0x40 | 0x10 | 0x04);
    const int previous = screenModeFlags;
    if (flags != screenModeFlags)
    {
        try
        {
            setScreenMode(flags);
            modeSetBefore = true;
        }
        catch (const EX_DDRAW_FAIL&)
        {
            trace(29, "screen mode change failed.\n");
            // Before the first successful change there is no mode set here to go back to.
            if (modeSetBefore)
                setScreenMode(previous);
        }
    }
    // Stores the flags in force after the attempt, not the requested ones, so a failed switch is
    // not remembered as the start mode.
    setConfigInt("startInFullScreen", screenModeFlags & SM_DIRECT_DRAW);
    ++screenModeChangeCount;
}

void takeScreenShotWithTell()
{
    takeScreenShot();
    showTell("TellGifWritten");
}

void adoptSquidOwner(int sid)
{
    MainSquid* m = getMainSquid(sid);
    if (!m || m->isFree() || m->getOwner() == 0)
        return;
    setMyPlayerId(m->getOwner(), 1);
    invalidateAll();
}

int shiftedDigitIndex(int character)
{
    // Windows-1251 bytes: the German row has the section sign (0xA7) over the 3.
    static const char usRow[] = "!@#$%^&*()";
    static const char germanRow[] = "!\"\xA7$%&\\()=";
    const char* row = getCurrentLanguage() == 2 ? germanRow : usRow;
    const char c = static_cast<char>(character);
    if (character <= 0 || character > 255)
        return 0;
    // The position in the row is added to 33: '#' in the US row is at 2 and gives 35. Zero was
    // turned away above because strchr would match it to the terminator.
    const char* at = std::strchr(row, c);
    return at ? 33 + static_cast<int>(at - row) : 0;
}

int edgeScrollPixels(double nowSeconds, double startSeconds, int maxSpeed)
{
    // Speed starts at 2 and grows by 30 per second: after half a second it is 17, unless maxSpeed
    // is lower.
    const int speed = static_cast<int>((nowSeconds - startSeconds) * 30.0 + 2.0);
    return std::min(speed, maxSpeed);
}

bool edgeScrollDirection(int x, int y, int width, int height, bool upAllowed, int& dx, int& dy)
{
    dx = x <= 1 ? -1 : x >= width - 1 ? 1 : 0;
    // With upAllowed false the top edge gives 0, so the pointer there counts as scrolling only if
    // it also touches a side.
    dy = y <= 1 ? (upAllowed ? -1 : 0) : y >= height - 1 ? 1 : 0;
    return dx != 0 || dy != 0;
}
