/// @file The gun animations: the turn toward a target and the shot, stepped on every
/// peer by short-lived processes whose forms have client sids, with the sun cannon's
/// turning table and the wind archer's headings.
#pragma once

#include "core/BaseProcess.h"
#include "pieces/processData.h"
#include "world/BoardCoord.h"

#include <cstdint>

class MainSquid;
class MuxletStream;
struct MxPacket;

/// The kinds startGunAnim takes.
inline constexpr int GUN_ANIM_TURN = 2;
inline constexpr int GUN_ANIM_FIRE = 5;
/// What an animation tells its gun process when it ends (notification kind 1, b).
inline constexpr int GUN_NOTE_AIMED = 4;
inline constexpr int GUN_NOTE_RELEASED = 7;

/// A step value: the frame in the low 14 bits, the fire flag and the done flag (in a
/// turning step: the gun is aimed).
inline constexpr int STEP_FRAME = 0x3FFF;
inline constexpr int STEP_FIRE = 0x4000;
inline constexpr int STEP_DONE = 0x8000;

/// The sun cannon's frames: 0..3 resting south, north, west, east, 4..23 on the turning
/// paths, 24..27 the recoil of 0..3.
inline constexpr int SUN_CANNON_FRAMES = 28;
inline constexpr int SUN_CANNON_RECOIL = 24;
/// The turning step of a sun cannon at frame toward a quarter (0 north, 1 east, 2 south,
/// 3 west): the next frame, or the frame with STEP_DONE when it is aimed.
int sunCannonTurnStep(int frame, int quarter);
/// Whether a sun cannon at the frame faces the direction (0, 2, 4, 6).
bool facesDirection(int direction, int frame);

/// The wind archer's headings in degrees, one for each group of frames.
inline constexpr int WIND_ARCHER_HEADINGS = 20;
extern const int windArcherHeadings[WIND_ARCHER_HEADINGS];
/// The index of the heading nearest to degrees (the first of two equally near; 360 is
/// heading 0).
int nearestWindArcherHeading(float degrees);

/// Starts the turn (kind 2) or the shot (kind 5) of the gun whose gun process has the
/// form gunFormSid, at targetSid; answers the animation's form sid, 0 when none started.
int startGunAnim(int kind, int gunFormSid, int targetSid);

/// The base of the animations. The fields live in the record block of the class (turn
/// or shot), which no peer sends while the forms have client sids.
class GunAnimProcess : public BaseProcess
{
public:
    virtual float getMissileSpeed();
    virtual int getMissileType();
    virtual int getTrailType() { return 0; }
    virtual float getTurnDelay();
    virtual float getStepDelay();
    virtual int nextTurnFrame(int frame, int quarter);
    virtual int gunFormSid() const = 0;
    virtual void setGunFormSid(int sid) = 0;
    virtual int targetSid() const = 0;
    virtual void setTargetSid(int sid) = 0;
    virtual double stepTime() const = 0;
    virtual void setStepTime(double t) = 0;
    virtual int nextFireFrame(int frame) { return frame | STEP_DONE; }

    /// Tells the gun process (kind 1, a, b) and ends this animation.
    void finish(int a, int b);
    /// The gun's frame, set on this peer only.
    void setGunFrame(int frame);
    /// The shot: a lightning strike or a missile; false when none went off.
    bool fireShot();

    /// The gun squid (the form's parent), or null when it is gone.
    MainSquid* gun() const;

    /// Registers the new animation of a gun (its form gets a client sid).
    void launch(int processType, int gunSid, int formSid, int target);

protected:
    /// The target's last known place, refreshed while it lives; answers whether it is gone.
    bool refreshTarget();
    BoardCoord targetPos;
    BoardCoord targetFootOrigin;
};

/// The record blocks of the animations: gun form sid, target sid, step time.
using FireAnimProcessData = ProcessData<59, uint16_t, uint16_t, double>;
using RotateAnimProcessData = ProcessData<60, uint16_t, uint16_t, double>;

/// An animation class over its block.
template <class D>
class GunAnimWith : public D, public GunAnimProcess
{
public:
    int gunFormSid() const override { return D::template field<0>(); }
    void setGunFormSid(int sid) override { D::template setField<0>(sid); }
    int targetSid() const override { return D::template field<1>(); }
    void setTargetSid(int sid) override { D::template setField<1>(sid); }
    double stepTime() const override { return D::template field<2>(); }
    void setStepTime(double t) override { D::template setField<2>(t); }
    int writeData(uint8_t* buffer, int capacity, int moving, int full) override;
};

/// The turning classes.
class SunCannonRotateAnim : public GunAnimWith<RotateAnimProcessData>
{
public:
    float getTurnDelay() override { return 0.2f; }
    int nextTurnFrame(int frame, int quarter) override { return sunCannonTurnStep(frame, quarter); }
    void tick() override;
};

class WindArcherRotateAnim : public GunAnimWith<RotateAnimProcessData>
{
public:
    float getTurnDelay() override { return 0.1f; }
    void tick() override;
};

/// The firing classes share the step of the cannons and of the thunder archer.
class SteppedFireAnim : public GunAnimWith<FireAnimProcessData>
{
public:
    float getMissileSpeed() override { return 20.0f; }
    void tick() override;
};

class SunCannonFireAnim : public SteppedFireAnim
{
public:
    int getTrailType() override;
    float getStepDelay() override { return 0.07f; }
    int nextFireFrame(int frame) override;
};

class ThunderCannonFireAnim : public SteppedFireAnim
{
public:
    int getMissileType() override;
    float getStepDelay() override { return 0.5f; }
    int nextFireFrame(int frame) override;
};

class RainCannonFireAnim : public SteppedFireAnim
{
public:
    RainCannonFireAnim();
    int getMissileType() override;
    float getStepDelay() override { return 0.08f; }
    int nextFireFrame(int frame) override;

    bool pouring = true;
    double pourTimer = 0.0;
};

class ThunderArcherFireAnim : public SteppedFireAnim
{
public:
    int getTrailType() override;
    float getStepDelay() override { return 0.3f; }
    int nextFireFrame(int frame) override { return frame | STEP_FIRE | STEP_DONE; }
};

class WindArcherFireAnim : public GunAnimWith<FireAnimProcessData>
{
public:
    float getMissileSpeed() override { return 35.0f; }
    int getMissileType() override;
    float getStepDelay() override { return 0.2f; }
    void tick() override;
};

/// The sun archer's arm, integrated every frame.
class SunArcherFireAnim : public GunAnimWith<FireAnimProcessData>
{
public:
    float getMissileSpeed() override { return 35.0f; }
    int getMissileType() override;
    void start() override;
    void tick() override;
    /// One step of the arm over dt seconds (frozen outside (0, 2)).
    void advance(double dt);

    float angle = 0.0f;
    float velocity = 180.0f;
    float acceleration = 180.0f;
    bool sprung = false;
    bool released = false;
    bool done = false; ///< finished (the process ends)
};

/// The handlers of records 59 and 60: only the game server's, and only for the guns
/// whose animations have one.
void handleFireAnimRecord(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleRotateAnimRecord(int transceiverId, MuxletStream* stream, MxPacket* packet);
