/// @file Priests and captures: the priest squid, the list of priests, every player's
/// priest state, the capture warnings and the prayer.
#pragma once

#include "core/IntList.h"
#include "units/carrier.h"

class MuxletStream;
struct MxPacket;

/// The home player (whose priest it is, also while an enemy holds it) in q bits 0..6;
/// bit 7 marks the local player's priest.
inline constexpr int PRIEST_HOME_MASK = 0x7F;
inline constexpr int PRIEST_LOCAL_MARK = 0x80;
/// Priests the list keeps: every player's and the neutral ones placement makes. An
/// unlisted priest would count as dead, so the list is well above what a battle holds.
inline constexpr int PRIEST_LIST_CAPACITY = 64;
/// Priest states by player.
inline constexpr int PRIEST_FREE = 0, PRIEST_CAPTURED = 1, PRIEST_DEAD = 2;
/// Seconds between two capture warnings about one player's priest.
inline constexpr double CAPTURE_WARNING_PAUSE = 20.0;
/// Events of the priest's timers: heal, fall, prayer picture, prayer count.
inline constexpr int PRIEST_HEAL_EVENT = 602, PRIEST_FALL_EVENT = 603, PRAYER_ANIMATION_EVENT = 604,
                     PRAYER_COUNT_EVENT = 605;
/// Seconds of undisturbed prayer that give a devastator.
inline constexpr int PRAYER_SECONDS = 60;
/// The pop flag of a priest popped again as it falls (every peer runs the fall).
inline constexpr int PRIEST_FALL_POP = pfDESTROY_GRAPH;

class Priest : public Carrier
{
public:
    void onDestroy(int popFlags) override;
    void postPop(int popFlags) override;
    int checkHalt() override;
    int arrive(int geyserTarget, int receiverTarget) override;
    void onPathStarted() override;
    float handleMessage(int kind, int param, float interval) override;
    void setOwner(int playerId) override;
    int takeDamage(int amount, int attackerPlayer, int attackerSid) override;
    bool checkFooting() override { return false; }
    /// The local player's priest: what it can build, the prayer and the overview.
    void buildMenu() override;
    /// Pray; the rest goes to the carrier.
    int doMenuCommand(const InputEvent& event) override;

    /// Hit points with the half-dead rule: only the game server moves a priest across
    /// half of its maximum (and re-pops it so that every peer hears); a client keeps it
    /// on its side of the line, and a priest without a temple never heals above it.
    void setPriestHitPoints(int value);
    int homePlayer() const { return q & PRIEST_HOME_MASK; }
    void startPrayer();
    void stopPraying();

    /// Paralysed, or immobile by isPriestImmobile.
    bool cannotMove() const;
    /// Lies on the ground (the lying group).
    bool isLying() const;
    /// The force field of the priest's owner on its tile (0 none), raised (a client
    /// squid of this peer with its sound) and lowered.
    int findForceField() const;
    void raiseForceField();
    void lowerForceField();
    /// The fall: its sound, the fall timer, and on the game server a pop for every peer.
    void fall();
    /// One tick of the fall timer: the next interval, 0 when it has settled.
    float fallStep();
    /// On the game server, outside single play and a hand-over, a neutral priest that
    /// is not half dead.
    bool mayWander() const;
    /// A wounded one walks home to its island's vortex, else anywhere on its island
    /// within 20 tiles.
    void wander();
    /// The vortex of the priest's island when it has the priest's owner, else 0.
    int homeVortex() const;
    int settledFrame() const;
    int fallFrame() const;

private:
    void rePop(bool atTile);
};

/// Priests in the world (not abstract, not astral).
extern IntList priestList;
/// Registers the priest list, so that every game reset empties it.
void initPriestList();
/// A counter raised while squids pass to another player (their priests' home changes).
extern int handOverCount;

/// The first listed priest of the player that is not dead, 0 when none.
int findPriest(int playerId);
/// State queries for players 1..8 that take part; other ids as the battle end needs.
bool isPriestFree(int playerId);
bool isPriestCaptured(int playerId);
bool isPriestDead(int playerId);
int getPriestState(int playerId);
void setPriestState(int playerId, int state);
void clearPriestState(int playerId);
/// The player's free priest, else a carrier holding it, else the dais holding it; 0.
int findPriestOrHolder(int playerId);
/// The state from findPriestOrHolder: free, captured or dead.
void updatePriestState(int playerId);
/// Shows entry n of the priest's special frames (the first picture of prayer n) and
/// starts the prayer animation there on every peer (event 604, every 0.01 s).
void startSpecialAnimation(int sid, int n);
/// A priest below half of its hit points, off walkable ground, or paralysed.
bool isPriestImmobile(int sid);
bool isHalfDead(const MainSquid& m);
bool isPriestHalfDead(int sid);
bool isPriestPraying(int sid);
/// A priest of playerId came to rest in the holder: the state, then the warning for
/// the others (at most one in 20 s about one player). Answers whether it was shown.
bool priestCaptured(int holderSid, int playerId);
/// The deadlines of the capture warnings by player, on the game clock.
extern double captureWarningDeadline[9];
/// The Pray command on the local player's priest: packet 109 to the game server.
void sendPrayRequest(int priestSid);
/// Packet 109: on the game server only from the priest's owner (then relayed to every
/// player), on a client only from the game server.
void handlePrayPacket(int transceiverId, MuxletStream* stream, MxPacket* packet);
void registerPriestClass();

/// Grants the starting technologies and places the priests after a fort's islands are built.
void placePriests();
/// The captor's priest ordered onto its dais: the nugget it carries goes, the dais
/// sends it to its next missing bridge, and the local player hears the sacrifice music.
void placePriestOnAltar(int priestSid, int daisSid);
/// The player's priest is there, not under construction, and on the squid's island.
bool isPriestOnSameIsland(int sid, int playerId);
/// For an immobile priest, a status line in the menu under construction.
void addPriestStatusLine(int sid);
/// Scrolls the view to the player's priest or to what holds it.
void viewPriest(int playerId);
/// The command CheatCapturePriest: a random priest on the island, then placement.
void cheatCapturePriest(int islandId);
/// The local player's world squids and the unowned ones off its home island pass to
/// the new player; its priests take the new player as their home, and a vortex makes
/// its island the new player's home island.
void handOverSquids(int newPlayer);
