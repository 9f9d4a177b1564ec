/// @file Window messages: the queue of posted messages, the translation of platform
/// events into messages, and the window procedure that handles them.
#pragma once

#include <cstdint>

/// Message numbers (the values of the classic window messages, so that handlers read
/// like their documentation).
enum : int
{
    WM_NULL = 0x0000,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_ACTIVATEAPP = 0x001C,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MOUSEWHEEL = 0x020A,
    WM_MOUSELEAVE = 0x02A3,
    WM_USER = 0x0400,
};

/// lParam bit of key messages: Alt held.
constexpr int64_t KEY_ALT_BIT = int64_t(1) << 29;
/// lParam bit of key messages: the key is being released.
constexpr int64_t KEY_RELEASE_BIT = int64_t(1) << 31;

struct WindowMessage
{
    int message = WM_NULL;
    int64_t wParam = 0;
    int64_t lParam = 0;
};

/// Appends a message to the queue of the main thread.
void postWindowMessage(int message, int64_t wParam, int64_t lParam);
/// Posts the quit message with its exit code.
void postQuitMessage(int code);
/// Calls the window procedure at once.
int64_t sendWindowMessage(int message, int64_t wParam, int64_t lParam);

/// Takes the next message: posted ones first, then those made from the window's
/// events. False when none waits.
bool peekWindowMessage(WindowMessage& msg);

/// The window procedure.
int64_t windowProc(int message, int64_t wParam, int64_t lParam);

/// Shift, Ctrl and Alt as last reported by the window (PLATFORM_MOD_ bits); the
/// keyboard handlers read it as the key state at handling time.
extern int windowModifierState;
/// The pointer position in client pixels as last reported.
extern int windowPointerX;
extern int windowPointerY;

// Window-procedure state.
extern int windowActive;     ///< the application is active
extern int clientWidth;      ///< from the last size message
extern int clientHeight;
extern int setupRunning;     ///< set and cleared through the registered message
/// Whether the window the display presents to has no frame (full screen or a window
/// without borders): only then may the view scroll at the screen edges.
bool windowIsFrameless();
/// The value of the registered message that asks the set-up program for the account.
constexpr int SETUP_MESSAGE_ACCOUNT = 0x400;
/// Broadcasts the registered message to the other programs with the value.
void broadcastSetupMessage(int value);

/// Empties the message queue (a new run in the same process).
void clearWindowMessages();
