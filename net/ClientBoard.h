/// @file The client's mirror of the board: the handlers of the game server's squid
/// packets, the verification against the server's table, the draw lists the renderer
/// asks for, and the view centred on points, squids and the local player.
#pragma once

class MuxletStream;
struct DrawRecord;
struct MxPacket;
struct SquidUpdate;
struct TileRow;

/// A sid inside the table (1..numSquids-1).
bool isSidInTable(int sid);
/// A sid the game server makes or that every peer builds in order: 6000..numSquids-1
/// but the predictable list's head.
bool isServerMadeSid(int sid);
/// The type number of the state record being applied (0: none).
int stateRecordTypeBeingApplied();

/// Handlers of the game server's board packets; on the game server, and from any
/// other connection, each refuses its packet with a trace line.
void handleSquidUpdate(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleCompressedUpdate(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleContentFormUpdate(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleDependFormUpdate(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleSquidDestroy(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleKillInRects(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleDestroyList(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleCentreView(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleVerifyNext(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleVerifyFreeSid(int transceiverId, MuxletStream* stream, MxPacket* packet);
/// What the refusal record (47) does: the abstract squids of the type, and the noIsland
/// cells, in the bounds of the piece's cells go. A game server calls it for its own
/// player, who shares its squid table.
void removeProvisionalPiece(int typeNum, int frame, int rotation, float x, float y);

/// The verification: whether the next full update is compared instead of applied, and
/// the comparison. Each difference writes a "VERIFY" line and counts.
bool verifyingSid();
void verifyUpdate(const SquidUpdate& update);
/// The server named its last sid of a lap: the sids after it must be free or forms
/// here, and the next sid named starts a new walk instead of wrapping round over sids
/// made since.
void endVerificationLap();
/// Differences found since the last reset; the walk starts anew.
int verifyDifferences();
void resetVerification();

/// The head squid of every occupied level-0 cell of the squid hash meeting the board
/// rectangle (widened by a cell), one record each, row by row from the top; each row
/// with records becomes one entry of rows (at most MAX_TILE_ROWS). fullCover (when
/// given) is 1 when every cell walked held a squid. Answers the number of rows.
int buildDrawList(float left, float top, float right, float bottom, TileRow* rows, DrawRecord* records, int room,
                  int* fullCover);
/// Records of the squids of hash levels 1 to 3 meeting the board rectangle (two for a
/// squid whose type draws a shadow); answers the number added.
int buildLayerDrawList(float left, float top, float right, float bottom, DrawRecord* list, int room);

/// Centres the view on a board point.
void centerViewOn(float x, float y);
/// Centres the view on a squid minus its type's anchor offsets; nothing for a free or
/// dead squid. Answers 1 when the view moved.
int centerViewOnSquid(int sid);
/// Centres the view on a text "(X x Y)" (the parentheses optional).
void centerViewOnText(const char* text);
/// In a battle on the last of the local player's priests, else (128, 128); in metamap
/// mode on the local player's island.
void centerViewOnMyPlayer();
