/// @file Developer overlays drawn onto the screen after the renderer's frame, the small
/// tile boxes that other debug code draws, and the chat mirror of the trace.
#pragma once

#include <string>

/// The overlay switches; the graph overlay's is the option "drawGraphNums". No key or
/// command reaches the sid grid and spot switches.
extern int sidGridOverlay;
extern int spotOverlay;
extern int positionOverlay; ///< switched by the command DrawWater

/// Each draws its overlay over the visible tiles and presents the screen, when its
/// switch is set; otherwise it does nothing at all.
void drawGraphOverlay();
void drawSidGridOverlay();
void drawSpotOverlay();
void drawPositionOverlay();
/// The command DrawWater: switches the squid position overlay.
void toggleDrawWater();

/// Three yellow outlines around the tile at the squid's position (nothing for a sid
/// that names no live squid).
void highlightSquid(int sid);
/// Three outlines of the colour around the tile at a board position.
void drawDebugTileBox(float x, float y, int colour);

/// A trace line into the chat window in tan, as a line of no player, while the option
/// "sendDebugToChat" is set; the trace calls it for every line it writes.
void traceToChat(const char* line);
/// What the chat is given for a trace line: the style pairs in front stay styles, the
/// rest is quoted, since traced values can be other players' texts.
std::string traceChatText(const char* line);
