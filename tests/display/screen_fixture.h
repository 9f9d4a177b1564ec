/// @file The screen tests' fixture: a window (SDL's dummy driver or the null window),
/// the screen on it, a known palette, and helpers that read what the display shows.
#pragma once

#include "core/ConfigInterface.h"
#include "core/config.h"
#include "core/trace.h"
#include "display/Screen.h"
#include "display/Surface.h"
#include "display/palette.h"
#include "display/pointer.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class ScreenFixture : public ::testing::Test
{
protected:
    std::unique_ptr<PlatformWindow> window;

    /// The screen on a real (dummy-driver) window or on the null window, with the
    /// test palette applied.
    void openScreen(bool realWindow)
    {
        theConfiguration.clear();
        theConfiguration.append("initWindowPos = 0");
        window = realWindow ? createPlatformWindow(SCREEN_WIDTH, SCREEN_HEIGHT)
                            : createNullWindow(SCREEN_WIDTH, SCREEN_HEIGHT);
        initScreen(window.get());
        initDibSection();
        applyTestPalette(0);
    }

    void TearDown() override
    {
        shutdownScreen();
        freePointerShapes();
        window.reset();
        closeTraceFile();
        traceLevel = 29;
        theConfiguration.clear();
    }

    /// Entry i := (i + shift, 255 - i, 7 i) in the 4-byte order, applied.
    static void applyTestPalette(int shift)
    {
        uint8_t quads[1024];
        for (int i = 0; i < 256; ++i)
        {
            quads[4 * i] = uint8_t(7 * i);
            quads[4 * i + 1] = uint8_t(255 - i);
            quads[4 * i + 2] = uint8_t(i + shift);
            quads[4 * i + 3] = 0;
        }
        setPalette(0, 256, quads, 1);
    }

    /// The colour the display shows for an index, as 0xFFRRGGBB.
    static uint32_t shown(uint8_t index)
    {
        const LogPaletteEntry& e = logicalPalette[index];
        return 0xFF000000u | uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
    }

    /// A picture whose every row and column differ.
    static void paintPattern(uint8_t* bits, int pitch, int seed)
    {
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                bits[size_t(y) * pitch + x] = uint8_t((x * 3 + y * 5 + seed) % 251 + 1);
    }

    /// The display output compared with an 8-bit picture scaled by whole pixels and
    /// centred; answers the number of differing output pixels (-1 when nothing can be
    /// read or the scale is not whole).
    long outputDiffers(const uint8_t* bits, int pitch, int* scaleOut = nullptr)
    {
        std::vector<uint32_t> out;
        int w = 0, h = 0;
        if (!window->readOutput(out, w, h))
            return -1;
        const int scale = std::max(1, std::min(w / SCREEN_WIDTH, h / SCREEN_HEIGHT));
        if (scaleOut)
            *scaleOut = scale;
        const int x0 = (w - SCREEN_WIDTH * scale) / 2, y0 = (h - SCREEN_HEIGHT * scale) / 2;
        long bad = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const int px = (x - x0) / scale, py = (y - y0) / scale;
                const bool inside = x >= x0 && y >= y0 && px < SCREEN_WIDTH && py < SCREEN_HEIGHT;
                const uint32_t want = inside ? shown(bits[size_t(py) * pitch + px]) : 0xFF000000u;
                bad += (out[size_t(y) * w + x] | 0xFF000000u) != want;
            }
        return bad;
    }

    /// Traces into a file from here on; traced() reads it.
    static void captureTrace()
    {
        traceLevel = 39;
        openTraceFile("screen_trace.txt");
    }
    static std::string traced()
    {
        flushTrace();
        std::ifstream in("screen_trace.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};
