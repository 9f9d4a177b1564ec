/// @file The window back-ends under the dummy video driver: size, title, injected
/// events, presentation; the null window keeps the same state.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{

TEST(WindowTest, BothBackEndsKeepSizeTitleAndEvents)
{
    std::unique_ptr<PlatformWindow> windows[] = {createPlatformWindow(640, 480), createNullWindow(640, 480)};
    ASSERT_FALSE(windows[0]->isNull()) << "the dummy driver opens a real SDL window";
    ASSERT_TRUE(windows[1]->isNull());
    for (auto& w : windows)
    {
        EXPECT_EQ(w->clientWidth(), 640);
        EXPECT_EQ(w->clientHeight(), 480);
        EXPECT_STREQ(w->title(), "");
        w->setTitle("Cirrovex \xE8\xE3\xF0\xE0"); // Windows-1251 letters
        EXPECT_STREQ(w->title(), "Cirrovex \xE8\xE3\xF0\xE0");

        PlatformEvent close;
        close.kind = PlatformEventKind::Close;
        PlatformEvent key;
        key.kind = PlatformEventKind::KeyDown;
        key.key = 0x0D;
        w->injectEvent(close);
        w->injectEvent(key);
        PlatformEvent got;
        ASSERT_TRUE(w->pollEvent(got));
        EXPECT_EQ(got.kind, PlatformEventKind::Close);
        ASSERT_TRUE(w->pollEvent(got));
        EXPECT_EQ(got.kind, PlatformEventKind::KeyDown);
        EXPECT_EQ(got.key, 0x0D);
    }
}

TEST(WindowTest, PresentAcceptsRectanglesAndBadInput)
{
    auto w = createPlatformWindow(640, 480);
    std::vector<uint8_t> picture(640 * 480, 7);
    PaletteColor colors[2] = {{255, 0, 0}, {0, 0, 255}};
    w->setPalette(colors, 6, 2);
    w->setPalette(colors, 255, 2); // clipped to the last entry
    w->setPalette(colors, -1, 2);  // ignored
    const PixelRect rects[] = {{0, 0, 10, 10}, {630, 470, 700, 900}, {-50, -50, 5, 5}, {20, 20, 10, 10}};
    w->present(picture.data(), 640, rects, 4);
    w->present(picture.data(), 640, nullptr, 0);
    w->present(nullptr, 640, nullptr, 0);       // nothing to show
    w->present(picture.data(), 100, rects, 1);  // a pitch narrower than the picture
    EXPECT_EQ(w->presentCount(), 4);
}

/// Changed rectangles presented one frame after another leave on the display the
/// pixels a whole present of the last frame leaves, through the window's framebuffer
/// and through a renderer's streaming texture alike.
TEST(WindowTest, ChangedRectanglesShowWhatAWholePresentShows)
{
    std::mt19937 random(480);
    PaletteColor colors[256];
    for (PaletteColor& c : colors)
        c = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
    const int w = 640, h = 480;
    const PixelRect frames[][3] = {
        {{0, 0, 640, 480}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{0, 0, 1, 1}, {639, 479, 640, 480}, {100, 100, 263, 181}},
        {{200, 150, 330, 300}, {0, 240, 640, 241}, {317, 0, 318, 480}},
        {{5, 7, 70, 9}, {600, 0, 640, 40}, {0, 400, 50, 480}},
    };
    struct Way
    {
        const char* driver; ///< SDL_RENDER_DRIVER, empty for the choice of the machine
        const char* presenter;
    } const ways[] = {{"", "framebuffer"}, {"software", "software"}};
    for (const Way& way : ways)
    {
        SCOPED_TRACE(way.presenter);
        if (*way.driver)
            setenv("SDL_RENDER_DRIVER", way.driver, 1);
        auto window = createPlatformWindow(w, h);
        unsetenv("SDL_RENDER_DRIVER");
        ASSERT_STREQ(window->presenterName(), way.presenter);
        window->setPalette(colors, 0, 256);
        std::vector<uint8_t> picture(size_t(w) * h);
        for (const auto& rects : frames)
        {
            int count = 0;
            for (const PixelRect& r : rects)
            {
                if (r.right <= r.left)
                    continue;
                ++count;
                for (int y = r.top; y < r.bottom; ++y)
                    for (int x = r.left; x < r.right; ++x)
                        picture[size_t(y) * w + x] = uint8_t(random());
            }
            window->present(picture.data(), w, rects, count);
        }
        std::vector<uint32_t> out;
        int ow = 0, oh = 0;
        ASSERT_TRUE(window->readOutput(out, ow, oh));
        ASSERT_EQ(ow, w);
        ASSERT_EQ(oh, h);
        long differ = 0;
        for (size_t i = 0; i < picture.size(); ++i)
        {
            const PaletteColor& c = colors[picture[i]];
            differ += out[i] != (0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
        }
        EXPECT_EQ(differ, 0);
    }
}

} // namespace
