/// @file Translation of SDL key codes to the program's virtual key codes (VK_ numbering).
#pragma once

/// The virtual key of an SDL key code (SDL_Keycode value), 0 when the key has none.
int virtualKeyFromSdl(int sdlKeycode);

/// PLATFORM_MOD_ bits of an SDL modifier state (SDL_Keymod value).
int modifiersFromSdl(int sdlKeymod);
