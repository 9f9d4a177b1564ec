/// @file Units (pieces that act over time, with a time stamp in q), residences with
/// their lights and list, and batteries with their mana range and meltdown.
#pragma once

#include <cstdint>

#include "core/IntList.h"
#include "world/Damageable.h"

class MuxletStream;
struct MxPacket;

/// The base of every piece that acts over time.
class Unit : public Damageable
{
public:
    /// The point a shot leaves from (`getLaunchPoint` of the game's guns): its position.
    virtual void getLocation(BoardCoord& out) { out = getPos(); }
    virtual int getOrientationFor(int rotation);
    /// Hit points per second the unit delivers to the target.
    virtual float getRate(int targetSid) { return getRiftType()->hpPerSec; }
    /// Damage to a live target in the unit's own name.
    virtual void deliver(int targetSid, int amount);
    /// The heading in degrees; no unit class here has one, so the base reports and
    /// answers 0 (the game's pieces give theirs).
    virtual float getHeading();

    /// The 15-bit stamp of a game time: eighths of a second modulo 4096 s.
    static int fold(double t);
    /// The stamp lives in q bits 1..15; only flyers, archers and cannons keep one.
    void stampTime(double t);
    double getStamp();
    void restamp();
    /// Delivers the damage earned since the stamp (3 x rate after more than 30 s or a
    /// wrap; an amount below 1 is dropped), then restamps.
    void accrue(int targetSid);

private:
    bool mayStamp();
};

/// The orientation value of a rotation for a type: sunCannon 1, 3, 0, 2; sunFence the
/// quarter itself; other types the first frame of orientation 'L' + quarter (-1 gives 0).
int orientationForRotation(int typeNum, int rotation);

/// The houses of the island inhabitants; q bits 0..3 hold the window-light state.
class Residence : public MainSquid
{
public:
    void postDestroy(int popFlags) override;
    void postPop(int popFlags) override;
    float handleMessage(int kind, int param, float interval) override;
};

/// Capacity of the residence list; residences beyond it are not listed.
inline constexpr int RESIDENCE_LIST_CAPACITY = 50;
struct IntList;
extern IntList residenceList;
/// Registers the residence list, so that every game reset empties it.
void initResidenceList();


/// A battery of wind, rain or thunder: supplies mana within its range and can melt down.
class Battery : public Unit
{
public:
    void postPop(int popFlags) override { Damageable::postPop(popFlags); }
    int doMenuCommand(const InputEvent& event) override;
    int suppliesMana(float x1, float y1, float x2, float y2, float cx, float cy, float halfDiagonalSquared,
                     uint32_t genus) override;
    void buildMenu() override;
};

/// Range of batteries in tiles (a battle option) and its square; the producer reach of
/// the battle options that vortexes and computer players read as `rangeScale`.
/// Tiles a battery reaches until a battle's options set the range (and after a reset).
constexpr float DEFAULT_BATTERY_RANGE = 22.0f;
extern float batteryRange;
extern float batteryRangeSquared;
void setBatteryRange(float range);

/// Whether a producer's footprint centre lies within the producers' reach of a piece's
/// centre: below its squared half diagonal plus the squared range.
bool withinProducerReach(const MainSquid& producer, float cx, float cy, float halfDiagonalSquared);

/// Whether the player may melt the squid down: its owner, a battery, above half its hit points.
bool mayDetonate(int player, int sid);
/// Packet 118 on the game server: destroys the sender's own battery as a detonation.
void handleDetonatePacket(int transceiverId, MuxletStream* stream, MxPacket* packet);

/// Registers the classes of residences and batteries.
void registerUnitClasses();
/// Registers every world squid class built so far: bridges, island tiles, residences
/// and batteries; once at start-up after the types are read.
void registerWorldSquidClasses();
