/// @file Carriers and walkers: orders, their pointer shapes, stranding, and their
/// menus and displays.
#pragma once

#include "world/BoardCoord.h"
#include "world/unit.h"

class MuxletStream;
class PathProcess;
struct InputEvent;
struct MxPacket;

/// Event of the shared drop delay (it ends at its second tick).
inline constexpr int DROP_DELAY_EVENT = 1171;
/// Local timers of carriers: the cargo display, the rain walker's look whether it stands
/// on a bridge, and the end of a carried bomb's hold sound.
inline constexpr int CARGO_DISPLAY_EVENT = 1169, BRIDGE_TIMER_EVENT = 1170, HOLD_SOUND_EVENT = 1172;
/// How a squid's contents changed (onContentsChanged).
inline constexpr int CONTENT_ADDED = 1, CONTENT_REMOVED = 2;
/// The most step-asides in a row; the next one is refused.
inline constexpr int MAX_STEP_ASIDES = 3;
/// The direction of a step-aside that searches the surfaces around the unit.
inline constexpr int STEP_ASIDE_SURFACE_SEARCH = 121370;

/// The walking and floating units of a player: they are ordered by their owner, walk
/// on the game server, and at the end of a walk decide by themselves what comes next.
class Carrier : public Unit
{
public:
    int checkHalt() override;
    int arrive(int geyserTarget, int receiverTarget) override;
    float handleMessage(int kind, int param, float interval) override;
    /// On the game server a carried cargo item goes back into the ground somewhere;
    /// then the damageable squid's destroy.
    void onDestroy(int popFlags) override;
    /// A bomb taken gives a lightning and thunder (and the local player its hold sound),
    /// a priest taken the local player the unit's capture sound, a priest let go the
    /// sound of its freedom; what is taken shows above the unit. Nothing during a
    /// hand-over.
    void onContentsChanged(int formSid, int how) override;
    /// What the unit carries, each with its drop entry for the local player's unit, then
    /// the damageable squid's entries.
    void buildMenu() override;
    /// MoveCarrier (choose the unit for a move order), CarrierDrop (the item's sid in the
    /// upper 16 bits of the value, 0 the first droppable), CarrierPickUp; only for the
    /// local player's unit (anyone's in fort mode).
    int doMenuCommand(const InputEvent& event) override;
    /// Selects the unit (when it is real), then the world squid's click handling.
    int onClick(const InputEvent& event) override;
    /// Whether the unit lost the ground under it (a walker off walkable tiles).
    virtual bool checkFooting();
    /// A walker off the ground falls off the board: its walk ends, a held priest is
    /// released, and after 100 ticks of 0.05 s the game server destroys it.
    void fall();

    /// The client copy of what the unit shows above itself now (0 none).
    int shownCargoCopy() const;

private:
    float fallStep(int tick, float interval);
    float holdSoundStep(int tick);
    /// One tick of the cargo display: the copy shown so far goes, the next one shows.
    float cargoDisplayStep(int tick, float interval);
    void hideCargoCopy();

    uint16_t cargoCopy = 0;    ///< the client copy shown above the unit
    uint8_t cargoCopyType = 0; ///< its type, so that a reused sid is never taken for it
    /// A rain walker looks for something to take; any other unit asks the rain walkers
    /// on its tile whether they take from it. haltALREADY_DEAD after a theft.
    int stealCheck();
};

/// The rain walker steps off a bridge it stands idle on (the game server looks once a
/// second).
class RainWalker : public Carrier
{
public:
    void postPop(int popFlags) override;
    float handleMessage(int kind, int param, float interval) override;
};

/// Balloons: a shadow on the ground below and right of them by their altitude (a client
/// copy of this peer showing the shadow frame), and depths for flight and landing.
class Balloon : public Carrier
{
public:
    void postPop(int popFlags) override;
    /// The shadow goes first.
    void onDestroy(int popFlags) override;
    /// Saved with the fort only while it shows a normal frame.
    int isSaved() override;
    /// The shadow's sid (0 none).
    int shadow() const;

protected:
    void placeShadow();

private:
    uint16_t shadowSid = 0;
};

/// The rain balloon sways while it waits (a frame step every 0.1 s).
class RainBalloon : public Balloon
{
public:
    void postPop(int popFlags) override;
    float handleMessage(int kind, int param, float interval) override;
};

/// Where a held priest of that home player comes down when its carrier falls or is
/// destroyed: the carrier's tile when it is walkable land, else the player's recorded
/// priest position when that is, else the player's altar, else a walkable tile of the
/// player's home island, else the carrier's tile kept on the board.
BoardCoord priestReleaseSpot(int carrierSid, int homePlayer);
/// The game server re-creates the carrier's held priest (lying, capturable again) at
/// priestReleaseSpot and removes the held form; answers the priest's sid, 0 for none.
/// (A destroyed carrier drops its priest with its other contents, at the same spot.)
int releaseHeldPriest(int carrierSid);
/// The held priest's content form of the unit, 0 when it holds none.
int heldPriestForm(int sid);

/// What a unit may lift from a tile: the first priest (by the capture rules), nugget or
/// buried item there, 0 when none; buried tells whether it is buried.
int findPickupAt(int unitSid, const BoardCoord& point, bool* buried = nullptr);
/// Whether a unit of unitOwner may lift that priest (another owner's, immobile).
bool mayCapturePriest(int unitSid, int priestSid);
/// The unit lifts the target (game server): it becomes content of the unit.
bool pickUp(int unitSid, int targetSid);
/// A walk by distance tiles to the first quarter (up, right, down, left from a start
/// given by direction, or drawn at random for -1) whose tile is free; answers pathKILL
/// when refused (more than three in a row), else pathALREADY_DEAD.
int stepAsideBy(int unitSid, float distance, int direction);
/// Packet 64 to the game server: the unit walks to the point (flag 1: to the altar).
void sendMoveOrder(int unitSid, float x, float y, int flag);
/// Packet 64 on the game server: only the unit's owner orders it, only a carrier that
/// is neither falling nor under a drop delay, only to a point that is a number.
void handleMoveOrderPacket(int transceiverId, MuxletStream* stream, MxPacket* packet);
/// Packet 79 on the game server: the owner asks its carrier to lift what lies on its
/// own tile; taken only when findPickupAt gives that very target.
void handlePickUpPacket(int transceiverId, MuxletStream* stream, MxPacket* packet);
/// Registers the carrier classes of the unit types.
void registerCarrierClasses();

/// Event of a unit's fall timer.
inline constexpr int FALL_EVENT = 20741;
/// Whether the unit is falling off the board's edge (its fall timer runs).
bool isFalling(int sid);
/// Ends a fall (a walk of the game server puts the unit back on its way).
void stopFalling(int sid);

/// 1 when the type is priest or rainWalker, else 0.
int isPriestOrRainWalker(int typeNum);
/// The unit lost the ground under it (the unit's strand operation).
void strandUnit(int sid);
/// On the game server, a unit standing on a graph walks to the nearest surface squid of
/// that graph within 5 tiles, at least a tile away and strictly inside the board (the
/// bridge under it goes).
void returnToSurface(int sid);
/// For a walker or balloon squid the class's own stranded test, else 0.
int isUnitStranded(int sid);
/// What a click at a board point orders a unit; each is also the pointer shape shown.
inline constexpr int ORDER_MOVE = 3;         ///< go there (to a geyser, a receiver, a dais)
inline constexpr int ORDER_NOTHING = 6;      ///< no order
inline constexpr int ORDER_PICK_UP_HERE = 8; ///< lift what lies on the unit's own tile
inline constexpr int ORDER_GO_PICK_UP = 13;  ///< go and lift what lies there
inline constexpr int ORDER_SACRIFICE = 17;   ///< take the priest onto the dais for the sacrifice
inline constexpr int ORDER_MOVE_PLAIN = 18;  ///< go there, nothing special at the point

/// Paralysed, or a priest that cannot move (an unknown sid cannot either).
bool unitCannotMove(int sid);
/// The order a click at the point would give the unit; the point may move to where the
/// unit is sent instead (a dais's approach, a geyser's or a receiver's position).
int getOrderCode(int sid, BoardCoord& point);
/// The local player's click order to a unit at a board point (a selected unit must
/// exist, else the pointer mode is reset): the point rounded up to whole tiles, then by
/// the order code a move (packet 64), a pick-up, a sacrifice walk, or the unit is
/// deselected. Answers the order code.
int issueUnitOrder(int sid, const BoardCoord& point);
/// Sets the pointer to the order a click at the point would give (the plain move when
/// forced or when several units are chosen); answers that code.
int getOrderCursor(int sid, const BoardCoord& point, int forced);
/// The order sound of the unit's type, at most once a frame for a type.
void playOrderSound(int sid);
/// Asks for the pick-up of the first thing the unit may lift on its own tile: the game
/// server lifts it at once, a client sends packet 79.
void requestPickUp(int sid);
/// Whether a drop-delay timer is attached to the squid.
bool hasDropDelay(int sid);
/// Shows what a carrier carries above it for a second and a half (its held thing and
/// its cargo item by turns); not during a hand-over, nor for an abstract or astral unit.
void startCargoDisplay(int sid);
/// The copy the unit's cargo display shows now, 0 none.
int cargoDisplayCopy(int sid);
/// Opens the menu under construction at the unit's screen position; with a cargo item
/// it opens clear of the item's range, below unless that sticks out further.
void openContainerMenu(int sid);
/// The menu's top for a unit at screen row y: below it by reach pixels, or above it when
/// a menu of that height would stick out further below the screen than above.
int containerMenuTop(int y, int reach, int height, int screenHeight);
/// Where the carrier would drop a carried piece of the type: a bomb at the unit's foot
/// origin; another piece on the unit's tile when it may stand there, else on the first
/// straight, then diagonal neighbour strictly inside the board; invalidCoord when none.
BoardCoord findCarrierDropSpot(int carrierSid, int contentType);
/// Asks the game server to drop the item (packet 80; 0: the first that is no bomb); a
/// bomb only while the unit can move and its owner can pay for it, and the unit then
/// waits five seconds. Answers whether the request was sent.
bool dropCargo(int unitSid, int itemSid);
void dropFirstCargo(int unitSid);
/// Stops the carrier's walk and holds it for seconds after a drop.
void startDropDelay(int carrierSid, double seconds);
/// Ends the carrier's pending drop delays (its bomb went off).
void cancelDropDelay(int carrierSid);
/// The carrier steps aside by distance tiles in a random direction.
void stepAside(int carrierSid, float distance);

/// The unit's held nugget's content form, 0 when it holds none.
int heldNugget(int sid);
/// Whether a computer player owns the unit (its walks are its brain's, not chosen here).
bool isComputerOwned(const MainSquid& unit);
/// The first squid within radius tiles of the point (a square; 0: that tile) that takes
/// nuggets, a vortex or an outpost, neither abstract nor dead; 0 when none.
int findNuggetReceiver(float x, float y, int radius);
/// A receiver of nuggets for the unit: a vortex or an outpost of the unit's owner, real
/// and alive, on the unit's graph unless the unit is a balloon.
bool isNuggetReceiverFor(int receiverSid, const MainSquid& unit);
/// A live, real geyser on the unit's graph (any geyser for a balloon).
bool isGeyserFor(int geyserSid, const MainSquid& unit);
/// The receiver the unit reaches soonest: its owner's temple and the other vortexes of
/// the owner, at most 20; 0 when none.
int findBestReceiver(int unitSid);
/// The geyser reached soonest from the unit's best receiver, among at most 20 of the
/// geyser list; 0 when the unit has no receiver or no geyser is valid for it.
int findBestGeyser(int unitSid);
/// A walk to the nearest point of the target's footprint; refused (null) for a
/// computer player's unit and a target that is not valid for the unit.
PathProcess* walkToGeyser(int unitSid, int geyserSid);
PathProcess* walkToReceiver(int unitSid, int receiverSid);
/// A walk to the surface within 5 tiles, on a tile free of pieces and walkers, that the
/// unit reaches soonest; null when none is reached.
PathProcess* walkToNearestSurface(int unitSid);
/// The game server takes the unit's nugget at the receiver and pays the owner its
/// worth (a computer player directly, the local player at once, another by packet 90).
bool deliverNugget(int unitSid, int receiverSid);
/// The game server gives a unit without a nugget one from a geyser that has any left,
/// and tells every player (packet 91).
bool mineGeyser(int unitSid, int geyserSid);
/// Packet 90 on a client, from the game server only: a nugget's worth for the local
/// player, and the command StormCrystalEaten.
void handleNuggetDeliveredPacket(int transceiverId, MuxletStream* stream, MxPacket* packet);
/// The game server lets the rain walker take the first thing an enemy walker or priest
/// on its tile holds (onlyVictim: from that unit only), but never its own player's
/// priest; answers the victim's content form taken, 0 when nothing was.
int trySteal(int thiefSid, int onlyVictim);
/// Packet 96 on a client, from the game server only, for a live rain walker: the theft's
/// sound and the thief's cargo display.
void handleStealPacket(int transceiverId, MuxletStream* stream, MxPacket* packet);
