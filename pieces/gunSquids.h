/// @file The squid classes of the guns and of the two spinning missiles: when a gun
/// starts its gun process, the wind archer's facing, the thunder cannon's and sun
/// archer's pictures, and the spin of a missile in flight.
#pragma once

#include "world/unit.h"

/// The sun and rain cannons; a type flagged "saveQA" keeps its frame in q.
class GunSquid : public Unit
{
public:
    void postPop(int popFlags) override;
};

/// The thunder cannon: the whole cannon of its orientation under the charge frame.
class ThunderCannonSquid : public GunSquid
{
public:
    void postPop(int popFlags) override;
    int getBaseFrame() override;
    void drawExtra(int screenX, int screenY) override;
};

/// The wind archer keeps its facing quarter in the graph byte.
class WindArcherSquid : public Unit
{
public:
    void postPop(int popFlags) override;
    float getHeading() override;
};

class ThunderArcherSquid : public Unit
{
public:
    void postPop(int popFlags) override;
};

/// The sun archer: the tower, the arm over it and the disc in the hand.
class SunArcherSquid : public Unit
{
public:
    void postPop(int popFlags) override;
    void getLocation(BoardCoord& out) override;
    void drawExtra(int screenX, int screenY) override;
};

/// The sun disc and the thunder cannon's ball lightning spin through their frames.
class SpinningMissileSquid : public MainSquid
{
public:
    void postPop(int popFlags) override;
    float handleMessage(int kind, int param, float interval) override;
};

/// The facing quarter (0 north .. 3 west) of a wind archer at the frame.
int windArcherQuarter(int frame);
/// The next frame of a spinning missile: on within the frames of its orientation.
int nextSpinFrame(int frame, int numFrames, int orientations);

/// Registers the gun and spinning missile classes with the type table.
void registerGunClasses();
