/// @file Rain and thunder fences: a fence works with an allied fence of its type in line
/// to the east or south; a rain wall dissolves enemy units between them, a thunder
/// fence strikes the enemies in the gap with lightning from both ends.
#pragma once

#include "world/Damageable.h"

class MuxletStream;
struct MxPacket;

/// Message kinds of a fence's regular processes: its action timer and its animation.
inline constexpr int FENCE_ACT_EVENT = 0;
inline constexpr int FENCE_ANIM_EVENT = 1;
/// Seconds between a rain fence's and a thunder fence's actions, and per animation frame.
inline constexpr float RAIN_FENCE_INTERVAL = 0.3f;
inline constexpr float THUNDER_FENCE_INTERVAL = 1.0f;
inline constexpr float FENCE_ANIM_INTERVAL = 0.2f;
/// At most this many squids are dissolved by one rain wall in one action.
inline constexpr int RAIN_WALL_MAX_VICTIMS = 40;
/// What a priest caught in a rain wall takes instead of dissolving.
inline constexpr int RAIN_WALL_PRIEST_DAMAGE = 1000;

/// Both fence types; the type number tells the rain wall from the lightning.
class LinkedWall : public Damageable
{
public:
    void postPop(int popFlags) override;
    float handleMessage(int kind, int param, float interval) override;

    /// One action of the fence's timer (interval: the timer's, in seconds).
    virtual void act(float interval);

private:
    void rainWall();
    void lightning(float interval);
    /// Starts the animation of a fence unless one is running already.
    static void animate(int fenceSid);
};

/// The partner of a fence to the east (or else the south): the first fence of its type
/// on a fence-post tile within its range, real, not paralysed, allied with it both ways
/// and standing exactly on the tile; 0 when none.
int findFencePartner(int fenceSid, bool east);

/// Whether squids of the two owners are allied in the alliance table (an owner is
/// always its own ally).
bool fenceAllied(int owner, int other);

/// Dissolves a squid caught in a rain wall on this peer: the game server calls it
/// directly after sending packet 97. Immune squids and stale sids change nothing.
void dissolveInWall(int victimSid, int fenceSid, int partnerSid, bool horizontal);
/// Packet 97: taken by a client only from the game server, and only for a rain fence.
void handleFenceDissolve(int transceiverId, MuxletStream* stream, MxPacket* packet);

/// Registers the fence classes with the type table.
void registerFenceClasses();
