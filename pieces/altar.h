/// @file The altar on a dais: the captured priest lying and struggling on it, its burn
/// at the end of a sacrifice, and the rune stones and force fields of the ritual.
#pragma once

#include "world/Damageable.h"

/// Timer events of the altar: the struggle's pause, its frames forward and backward,
/// and the burn.
inline constexpr int ALTAR_STRUGGLE_FORWARD_EVENT = 20, ALTAR_STRUGGLE_EVENT = 21, ALTAR_STRUGGLE_BACK_EVENT = 22,
                     ALTAR_BURN_EVENT = 24;
/// The rune's finishing event, and the force field's animation and presence check.
inline constexpr int RUNE_DONE_EVENT = 772;
inline constexpr int FORCE_FIELD_ANIM_EVENT = 1, FORCE_FIELD_CHECK_EVENT = 2;
/// The altar's special frames: burning, glowing after an upgrade, a priest lying on it,
/// empty after a sacrifice.
inline constexpr int ALTAR_BURNING_FRAME = 1, ALTAR_GLOWING_FRAME = 2, ALTAR_PRIEST_FRAME = 4, ALTAR_EMPTY_FRAME = 5;

/// The altar: q holds the home player of the priest lying on it (0 none).
class Altar : public Damageable
{
public:
    void onDestroy(int popFlags) override;
    void postPop(int popFlags) override;
    float handleMessage(int kind, int count, float interval) override;
    /// The level of the dais on the altar's tile, 0 without one.
    int getLevel() override;
    void setLevel(int) override {}
    /// No damage while it burns or glows.
    int takeDamage(int amount, int attackerPlayer, int attackerSid) override;

    /// The burn that ends a sacrifice (every peer).
    void startBurn();

private:
    float struggle(float interval);
    float struggleStep(int kind, float interval);
    float burnStep(int count, float interval);
};

/// A rune of a ritual station: laid abstract, built like a piece, and on its finish it
/// moves the dais on and goes.
class Rune : public MainSquid
{
public:
    void postPop(int popFlags) override;
    float handleMessage(int kind, int count, float interval) override;
};

/// The shimmer about a priest that cannot move; it goes when no priest stands on its
/// tile any more.
class ForceField : public MainSquid
{
public:
    void postPop(int popFlags) override;
    float handleMessage(int kind, int count, float interval) override;
};

/// The live altar of that sid, or null.
Altar* getAltar(int sid);
