/// @file Tells, the title screen and the dialogs the shell opens.
#pragma once

class Gump;

/// Shows the tell of that name; null when it shows nothing (no tells are loaded yet).
Gump* showTell(const char* name);

/// Shows the title screen's pictures and palettes.
void showTitleScreen();
/// Repaints the title picture last shown (black when none).
void redrawTitleScreen();
/// Whether the title screen is up (the window procedure repaints it then).
bool titleScreenShown();
