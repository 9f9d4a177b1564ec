/// @file The window's keyboard and mouse handlers: which keys type characters (the
/// control characters included, which the desktop's text input never sends), the
/// key state for queries, and the click that only activates the window.
#include "core/UserInput.h"
#include "core/UserInputState.h"

#include "core/ClientMainWindow.h"
#include "platform/window.h"

#include <algorithm>

namespace
{

bool held[256];
bool pressedSince[256];
bool modifierSeen[256]; ///< held at the previous query (modifier keys are not all seen)
bool pointerInside = true;
bool swallowNextClick = false;
bool nonClientClick = false;

constexpr int WA_CLICKACTIVE = 2;

void setHeld(int vk, bool down)
{
    if (vk <= 0 || vk > 255)
        return;
    if (down && !held[vk])
        pressedSince[vk] = true;
    held[vk] = down;
}

/// Keys whose press types a character through the text input: the space, digits,
/// letters, the number pad's digits and operators, and the punctuation keys.
bool isTextKey(int vk)
{
    return vk == 0x20 || (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') ||
           (vk >= 0x60 && vk <= 0x6F && vk != 0x6C) || (vk >= 0xBA && vk <= 0xC0) ||
           (vk >= 0xDB && vk <= 0xDF) || vk == 0xE2;
}

constexpr int NO_CHARACTER = -1;
constexpr int TEXT_CHARACTER = 0;

/// What a key types with the modifiers held: NO_CHARACTER (a key event is posted),
/// TEXT_CHARACTER (the text input brings it) or the control character it types.
int typedCharacter(int vk, int mods)
{
    const bool ctrl = mods & IE_CTRL, alt = mods & IE_ALT;
    if (alt && !ctrl)
        return NO_CHARACTER; // Alt combinations are system keys
    if (alt && ctrl)
        return isTextKey(vk) ? TEXT_CHARACTER : NO_CHARACTER; // AltGr
    if (ctrl)
    {
        if (vk >= 'A' && vk <= 'Z')
            return vk - 'A' + 1;
        switch (vk)
        {
        case VK_BACK:
            return 127;
        case VK_RETURN:
            return 10;
        case VK_ESCAPE:
            return 27;
        default:
            return NO_CHARACTER;
        }
    }
    switch (vk)
    {
    case VK_RETURN:
        return 13;
    case VK_ESCAPE:
        return 27;
    case VK_TAB:
        return 9;
    case VK_BACK:
        return 8;
    default:
        return isTextKey(vk) ? TEXT_CHARACTER : NO_CHARACTER;
    }
}

int32_t platformModifierBits(int mods)
{
    return (mods & PLATFORM_MOD_SHIFT ? IE_SHIFT : 0) | (mods & PLATFORM_MOD_CTRL ? IE_CTRL : 0) |
           (mods & PLATFORM_MOD_ALT ? IE_ALT : 0);
}

int buttonKey(int message)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return VK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return VK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return VK_MBUTTON;
    default:
        return 0;
    }
}

int32_t buttonBit(int vk)
{
    return vk == VK_LBUTTON ? IE_LEFT_BUTTON : vk == VK_RBUTTON ? IE_RIGHT_BUTTON : IE_MIDDLE_BUTTON;
}

} // namespace

int32_t heldModifierBits()
{
    return platformModifierBits(windowModifierState) | (held[VK_SHIFT] ? IE_SHIFT : 0) |
           (held[VK_CONTROL] ? IE_CTRL : 0) | (held[VK_MENU] ? IE_ALT : 0);
}

bool isKeyHeld(int vk)
{
    if (vk <= 0 || vk > 255)
        return false;
    const int32_t mods = platformModifierBits(windowModifierState);
    if ((vk == VK_SHIFT && (mods & IE_SHIFT)) || (vk == VK_CONTROL && (mods & IE_CTRL)) ||
        (vk == VK_MENU && (mods & IE_ALT)))
        return true;
    return held[vk];
}

void clearKeyState()
{
    std::fill(std::begin(held), std::end(held), false);
    std::fill(std::begin(pressedSince), std::end(pressedSince), false);
    std::fill(std::begin(modifierSeen), std::end(modifierSeen), false);
    pointerInside = true;
    swallowNextClick = nonClientClick = false;
}

void clearInputEvents()
{
    clearInputRing();
    clearKeyState();
    clearHandlerState();
}

void setPointerInside(bool inside)
{
    pointerInside = inside;
}

void keyEvent(int message, int64_t wParam, int64_t lParam)
{
    const int vk = static_cast<int>(wParam & 0xFF);
    const bool release = message == WM_KEYUP || message == WM_SYSKEYUP;
    setHeld(vk, !release);
    const int32_t mods = heldModifierBits();
    const int typed = typedCharacter(vk, mods);
    if (typed == TEXT_CHARACTER)
        return;
    if (typed != NO_CHARACTER)
    {
        if (!release)
            postInputEvent(typed | mods, windowPointerX, windowPointerY);
        return;
    }
    postInputEvent(keyCode(vk) | mods | (release ? IE_RELEASE : 0), windowPointerX, windowPointerY);
}

void charEvent(int64_t wParam, int64_t lParam)
{
    const int32_t mods = heldModifierBits();
    // Control characters come from the key handler; Alt alone makes system characters.
    if ((mods & (IE_ALT | IE_CTRL)) == IE_ALT || (mods & (IE_ALT | IE_CTRL)) == IE_CTRL)
        return;
    postInputEvent(static_cast<int32_t>(wParam & 0xFF) | mods, windowPointerX, windowPointerY);
}

void mouseButtonEvent(int message, int64_t wParam, int64_t lParam)
{
    if (message == WM_ACTIVATE)
    {
        swallowNextClick = (wParam & 0xFFFF) == WA_CLICKACTIVE && !nonClientClick;
        nonClientClick = false;
        return;
    }
    if (message == WM_MOUSEMOVE || message == WM_MOUSELEAVE)
    {
        pointerInside = message == WM_MOUSEMOVE;
        return;
    }
    const int vk = buttonKey(message);
    if (vk == 0)
        return;
    const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    setHeld(vk, press);
    if (press && swallowNextClick)
    {
        swallowNextClick = nonClientClick = false; // that click only activated the window
        return;
    }
    const int x = static_cast<int16_t>(lParam & 0xFFFF), y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
    postInputEvent(buttonBit(vk) | heldModifierBits() | (press ? 0 : IE_RELEASE), x, y);
}

InputEvent makeKeyEvent(int32_t request)
{
    const int vk = (request >> IE_KEY_SHIFT) & 0x3FF;
    InputEvent e;
    e.code = request & (0x03FFFFFF | IE_PRESSED_SINCE);
    const bool down = vk < 256 && isKeyHeld(vk);
    if (!down)
        e.code |= IE_RELEASE;
    if (vk > 0 && vk < 256)
    {
        if (pressedSince[vk] || (down && !modifierSeen[vk]))
            e.code |= IE_PRESSED_SINCE;
        pressedSince[vk] = false;
        modifierSeen[vk] = down;
    }
    const bool outside = !pointerInside || !windowActive || windowPointerX < 0 || windowPointerY < 0 ||
                         windowPointerX >= clientWidth || windowPointerY >= clientHeight;
    if (outside)
        e.code |= IE_OUTSIDE;
    e.x = std::clamp(windowPointerX, 0, clientWidth);
    e.y = std::clamp(windowPointerY, 0, clientHeight);
    return e;
}
