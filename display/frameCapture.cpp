/// @file Capture of consecutive frames in memory, written out as BMP files.
#include "core/ConfigInterface.h"
#include "core/format.h"
#include "ui/ui.h"
#include "core/trace.h"
#include "core/winUtil.h"
#include "display/RasterTarget.h"
#include "display/Screen.h"
#include "display/screenShot.h"

#include <string>
#include <vector>

// Set by startFrameCapture and cleared by writeFrameCapture; captureFrame does nothing while it is
// 0.
int frameCaptureOn = 0;

namespace
{

struct CapturedFrame
{
    std::vector<uint8_t> pixels; ///< rows of the surface, pitch bytes each
    int pitch = 0;
    int width = 0;
    int height = 0;
};

/// Up to MAX_CAPTURED_FRAMES frames of 640 x 480 (about 300 MB when full).
std::vector<CapturedFrame> frames;

} // namespace

void startFrameCapture()
{
    frames.clear();
    frameCaptureOn = 1;
}

void captureFrame()
{
    // Once the store is full, later frames are dropped and the earliest ones are kept.
    if (!frameCaptureOn || frames.size() >= size_t(MAX_CAPTURED_FRAMES))
        return;
    lockDrawSurface();
    const RasterWindow& w = theRasterWindow;
    if (w.bits && w.xMax >= 0 && w.yMax >= 0)
    {
        CapturedFrame f;
        // Whole rows are copied as one block, so pitch stays the full surface width even where
        // width is cut to SCREEN_SHOT_WIDTH. The BMP writer needs both to step from row to row.
        f.pitch = w.xMax + 1;
        f.width = f.pitch < SCREEN_SHOT_WIDTH ? f.pitch : SCREEN_SHOT_WIDTH;
        f.height = w.yMax + 1 < SCREEN_SHOT_HEIGHT ? w.yMax + 1 : SCREEN_SHOT_HEIGHT;
        f.pixels.assign(w.bits, w.bits + size_t(f.height) * size_t(f.pitch));
        frames.push_back(std::move(f));
    }
    unlockDrawSurface();
}

int writeFrameCapture()
{
    const std::string prefix = getConfigString("GifSequenceName");
    // Read once, so all frames are written with the palette current now, not the one at capture
    // time.
    const std::vector<uint8_t> rgb = currentPaletteRgb();
    std::string first, last;
    int written = 0;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        CapturedFrame& f = frames[i];
        if (f.pixels.empty())
            break;
        char name[512];
        // The number is the frame's index padded to three digits: prefix "cap" and index 7 give
        // cap007.bmp.
        xlatSnprintf(name, sizeof name, "%s%03d.bmp", prefix, int(i));
        if (writeBmpFile(name, f.pixels.data(), 0, 0, f.width, f.height, f.pitch, rgb.data()))
            ++written;
        else
            trace(9, "Frame capture: %s could not be written\n", name);
        if (first.empty())
            first = name;
        last = name;
        // The swap releases this frame's memory at once; clear() would keep the capacity.
        std::vector<uint8_t>().swap(f.pixels);
    }
    frames.clear();
    if (!first.empty())
    {
        char text[80];
        xlatSnprintf(text, sizeof text, "Wrote %s through %s.\n", first, last);
        openTellBox(text, 0, 0);
    }
    frameCaptureOn = 0;
    return written;
}
