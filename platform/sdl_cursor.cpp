/// @file The system pointer through SDL2; without video every call only keeps state.
#include "platform/sdl_cursor.h"

#include <SDL.h>

namespace
{

bool cursorShown = true;
// Made on the first request for the desktop arrow, then reused.
SDL_Cursor* arrow = nullptr;

bool haveVideo()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

} // namespace

PlatformCursor* platformCreateCursor(const uint32_t* argb, int width, int height, int hotX, int hotY)
{
    if (!argb || width <= 0 || height <= 0 || !haveVideo())
        return nullptr;
    // The surface borrows the caller's pixels, which must be packed without row padding: a width
    // of 32 means 128 bytes per row. The const_cast only satisfies SDL's signature.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
    // The cursor has its own copy of the picture, so the surface can go at once.
    SDL_FreeSurface(surface);
    return reinterpret_cast<PlatformCursor*>(cursor);
}

void platformFreeCursor(PlatformCursor* cursor)
{
    if (cursor && haveVideo())
        SDL_FreeCursor(reinterpret_cast<SDL_Cursor*>(cursor));
}

void platformSetCursor(PlatformCursor* cursor)
{
    if (!haveVideo())
        return;
    if (!cursor)
    {
        if (!arrow)
            arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        cursor = reinterpret_cast<PlatformCursor*>(arrow);
    }
    if (cursor)
        SDL_SetCursor(reinterpret_cast<SDL_Cursor*>(cursor));
}

void platformShowCursor(bool show)
{
    // Recorded before the video check, so platformCursorShown reports the last request even when
    // SDL was not called.
    cursorShown = show;
    if (haveVideo())
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool platformCursorShown()
{
    return cursorShown;
}
