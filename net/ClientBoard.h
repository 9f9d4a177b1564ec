/// @file The client's mirror of the board: the draw lists the renderer asks for, the
/// view centred on squids and points, and the records being applied.
#pragma once

struct DrawRecord;
struct TileRow;

/// The head squid of every occupied level-0 cell of the squid hash meeting the board
/// rectangle (widened by a cell), one record each, row by row from the top; each row
/// with records becomes one entry of rows. fullCover (when given) is 1 when every cell
/// walked held a squid. Answers the number of rows.
int buildDrawList(float left, float top, float right, float bottom, TileRow* rows, DrawRecord* records, int room,
                  int* fullCover);
/// Records of the squids of hash levels 1 to 3 meeting the board rectangle (two for a
/// squid whose type draws a shadow); answers the number added.
int buildLayerDrawList(float left, float top, float right, float bottom, DrawRecord* list, int room);

/// Centres the view on a squid minus its type's anchor offsets; nothing for a free or
/// dead squid. Answers 1 when the view moved.
int centerViewOnSquid(int sid);
/// Centres the view on a text "(X x Y)".
void centerViewOnText(const char* text);
/// The type number of the state record being applied (0: none).
int stateRecordTypeBeingApplied();
