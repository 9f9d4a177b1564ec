/// @file The two displays around a selected or carried piece: the turning ring of mana
/// markers, and the range markers of guns, aviaries, fences and bombs. Both run on this
/// peer only: their markers take client sids and never travel.
#pragma once

#include "core/BaseProcess.h"
#include "world/MainSquid.h"

#include <cstdint>

/// Notification kinds of both displays (any other kind ends the display in 3 s).
inline constexpr int DISPLAY_NOTIFY_HIDE = 1;
inline constexpr int DISPLAY_NOTIFY_END = 3;
/// Seconds a display lives after any other notification.
inline constexpr double DISPLAY_LINGER_SECONDS = 3.0;

/// Ring speeds in tiles per second, and the ring's end.
inline constexpr float RING_GROW_SPEED = 15.0f;
inline constexpr float RING_SHRINK_SPEED = 30.0f;
inline constexpr float RING_END_RADIUS = 0.1f;
/// The mana ring's largest radius in tiles.
inline constexpr float MANA_RING_RADIUS = 22.0f;
/// Markers of the mana ring, and the room of a display.
inline constexpr int MANA_MARKERS = 8;
inline constexpr int MAX_RANGE_MARKERS = 100;
/// The ring of a range display and the frame of a mana marker (the "W" picture).
inline constexpr int RANGE_RING_MARKERS = 8;
inline constexpr int MANA_MARKER_FRAME = 4;
/// A marker's shadow lies this many pixels right of and below it.
inline constexpr int MANA_MARKER_SHADOW_OFFSET = 10;

/// The mana markers: a marker whose q is set draws a shadow of itself first.
class ManaMarkerSquid : public MainSquid
{
public:
    int getBaseFrame() override { return q ? -1 : frame; }
    void drawExtra(int screenX, int screenY) override;
    void draw() override;
};

/// What both displays share: their markers of one type and the notifications that hide,
/// show and end them.
class MarkerDisplayProcess : public BaseProcess
{
public:
    /// Kind 3 ends the display; kind 1 hides the markers (value non-zero, taking them out
    /// of the world) or shows them again; any other kind ends it 3 s later.
    void notify(int kind, int value, int unused) override;

    int markers[MAX_RANGE_MARKERS] = {};
    int markerCount = 0;
    bool hidden = false;
    bool ending = false;
    double endTime = 0.0; ///< 0: none
    double lastTick = 0.0;

protected:
    explicit MarkerDisplayProcess(int markerType) : markerType_(markerType) {}
    /// A marker of the display still in the table, or null.
    MainSquid* marker(int i) const;
    /// Adds a marker; false when the display has no room for it.
    bool addMarker(int frame, int q);
    /// Destroys the markers that still stand (the derived destructors call it).
    void destroyMarkers();
    /// A passed end time makes the display end.
    void checkEndTime(double now);

private:
    int markerType_;
};

/// The turning ring of eight mana markers around a piece: it grows to 22 tiles and
/// shrinks away when told to end.
class ManaDisplayProcess : public MarkerDisplayProcess
{
public:
    ManaDisplayProcess(int pieceSid, int formSid);
    ~ManaDisplayProcess() override;
    void tick() override;

    float radius = 0.0f;
    float maxRadius = MANA_RING_RADIUS;
};

/// Range markers: walking out from the muzzle along the sides a cannon or fence covers
/// (mode 0), or a ring at the range of an archer, aviary or bomb (mode 1), the wind
/// archer's ring pulled in outside its firing arc.
class RangeDisplayProcess : public MarkerDisplayProcess
{
public:
    enum Mode : int
    {
        SIDES = 0,
        RING = 1,
    };

    RangeDisplayProcess(int pieceSid, int formSid);
    ~RangeDisplayProcess() override;
    void tick() override;

    int mode = RING;
    bool fence = false;
    int markersPerSide = 0;
    float range = 0.0f;
    float speed = 5.0f;
    float radius = 0.0f;
    float ringStep = 15.0f;
    bool sideOpen[4] = {};
    double startTime = 0.0;
    bool archerArc = false; ///< a wind archer: markers outside the arc are pulled in
    int arcFirst = 0, arcSecond = 0;
    float arcHalfWidth = 0.0f;
    bool bomb = false;

private:
    void tickSides(MainSquid& piece);
    void tickRing(MainSquid& piece, double dt);
    /// Ends the display; a ghost on the pointer lets the pointer forget it.
    void end(MainSquid* piece);
};

/// Markers of both displays: a squid of the type with a client sid, astral, with the q
/// word and frame given, waiting at tile (1, 1); 0 when no sid is left.
int createDisplayMarker(int typeNum, int frame, int q);
/// The marker squid of a sid while it still is one of that type (a reused sid is not).
MainSquid* liveDisplayMarker(int sid, int typeNum);
/// Out of the world, then back at the point with a new frame (-1 keeps it); a point
/// off the board leaves it out.
void moveDisplayMarker(MainSquid& marker, BoardCoord point, int popFlags, int frame = -1);
void hideDisplayMarker(MainSquid& marker);
/// One step of a ring's radius over dt seconds toward maximum, or down toward its end
/// while ending; answers false once an ending ring has shrunk away.
bool stepDisplayRing(float& radius, float maximum, bool ending, double dt);

/// Starts a display for a piece (formSid: a form to take over, 0 for a new one);
/// answers the process, null when the piece is no world squid.
ManaDisplayProcess* createManaDisplay(int pieceSid, int formSid);
RangeDisplayProcess* createRangeDisplay(int pieceSid, int formSid);
/// Types that show a range display: archers, cannons, aviaries, fences and bombs.
bool hasRangeDisplay(int typeNum);

/// Registers the class of the mana markers; once after the types are read.
void registerManaDisplayClasses();
