/// @file Bombs: the bomb squid of the nine bomb types and their six kinds, arming and
/// the fuse, the detonation the game server decides, the effects every peer applies,
/// and the timer that lifts invisibility and paralysis again.
#pragma once

#include "world/MainSquid.h"

#include <cstdint>

class MuxletStream;
struct MxPacket;

/// What a bomb does to the squids in its blast.
enum BombKind : int
{
    BOMB_NONE = -1,
    BOMB_EXPLODE,
    BOMB_HEAL,
    BOMB_INVISIBLE,
    BOMB_PARALYSE,
    BOMB_HARDEN,
    BOMB_TREASON,
};

/// What an explosion centred on c does to one squid it hit: a bridge near enough goes,
/// a farther one collapses from collapseFrom (on the game server); anything else takes
/// the damage and an explosion at its foot origin.
void blastSquid(MainSquid& m, const BoardCoord& c, const BoardCoord& collapseFrom, int radius, int damage,
                int attackerOwner, int attackerSid);

/// The kind of a bomb type; BOMB_NONE for other types.
BombKind bombKindOf(int typeNum);
/// The target filter of a kind: whether a blast of a bomb of that owner acts on the squid.
bool bombAffects(BombKind kind, const MainSquid& target, int bombOwner);

/// Event code of the fuse's shared regular process.
inline constexpr int BOMB_FUSE_EVENT = 6720;
/// Seconds between fuse steps, and after arming until the game server detonates.
inline constexpr float BOMB_FUSE_INTERVAL = 0.1f;
inline constexpr double BOMB_FUSE_SECONDS = 5.0;
/// At most this many squids are hit by one blast.
inline constexpr int BOMB_MAX_HITS = 100;
/// How long the effects of the invisibility and paralysis bombs last.
inline constexpr double BOMB_INVISIBLE_SECONDS = 40.0;
inline constexpr double BOMB_PARALYSE_SECONDS = 120.0;

/// The q word holds the carrier that delivered the bomb (0 none); no effect touches it.
class BombSquid : public MainSquid
{
public:
    float handleMessage(int kind, int param, float interval) override;
    void onDestroy(int popFlags) override;
    void drawExtra(int screenX, int screenY) override;
    /// In the fort editor or with cheats "Turn To Obelisk!", else "Detonate!" for the
    /// local player's bombs; either only while no fuse burns.
    void buildMenu() override;
    int doMenuCommand(const InputEvent& event) override;
    int onClick(const InputEvent& event) override;

    bool isArmed() const;

    int getBlastRadius() const;
    /// Whether the blast acts on the squid (the kind's filter).
    bool affects(int sid) const;
    /// The kind's effect on one squid; the carrier is left alone.
    void applyTo(int sid);
    /// The centre of the blast: the position raised to whole tiles, less half a tile.
    BoardCoord blastCentre() const;
};

/// Whether the fuse step n (from 0, every interval) detonates: n x interval, taken in
/// double precision from the interval as it is held, passes the fuse time.
bool fuseBurnt(int n, float interval);

/// Arms a dropped bomb: the local player's bomb is paid for, then the fuse runs on
/// every peer. The game server calls it when a carrier drops a bomb.
void armBomb(int bombSid);
/// The squids a blast of radius r around c hits, in the order found (at most cap);
/// answers the count.
int collectBlast(const BoardCoord& c, int radius, const BombSquid* bomb, uint16_t* sids, int cap);
/// Applies a detonation on this peer: the carrier, the effects, the timers (game
/// server), the sound, the bomb's end.
void applyBombHits(int bombSid, const uint16_t* sids, int count);

/// On the game server: arms the bomb here and on every player's peer (packet 92).
void armBombEverywhere(int bombSid);
/// Whether the player may have the game server arm the bomb: its own bomb, unarmed.
bool mayArmBomb(int player, int sid);

/// The meltdown of a battery: radius 4 and 100 damage to what an explosion hits.
inline constexpr int MELTDOWN_RADIUS = 4;
inline constexpr int MELTDOWN_DAMAGE = 100;
/// On the game server: the blast around the squid's foot origin is sent to every player
/// (packet 117) and applied here, then the squid is destroyed.
void meltDown(int sid);
/// Applies an explosion on this peer: its animations and sound, then the listed squids
/// (bridges near the centre go, farther ones collapse, others take the damage).
void applyExplosion(float x, float y, int radius, int attackerOwner, int attackerSid, const uint16_t* sids, int count);
/// Packet 117: taken by a client from the game server, with its count bound by the
/// length and 100, every sid in the table and a point on the board.
void handleExplosionPacket(int transceiverId, MuxletStream* stream, MxPacket* packet);

/// Packet 92 (bomb armed) and 95 (bomb hits): taken by a client from the game server.
void handleBombArmedPacket(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleBombHitsPacket(int transceiverId, MuxletStream* stream, MxPacket* packet);

/// Changes a bomb into a buried squid keeping the bomb's type in its q word.
void turnToObelisk(int bombSid);

/// Registers the bomb classes with the type table.
void registerBombClasses();
