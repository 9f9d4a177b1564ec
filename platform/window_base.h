/// @file State shared by the window back-ends: title, palette, injected events.
#pragma once

#include "platform/window.h"

#include <deque>
#include <string>

// Records what callers set on a window, so that a back-end derived from it has only the display
// itself to deal with. setPalette stores colours and raises paletteChanged_ for the next present
// to act on. injectEvent and takeInjected form a first-in, first-out queue that a derived
// pollEvent can empty before it looks for real events.
class WindowBase : public PlatformWindow
{
public:
    WindowBase(int width, int height) : width_(width), height_(height)
    {
        for (int i = 0; i < 256; ++i)
            palette_[i] = PaletteColor{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
    }

    void setTitle(const char* title) override { title_ = title ? title : ""; }
    const char* title() const override { return title_.c_str(); }
    int clientWidth() const override { return width_; }
    int clientHeight() const override { return height_; }

    void setPalette(const PaletteColor* colors, int first, int count) override
    {
        if (!colors || first < 0 || count <= 0 || first >= 256)
            return;
        // Written as a subtraction so that a huge count cannot overflow: first 250 with count 10
        // keeps 6 entries, 250 to 255.
        if (count > 256 - first)
            count = 256 - first;
        for (int i = 0; i < count; ++i)
            palette_[first + i] = colors[i];
        paletteChanged_ = true;
    }

    void injectEvent(const PlatformEvent& event) override { injected_.push_back(event); }
    int presentCount() const override { return presents_; }
    void takeFocus() override { ++focusRequests_; }
    int focusRequests() const override { return focusRequests_; }

protected:
    bool takeInjected(PlatformEvent& event)
    {
        if (injected_.empty())
            return false;
        event = injected_.front();
        injected_.pop_front();
        return true;
    }

    int width_;
    int height_;
    std::string title_;
    PaletteColor palette_[256];
    // Starts true, so the grey ramp from the constructor counts as a change at the first present.
    bool paletteChanged_ = true;
    int focusRequests_ = 0;
    int presents_ = 0;
    std::deque<PlatformEvent> injected_;
};
