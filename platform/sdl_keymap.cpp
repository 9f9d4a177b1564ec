/// @file Translation of SDL key codes to the program's virtual key codes.
#include "platform/sdl_keymap.h"

#include "platform/window.h"

#include <SDL.h>

namespace
{

// Several SDL keys may share one vk, such as both Enter keys on 0x0D, so the table cannot be
// reversed uniquely.
struct KeyPair
{
    SDL_Keycode sdl;
    int vk;
};

// Keys that are not letters, digits or function keys.
const KeyPair kKeys[] = {
    {SDLK_BACKSPACE, 0x08}, {SDLK_TAB, 0x09},      {SDLK_RETURN, 0x0D},       {SDLK_KP_ENTER, 0x0D},
    {SDLK_LSHIFT, 0x10},    {SDLK_RSHIFT, 0x10},   {SDLK_LCTRL, 0x11},        {SDLK_RCTRL, 0x11},
    {SDLK_LALT, 0x12},      {SDLK_RALT, 0x12},     {SDLK_PAUSE, 0x13},        {SDLK_CAPSLOCK, 0x14},
    {SDLK_ESCAPE, 0x1B},    {SDLK_SPACE, 0x20},    {SDLK_PAGEUP, 0x21},       {SDLK_PAGEDOWN, 0x22},
    {SDLK_END, 0x23},       {SDLK_HOME, 0x24},     {SDLK_LEFT, 0x25},         {SDLK_UP, 0x26},
    {SDLK_RIGHT, 0x27},     {SDLK_DOWN, 0x28},     {SDLK_PRINTSCREEN, 0x2C},  {SDLK_INSERT, 0x2D},
    {SDLK_DELETE, 0x2E},    {SDLK_KP_MULTIPLY, 0x6A}, {SDLK_KP_PLUS, 0x6B},   {SDLK_KP_MINUS, 0x6D},
    {SDLK_KP_PERIOD, 0x6E}, {SDLK_KP_DIVIDE, 0x6F}, {SDLK_NUMLOCKCLEAR, 0x90}, {SDLK_SCROLLLOCK, 0x91},
    {SDLK_SEMICOLON, 0xBA}, {SDLK_EQUALS, 0xBB},   {SDLK_COMMA, 0xBC},        {SDLK_MINUS, 0xBD},
    {SDLK_PERIOD, 0xBE},    {SDLK_SLASH, 0xBF},    {SDLK_BACKQUOTE, 0xC0},    {SDLK_LEFTBRACKET, 0xDB},
    {SDLK_BACKSLASH, 0xDC}, {SDLK_RIGHTBRACKET, 0xDD}, {SDLK_QUOTE, 0xDE},
};

} // namespace

// Handles the contiguous ranges by offset and searches the table for the rest. SDL's letter codes
// are those of the lower-case characters, so SDLK_c gives 'A' + 2, which is 'C'.
int virtualKeyFromSdl(int code)
{
    if (code >= SDLK_a && code <= SDLK_z)
        return 'A' + (code - SDLK_a);
    if (code >= SDLK_0 && code <= SDLK_9)
        return '0' + (code - SDLK_0);
    // F5 gives 0x70 + 4 = 0x74. F13 and above are not covered and end up as 0.
    if (code >= SDLK_F1 && code <= SDLK_F12)
        return 0x70 + (code - SDLK_F1);
    if (code >= SDLK_KP_1 && code <= SDLK_KP_9)
        return 0x61 + (code - SDLK_KP_1);
    // SDL numbers keypad 0 after keypad 9, so it cannot join the range above.
    if (code == SDLK_KP_0)
        return 0x60;
    for (const KeyPair& k : kKeys)
        if (k.sdl == code)
            return k.vk;
    return 0;
}

int modifiersFromSdl(int mod)
{
    int bits = 0;
    // Each KMOD mask covers the left and right key, so either one sets the bit. Other state, such
    // as Caps Lock, is dropped.
    if (mod & KMOD_SHIFT)
        bits |= PLATFORM_MOD_SHIFT;
    if (mod & KMOD_CTRL)
        bits |= PLATFORM_MOD_CTRL;
    if (mod & KMOD_ALT)
        bits |= PLATFORM_MOD_ALT;
    return bits;
}
