/// @file Flyers: the flyer process that every peer runs to fly a flyer from the game
/// server's records, its target search and attack, and the flyer squid classes.
#pragma once

#include "core/BaseProcess.h"
#include "pieces/processData.h"
#include "pieces/processRecords.h"
#include "world/BoardCoord.h"
#include "world/unit.h"

inline constexpr float SUN_FLYER_ARRIVAL = 0.6f;
inline constexpr float RAIN_FLYER_ARRIVAL = 0.5f;
inline constexpr float WIND_FLYER_ARRIVAL = 0.5f;
/// Seconds between two pulses of a whirlwind.
inline constexpr float WIND_FLYER_ATTACK_TIME = 0.25f;
/// Pulses of a whirlwind's life (20 s).
inline constexpr int WIND_FLYER_PULSES = 80;
/// Seconds an idle flyer waits between two target searches.
inline constexpr double FLYER_SEARCH_WAIT = 5.0;
/// A rain flyer lives this long after its start or its last kill.
inline constexpr double RAIN_FLYER_LIFE = 60.0;

/// Where a flyer class puts its shadow, and where it hovers over a target and over its
/// aviary, relative to the point it aims at (tiles).
struct FlyerOffsets
{
    BoardCoord shadow;
    BoardCoord overTarget;
    BoardCoord overAviary;
};
FlyerOffsets flyerOffsets(int flyerType);
/// The offset of a formation place 0..2 over a large target.
BoardCoord formationOffset(int index);
/// How many flyers may attack the squid: 1 for a 1 x 1 footprint, else 3.
int attackerLimit(int sid);

class FlyerProcess : public FlyerProcessData, public BaseProcess
{
public:
    static constexpr const char* RECORD_NAME = "MxFlyerData";

    /// The game server's process of a flyer; registers and sends the first record.
    FlyerProcess(int flyerSid, float speed, float arrival);
    /// A client's copy, filled from a record before it registers.
    FlyerProcess(ProcessRecordTag, int attachSid) {}

    int writeData(uint8_t* buffer, int capacity, int moving, int full) override;
    void start() override;
    void tick() override;
    void notify(int kind, int a, int b) override;
    void onKill(int popFlags) override;

    int aviary() const { return field<AVIARY>(); }
    int target() const { return field<TARGET>(); }
    float speed() const { return field<SPEED>(); }
    float arrival() const { return field<ARRIVAL>(); }
    double lastStep() const { return field<LAST_STEP>(); }
    double returnTime() const { return field<RETURN_TIME>(); }
    void setAviary(int sid);

    /// Game server: the nearest squid the flyer may attack with room for it, or 0.
    int findTarget();
    /// Game server: watches the target and sends the change.
    void setTarget(int sid);
    /// Game server: forgets the target and sends the change.
    void dropTarget();
    /// Flyers with a lower watch link on the same target (0 without a watch link).
    int formationIndex() const;
    /// The point the flyer flies to now.
    BoardCoord aim() const;
    /// One flight step: move towards the aim, arrive, attack, dock.
    void flightStep();

    bool started = false;
    bool attacking = false;
    bool docked = false;
    double nextSearch = 0.0;

protected:
    // The flight behaviour of each flyer class.
    virtual void startFlight();
    /// The frame for this moment.
    virtual int nextFrame(MainSquid& flyer) { return flyer.getFrame(); }
    virtual double sortieLength() const { return 10000000.0; }
    /// Game server: the flyer bursts and is gone.
    virtual void crash();
    /// Attacking starts (1) or ends (0).
    virtual void onAttack(int on) {}

private:
    void dropWatch(int sid);
    bool targetStillGood(int sid) const;
};

class SunFlyerProcess : public FlyerProcess
{
public:
    using FlyerProcess::FlyerProcess;
    void tick() override;
    void onKill(int popFlags) override;

protected:
    void startFlight() override;
    int nextFrame(MainSquid& flyer) override;
    double sortieLength() const override { return 60.0; }
    void onAttack(int on) override;

private:
    void dropBomb(MainSquid& flyer);
    void fallBomb(MainSquid& flyer);

    int bomb_ = 0;
    double bombStart_ = 0.0;
    double nextBomb_ = 0.0;
    double bombFrameAt_ = 0.0;
    float recoilY_ = 0.0f;
    bool recoil_ = false;
};

class RainFlyerProcess : public FlyerProcess
{
public:
    using FlyerProcess::FlyerProcess;
    void tick() override;
    /// Game server: a kill gives the flyer its whole life again.
    void renewLife();
    double endOfLife = 0.0;

protected:
    void startFlight() override;
    int nextFrame(MainSquid& flyer) override;
    /// Its bolts end when it leaves the target.
    void onAttack(int on) override;

private:
    double frameAt_ = 0.0;
    int lastStruck_ = -1;
};

class WindFlyerProcess : public FlyerProcess
{
public:
    using FlyerProcess::FlyerProcess;

protected:
    void startFlight() override;
    int nextFrame(MainSquid& flyer) override;
    double sortieLength() const override { return 25.0; }

private:
    double growthStart_ = 0.0;
    double frameAt_ = 0.0;
};

/// The flight process of a flyer, or null.
FlyerProcess* flyerProcessOf(int flyerSid);
/// Game server: the flyer's process of its class, its aviary from its q word.
FlyerProcess* startFlyerProcess(int flyerSid, float speed, float arrival);
/// The handler of record 57 on a client: the class follows the flyer type's theme.
void handleFlyerRecord(int transceiverId, class MuxletStream* stream, struct MxPacket* packet);

/// Every flyer: its process on the game server, the sun flyer's wing beat, and the
/// shadow on the ground that follows it on every peer.
class FlyerSquid : public Unit
{
public:
    void onDestroy(int popFlags) override;
    void postPop(int popFlags) override;

    /// The shadow squid, 0 without one.
    int shadow() const { return shadow_; }
    /// A flyer's shadow: an astral copy of its type showing a frame past the type's own.
    bool isShadow() const;

private:
    /// Makes the shadow when the type has one, and puts it under the flyer.
    void placeShadow();
    /// Whether shadow_ still names this flyer's shadow (a released sid may be reused).
    bool hasShadow() const;

    uint16_t shadow_ = 0;
};

class RainFlyerSquid : public FlyerSquid
{
public:
    void deliver(int targetSid, int amount) override;
};

/// The whirlwind hurts what stands under it every WIND_FLYER_ATTACK_TIME.
class WindFlyerSquid : public FlyerSquid
{
public:
    void postPop(int popFlags) override;
    float handleMessage(int kind, int param, float interval) override;
};

/// The sun flyer's falling bomb, drawn through the shadow colours: it darkens what
/// lies under it.
class SunFlyerBombSquid : public MainSquid
{
public:
    void postPop(int popFlags) override;
    int getBaseFrame() override { return -1; }
    void drawExtra(int screenX, int screenY) override;
};

void registerFlyerClasses();
