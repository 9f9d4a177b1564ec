/// @file The message queue of the main thread and the window procedure: closing,
/// destruction, activation, painting and the registered message; keyboard and mouse
/// messages go on to the input handlers.
#include "core/ClientMainWindow.h"

#include "core/ClientMain.h"
#include "core/ConfigInterface.h"
#include "core/options.h"
#include "core/InputEvent.h"
#include "core/state.h"
#include "display/Renderer.h"
#include "display/Screen.h"
#include "core/xlat.h"
#include "platform/window.h"
#include "ui/titleSplash.h"
#include "ui/ui.h"

#include <deque>

// The modifiers and the pointer position change when an event is translated; the activity, size
// and set-up state change when windowProc handles the message. A size message that was only peeked
// is therefore not yet in clientWidth.
int windowModifierState = 0;
int windowPointerX = 0;
int windowPointerY = 0;
int windowActive = 1;
int clientWidth = 640;
int clientHeight = 480;
int setupRunning = 0;

namespace
{

// Kept apart from fromWindow so that a posted message overtakes the rest of a translated event:
// whatever is posted while WM_ACTIVATEAPP is handled comes before the WM_ACTIVATE of the same
// event.
std::deque<WindowMessage> posted;
std::deque<WindowMessage> fromWindow;

constexpr int VK_MENU = 0x12;
constexpr int64_t WA_INACTIVE = 0;
constexpr int64_t WA_ACTIVE = 1;
constexpr int64_t WA_CLICKACTIVE = 2;

int64_t pointLParam(int x, int y)
{
    // The casts to 16 bits keep a negative x from spilling into the half that holds y. A size of
    // 640 x 480 packs to 0x01E00280; a coordinate of -1 is stored as 0xFFFF, so readers of
    // positions must sign-extend each half.
    return (static_cast<int64_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x);
}

void queue(int message, int64_t wParam, int64_t lParam)
{
    fromWindow.push_back(WindowMessage{message, wParam, lParam});
}

/// Turns one platform event into the messages a desktop window would receive.
void translate(const PlatformEvent& e)
{
    // Taken from each event before its kind is looked at, so even an event that queues no message
    // refreshes the modifiers.
    windowModifierState = e.modifiers;
    switch (e.kind)
    {
    case PlatformEventKind::Close:
    case PlatformEventKind::Quit:
        queue(WM_CLOSE, 0, 0);
        break;
    case PlatformEventKind::Activate:
        // One event makes two messages. WM_ACTIVATEAPP goes first, so windowActive is already up
        // to date when the mouse handling gets WM_ACTIVATE.
        queue(WM_ACTIVATEAPP, e.active ? 1 : 0, 0);
        queue(WM_ACTIVATE, !e.active ? WA_INACTIVE : e.byClick ? WA_CLICKACTIVE : WA_ACTIVE, 0);
        break;
    case PlatformEventKind::Paint:
        queue(WM_PAINT, 0, 0);
        break;
    case PlatformEventKind::Size:
        queue(WM_SIZE, 0, pointLParam(e.x, e.y));
        break;
    case PlatformEventKind::KeyDown:
    case PlatformEventKind::KeyUp:
    {
        bool up = e.kind == PlatformEventKind::KeyUp;
        bool alt = (e.modifiers & PLATFORM_MOD_ALT) != 0;
        // The low bits hold a repeat count of 1. Releasing a key with Alt held adds bits 29, 30
        // and 31, giving 0xE0000001.
        int64_t lParam = 1;
        if (alt)
            lParam |= KEY_ALT_BIT;
        if (up || e.repeat)
            lParam |= int64_t(1) << 30; // the key was down before
        if (up)
            lParam |= KEY_RELEASE_BIT;
        int message = alt ? (up ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (up ? WM_KEYUP : WM_KEYDOWN);
        queue(message, e.key, lParam);
        break;
    }
    case PlatformEventKind::Char:
        queue(WM_CHAR, e.key, 1);
        break;
    case PlatformEventKind::MouseDown:
    case PlatformEventKind::MouseUp:
    {
        static const int downs[4] = {0, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
        static const int ups[4] = {0, WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
        // The button number indexes the tables above, whose entry 0 is a filler; other buttons are
        // dropped without moving the stored pointer.
        if (e.button < 1 || e.button > 3)
            break;
        windowPointerX = e.x;
        windowPointerY = e.y;
        queue(e.kind == PlatformEventKind::MouseDown ? downs[e.button] : ups[e.button], 0, pointLParam(e.x, e.y));
        break;
    }
    case PlatformEventKind::MouseMove:
        windowPointerX = e.x;
        windowPointerY = e.y;
        queue(WM_MOUSEMOVE, 0, pointLParam(e.x, e.y));
        break;
    case PlatformEventKind::MouseWheel:
        // For a wheel event e.y holds steps, not a position, so the last known pointer position is
        // sent. One step back is -120, stored as 0xFF88 in the upper half of the low 32 bits; it
        // must be read as a signed 16-bit value.
        queue(WM_MOUSEWHEEL, static_cast<int64_t>(static_cast<uint16_t>(e.y * 120)) << 16,
              pointLParam(windowPointerX, windowPointerY));
        break;
    case PlatformEventKind::PointerLeave:
        queue(WM_MOUSELEAVE, 0, 0);
        break;
    case PlatformEventKind::None:
        break;
    }
}

/// What the default handling does for the messages that have one.
int64_t defaultWindowProc(int message, int64_t wParam, int64_t lParam)
{
    // destroyMainWindow leaves mainWindow null, so a second WM_CLOSE finds no window here and
    // posts no second quit message.
    if (message == WM_CLOSE && mainWindow)
    {
        destroyMainWindow();
        windowProc(WM_DESTROY, 0, 0);
    }
    return 0;
}

void handleRegisteredMessage(int64_t lParam)
{
    // Only the second byte selects the action; the low byte is ignored, so 0x100 to 0x1FF all
    // reload the options.
    switch (lParam & 0xFF00)
    {
    case 0x100:
        loadConfiguration(interpretOptions, "", 10, 37);
        interpretOptions();
        applyRegisteredSubId();
        break;
    case 0x200:
        setupRunning = 1;
        break;
    case 0x300:
        setupRunning = 0;
        break;
    case 0x500:
        if ((screenModeFlags & 1) && mainWindow)
            mainWindow->restore();
        break;
    default:
        break;
    }
}

} // namespace

void postWindowMessage(int message, int64_t wParam, int64_t lParam)
{
    posted.push_back(WindowMessage{message, wParam, lParam});
}

void postQuitMessage(int code)
{
    postWindowMessage(WM_QUIT, code, 0);
}

int64_t sendWindowMessage(int message, int64_t wParam, int64_t lParam)
{
    return windowProc(message, wParam, lParam);
}

bool peekWindowMessage(WindowMessage& msg)
{
    if (!posted.empty())
    {
        msg = posted.front();
        posted.pop_front();
        return true;
    }
    // Events are translated only once the earlier ones are used up, which keeps the modifiers and
    // pointer in step with the message being handled. The loop goes on past events that yield no
    // message, such as an unknown button, and stops at the first that yields one.
    if (fromWindow.empty() && mainWindow)
    {
        PlatformEvent e;
        while (fromWindow.empty() && mainWindow->pollEvent(e))
            translate(e);
    }
    if (fromWindow.empty())
        return false;
    msg = fromWindow.front();
    fromWindow.pop_front();
    return true;
}

void clearWindowMessages()
{
    posted.clear();
    fromWindow.clear();
    windowModifierState = 0;
    windowActive = 1;
    clientWidth = 640;
    clientHeight = 480;
    setupRunning = 0;
}

int64_t windowProc(int message, int64_t wParam, int64_t lParam)
{
    // The id is known only at run time, so it cannot be a case label. Zero means not registered;
    // without that test WM_NULL would match.
    if (registeredMessageId != 0 && message == registeredMessageId)
        handleRegisteredMessage(lParam);

    switch (message)
    {
    case WM_DESTROY:
        leaveModeOnExit();
        // The main loop learns of the end through this posted message, which peekWindowMessage
        // returns ahead of any window events still waiting.
        postQuitMessage(0);
        return 0;
    case WM_SIZE:
        clientWidth = static_cast<int>(lParam & 0xFFFF);
        clientHeight = static_cast<int>((lParam >> 16) & 0xFFFF);
        return 0;
    case WM_ACTIVATE:
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
        // Pointer messages and activation (which decides whether the next click
        // only activates the window) belong to the mouse handling.
        mouseButtonEvent(message, wParam, lParam);
        return 0;
    case WM_PAINT:
        // The splash blocks the frames that would redraw the renderer's picture.
        if (titleScreenShown())
            redrawTitleScreen();
        else if (rendererExists())
            invalidateAll();
        else
            paintSplash();
        return 0;
    case WM_CLOSE:
        // The screen is cleared while the window still exists; the default handling then destroys
        // it and sends WM_DESTROY.
        clearScreen(0);
        return defaultWindowProc(message, wParam, lParam);
    case WM_ACTIVATEAPP:
        windowActive = wParam != 0;
        if (windowActive)
        {
            // Done on activation only. While the set-up program is marked as running, coming back
            // to the game also shows its notice.
            restoreSurfaces();
            if (setupRunning)
                showTell("setup");
        }
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        keyEvent(message, wParam, lParam);
        return 0;
    case WM_CHAR:
        charEvent(wParam, lParam);
        return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // translate sets the Alt bit on all system key messages it makes, so this branch concerns
        // messages sent from elsewhere.
        if (!(lParam & KEY_ALT_BIT))
            return defaultWindowProc(message, wParam, lParam);
        // Alt pressed by itself is swallowed; Alt together with another key reaches the key
        // handler.
        if (wParam != VK_MENU)
            keyEvent(message, wParam, lParam);
        return 0;
    case WM_ERASEBKGND:
        // Nonzero reports the background as erased, leaving all drawing to WM_PAINT.
        return 1;
    default:
        return defaultWindowProc(message, wParam, lParam);
    }
}

/// The message goes to every window that registered it. On this system no setup program
/// runs beside the game, so the game's own window is the only one: it hears the message
/// as any listener would (and takes no action for a value it does not know).
void broadcastSetupMessage(int value)
{
    // The message is handled before this returns, since it is sent and not posted.
    if (registeredMessageId != 0)
        sendWindowMessage(registeredMessageId, 0, value);
}

bool windowIsFrameless()
{
    const PlatformWindow* window = screenWindow();
    return window && window->isFrameless();
}
