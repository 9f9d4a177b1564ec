/// @file Laying pieces: the drop on a client with its provisional squids and request,
/// the game server's test and lay with its record or refusal, and the record applied on
/// every peer.
#pragma once

#include <cstdint>

class MuxletStream;
struct MxPacket;

/// A piece has fewer cells than this; no sid list holds more.
inline constexpr int MAX_SIDS = 20;
/// Bit 0 of a lay record's flags: laid finished, without construction or workshop.
inline constexpr int LAY_FINISHED = 0x1;
/// The carried form's value of a bridge: cracked or hard frames.
inline constexpr int LAY_VALUE_CRACKED = 1;
inline constexpr int LAY_VALUE_HARD = 3;
/// The q of the noIsland cell at a piece's origin.
inline constexpr int NO_ISLAND_ORIGIN_Q = 1492;
/// Genus of the pieces that push units out of their footprint (geyser, dais,
/// emplacement, factory, vortex), and of the sites a priest builds (dais, factory,
/// vortex).
inline constexpr uint32_t PUSHING_GENUS = 0x10444200;
inline constexpr uint32_t PRIEST_BUILT_GENUS = 0x404200;

// --- the client ------------------------------------------------------------------------

/// The pointer's drop of the carried form heldSid on the board (after its place and
/// mana tests, before its cost is charged): provisional squids at once, then the lay
/// request to the game server.
void dropHeldPiece(int heldSid, float x, float y, int frame, int rotation);
/// Packet 83 and 84 to the game server; requestScrap sends the upper half of popFlags.
void requestKill(int sid);

// --- every peer ------------------------------------------------------------------------

/// Gives the cells of a piece their squids, in canon order, from the sid list.
void placePieceSquids(int typeNum, float x, float y, int frame, int rotation, int owner, int count,
                      const uint16_t* sids, int underConstruction, int value);
/// Packet 63 (from the game server only); the game server calls it for its own records
/// with stream null.
void applyLayRecord(int transceiverId, MuxletStream* stream, MxPacket* record);
/// The unit piece's delivery from a workshop of the owner; answers the arrival time,
/// 5.0 when none starts.
double startUnitDelivery(int owner, int pieceSid, double deliveryTime);
/// The delivery effect reached its piece: constructions start for the server's copies.
/// Answers whether the effect is done (it lingers while only provisional copies stand).
bool teleportEffectArrived(int effectSid);

// --- the game server -------------------------------------------------------------------

void handleLayRequest(int transceiverId, MuxletStream* stream, MxPacket* packet);
/// The placement test, then the lay; answers 1 laid, 0 refused.
int tryLayPiece(int typeNum, float x, float y, int playerId, int frame, int rotation, int flags,
                double deliveryTime, int value);
/// The lay without the placement test: server sids, the record to every player and
/// here. Answers 1, or 0 for a unit piece without a workshop to deliver it.
int layPiece(int typeNum, float x, float y, int owner, int frame, int rotation, int flags, double deliveryTime,
             int value);
/// The type's cost back to the player by money transfer (nothing below 1).
void refundCost(int typeNum, int playerId);
/// Priests and walkers inside the type's footprint at (x, y) step to a free tile.
void moveUnitsOutOfFootprint(float x, float y, int typeNum);

void handleCarrierDropRequest(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleKillRequest(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleScrapRequest(int transceiverId, MuxletStream* stream, MxPacket* packet);

/// Whether a lay request's fields name a piece that can exist: a world type, an even
/// rotation 0..6, a frame or canon of the type, a point strictly inside the board.
bool isLayablePiece(int typeNum, int frame, int rotation, float x, float y);

// --- the classes of the road -------------------------------------------------------------

/// Registers the noIsland cell and the delivery effect with the type table.
void registerLayClasses();
void registerNoIslandClass();
/// The orientation letter of a noIsland cell loaded from a fort, from the letters of
/// the cells left of it and above it (0 for none).
int noIslandLetterFromNeighbours(int left, int up);
/// Set by a computer player of this process around its own lays: its unit pieces are
/// delivered here even when it plays the local player.
extern int computerPlayerLaying;
/// What finishes a laid piece (the construction, the priest's walk or the delivery).
void startPieceCompletion(int typeNum, int owner, int firstSid, bool unitDelivery, double deliveryTime);
