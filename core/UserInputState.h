/// @file State shared by the input sources: the ring's reset, the key state the
/// window handlers keep, and the modifier bits at handling time.
#pragma once

#include <cstdint>

void clearInputRing();
void clearKeyState();
/// IE_ALT, IE_CTRL and IE_SHIFT for the modifiers held now.
int32_t heldModifierBits();
/// Whether a virtual key or button is held now (as far as the window has told).
bool isKeyHeld(int vk);
/// Forgets the handler's per-pass state (bookmarks, lost releases, edge scrolling).
void clearHandlerState();
