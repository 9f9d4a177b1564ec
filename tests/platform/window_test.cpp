/// @file The window back-ends under the dummy video driver: size, title, injected
/// events, presentation; the null window keeps the same state.
#include "platform/window.h"

#include <gtest/gtest.h>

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

} // namespace
