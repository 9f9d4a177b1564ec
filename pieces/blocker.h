/// @file Weather blockers: pieces that draw enemy fire, the rain blocker that grows back,
/// the thunder blocker that flyers cannot hurt and the wind blocker's guarded side.
#pragma once

#include "world/Damageable.h"

/// Message kind of a growing rain blocker's growth.
inline constexpr int GROW_EVENT = 934;
/// Seconds a growing rain blocker takes over all its frames.
inline constexpr float GROW_SECONDS = 40.0f;

class Blocker : public Damageable
{
public:
    void postPop(int popFlags) override;
    void postDestroy(int popFlags) override;
};

class ThunderBlockerSquid : public Blocker
{
public:
    int takeDamage(int amount, int attackerPlayer, int attackerSid) override;
};

class WindBlockerSquid : public Blocker
{
public:
    int ignoresDamageFrom(int attackerSid) override;
};

class GrowingRainBlockerSquid : public MainSquid
{
public:
    void postPop(int popFlags) override;
    void postDestroy(int popFlags) override;
    float handleMessage(int kind, int param, float interval) override;
    void buildMenu() override;
};

/// The growth interval for a type of n frames: 40 / n seconds in single precision.
float growInterval(int numFrames);
/// Whether the squid is no flyer and lies in four-way direction side (0, 2, 4, 6) of the point.
bool isOnSideOf(float x, float y, int side, int sid);

/// Registers the blocker classes with the type table.
void registerBlockerClasses();
