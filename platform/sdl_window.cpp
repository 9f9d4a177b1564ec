/// @file The SDL2 window: the 8-bit picture converted through the palette rectangle by
/// rectangle and shown scaled by whole pixels (centred, aspect kept) in the window or
/// on the whole display, by the presenter that costs least on the machine.
#include "platform/click_activation.h"
#include "platform/sdl_keymap.h"
#include "platform/sdl_present.h"
#include "platform/system.h"
#include "platform/window_base.h"
#include "platform/x11_display_loss.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace
{

/// Video stays initialised for the process once a window was made: SDL keeps the
/// driver state global, and a second window (tests) reuses it.
bool initVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // The driver's name is known only once video is up. The early return above keeps this from
    // being registered again by later calls.
    endProcessWhenDisplayIsLost(SDL_GetCurrentVideoDriver());
    return true;
}

// Joins the SDL window to the shared WindowBase state. A picture goes from present() through
// clip() and the palette table to presenter_. Input goes the other way: pollEvent() takes SDL
// events, translate() turns them into platform events and emit() passes them through activation_,
// the one place they are handed out from. open() must have succeeded before the other methods are
// used, since they pass window_ to SDL unchecked.
class SdlWindow final : public WindowBase
{
public:
    SdlWindow(int width, int height) : WindowBase(width, height) {}

    ~SdlWindow() override
    {
        // The presenter draws into the window, so it has to go first; left to the member
        // destructors it would outlive the window destroyed here.
        presenter_.reset();
        if (window_)
            SDL_DestroyWindow(window_);
    }

    // False only when SDL makes no window. A missing presenter still counts as open: events keep
    // working, while present() shows nothing and toPicture() leaves points unscaled.
    bool open()
    {
        Uint32 flags = SDL_WINDOW_SHOWN;
        int dw = 0, dh = 0;
        // A desktop of exactly the game's size gets a window without a frame.
        if (platformDesktopSize(dw, dh) && dw == width_ && dh == height_)
            flags |= SDL_WINDOW_BORDERLESS;
        window_ = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width_, height_, flags);
        if (!window_)
            return false;
        // Starts from the focus the window really has, as it may or may not have been given the
        // focus while being created.
        activation_ = ClickActivation((SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0);
        presenter_ = makeSdlPresenter(window_, width_, height_);
        return true;
    }

    bool isNull() const override { return false; }

    void setTitle(const char* title) override
    {
        WindowBase::setTitle(title);
        // The title is kept in Windows-1251, but SDL expects UTF-8.
        SDL_SetWindowTitle(window_, cp1251ToUtf8(title_.c_str()).c_str());
    }

    // Sends the changed rectangles, or everything when the palette changed, a redraw is pending or
    // the caller names no rectangles. Calls that show nothing are counted in presents_ too.
    void present(const uint8_t* pixels, int pitch, const PixelRect* rects, int count) override
    {
        ++presents_;
        if (!pixels || pitch < width_ || !presenter_)
            return;
        bool whole = paletteChanged_ || redrawAll_ || !rects || count <= 0;
        // Rebuilt only on a change, because the table serves every pixel of later presents. A
        // colour of r 1, g 2, b 3 becomes 0xFF010203.
        if (paletteChanged_)
            for (int i = 0; i < 256; ++i)
                lut_[i] = 0xFF000000u | (Uint32(palette_[i].r) << 16) | (Uint32(palette_[i].g) << 8) | palette_[i].b;
        // Emptied but not freed, so its storage is reused from one present to the next.
        clipped_.clear();
        for (int k = 0; !whole && k < count; ++k)
        {
            PixelRect r = clip(rects[k]);
            // A rectangle wholly outside the picture comes back from clip() with its edges
            // crossed. The presenter is promised no empty rectangles, so it is dropped here.
            if (r.left < r.right && r.top < r.bottom)
                clipped_.push_back(r);
        }
        if (!whole && clipped_.empty())
            return;
        // Cleared only once the picture is certain to be sent; the return for a missing picture or
        // presenter above leaves both requests pending.
        paletteChanged_ = redrawAll_ = false;
        presenter_->present(pixels, pitch, clipped_.data(), int(clipped_.size()), lut_, whole);
    }

    bool canFullScreen() const override { return true; }

    // Switches between the whole display and a window of the picture's size. fullScreen_ changes
    // only after SDL has accepted the switch, so a failure keeps the old answer of isFullScreen().
    bool setFullScreen(bool on) override
    {
        if (on)
        {
            // The window covers the display itself as well, so that full screen also
            // works where no window manager carries out the request.
            SDL_Rect area;
            // SDL answers a negative index when it cannot tell the display; the first one is used
            // then.
            if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &area) == 0)
            {
                SDL_SetWindowBordered(window_, SDL_FALSE);
                SDL_SetWindowPosition(window_, area.x, area.y);
                SDL_SetWindowSize(window_, area.w, area.h);
            }
        }
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            return false;
        if (!on)
        {
            // Undoes the frame and size changes made on the way in, which SDL was told of as
            // ordinary window settings.
            SDL_SetWindowBordered(window_, SDL_TRUE);
            SDL_SetWindowSize(window_, width_, height_);
        }
        fullScreen_ = on;
        redrawAll_ = true; // the next present sends the whole picture
        return true;
    }

    bool isFullScreen() const override { return fullScreen_; }

    // Also true in windowed mode when open() left out the frame for a desktop of the picture's
    // size.
    bool isFrameless() const override
    {
        return fullScreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_BORDERLESS) != 0;
    }

    // Puts the window at a place of the usable desktop: 1 top left, 2 top right, 3 bottom right, 4
    // bottom left, 5 the middle. Any other number changes just the frame.
    void placeWindow(int where, bool borderless) override
    {
        SDL_SetWindowBordered(window_, borderless ? SDL_FALSE : SDL_TRUE);
        const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
        SDL_Rect area;
        if (where < 1 || where > 5 || SDL_GetDisplayUsableBounds(display, &area) != 0)
            return;
        int top = 0, left = 0, bottom = 0, right = 0;
        // SDL positions the inside of the window, so the frame's thickness has to be kept free at
        // the edges. Without a frame the four widths stay 0.
        if (!borderless)
            SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
        // The leftmost and rightmost positions that keep the window in the area. With 1920 usable
        // pixels from 0, a picture 640 wide and no frame, they are 0 and 1280, and the middle is
        // 640.
        const int x0 = area.x + left, x1 = area.x + area.w - right - width_;
        const int y0 = area.y + top, y1 = area.y + area.h - bottom - height_;
        const int x = where == 1 || where == 4 ? x0 : where == 5 ? (x0 + x1) / 2 : x1;
        const int y = where == 1 || where == 2 ? y0 : where == 5 ? (y0 + y1) / 2 : y1;
        SDL_SetWindowPosition(window_, x, y);
    }

    bool readOutput(std::vector<uint32_t>& pixels, int& width, int& height) override
    {
        return presenter_ && presenter_->readOutput(pixels, width, height);
    }

    const char* presenterName() const override { return presenter_ ? presenter_->name() : ""; }

    // Answers one event per call, injected ones first. Events already waiting in activation_ go
    // out before SDL is asked for more, which keeps their order.
    bool pollEvent(PlatformEvent& event) override
    {
        if (takeInjected(event))
            return true;
        activation_.expire(SDL_GetTicks());
        if (activation_.next(event))
            return true;
        SDL_Event e;
        // One SDL event may give no platform event or several, so the queue is read until
        // activation_ has one to hand out. The remaining characters of a longer text input are
        // left for later calls.
        while (SDL_PollEvent(&e))
        {
            translate(e);
            if (activation_.next(event))
                return true;
        }
        return false;
    }

    void restore() override { SDL_RestoreWindow(window_); }
    void minimize() override { SDL_MinimizeWindow(window_); }
    void takeFocus() override
    {
        WindowBase::takeFocus();
        SDL_RaiseWindow(window_);
    }

protected:
    void showIcon() override
    {
        // The surface only borrows the pixels; SDL copies them into the window's icon.
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(iconPixels().data()), iconWidth(),
                                                               iconHeight(), 32, iconWidth() * 4,
                                                               SDL_PIXELFORMAT_RGBA32);
        if (!icon)
            return;
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }

private:
    /// A point of the output in picture pixels, clamped to the picture.
    void toPicture(int& x, int& y) const
    {
        if (!presenter_)
            return;
        // With a 640x480 picture on a 1920x1080 output the picture lies at 320,60 with scale 2. An
        // x of 330 gives 5, while 100, in the left border, is clamped to 0 and 1700 to 639.
        const SDL_Rect r = presenter_->outputRect();
        const int scale = r.w / width_;
        x = std::clamp((x - r.x) / scale, 0, width_ - 1);
        y = std::clamp((y - r.y) / scale, 0, height_ - 1);
    }

    PixelRect clip(const PixelRect& r) const
    {
        // Leaves the edges crossed when nothing overlaps: 700 to 720 on a picture 640 wide gives
        // 700 to 640. The caller has to test for that.
        return PixelRect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width_),
                         std::min(r.bottom, height_)};
    }

    /// Queues the platform events of one SDL event; true when it produced any.
    bool translate(const SDL_Event& e)
    {
        PlatformEvent p;
        switch (e.type)
        {
        case SDL_QUIT:
            p.kind = PlatformEventKind::Quit;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event)
            {
            case SDL_WINDOWEVENT_CLOSE:
                p.kind = PlatformEventKind::Close;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_FOCUS_LOST:
                p.kind = PlatformEventKind::Activate;
                p.active = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                break;
            case SDL_WINDOWEVENT_LEAVE:
                p.kind = PlatformEventKind::PointerLeave;
                break;
            case SDL_WINDOWEVENT_ENTER:
                // The pointer is seen inside again where it came in.
                p.kind = PlatformEventKind::MouseMove;
                // The enter event carries no position, so the current one is asked for.
                SDL_GetMouseState(&p.x, &p.y);
                toPicture(p.x, p.y);
                p.modifiers = modifiersFromSdl(SDL_GetModState());
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                redrawAll_ = true; // the whole picture goes out again
                p.kind = PlatformEventKind::Paint;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                p.kind = PlatformEventKind::Size;
                // For this kind x and y carry the new width and height, so they are not put
                // through toPicture().
                p.x = e.window.data1;
                p.y = e.window.data2;
                break;
            default:
                return false;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            p.kind = e.type == SDL_KEYDOWN ? PlatformEventKind::KeyDown : PlatformEventKind::KeyUp;
            p.key = virtualKeyFromSdl(e.key.keysym.sym);
            p.modifiers = modifiersFromSdl(e.key.keysym.mod);
            p.repeat = e.key.repeat != 0;
            // Keys without a virtual key code are dropped.
            if (p.key == 0)
                return false;
            break;
        case SDL_TEXTINPUT:
        {
            // Each Windows-1251 byte becomes its own Char event; characters without a code there
            // arrive as '?'.
            std::string text = utf8ToCp1251(e.text.text);
            int mods = modifiersFromSdl(SDL_GetModState());
            for (char c : text)
            {
                PlatformEvent ch;
                ch.kind = PlatformEventKind::Char;
                // Through uint8_t, so that letters above 0x7F stay positive: byte 0xC0 gives 192,
                // not -64.
                ch.key = static_cast<uint8_t>(c);
                ch.modifiers = mods;
                emit(ch);
            }
            // The characters were emitted in the loop, so this case must not reach the shared
            // emit() below.
            return !text.empty();
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            p.kind = e.type == SDL_MOUSEBUTTONDOWN ? PlatformEventKind::MouseDown : PlatformEventKind::MouseUp;
            // The numbering differs from SDL's, where the middle button is 2 and the right one 3.
            // Further buttons give 0 and are dropped.
            p.button = e.button.button == SDL_BUTTON_LEFT    ? 1
                       : e.button.button == SDL_BUTTON_RIGHT ? 2
                       : e.button.button == SDL_BUTTON_MIDDLE ? 3
                                                              : 0;
            if (p.button == 0)
                return false;
            p.x = e.button.x;
            p.y = e.button.y;
            toPicture(p.x, p.y);
            p.modifiers = modifiersFromSdl(SDL_GetModState());
            break;
        case SDL_MOUSEMOTION:
            p.kind = PlatformEventKind::MouseMove;
            p.x = e.motion.x;
            p.y = e.motion.y;
            toPicture(p.x, p.y);
            p.modifiers = modifiersFromSdl(SDL_GetModState());
            break;
        case SDL_MOUSEWHEEL:
            p.kind = PlatformEventKind::MouseWheel;
            // SDL reverses the sign for a flipped wheel direction; turning it back gives the same
            // sign for both settings.
            p.y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            p.modifiers = modifiersFromSdl(SDL_GetModState());
            break;
        default:
            return false;
        }
        emit(p);
        return true;
    }

    /// Hands a translated event on through the test for an activating click.
    void emit(const PlatformEvent& p)
    {
        const bool gained = p.kind == PlatformEventKind::Activate && p.active;
        // The mouse buttons are queried only when the focus is gained, to tell activation_ whether
        // one is held at that moment. The global state is used as it also covers presses outside
        // the window.
        activation_.take(p, SDL_GetTicks(), gained && SDL_GetGlobalMouseState(nullptr, nullptr) != 0);
    }

    // Owned; destroyed in the destructor after the presenter.
    SDL_Window* window_ = nullptr;
    // Null when nothing can show the picture, so its users test it first.
    std::unique_ptr<SdlPresenter> presenter_;
    Uint32 lut_[256] = {};          ///< the palette as 0xAARRGGBB, rebuilt when it changes
    std::vector<PixelRect> clipped_; ///< the rectangles of one present, clipped
    bool redrawAll_ = true;          ///< the next present sends every pixel
    bool fullScreen_ = false;
    // A placeholder until open() replaces it with the real focus state.
    ClickActivation activation_{true};
};

} // namespace

// Needs no window, and starts video itself if necessary. It reads display 0 and leaves width and
// height untouched on failure.
bool platformDesktopSize(int& width, int& height)
{
    if (!initVideo())
        return false;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return false;
    width = mode.w;
    height = mode.h;
    return true;
}

std::unique_ptr<PlatformWindow> createPlatformWindow(int width, int height)
{
    if (initVideo())
    {
        auto window = std::make_unique<SdlWindow>(width, height);
        if (window->open())
            return window;
    }
    // Without video or a window the caller still gets an object to work with. A half-opened
    // SdlWindow has been destroyed by then.
    return createNullWindow(width, height);
}
