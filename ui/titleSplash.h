/// @file The title splash: the full-screen title pictures shown once at start-up, which
/// any input ends, and the repaint of the picture shown last.
#pragma once

/// Number of picture slots of the splash script.
inline constexpr int TITLE_PICTURE_SLOTS = 7;
/// Milliseconds the first title picture stays at least.
inline constexpr int TITLE_FIRST_MS = 3000;

/// Shows the title pictures with their palettes (blocking); the screen ends black.
/// Input waiting before it starts skips every picture.
void showTitleScreen();
/// Puts the picture shown last on the screen again, or clears the screen to black
/// when none is shown.
void redrawTitleScreen();
/// Whether the splash runs (the window procedure repaints it then).
bool titleScreenShown();
/// The slot of the picture on the screen, -1 when none (tests, diagnostics).
int titlePictureShown();

/// Pumps the window messages; true when an input event was queued, which is taken.
bool splashInputWaiting();
/// Waits up to ms milliseconds; true as soon as input arrives.
bool splashWait(int ms);
