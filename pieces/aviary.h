/// @file The aviaries: the squid classes of the three nests, the processes that animate
/// them and launch their flyers, and the links between an aviary and its flyer.
#pragma once

#include "core/BaseProcess.h"
#include "pieces/processData.h"
#include "pieces/processRecords.h"
#include "world/unit.h"

/// States of the aviary processes (each aviary uses its own part of them).
enum AviaryState
{
    AVIARY_NEW = 1,
    AVIARY_RISING = 2,     ///< sun: the flyer rises; rain: the jelly grows; wind: spinning up
    AVIARY_LAUNCHED = 3,   ///< sun: the flyer is out, the roof still open
    AVIARY_FOLDING = 4,    ///< sun: the roof closes
    AVIARY_RESTING = 5,
    AVIARY_LAUNCH = 6,     ///< the game server makes the flyer
    AVIARY_SPIN_DOWN = 7,  ///< wind: slowing after the launch
    AVIARY_FLAPPING = 8,   ///< sun: the wings beat before the rise
    AVIARY_DOCKED = 9,     ///< sun: the flyer is home and the wings beat
    AVIARY_WAITING = 10    ///< rain: the pause before the next jelly
};

/// Seconds between two frames of a stepping aviary.
inline constexpr double AVIARY_STEP = 0.2;
/// Seconds from one whirlwind launch to the next spin-up.
inline constexpr double WIND_AVIARY_CYCLE = 26.0;

/// What a flyer needs of its aviary's process, whichever aviary it is.
class AviaryProcess : public BaseProcess
{
public:
    /// Game server: the aviary starts over after its flyer's end (the flyer's watch).
    virtual void restart() = 0;
    virtual int state() const = 0;
    virtual double timer() const = 0;
    /// Sets the state and sends the change.
    virtual void changeState(int s) = 0;
};

class SunAviaryProcess : public SunAviaryProcessData, public AviaryProcess
{
public:
    static constexpr const char* RECORD_NAME = "MxSunAviaryData";
    explicit SunAviaryProcess(int aviarySid);
    SunAviaryProcess(ProcessRecordTag, int) {}

    int writeData(uint8_t* buffer, int capacity, int moving, int full) override;
    void tick() override;
    void restart() override;
    int state() const override { return field<STATE>(); }
    double timer() const override { return field<TIMER>(); }
    void changeState(int s) override;

    int steps = 0; ///< wing beats of the flapping (this peer's own count)
};

class RainAviaryProcess : public RainAviaryProcessData, public AviaryProcess
{
public:
    static constexpr const char* RECORD_NAME = "MxRainAviaryData";
    explicit RainAviaryProcess(int aviarySid);
    RainAviaryProcess(ProcessRecordTag, int) {}

    int writeData(uint8_t* buffer, int capacity, int moving, int full) override;
    void tick() override;
    void restart() override;
    int state() const override { return field<STATE>(); }
    double timer() const override { return field<TIMER>(); }
    void changeState(int s) override;
};

class WindAviaryProcess : public WindAviaryProcessData, public AviaryProcess
{
public:
    static constexpr const char* RECORD_NAME = "MxWindAviaryData";
    explicit WindAviaryProcess(int aviarySid);
    WindAviaryProcess(ProcessRecordTag, int) {}

    int writeData(uint8_t* buffer, int capacity, int moving, int full) override;
    void tick() override;
    void onKill(int popFlags) override;
    void restart() override;
    int state() const override { return field<STATE>(); }
    double timer() const override { return field<TIMER>(); }
    void changeState(int s) override;
    int growingFlyer() const { return field<GROWING_FLYER>(); }

private:
    void spin(double sinceLaunch);
    void launchGrownFlyer();
};

/// The sun aviary draws the roof under the rising flyer (override drawing).
class SunAviarySquid : public Damageable
{
public:
    void postPop(int popFlags) override;
    void onWatchedEvent(int watchedSid, int dependFormSid) override;
    int getBaseFrame() override;
    void drawExtra(int screenX, int screenY) override;
};

/// The rain and wind aviaries: their process, not in fort mode unless shootMyFriends.
class AviarySquid : public Damageable
{
public:
    void postPop(int popFlags) override;
    void onWatchedEvent(int watchedSid, int dependFormSid) override;
};

/// The frame a sun aviary at frame f shows under its own frame: 10 for 20..26, f - 9
/// for 11..19, -1 (none) otherwise.
int sunAviaryBaseFrame(int f);

/// The process of an aviary squid, or null.
AviaryProcess* aviaryProcessOf(int aviarySid);
/// Links a flyer that has its flyer process to the aviary whose q word names it; a
/// broken link is reported and changes nothing. Answers whether it linked.
bool attachFlyerToAviary(int flyerSid, int aviarySid);
/// The aviary kept by a flyer's process; 0 for a free or dead flyer, or one without.
int getFlyerAviary(int flyerSid);
/// Game server: a flyer of the type for the aviary at (x, y), its q and the aviary's
/// naming each other; answers the flyer's sid (0 when the table is full).
int makeFlyerFor(int aviarySid, int flyerType, float x, float y, int frame);

void handleSunAviaryRecord(int transceiverId, class MuxletStream* stream, struct MxPacket* packet);
void handleRainAviaryRecord(int transceiverId, class MuxletStream* stream, struct MxPacket* packet);
void handleWindAviaryRecord(int transceiverId, class MuxletStream* stream, struct MxPacket* packet);

/// Registers the aviary squid classes with the type table.
void registerAviaryClasses();
