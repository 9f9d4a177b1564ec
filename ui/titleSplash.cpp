/// @file The title splash: its picture slots, its script of palettes and pictures, and
/// the message pump that lets any input end it.
#include "ui/titleSplash.h"

#include "core/BaseFile.h"
#include "core/ClientMainWindow.h"
#include "core/InputEvent.h"
#include "core/clock.h"
#include "core/mainloop.h"
#include "core/trace.h"
#include "display/Renderer.h"
#include "display/Screen.h"
#include "display/gifReader.h"
#include "display/palette.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{

constexpr const char* PICTURE_DIR = "d\\pictures\\";
/// Script steps besides a picture slot.
constexpr int STEP_END = -1, STEP_TITLE_PALETTE = -3;
/// Milliseconds between two looks at the window while the splash waits.
constexpr int POLL_MS = 10;

struct ScriptStep
{
    int step;
    int ms;
};
constexpr ScriptStep SCRIPT[] = {{STEP_TITLE_PALETTE, 0}, {6, 3000}, {STEP_END, 0}};

struct Picture
{
    uint8_t* pixels = nullptr;
};
Picture slots[TITLE_PICTURE_SLOTS];
int shown = -1;
int splashCounter = 0;

std::string inPictures(const char* name)
{
    return std::string(PICTURE_DIR) + name;
}

/// A picture of the screen's size into a slot; one of another size is refused, since it
/// would be copied as a whole screen.
void loadSlot(int slot, const char* name)
{
    int w = 0, h = 0;
    uint8_t* pixels = loadGifImage(inPictures(name).c_str(), &w, &h);
    if (!pixels)
    {
        trace(9, "Title picture \"%s\" not found.\n", name);
        return;
    }
    if (w != SCREEN_WIDTH || h != SCREEN_HEIGHT)
    {
        trace(9, "Title picture \"%s\" is %d x %d, not %d x %d; it is skipped.\n", name, w, h, SCREEN_WIDTH,
              SCREEN_HEIGHT);
        std::free(pixels);
        return;
    }
    std::free(slots[slot].pixels);
    slots[slot].pixels = pixels;
}

void freeSlots()
{
    for (Picture& p : slots)
    {
        std::free(p.pixels);
        p.pixels = nullptr;
    }
}

/// A missing palette leaves the colours as they are (the splash is not worth a stop).
void loadTitlePalette(const char* name)
{
    const std::string path = inPictures(name);
    if (findFileLocation(path.c_str()) == FL_NOT_FOUND)
    {
        trace(9, "Title palette \"%s\" not found.\n", name);
        return;
    }
    loadPalette(path.c_str());
}

/// Shows a slot; an empty slot leaves the screen as it is.
void showSlot(int slot)
{
    if (slot < 0 || slot >= TITLE_PICTURE_SLOTS || !slots[slot].pixels)
        return;
    shown = slot;
    redrawTitleScreen();
}

/// The counter falls again however the splash ends (the quit message leaves by throwing).
struct SplashScope
{
    SplashScope() { ++splashCounter; }
    ~SplashScope()
    {
        freeSlots();
        shown = -1;
        clearScreen(0);
        --splashCounter;
    }
};

/// Runs the script; answers false when input ended it.
bool runScript()
{
    for (const ScriptStep& s : SCRIPT)
    {
        if (s.step == STEP_END)
            break;
        if (s.step == STEP_TITLE_PALETTE)
            loadTitlePalette("title06.col");
        else if (s.step >= 0)
        {
            showSlot(s.step);
            if (splashWait(s.ms))
                return false;
        }
    }
    return true;
}

} // namespace

bool splashInputWaiting()
{
    pumpMessages();
    if (pendingInputEvents() == 0)
        return false;
    getNextEvent(false);
    return true;
}

bool splashWait(int ms)
{
    const double until = now() + ms / 1000.0;
    for (;;)
    {
        if (splashInputWaiting())
            return true;
        const double left = until - now();
        if (left <= 0)
            return false;
        sleepMs(std::min(POLL_MS, std::max(1, int(left * 1000.0))));
    }
}

void showTitleScreen()
{
    SplashScope scope;
    shown = -1;
    setClipRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    if (splashInputWaiting())
        return;
    loadSlot(0, "title0.gif");
    loadTitlePalette("title00.col");
    showSlot(0);
    const double firstShown = now();
    loadSlot(6, "title6.gif");
    const int left = TITLE_FIRST_MS - int((now() - firstShown) * 1000.0);
    if (left > 0 && splashWait(left))
        return;
    runScript();
}

void redrawTitleScreen()
{
    if (shown < 0 || !slots[shown].pixels)
    {
        clearScreen(0);
        return;
    }
    presentBuffer(0, 0, slots[shown].pixels, SCREEN_WIDTH, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
}

bool titleScreenShown()
{
    return splashCounter > 0;
}

int titlePictureShown()
{
    return shown;
}
