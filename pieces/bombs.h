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

/// Packet 92 (bomb armed) and 95 (bomb hits): taken by a client from the game server.
void handleBombArmedPacket(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleBombHitsPacket(int transceiverId, MuxletStream* stream, MxPacket* packet);

/// Changes a bomb into a buried squid keeping the bomb's type in its q word.
void turnToObelisk(int bombSid);

/// Registers the bomb classes with the type table.
void registerBombClasses();
