/// @file Presentation cost per frame (the 8-bit picture converted through the palette
/// into the window's texture, whole or by dirty rectangles) and text drawing throughput.
#include "core/BaseFile.h"
#include "display/Screen.h"
#include "display/Surface.h"
#include "display/fonts.h"
#include "display/palette.h"
#include "platform/window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace
{

/// The screen in window mode on SDL's dummy driver, with a full palette and a picture.
class BenchScreen
{
public:
    BenchScreen()
    {
        // The last argument 0 keeps a driver already chosen in the environment. It has to be set
        // before the window is created, as SDL reads it when its video part starts.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        window_ = createPlatformWindow(SCREEN_WIDTH, SCREEN_HEIGHT);
        initScreen(window_.get());
        initDibSection();
        setScreenMode(SM_BACK_BUFFER_DIB);
        // Four bytes for each of the 256 colours; the cast wraps the values, so byte 37 holds 259
        // - 256 = 3.
        uint8_t quads[1024];
        for (int i = 0; i < 1024; ++i)
            quads[i] = uint8_t(i * 7);
        setPalette(0, 256, quads, 1);
        for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i)
            dibSurf->pixels()[i] = uint8_t(i * 13 / 7);
        setClipRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    }
    // The body runs before window_ is destroyed, so the screen shuts down while its window still
    // exists.
    ~BenchScreen() { shutdownScreen(); }

private:
    std::unique_ptr<PlatformWindow> window_;
};

void BM_PresentWholeFrame(benchmark::State& state)
{
    BenchScreen screen;
    for (auto _ : state)
        representScreen();
    state.SetItemsProcessed(state.iterations() * SCREEN_WIDTH * SCREEN_HEIGHT);
}
BENCHMARK(BM_PresentWholeFrame)->Unit(benchmark::kMillisecond);

void BM_PresentDirtyRectangles(benchmark::State& state)
{
    BenchScreen screen;
    const int count = int(state.range(0));
    for (auto _ : state)
    {
        // One lock covers the whole batch, so its cost is spread over all rectangles of the frame.
        lockBackBuffer();
        for (int i = 0; i < count; ++i)
        {
            // Taking the remainder by the size less 64 keeps each rectangle inside the screen. At
            // a width of 640, i = 6 gives x = 582 % 576 = 6.
            const int x = (i * 97) % (SCREEN_WIDTH - 64), y = (i * 53) % (SCREEN_HEIGHT - 64);
            presentRect(x, y, x + 64, y + 64);
        }
        unlockBackBuffer();
    }
    state.SetItemsProcessed(state.iterations() * count * 64 * 64);
}
BENCHMARK(BM_PresentDirtyRectangles)->Arg(4)->Arg(40)->Unit(benchmark::kMicrosecond);

void BM_DrawText(benchmark::State& state)
{
    BenchScreen screen;
    setBasePath("");
    mkdir("d", 0755); // the font caches
    initFonts("Arial");
    const char* line = "Sky forts of Cirrovex: Ветер, дождь, гроза";
    // This is a length in bytes, so in UTF-8 each Cyrillic letter counts as two in the throughput.
    const int length = int(std::strlen(line));
    TextContext c;
    c.font = int(state.range(0));
    c.color = 7;
    // Held for the whole loop, so that locking is not part of the measured time.
    lockDrawSurface();
    int y = 0;
    for (auto _ : state)
    {
        drawText(line, 10, y, c);
        // Moves down 17 rows a time and wraps below 400: 391 is followed by 408 % 400 = 8.
        y = (y + 17) % 400;
    }
    unlockDrawSurface();
    freeFonts();
    state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(BM_DrawText)->Arg(5)->Arg(4);

} // namespace
