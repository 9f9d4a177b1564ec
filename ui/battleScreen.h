/// @file The battle screen gump as the rest of the program sees it.
#pragma once

class Gump;

/// A rectangle of screen pixels: left, top, right, bottom (right and bottom exclusive).
struct PanelRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

/// The battle screen's side-panel rectangle (all 0 while that panel does not exist).
PanelRect battleScreenPanelRect();
/// Creates the battle screen with its side panels, moves the children of the first root
/// under it and makes it the root gump; once at start-up after initGumps.
void initUberGump();
/// The highest rank of the rank table: major ranks x minor steps - 1, from the frames
/// of the `icon` type's second and third orientations.
int getMaxRank();
/// Kills the root, flushes the kill list and installs a new battle screen root.
void rebuildRootGump();
/// Docks the chat window in its place on the screen.
void dockChatGump(Gump* chat);
