/// @file The program's one window: creation, title, presentation of an 8-bit picture
/// through a 256-entry palette, and the raw events the window procedure consumes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

/// One palette entry as stored by the game (red, green, blue, 0..255 each).
struct PaletteColor
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

/// A rectangle in window pixels: left, top, right, bottom; right and bottom exclusive.
struct PixelRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

/// What happened at the window since the last poll. Key codes are the program's
/// virtual key codes (the VK_ numbering); texts are Windows-1251.
enum class PlatformEventKind
{
    None,
    Close,      ///< the user or the desktop asks the window to close
    Quit,       ///< the process is asked to end (signal, session end)
    Activate,   ///< focus gained (active 1; byClick when a click into the window gave it) or lost (active 0)
    Paint,      ///< the window's picture was lost and must be drawn again
    Size,       ///< the client area changed size (x, y)
    KeyDown,    ///< key: virtual key, repeat, modifiers
    KeyUp,
    Char,       ///< key: one Windows-1251 character
    MouseDown,  ///< button 1 left, 2 right, 3 middle; x, y in client pixels
    MouseUp,
    MouseMove,
    MouseWheel, ///< y: wheel steps, positive away from the user
    PointerLeave, ///< the pointer left the client area (coming back, it moves again)
};

/// Modifier bits of key and mouse events.
enum : int
{
    PLATFORM_MOD_SHIFT = 1,
    PLATFORM_MOD_CTRL = 2,
    PLATFORM_MOD_ALT = 4,
};

struct PlatformEvent
{
    PlatformEventKind kind = PlatformEventKind::None;
    int key = 0;
    int modifiers = 0;
    int button = 0;
    int x = 0;
    int y = 0;
    bool active = false;
    bool byClick = false;
    bool repeat = false;
};

/// The window of the program. The SDL window is used when a video driver opens
/// (the "dummy" driver included); otherwise the null window, which keeps the same
/// state but shows nothing.
class PlatformWindow
{
public:
    virtual ~PlatformWindow() = default;

    /// True for the window without a display.
    virtual bool isNull() const = 0;

    /// Title in Windows-1251; shown converted to UTF-8.
    virtual void setTitle(const char* title) = 0;
    virtual const char* title() const = 0;

    /// Client area size in pixels (640 x 480 for the game).
    virtual int clientWidth() const = 0;
    virtual int clientHeight() const = 0;

    /// Installs the palette; the next present converts the whole picture again.
    virtual void setPalette(const PaletteColor* colors, int first, int count) = 0;

    /// Shows an 8-bit picture of the client size (pitch bytes per row). Only the
    /// given rectangles are converted (all of it when count is 0 or the palette
    /// changed since the last present).
    virtual void present(const uint8_t* pixels, int pitch, const PixelRect* rects, int count) = 0;

    /// Takes the oldest raw event (injected ones first); false when none waits.
    virtual bool pollEvent(PlatformEvent& event) = 0;

    /// Queues an event as if the window had produced it (tests, synthetic input).
    virtual void injectEvent(const PlatformEvent& event) = 0;

    /// Restores a minimised window.
    virtual void restore() = 0;
    virtual void minimize() = 0;
    /// Raises the window and gives it the keyboard focus.
    virtual void takeFocus() {}
    /// Number of takeFocus requests so far (diagnostics and tests).
    virtual int focusRequests() const { return 0; }

    /// Number of presents so far (diagnostics and tests).
    virtual int presentCount() const = 0;

    /// Whether the window can cover the whole display.
    virtual bool canFullScreen() const { return false; }
    /// Full screen on the desktop's own mode, the picture scaled by whole pixels with
    /// its aspect kept; false returns to the window. Answers success.
    virtual bool setFullScreen(bool on) { return !on; }
    virtual bool isFullScreen() const { return false; }
    /// Whether the client area starts at the window's corner: full screen, or a window
    /// without a frame.
    virtual bool isFrameless() const { return isFullScreen(); }
    /// Places the window on the desktop's usable area: 1 top left, 2 top right,
    /// 3 bottom right, 4 bottom left, 5 centred; other values keep its place. A
    /// borderless window has no frame.
    virtual void placeWindow(int where, bool borderless) {}
    /// What the display shows now, 0xAARRGGBB in output pixels (the whole display
    /// in full screen); false when nothing can be read.
    virtual bool readOutput(std::vector<uint32_t>& pixels, int& width, int& height) { return false; }
    /// How the picture reaches the display: "framebuffer" or the name of the renderer
    /// drawing it; empty where nothing shows it.
    virtual const char* presenterName() const { return ""; }

    /// Sets the window's icon from width x height RGBA pixels (rows top down, 4 bytes
    /// each); the window keeps a copy. Sides outside 1..MAX_ICON_SIDE change nothing.
    void setIcon(const uint8_t* rgba, int width, int height)
    {
        if (!rgba || width <= 0 || height <= 0 || width > MAX_ICON_SIDE || height > MAX_ICON_SIDE)
            return;
        icon_.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
        iconWidth_ = width;
        iconHeight_ = height;
        showIcon();
    }
    /// The icon last set (empty with sides 0 when none).
    const std::vector<uint8_t>& iconPixels() const { return icon_; }
    int iconWidth() const { return iconWidth_; }
    int iconHeight() const { return iconHeight_; }

    static constexpr int MAX_ICON_SIDE = 256;

protected:
    /// Shows iconPixels() on the desktop; the window without a display only keeps it.
    virtual void showIcon() {}

private:
    std::vector<uint8_t> icon_;
    int iconWidth_ = 0;
    int iconHeight_ = 0;
};

/// Opens the window with the given client size and an empty title. Falls back to the
/// null window when no video driver can be opened.
std::unique_ptr<PlatformWindow> createPlatformWindow(int width, int height);

/// The window without a display; always available.
std::unique_ptr<PlatformWindow> createNullWindow(int width, int height);

/// The desktop size of the first display, or false when there is no display.
bool platformDesktopSize(int& width, int& height);
