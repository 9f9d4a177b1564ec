/// @file The gun process of every archer and cannon: its states from searching to the
/// released shot, the game server's choice of targets, and the reach rules that the
/// target search and the range display share.
#pragma once

#include "core/BaseProcess.h"
#include "pieces/processData.h"
#include "pieces/processRecords.h"
#include "world/BoardCoord.h"

#include <cstdint>

/// Whether a cannon of the type facing direction `facing` fires along direction d
/// (0, 2, 4 or 6): rain and thunder cannons only along their facing, others along all
/// four sides; odd directions never.
bool cannonFiresToward(int typeNum, int facing, int direction);

/// A compass arc: its two ends in degrees, each in [0, 360).
struct FiringArc
{
    int first = 0;
    int second = 0;

    /// Whether a compass angle lies in the arc; an arc wider than 180 degrees between
    /// its ordered ends is the one that wraps through north.
    bool contains(float angle) const;
};

/// The wind archer's arc facing a direction 0..7: direction x 45 degrees plus and
/// minus 30.
FiringArc windArcherArc(int direction);

/// Where a cannon of the type at pos fires along direction d from: pos moved by the
/// secondary point of the first frame of the type's orientation for d, less the type's
/// shape offset (pixels at the view's tile size).
BoardCoord cannonMuzzle(int typeNum, const BoardCoord& pos, int direction);

/// A gun at a place, as the target tests see it.
struct ShotQuery
{
    BoardCoord pos;        ///< the gun's position
    BoardCoord footOrigin; ///< pos less half the type's footprint
    int typeNum = 0;
    int direction = 0; ///< 0..7, 0 north, clockwise
    int owner = 0;
    int frame = 0; ///< the gun's frame (the sun cannon's facing)

    /// The query of a hypothetical gun of the type at (x, y).
    static ShotQuery at(float x, float y, int typeNum, int direction, int owner, int frame);
    /// The query of a gun squid as it stands.
    static ShotQuery of(int gunSid);
};

/// The cannon's line of fire along d: the rectangle from its muzzle out to its range
/// (far end clamped to the board), snapped out to whole tiles when thinner than two;
/// the invalid rectangle (meeting nothing) for a direction the cannon does not fire.
BoardRect cannonLineOfFire(const ShotQuery& query, int direction);
/// The target filter of every search: hit points, a server sid, an enemy (unless
/// shootMyFriends), visible and real, a priest above 1 hit point, not on the gun's own
/// position, and within the reach of the gun's group.
bool isValidTarget(const ShotQuery& query, int sid);
/// The target a gun of the type at (x, y) facing direction would choose, or 0.
int findTarget(float x, float y, int typeNum, int direction, int playerId);
/// The nearest valid target of a hypothetical gun that is not a walker or carrier
/// busy elsewhere, or 0 (the computer players' question).
int findNearestTarget(float x, float y, int typeNum, int playerId);
/// Appends to sids (at most capacity, count in *count) the enemy guns of playerId
/// whose present shot a blocker at (x, y) would stop.
void findThreateningGuns(int playerId, float x, float y, int* sids, int capacity, int* count);
/// On the game server: every gun a new blocker would stop turns on the blocker.
void drawFireToBlocker(int blockerSid);
/// The archer's score of a target: the squared distance from the foot origin to the
/// target's facing edge, plus 1000 for a target that does not fly.
float archerScore(const BoardCoord& footOrigin, int sid);

/// The largest cannon range plus 10 tiles and the largest archer range plus 3, of
/// the types as they stand.
float maxCannonReach();
float maxArcherReach();

/// Set by the tutorial while it holds the guns: no gun acts.
extern int tutorialHoldsGuns;

/// The console command "shootmyfriends" ("smf"): 1 (the default) or 0.
int consoleShootMyFriends(const char* rest);

/// The gun's replicated process: chosen and dropped targets come from the game server,
/// every peer turns and fires through the local animations.
class GunProcess : public GunProcessData, public BaseProcess
{
public:
    static constexpr const char* RECORD_NAME = "MxGunData";

    enum State
    {
        NEW = 0,
        SEARCHING,
        ACQUIRED,
        TURNING,
        AIMED,
        READY,
        FIRING,
        RELEASED
    };

    /// The game server's process of a gun squid; registers and sends the first record.
    explicit GunProcess(int gunSid);
    /// A client's copy, filled from a record before it registers.
    GunProcess(ProcessRecordTag, int attachSid);

    int writeData(uint8_t* buffer, int capacity, int moving, int full) override;
    void start() override;
    void tick() override;
    void notify(int kind, int a, int b) override;
    /// After a shot: fire again at a target still good, else (game server) search.
    virtual void reload();

    /// Game server: watches and aims at sid, sends the change.
    void setTarget(int sid);
    /// Game server (nothing elsewhere): forgets the target, with resetState searching again.
    void clearTarget(bool resetState);

    double timer() const { return field<TIMER>(); }
    int target() const { return field<TARGET>(); }
    int state() const { return field<STATE>(); }
    int group() const { return field<GROUP>(); }

protected:
    void onFieldsChanged(int flags, bool before) override;

private:
    void setState(int s) { setField<STATE>(s); }
    void dropWatch();
};

/// The gun process held by the process form formSid, or null.
GunProcess* gunProcessOfForm(int formSid);
/// The gun process attached to a gun squid, or null.
GunProcess* gunProcessOfGun(int gunSid);
/// The handler of record 58 on a client.
void handleGunRecord(int transceiverId, class MuxletStream* stream, struct MxPacket* packet);
