/// @file The pointer's carried piece: nothing is carried until pieces exist.
#include "ui/cursor.h"

void updateCursor() {}
void clearCursorSid() {}
