/// @file The base of every effect process: the registry of systems the renderer draws,
/// the box in board pixels each system repaints, and the frame throttle.
#pragma once

#include "core/BaseProcess.h"

struct DrawRecord;

/// A rectangle or point of board pixels (board coordinates times the tile size).
struct PixelBox
{
    float left = 0, top = 0, right = 0, bottom = 0;
};
struct PixelPoint
{
    float x = 0, y = 0;
};

/// Draw depths of effects on the shared depth scale.
inline constexpr int zoEMPLACEMENTS = -20;
inline constexpr int zoMISSILES = -25;

/// Systems with lower ids step every frame; the others on one frame of four.
inline constexpr int UNTHROTTLED_SYSTEMS = 7;
/// The registry grows by this many slots at a time.
inline constexpr int SYSTEM_REGISTRY_STEP = 40;

/// A float truncated toward zero, held within +-PIXEL_LIMIT (NaN gives 0), so that
/// effect coordinates become pixels that a scroll can be subtracted from.
inline constexpr int PIXEL_LIMIT = 1 << 30;
int truncPixel(float value);

/// The squid's position in board pixels at the present tile size (0, 0 for sid 0).
PixelPoint squidPixelPoint(int sid);

/// An effect drawn by the renderer at its squid's place in the draw order. Systems are
/// created with new by their starters and owned by the kernel once they are processes;
/// nothing about them is transmitted and no game decision reads them.
class ParticleSystem : public BaseProcess
{
public:
    /// Registers the system under the lowest free id. With attachToSid not 0 it becomes
    /// a process of processType on that squid (a client form) and takes the squid's
    /// depth; with 0 the caller makes it a process with initProcess. Registration runs
    /// start() inside this constructor, before any subclass exists: effects set
    /// themselves up on their first tick instead.
    ParticleSystem(int attachToSid, int processType);
    ~ParticleSystem() override;

    /// Repaints the last box.
    void onKill(int popFlags) override;
    /// The throttle, then step. Subclasses that override tick are never throttled.
    void tick() override;
    /// Draws the effect; (screenX, screenY) is the attached squid's screen point.
    virtual void draw(int screenX, int screenY) {}
    /// One step of the effect.
    virtual void step() {}

    /// Repaints the old box and the new one, then keeps the new one (board pixels).
    void setBounds(float left, float top, float right, float bottom);
    void setBounds(const PixelBox& b) { setBounds(b.left, b.top, b.right, b.bottom); }
    const PixelBox& getBounds() const { return box_; }
    /// The box in tiles.
    PixelBox getBoundsInTiles() const;
    /// The slot in the registry.
    int getId() const { return id_; }

    int depth = 0; ///< draw order: lower is nearer the viewer

private:
    PixelBox box_;
    int id_ = -1;
};

/// The starter's last word on a new system: answers it while it runs as a process, and
/// null when it does not (a system that never became one is deleted here; one the
/// kernel refused or that ended at once is deleted by the kernel).
template <class T>
T* keepIfRunning(T* system)
{
    if (!system || system->isKilled())
        return nullptr;
    if (system->getPid() == 0)
    {
        delete system;
        return nullptr;
    }
    return system;
}

/// Draw records (kind DK_SYSTEM) of the live systems whose box overlaps the board
/// rectangle (tiles) strictly, in registry order, at most max; answers how many.
int collectVisibleSystems(float left, float top, float right, float bottom, DrawRecord* out, int max);
/// Draws one system at its squid's screen position.
void drawSystemRecord(ParticleSystem* system);
/// Whether a box of board pixels meets the view shrunk by margin pixels on every side.
bool isWorldBoxVisible(float left, float top, float right, float bottom, int margin);

/// Slots of the registry, free ones included, and the system of a slot (null when the
/// slot is free or outside the registry).
int particleSystemSlots();
ParticleSystem* particleSystemAt(int id);
