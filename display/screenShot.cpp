/// @file Screen shots: the search for a free name and the GIF written in the colours
/// of the palette now shown.
#include "display/screenShot.h"

#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/mxassert.h"
#include "core/trace.h"
#include "display/RasterTarget.h"
#include "display/Screen.h"
#include "display/palette.h"
#include "platform/gif_writer.h"

#include <string>
#include <vector>

namespace
{

// Saves the top left part of the drawing surface as a GIF under a name not yet in use.
// takeScreenShot finds the name through two configuration strings, locks the surface, and hands
// its pixels to writeScreenGif, which adds the current palette and writes the file. This counter
// starts at 0 in each run and advances with every name tried, so files from earlier runs are
// stepped over one by one.
int screenShotCounter = 0;

/// The next free screen shot path, or "" when the search cannot end.
std::string nextScreenShotPath()
{
    std::string previous;
    for (int tries = 0; tries < MAX_SCREEN_SHOT_NAMES; ++tries)
    {
        char name[32];
        xlatSprintf(name, "pic%d.gif", screenShotCounter++);
        // Must be set before "GifOutSpec" is read, whose expansion is expected to contain this
        // name.
        setConfigString("GifOutName", name);
        const std::string path = getConfigString("GifOutSpec");
        if (!MX_ASSERT_TEXT(!path.empty(), "configString( \"GifOutSpec\", fileSpec )"))
            return "";
        if (findFileLocation(path.c_str()) == FL_NOT_FOUND)
            return path;
        // Reached only when the path exists. The same path twice in a row means that the new name
        // had no effect, so further tries would not end; this shows at the second try.
        if (path == previous)
        {
            trace(9, "Screen shot: \"GifOutSpec\" does not use \"GifOutName\" and %s exists\n",
                  path);
            return "";
        }
        previous = path;
    }
    trace(9, "Screen shot: no free file name after %d names\n", MAX_SCREEN_SHOT_NAMES);
    return "";
}

} // namespace

std::vector<uint8_t> currentPaletteRgb()
{
    uint8_t quads[256 * 4];
    getPaletteEntries(0, 256, quads);
    std::vector<uint8_t> rgb(256 * 3);
    for (int i = 0; i < 256; ++i)
    {
        // Palette entries store blue first, the GIF encoder takes red first, and the fourth byte
        // is dropped.
        rgb[size_t(3 * i)] = quads[4 * i + 2];
        rgb[size_t(3 * i + 1)] = quads[4 * i + 1];
        rgb[size_t(3 * i + 2)] = quads[4 * i];
    }
    return rgb;
}

bool writeScreenGif(const char* path, const uint8_t* bits, int width, int height, int pitch)
{
    const std::vector<uint8_t> gif = encodeGifImage(bits, width, height, pitch, currentPaletteRgb().data());
    if (gif.empty())
    {
        trace(9, "Screen shot: the picture could not be encoded\n");
        return false;
    }
    try
    {
        return saveWholeFile(path, gif.data(), int64_t(gif.size())) == 1;
    }
    catch (const EX_UNABLE_TO_OPEN_FILE&)
    {
        MX_ASSERT_TEXT(false, "bf.isOpen()");
        return false;
    }
}

bool takeScreenShot()
{
    const std::string path = nextScreenShotPath();
    // Leaves before the lock, so there is nothing to unlock.
    if (path.empty())
        return false;
    lockDrawSurface();
    const RasterWindow& w = theRasterWindow;
    bool written = false;
    if (w.bits && w.xMax >= 0 && w.yMax >= 0)
    {
        // xMax is the last column, hence the + 1. An 800 x 600 surface gives 640 x 480 with a
        // pitch of 800, and a 320 x 200 one is saved whole.
        const int width = w.xMax + 1 < SCREEN_SHOT_WIDTH ? w.xMax + 1 : SCREEN_SHOT_WIDTH;
        const int height = w.yMax + 1 < SCREEN_SHOT_HEIGHT ? w.yMax + 1 : SCREEN_SHOT_HEIGHT;
        written = writeScreenGif(path.c_str(), w.bits, width, height, w.xMax + 1);
    }
    else
    {
        trace(9, "Screen shot: there is no drawing surface\n");
    }
    unlockDrawSurface();
    if (written)
        trace(29, "Screen shot written to %s\n", path);
    return written;
}
