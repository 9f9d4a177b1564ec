/// @file The clipboard through SDL, or a process-local one while SDL's video is off.
#include "platform/clipboard.h"

#include "platform/system.h"

#include <SDL.h>

namespace
{

std::string localClipboard; ///< UTF-8, used while SDL's video is not initialised

} // namespace

std::string platformGetClipboardText()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return utf8ToCp1251Known(localClipboard.c_str());
    if (!SDL_HasClipboardText())
        return {};
    char* text = SDL_GetClipboardText();
    if (!text)
        return {};
    std::string result = utf8ToCp1251Known(text);
    SDL_free(text);
    return result;
}

bool platformSetClipboardText(const char* text)
{
    std::string utf8 = cp1251ToUtf8(text ? text : "");
    if (!SDL_WasInit(SDL_INIT_VIDEO))
    {
        localClipboard = utf8;
        return true;
    }
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}
