/// @file Linked barriers: sun fence posts of one owner in line link up, wall segments
/// fill the gap, invisible markers record the link, and enemy shots that cross a link
/// stop there.
#pragma once

#include "world/BoardCoord.h"
#include "world/Damageable.h"

/// A sun fence post. Links are local: markers and segments have client sids, are never
/// transmitted or saved, and every peer lays them from the posts' own positions.
class Barrier : public Damageable
{
public:
    void postPop(int popFlags) override;
    float handleMessage(int kind, int param, float interval) override;
    void onDestroy(int popFlags) override;

    /// Links the post with its neighbours in the four directions.
    void link();
    /// Removes the post's links and lets its neighbours link past it.
    void unlink();
    /// Removes the post's links (markers and segments) only.
    void clearLinks();
    /// The neighbour in direction d (0, 2, 4, 6): the nearest post of the type exactly
    /// in line, nearer than twice the range, when it has the post's owner; else 0.
    int findNeighbour(int d);
};

/// The link marker: invisible, never transmitted nor saved.
class FenceMark : public MainSquid
{
public:
    void postPop(int popFlags) override;
    int writeStatePacket(uint8_t* buffer, int full) override { return 0; }
    int isSaved() override { return 0; }
};

/// The post that laid a marker and the other post of its link.
int fenceMarkLayer(int markSid);
int fenceMarkOther(int markSid);

/// Barrier::unlink or Barrier::link of a sun fence post; other squids are left alone.
void unlinkFence(int sid);
void relinkFence(int sid);

/// Where a shot from the gun to the target first meets an enemy link, else the invalid
/// coordinate.
BoardCoord shotImpactPoint(int gunSid, int targetSid);

/// Registers the barrier classes with the type table.
void registerBarrierClasses();
