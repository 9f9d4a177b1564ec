/// @file Look pop-ups: not built yet.
#include "ui/look.h"

int showGumpLook(int, const char*, const InputEvent&, Gump*) { return 0; } // STAND-IN
