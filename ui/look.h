/// @file Look pop-ups: short-lived labels over a squid or below a gump, and the hook
/// that a gump's look message is handed to.
#pragma once

class Gump;
struct InputEvent;

/// The look-tag hook of Gump::showLook: (0, the gump's look message, the event, the
/// gump); answers nonzero when it showed something.
int showGumpLook(int flags, const char* text, const InputEvent& event, Gump* gump);
