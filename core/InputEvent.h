/// @file Input events: the ring that the window procedure, the gumps and the program
/// post into, the window's keyboard and mouse handlers, key-state queries, and the
/// entry of the input and command handler.
#pragma once

#include "core/commands.h"

#include <cstdint>

/// One input event. For a pointer event x and y are client pixels; for a command they
/// are its two parameters. Code 0: no event.
struct InputEvent
{
    int32_t code = 0;
    int32_t x = 0;
    int32_t y = 0;
};
static_assert(sizeof(InputEvent) == 12);

/// Bits of an event code.
inline constexpr int32_t IE_KEY_SHIFT = 16;        ///< virtual key in bits 16..23
inline constexpr int32_t IE_KEY_MASK = 0xFF0000;
inline constexpr int32_t IE_LEFT_BUTTON = 0x10000;
inline constexpr int32_t IE_RIGHT_BUTTON = 0x20000;
inline constexpr int32_t IE_MIDDLE_BUTTON = 0x40000;
inline constexpr int32_t IE_OUTSIDE = 0x04000000;  ///< key-state queries only
inline constexpr int32_t IE_ALT = 0x08000000;
inline constexpr int32_t IE_CTRL = 0x10000000;
inline constexpr int32_t IE_SHIFT = 0x20000000;
inline constexpr int32_t IE_MODIFIERS = IE_ALT | IE_CTRL | IE_SHIFT;
inline constexpr int32_t IE_PRESSED_SINCE = 0x40000000; ///< key-state queries only
inline constexpr int32_t IE_RELEASE = static_cast<int32_t>(0x80000000u);

/// The code of a key event for a virtual key.
constexpr int32_t keyCode(int vk)
{
    return static_cast<int32_t>(vk) << IE_KEY_SHIFT;
}

/// Ring slots; the ring holds one event fewer.
inline constexpr int INPUT_RING_SIZE = 40;

// --- The ring -------------------------------------------------------------------------

/// Appends an event; with 39 events waiting the new one is dropped.
void postInputEvent(int32_t code, int32_t x, int32_t y);
void postEvent(int32_t code, int32_t x, int32_t y);
/// A command event: code = (id & 0x0100FFFF) | 0x02000000, the parameters in x and y.
void postCommand(int id, int param1, int param2);
/// A command whose second parameter is a text: a copy is kept, and the event carries
/// a handle that `commandText` turns back into it until 63 more texts were posted.
void postCommandText(int id, int param1, const char* text);
/// Keeps a copy of a text for a command posted later (a menu item's value) and answers
/// its handle, which `commandText` reads back until 63 more texts were kept.
int32_t keepCommandText(const char* text);
/// The text of a handle from postCommandText or keepCommandText, or null when p is no
/// live handle.
const char* commandText(int32_t p);
/// Takes the oldest event (code 0 when none). DEL (127) becomes Ctrl + character 8;
/// with skipRelease a release is removed and the empty event answered in its place.
InputEvent getNextEvent(bool skipRelease);
/// Events waiting in the ring.
int pendingInputEvents();
/// Empties the ring and forgets the key and pointer state (a new run).
void clearInputEvents();

/// While one lives, commands posted that act on configuration, addresses, the clock
/// or the server's authority (Config, URL, URLAlias, Stall, CreateAt, DestroyAt) are
/// dropped: for text that came from other players.
class RemoteTextScope
{
public:
    RemoteTextScope();
    ~RemoteTextScope();
    RemoteTextScope(const RemoteTextScope&) = delete;
    RemoteTextScope& operator=(const RemoteTextScope&) = delete;
};

// --- The window's handlers ---------------------------------------------------------------

/// WM_KEYDOWN, WM_KEYUP and the Alt forms: posts a key event unless the key types a
/// character, and the control characters a keyboard types (Enter 13, Escape 27, Tab 9,
/// Backspace 8, Ctrl+letter 1..26, Ctrl+Enter 10, Ctrl+Backspace 127).
void keyEvent(int message, int64_t wParam, int64_t lParam);
/// WM_CHAR: a character (Windows-1251) with the modifiers; one typed with Alt alone is
/// a system character and posts nothing.
void charEvent(int64_t wParam, int64_t lParam);
/// Activation, pointer moves and buttons: the swallowed activation click, presses and
/// releases of the three buttons; moves post nothing (the handler reads the pointer).
void mouseButtonEvent(int message, int64_t wParam, int64_t lParam);
/// The present state of a key or button (virtual key in bits 16..25 of request): the
/// request's bits 0..25 and 30, plus release when not held, pressed-since when it was
/// pressed since the previous query of it, outside when the pointer is outside or the
/// window inactive; x, y the pointer clamped to the screen.
InputEvent makeKeyEvent(int32_t request);
/// Marks the pointer inside or outside the client area (window enter and leave).
void setPointerInside(bool inside);
/// Asks for the configuration to be read again at the next pass (SIGHUP).
void requestOptionsReread();

// --- The input and command handler --------------------------------------------------------

/// Once per main-loop pass: answers 1 when the quit command was taken.
int processInput();
/// Called with every event the handler takes (tests and tools watch it); null unused.
extern void (*inputEventHook)(const InputEvent& event);

