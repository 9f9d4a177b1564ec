/// @file The island animator of the meta display: a camera with a fixed tilt that
/// projects points with a height onto the board, a point mover that steers in the
/// plane and accelerates in height, the process that flies one island in or out, the
/// process that moves the camera's height, and the operations the meta display calls.
#pragma once

#include "core/BaseProcess.h"
#include "display/Image.h"

#include <cstdint>

/// The camera: its tilt, its height (0 at rest) and the count of camera animations
/// that run.
class Camera3D
{
public:
    Camera3D();

    void setTilt(float angle);
    void setHeight(float h) { height = h; }
    /// Raised for the life of every camera animation; a count that would wrap is
    /// reported and kept.
    void beginAnimating();
    void endAnimating();
    /// The parallax divisor of the camera's height: 1 from height 20 up, else
    /// trunc((20 - height) * sinTilt + 1).
    int zoomFactor() const;

    /// A point with a height, projected: the board point it shows at, whether it is
    /// behind the camera (then scale 0), and how much larger it shows.
    struct Projection
    {
        float x = 0, y = 0;
        bool clipped = false;
        float scale = 0;
    };
    /// Scales about the x of the view's centre and the y of the screen's centre by
    /// 1 / (1 + (pointHeight - height) * sinTilt), after moving the point by
    /// (pointHeight - height) * cosTilt in y; clipped when that divisor is 0 or less.
    Projection project(float x, float y, float pointHeight) const;

    float sinTilt = 0, cosTilt = 0;
    float height = 0;
    uint32_t animating = 0;
};

extern Camera3D metaCamera;

/// Requests of the meta display, counted up here and read and reset by its reader:
/// a camera step was taken (lay the view out again), a camera animation ended (build
/// the display again).
extern int metaViewChanged;
extern int metaRebuild;

/// Modes of Body3D::moveTo (bits).
inline constexpr int BODY_MOVE_XY = 4;
inline constexpr int BODY_MOVE_HEIGHT = 8;
inline constexpr int BODY_FOLLOW_CAMERA = 16; ///< the height is the camera's height
/// Rest bits of Body3D::flags.
inline constexpr int BODY_XY_AT_REST = 1 << 30;
inline constexpr int BODY_HEIGHT_AT_REST = 1 << 29;

/// A moving point: steered towards its target in the plane (a pull of 4 against a
/// drag of 2 along the motion, at most 8 tiles a second, snapping once within 2/11 of
/// a tile) and moved in height at a constant acceleration of 0.5, in fixed sub-steps
/// of 1/30 s of game time.
class Body3D
{
public:
    Body3D();
    /// At rest in both, with no speed.
    void init();
    /// Target and current point both.
    void setPosition(float px, float py, float pHeight);
    /// A new target for the parts the mode names; the time of the last step is now.
    void moveTo(float px, float py, float pHeight, int mode);
    /// Takes the sub-steps that fit into the game time since the last one (what is
    /// left carries over); answers whether it took one.
    bool step();
    bool isAtRest() const
    {
        return (flags & (BODY_XY_AT_REST | BODY_HEIGHT_AT_REST)) ==
               (BODY_XY_AT_REST | BODY_HEIGHT_AT_REST);
    }

    float targetX = 0, targetY = 0, targetHeight = 0;
    float x = 0, y = 0, height = 0;
    int flags = 0;
    float acceleration = 16.0f, maxSpeed = 8.0f, divisor = 4.0f, brake = 8.0f;
    float ax = 0, ay = 0;
    float heightAcceleration = 0;
    float vx = 0, vy = 0, vHeight = 0;
    float heightSpeed = 0;
    double last = 0;
    int calls = 0;
};

/// Flies one battleIsland or playerIsland squid: writes its projection into the
/// squid's r and hitPoints words, its depth and the Astral flag, and shows its gumps
/// only while it is at its natural size and in view.
class IslandAnimator : public BaseProcess
{
public:
    /// Bits of flags.
    static constexpr int REMOVE = 0x1;  ///< the island is destroyed when it arrives
    static constexpr int CLIPPED = 0x2; ///< the last projection was behind the camera
    static constexpr int SCALED = 0x4;  ///< the last projection was not at natural size

    /// For a valid island squid only (the operations below check it).
    IslandAnimator(int sid, float startHeight, bool remove);

    void start() override;
    void tick() override;

    /// Marks the island for removal; once marked it stays marked.
    void setRemove(bool on);
    bool isRemoving() const { return (flags & REMOVE) != 0; }

    Body3D body;
    int finalDepth = 0;
    int flags = 0;
    Image picture; ///< the island's picture, for the display while it is removed

private:
    void setGumpsShown(bool shown);
    static void killGumps(int sid);
};

/// Moves the camera's height; ends the camera's animation when it is destroyed.
class CameraAnimator : public BaseProcess
{
public:
    /// Registered with the anchor squid (none: never registered, the caller deletes it).
    CameraAnimator(float startHeight, float endHeight, int anchorSid);
    ~CameraAnimator() override;
    void tick() override;

    Body3D body;
};

/// An island of the meta display and the point it goes to.
struct IslandTarget
{
    int sid = 0;
    float x = 0, y = 0;
};

/// Island animations. Each island has one animator at a time: a later request
/// retargets it (its start height and removal choice count only for a new one, but a
/// removal still applies). A sid that is no battleIsland or playerIsland is reported
/// and changes nothing. The answer is the animator, or null.
IslandAnimator* placeIslandAnimator(const IslandTarget& entry);
/// Rises away to height 12 and is destroyed there.
IslandAnimator* raiseIslandOut(int sid);
/// Comes up from height -12 to land at depth; followCamera keeps its height at the
/// camera's until both reach 0.
IslandAnimator* riseIslandIn(int sid, int depth, bool followCamera);
/// Sinks towards the viewer to height -12 and is destroyed there.
IslandAnimator* sinkIslandOut(int sid);
/// Drops from height 12 to land at depth.
IslandAnimator* dropIslandIn(int sid, int depth);

/// Moves the camera's height from startHeight (a new animation) or from where it is
/// (one that runs) to endHeight, attached to the local player's squid (the meta squid
/// in metamap mode); nothing without one.
void animateCamera(float startHeight, float endHeight);
/// animateCamera(-12, 0).
void raiseCamera();
