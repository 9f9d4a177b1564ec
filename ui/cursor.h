/// @file The pointer's carried piece: picking a content form up, its ghost following the
/// pointer over the board with the verdict of the place, dropping it into a gump or onto
/// the board, turning it, putting it back, and its part of the renderer's frame.
#pragma once

class BaseProcess;
struct DrawRecord;

/// Pointer flags given with a piece.
inline constexpr int CUR_MUST_CONNECT = 0x20; ///< the drop must join the source's graph
inline constexpr int CUR_PAY_ON_DROP = 0x40;  ///< a drop on the board charges the cost
inline constexpr int CUR_TELEPORTER = 0x80;   ///< putting back plays the teleporter and charges
inline constexpr int CUR_THROWAWAY =
    0x100;                               ///< a copy made for the pointer: putting back destroys it
inline constexpr int CUR_BRIDGE = 0x200; ///< set for bridge types: hiding destroys the ghost
/// Ghost squids the pointer keeps at most.
inline constexpr int MAX_CURSOR_SIDS = 30;
/// Connectors one bridge cell links at most.
inline constexpr int NUM_CONNECTORS = 6;
/// Seconds between re-tests of the place, and between blinks.
inline constexpr double CURSOR_RETEST_SECONDS = 0.2;
inline constexpr double CURSOR_BLINK_SECONDS = 0.5;
/// Pointer images of a piece over the board and over a gump that takes it (the plain
/// pointer is POINTER_PLAIN).
inline constexpr int POINTER_CARRYING = 2, POINTER_OVER_TAKER = 3;

/// Takes a content form onto the pointer (the one carried goes back first).
void setCursorSid(int sid, int flags);
/// Takes the squid out of the world and carries a new content form of its type and q,
/// with CUR_THROWAWAY.
void carryCopyOfSid(int sid, int flags);
/// Puts the carried piece back and empties the pointer.
void clearCursorSid();
/// clearCursorSid when the sid is the carried form or its container.
void clearCursorIfSid(int sid);
/// Once per game frame: re-tests the drop state every 0.2 s and blinks every 0.5 s.
void updateCursor();
/// Whether a piece is carried and its ghost shown.
bool cursorGhostShown();
/// Moves the ghost so that the piece's first picture centres on the client point.
void moveCursorGhost(int x, int y);
/// Drops the carried piece into the gump that takes it or onto the board, when the
/// place allows it; nothing otherwise.
void dropCursorPiece();
/// The rotation += steps (eighths of a turn) modulo 8.
void rotateCursorPiece(int steps);
/// Takes the ghost off the board (the first of nested calls); answers the hide count.
int hideCursorGhost(int keepPointer);
/// Undoes one hide; at zero the ghost is built at its point.
void showCursorGhost();
/// Draw records of the ghost (two per ghost squid, while room remains); answers the
/// number written.
int collectCursorDrawItems(float left, float top, float right, float bottom, DrawRecord* list,
                           int room);
/// Draws one record of the ghost.
void drawCursorItem(const DrawRecord& record);
/// A display process ends: the pointer forgets it when it is the carried piece's.
void forgetCursorManaProcess(BaseProcess* process);
/// Restocks a source container after a drop: a new form of the carried type.
void buildCursorType(int flags, int sourceSid, int value);

/// What the gumps and the tests read of the pointer.
int cursorSid();
int cursorSavedFlags();
int cursorFlags();
int cursorRotation();
int cursorHideCount();
/// The handle of the gump that takes the carried piece (0: none).
int cursorLegalGumpHandle();
