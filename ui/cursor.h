/// @file The pointer's carried piece: its per-frame update, its ghost on the board,
/// dropping and rotating it, and its part of the renderer's frame.
#pragma once

class BaseProcess;
struct DrawRecord;

/// Once per game frame: re-tests the drop state and blinks the ghost.
void updateCursor();
/// Empties the pointer, handing a carried squid back to its source.
void clearCursorSid();
/// Clears the pointer's carried item when it carries that squid.
void clearCursorIfSid(int sid);
/// Creates a building squid of the squid's type and frame and puts it on the pointer.
void carryCopyOfSid(int sid, int flags);
/// Whether a piece is carried and its ghost shown.
bool cursorGhostShown();
/// Moves the carried piece to the pointer.
void moveCursorGhost(int x, int y);
/// Drops the carried piece at the ghost's board position.
void dropCursorPiece();
/// Puts a new carried form of the flags into the container again (a deck piece's stock).
void buildCursorType(int flags, int sourceSid, int value);
/// The carried piece's rotation += steps modulo 8.
void rotateCursorPiece(int steps);
/// Takes the ghost off the board (the first of nested calls); answers the nesting count.
int hideCursorGhost(int keepPointer);
/// Undoes one hide; at zero the ghost is rebuilt at the pointer.
void showCursorGhost();
/// Draw records of the carried piece's squids that meet a board rectangle; answers the
/// number added.
int collectCursorDrawItems(float left, float top, float right, float bottom, DrawRecord* list, int room);
/// Draws one record of the carried piece.
void drawCursorItem(const DrawRecord& record);
/// A display process of the carried piece ends: the pointer forgets it when it is its own.
void forgetCursorManaProcess(BaseProcess* process);
