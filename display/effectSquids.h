/// @file Effects that are squids of their own: sparkles of flares, one-shot animations
/// and the influence icon. Each is a client squid, local to this machine, that a
/// periodic process animates through its handleMessage answers.
#pragma once

#include "world/MainSquid.h"

/// Above this many kernel processes no effect squid is spawned.
inline constexpr int MAX_PROCESSES_FOR_EFFECTS = 3000;

/// Orientations of the anim type the game plays.
inline constexpr int ANIM_SHATTER = 1;
inline constexpr int ANIM_EXPLOSION = 3;

/// Whether effect squids must not be created now: during the battle login wait and
/// while squids are changed in bulk (a fort template is being read).
bool effectSquidsSuppressed();

/// Up to count squids of typeNum scattered over the source squid's picture, each
/// animated by a periodic process of kind `kind` starting in `orientation`.
void spawnFlares(int sourceSid, int count, int kind, int typeNum, int orientation);
/// spawnFlares with the flare type in its first orientation.
void spawnFlaresDefault(int sourceSid, int count, int kind);
/// One anim squid at a board point playing the frames of orientation once, at
/// secondsPerFrame.
void spawnAnim(float x, float y, int orientation, float secondsPerFrame);
/// spawnAnim at the left edge of the squid's footprint, on its row.
void spawnAnimAtSquid(int sid, int orientation, float secondsPerFrame);

/// A sparkle: plays its orientation and, for kinds above 1, hands a flare of kind - 1
/// on at its last frame.
class FlareSquid : public MainSquid
{
public:
    float handleMessage(int kind, int count, float interval) override;
    int isSaved() override { return 0; }
};

/// Plays the frames of the orientation it is given once, then goes.
class AnimSquid : public MainSquid
{
public:
    float handleMessage(int orientation, int count, float interval) override;
    int isSaved() override { return 0; }
};

/// The influence icon: travels to a piece under construction, then sits above it on
/// its shadow, stacked by its q word, looping its animation until the piece is done.
class InfluenceIcon : public MainSquid
{
public:
    /// Kind of the periodic process that keeps an arrived icon on its piece.
    static constexpr int KIND_ON_PIECE = 1;
    /// Pixels the icon's shadow lies to the right of and below it; the stacking step.
    static constexpr int SHADOW_OFFSET = 10;
    static constexpr int STACK_STEP = 16;

    float handleMessage(int kind, int count, float interval) override;
    int arrive(int a, int b) override;
    void draw() override;
    void drawExtra(int screenX, int screenY) override;
    int isSaved() override { return 0; }

    /// The piece under construction of the icon's owner on the icon's tile, else 0.
    int findPiece() const;

private:
    /// Moves the icon above the piece at its place in the stack.
    void sitOn(int pieceSid);
};

/// Installs the classes of the flare, anim and manabolt types.
void registerEffectSquidClasses();
