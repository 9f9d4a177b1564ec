/// @file Missiles: the squid of a shot flying from its gun to its aim, its hit on the
/// target, and the bounce of an ice shard. Squid and process are local to every peer.
#pragma once

#include "core/BaseProcess.h"
#include "world/BoardCoord.h"

struct RiftType;

/// p moved by the secondary point of a frame of the type and back by the type's shape
/// offset (pixels at the view's tile size).
BoardCoord movedByFrame(BoardCoord p, const RiftType* type, int frame);
/// A squid's position moved by the secondary point of its current frame, less its
/// type's shape offset: where its shot leaves.
BoardCoord getMuzzlePoint(int sid);
/// Where a cannon ball from start toward target ends: along the one direction the gun
/// faces (or, for a sun cannon, the first it faces of the target's, north, east, south,
/// west), out to its range when that is not the target's direction; the invalid
/// coordinate for a direction that is not one of the four.
BoardCoord cannonBallEnd(const BoardCoord& start, const BoardCoord& target, int gunSid);

class MissileProcess : public BaseProcess
{
public:
    /// Builds and launches a missile. impact is the barrier's point of a blocked shot
    /// (invalid when nothing blocks it); start is given only by a bounce.
    MissileProcess(int gunSid, int targetSid, float speed, int missileType, int trailType, float targetX, float targetY,
                   float impactX, float impactY, int ricochet, float startX, float startY);

    void tick() override;

    bool ricochet = false;
    bool dodged = false;
    bool blocked = false;
    int gunSid = 0;
    int gunType = 0; ///< the gun's type at launch: a sid taken again is not the gun
    int targetSid = 0;
    int missileType = 0;
    float speed = 0.0f;
    BoardCoord start;
    BoardCoord end;
    BoardCoord aim;
    BoardCoord gunFootOrigin;
    BoardRect hitRect;
    double launchTime = 0.0;
    double arrivalTime = 0.0;
    BoardCoord previous; ///< invalid before the first frame

private:
    void updateHitRect();
    bool arrived(const BoardCoord& pos) const;
    void onHit(const BoardCoord& pos);
    void bounce(const BoardCoord& pos);
    void settle(bool hit, const BoardCoord& pos);
};
