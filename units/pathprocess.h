/// @file Path processes that walk units across the board: the process with its timed
/// vertices, its kinds by walker, the path record that replays a walk on every peer,
/// and the entry points that start walks.
#pragma once

#include <cstdint>

#include "core/BaseProcess.h"
#include "world/BoardCoord.h"
#include "world/path.h"

class MainSquid;
class MuxletStream;
struct MxPacket;
struct RiftType;

/// The most vertices a walk keeps: a longer path is cut there, and a record that
/// would give more is refused.
inline constexpr int MAX_WALK_VERTICES = MAX_PATH_LENGTH - 1;
/// The longest run one node of the path record carries (5 bits of tiles).
inline constexpr int MAX_NODE_RUN = 31;
/// The most nodes a path record carries: the record and its 24 bytes of fields fit
/// the 2048-byte transmit buffer.
inline constexpr int MAX_PATH_RECORD_NODES = 2000;
/// Place indexes of a squid's numbered places (the dais's bridge places).
inline constexpr int MAX_PLACE_INDEX = 4;

/// A walk of one unit: the path with an arrival time at each vertex, moved along as the
/// game clock runs. A process is held by the kernel while it ticks, so a unit's
/// callback (halt, arrive) that kills it leaves the object alive until the tick ends;
/// after each such call the process looks at isKilled() and returns at once.
class PathProcess : public BaseProcess
{
public:
    PathProcess() = default;

    int writeData(uint8_t* buffer, int capacity, int moving, int arg) override;
    void onKill(int popFlags) override;
    void tick() override;

    /// Computes the path from (sx, sy) to (x, y); answers 1 when one was made.
    virtual int startPath(MainSquid& walker, float x, float y, float sx, float sy);
    /// The end of the walk: the unit's arrive decides (see pathKILL and the others).
    virtual void finishPath();
    /// Asks the unit whether to halt; answers true when the walk stops here (the process
    /// may then be killed).
    bool halt();
    /// Registers the process on the walker with its kind, ending every other process of
    /// that kind on it; answers the pid (0 refused). formSid 0 makes a new form.
    int attach(int walkerSid, int formSid, int popFlags);
    /// Times the path from the start time with the type's speeds; false (reported) for a
    /// type without speeds or an empty path.
    bool beginTimes(const RiftType* type, double startTime);

    /// Where the walk stands at game time t: the position and heading; answers 0 before
    /// the first vertex's time, 1 while walking, 2 at the end.
    int poseAt(double t, BoardCoord& pos, float& heading) const;
    /// Moves the current vertex on to the clock's time (sounds on even vertices) and
    /// gives the pose; answers as poseAt.
    int advance(double t, BoardCoord& pos, float& heading);

    /// Ground walkers only: whether the unit may go on from its tile to pos.
    bool groundCheck(const MainSquid& walker, const BoardCoord& pos);
    /// The unit's copy for this process (null when it is gone).
    MainSquid* walker() const;

    Path path;
    double nextAnimTime = 0.0;
    int32_t currentVert = 0;
    float heading = 0.0f;
    int32_t arrived = 0;
    int32_t geyserTarget = 0;
    int32_t receiverTarget = 0;
    int32_t buildSite = 0;
    int32_t stepAsideCount = 0;
    int32_t placeSid = 0;
    int32_t placeIndex = 0;

protected:
    float stride = 0.0f; ///< tiles walked since the walker's last frame step

    /// The part of a tick shared by the kinds: nothing while arrived or halted, the end
    /// of the path, else the pose at the clock's time. Answers 1 with pos and heading set
    /// when the unit walks on (the caller moves it), 0 when the tick is over.
    int walkStep(MainSquid& walker, BoardCoord& pos, float& newHeading);
    /// walkStep for ground walkers: nothing while the unit falls, and the ground check
    /// of the new position. Answers the walker when it walks on, else null.
    MainSquid* groundStep(BoardCoord& pos, float& newHeading);
    /// Moves the unit to pos without transmitting it (every peer moves its own copy),
    /// showing frame; nothing when neither changed unless forced.
    void moveWalker(MainSquid& walker, const BoardCoord& pos, int frame, bool force = false);
};

/// The kinds: each process type has its own path builder and tick.
class TeleportPathProcess : public PathProcess
{
};
class BalloonPathProcess : public PathProcess
{
public:
    int startPath(MainSquid& walker, float x, float y, float sx, float sy) override;
    void tick() override;
};
class ManaboltPathProcess : public PathProcess
{
public:
    int startPath(MainSquid& walker, float x, float y, float sx, float sy) override;
    void tick() override;
};
class SimpleWalkerPathProcess : public PathProcess
{
public:
    void tick() override;
};
class BulfPathProcess : public PathProcess
{
public:
    void tick() override;
};
/// Dudes, priests and sun walkers: eight walking groups, one per octant.
class OctantPathProcess : public PathProcess
{
public:
    void tick() override;
    void finishPath() override;
};

/// The process type of a walker type; 0 (reported) for a type that does not walk.
int getPathProcessType(int typeNum);
/// Whether the type walks on the ground (every kind but balloons and manabolts).
bool walksOnGround(int typeNum);

/// Starts a walk of the unit to (x, y) (clamped into 0..254): answers the process, or
/// null when no path exists. trim replaces the leading vertices on the unit's tile by
/// its exact position. A running walk of the unit ends first; on the game server the
/// new one inherits its geyser and receiver targets.
PathProcess* startPathProcess(int sid, float x, float y, int trim, int buildSite, int placeSid, int placeIndex);
/// A walk to the nearest point of the target's footprint, else to the middle of one of
/// its edges (up, right, down, left in this order).
PathProcess* startPathProcessToSquid(int sid, int targetSid, int trim, int buildSite);
/// The form sid of the squid's running path process, 0 when it has none.
int findPathProcess(int sid);
/// The path process itself, null when it has none.
PathProcess* getPathProcess(int sid);
void getPathTargets(int sid, int& geyser, int& receiver);
void setPathTargets(int sid, int geyser, int receiver);
int getStepAsideCount(int sid);
/// The time of the last vertex of the unit's running walk (its arrival), 0 without one.
double pathArrivalTime(int sid);

/// The run nodes of a ground path ((length << 3) | direction, runs of at most 31
/// tiles), as the path record carries them; answers the node count, or -1 when more
/// than capacity would be needed.
int encodePathNodes(const Path& path, uint8_t* out, int capacity);
/// Rebuilds a ground path from its first point and nodes: a turn gives the turn point
/// twice (old, then new direction). Answers false when it would exceed maxVertices.
bool decodePathNodes(Path& path, int x, int y, const uint8_t* nodes, int count, int maxVertices);

/// The first vertex's time as the path record carries it: eighths of a second, truncated,
/// kept modulo 2^32 (the game clock's eighths outgrew 32 bits long ago).
int32_t pathRecordTime(double t);
/// The game time a record's field stands for on a peer whose clock reads now: the time
/// of those eighths nearest to now.
double pathRecordStart(int32_t eighths, double now);

/// The path record (packet 48) on a client: taken only from the game server, for a free
/// form sid, a live walking unit, a node count inside the packet and a place index of
/// 4 or less; the game server drops it. A copy of the unit standing on the first tile
/// starts from its exact position there, as the game server's did.
void handlePathUpdatePacket(int transceiverId, MuxletStream* stream, MxPacket* packet);

/// Registers the process factories of the walking kinds.
void registerPathProcessTypes();
