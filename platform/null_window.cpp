/// @file The window without a display: keeps its state, shows nothing.
#include "platform/window_base.h"

namespace
{

// Stands in for a window where nothing is drawn: present ignores the pixels and only clears the
// palette mark and counts the call, while pollEvent yields nothing but what takeInjected hands
// over.
class NullWindow final : public WindowBase
{
public:
    using WindowBase::WindowBase;

    bool isNull() const override { return true; }

    void present(const uint8_t* pixels, int pitch, const PixelRect* rects, int count) override
    {
        paletteChanged_ = false;
        ++presents_;
    }

    bool pollEvent(PlatformEvent& event) override { return takeInjected(event); }
    void restore() override {}
    void minimize() override {}
};

} // namespace

std::unique_ptr<PlatformWindow> createNullWindow(int width, int height)
{
    return std::make_unique<NullWindow>(width, height);
}
