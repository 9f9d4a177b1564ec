/// @file The start-up picture shown before the renderer exists, and the program icon.
#include "core/ClientMain.h"

#include "core/trace.h"
#include "display/gifColours.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

constexpr const char* SPLASH_PICTURE = "d\\pictures\\splash.gif";
/// The larger icon first: the desktop scales it down for the small places.
constexpr const char* ICON_PICTURES[] = {"d\\icon64.gif", "d\\icon32.gif"};

GifPicture splash;
/// The darkest of the picture's colours: black in whatever colours the splash uses.
uint8_t splashBlack = 0;

} // namespace

void loadSplash()
{
    splashBlack = 0;
    if (!loadGifPicture(SPLASH_PICTURE, splash))
        return;
    for (int i = 1; i < 256; ++i)
    {
        const PaletteColor& c = splash.colours[i];
        const PaletteColor& best = splash.colours[splashBlack];
        if (c.r + c.g + c.b < best.r + best.g + best.b)
            splashBlack = uint8_t(i);
    }
    // The picture is shown in its own colours until the game palette replaces them.
    if (mainWindow)
        mainWindow->setPalette(splash.colours, 0, 256);
}

void freeSplash()
{
    splash = GifPicture{};
    splashBlack = 0;
}

void drawSplash(uint8_t* pixels, int pitch, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0 || pitch < width)
        return;
    for (int y = 0; y < height; ++y)
        std::memset(pixels + size_t(y) * size_t(pitch), splashBlack, size_t(width));
    if (splash.pixels.empty())
        return;
    const int left = (width - splash.width) / 2;
    const int top = (height - splash.height) / 2;
    // A picture larger than the target shows its middle.
    const int x0 = std::max(0, left), x1 = std::min(width, left + splash.width);
    const int y0 = std::max(0, top), y1 = std::min(height, top + splash.height);
    for (int y = y0; y < y1; ++y)
    {
        const uint8_t* from = splash.pixels.data() + size_t(y - top) * size_t(splash.width) + size_t(x0 - left);
        std::memcpy(pixels + size_t(y) * size_t(pitch) + size_t(x0), from, size_t(x1 - x0));
    }
}

void paintSplash()
{
    if (!mainWindow)
        return;
    // The two text lines under the picture come only from a translation and are empty.
    const int width = mainWindow->clientWidth(), height = mainWindow->clientHeight();
    std::vector<uint8_t> picture(size_t(std::max(width, 0)) * size_t(std::max(height, 0)));
    drawSplash(picture.data(), width, width, height);
    mainWindow->present(picture.data(), width, nullptr, 0);
}

void setProgramIcon()
{
    if (!mainWindow)
        return;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    for (const char* name : ICON_PICTURES)
    {
        if (loadGifRgba(name, rgba, width, height))
        {
            mainWindow->setIcon(rgba.data(), width, height);
            return;
        }
    }
    trace(9, "no program icon\n");
}
