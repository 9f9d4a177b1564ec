/// @file The mana ring around a piece and its markers, and what both displays share:
/// making, moving and ending markers, the ring's radius and the notifications.
#include "pieces/ManaDisplay.h"

#include "core/clock.h"
#include "core/mxassert.h"
#include "display/VFXDraw.h"
#include "display/Renderer.h"
#include "display/playerColors.h"
#include "ui/cursor.h"
#include "world/RiftTypeNumbers.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cmath>

namespace
{

// Keeps a turning ring of marker squids around a piece, growing it to a maximum radius and
// shrinking it away at the end. The process makes its markers in the constructor and destroys them
// in the destructor; in between it holds only their sids and looks each one up again before use.
// Notifications set the ending, hidden and endTime fields, and tick acts on them: it steps the
// radius first, then moves the markers around the piece's present position.
constexpr float MANA_RING_TURN = 1.57f; ///< radians per second of the ring's turn
constexpr float FULL_TURN = 6.28f;

/// The board point of the ring's marker i of n at a radius around a centre.
BoardCoord ringPoint(const BoardCoord& centre, float radius, int i, int n, double at)
{
    // Only the fraction of the second is used, so the ring turns by 1.57, a quarter turn, and then
    // starts again. When n is a multiple of four, each marker's jump back lands where another just
    // stood, and the turn looks unbroken. Example: at 12.5 seconds, marker 2 of 8 stands at 0.785
    // + 1.57 = 2.355 radians.
    const double turn = at - std::floor(at);
    const float angle = static_cast<float>(turn) * MANA_RING_TURN + (FULL_TURN / static_cast<float>(n)) * static_cast<float>(i);
    return BoardCoord(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
}

} // namespace

// --- markers ---------------------------------------------------------------------------

int createDisplayMarker(int typeNum, int frame, int q)
{
    Squid* s = createSquid(typeNum, allocCLIENT);
    MainSquid* m = s ? s->asMainSquid() : nullptr;
    if (!m)
        return 0;
    m->stateFlags |= sfASTRAL;
    if (typeNum == manaType)
        m->stateFlags |= sfOVDRAW; // the marker class draws itself with its shadow
    m->setQ(q);
    m->frame = static_cast<uint8_t>(frame);
    // The point (1, 1) is only a starting place; moveDisplayMarker brings the marker to its real
    // one.
    m->popTo(1.0f, 1.0f, pfCLIENT_POP);
    return m->getSid();
}

MainSquid* liveDisplayMarker(int sid, int typeNum)
{
    // A stored sid can outlast its marker or belong to a squid of another type by now, so both are
    // tested. Sid 0, left by a failed creation, also gives null.
    MainSquid* m = sid && isClientSid(sid) ? getMainSquid(sid) : nullptr;
    if (!m || m->isFree() || m->isDead() || m->getType() != typeNum)
        return nullptr;
    return m;
}

// The marker stays alive outside the world, and a later move brings it back.
void hideDisplayMarker(MainSquid& marker)
{
    if (!marker.isVoid())
        marker.depop(0);
}

void moveDisplayMarker(MainSquid& marker, BoardCoord point, int popFlags, int frame)
{
    hideDisplayMarker(marker);
    // A negative frame keeps the present picture.
    if (frame >= 0)
        marker.frame = static_cast<uint8_t>(frame);
    // A point the board cannot hold leaves the marker out of the world for this frame.
    if (point.validate())
        return;
    marker.popTo(point.x, point.y, popFlags);
}

bool stepDisplayRing(float& radius, float maximum, bool ending, double dt)
{
    // A clock set back (a take-over of the game server's time) moves the ring nowhere.
    dt = std::max(0.0, dt);
    if (ending)
    {
        // Tested before shrinking, so the ring is still shown once at its last small radius; the
        // next call answers false and the caller ends the display.
        if (radius <= RING_END_RADIUS)
            return false;
        radius = std::max(0.0f, radius - RING_SHRINK_SPEED * static_cast<float>(dt));
        return true;
    }
    radius = std::min(maximum, radius + RING_GROW_SPEED * static_cast<float>(dt));
    return true;
}

void ManaMarkerSquid::drawExtra(int screenX, int screenY)
{
    const RiftType* t = getRiftType();
    if (!t->shapes || !q)
        return;
    // The shadow is drawn first so that the picture covers it where they overlap.
    drawShapeRemapped(t->shapes, frame, screenX + MANA_MARKER_SHADOW_OFFSET, screenY + MANA_MARKER_SHADOW_OFFSET,
                      shadowTable);
    ::drawShape(t->shapes, frame, screenX, screenY);
}

void ManaMarkerSquid::draw()
{
    MainSquid::draw();
    if (!q)
        return;
    const RiftType* t = getRiftType();
    DirtyRect r = getTypeFrameRect(typeNum, frame, x, y);
    const int dx = MANA_MARKER_SHADOW_OFFSET - t->hotFootX, dy = MANA_MARKER_SHADOW_OFFSET - t->hotFootY;
    // Marks the shadow's box as well, since the shadow lies shifted from the picture.
    invalidateBox(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy, 0);
}

// --- what both displays share -------------------------------------------------------------

MainSquid* MarkerDisplayProcess::marker(int i) const
{
    return i >= 0 && i < markerCount ? liveDisplayMarker(markers[i], markerType_) : nullptr;
}

// True means that a slot was taken, even if the creation failed and stored 0; marker(i) then
// answers null.
bool MarkerDisplayProcess::addMarker(int frame, int q)
{
    if (markerCount >= MAX_RANGE_MARKERS)
        return false;
    markers[markerCount++] = createDisplayMarker(markerType_, frame, q);
    return true;
}

void MarkerDisplayProcess::destroyMarkers()
{
    for (int i = 0; i < markerCount; ++i)
        if (MainSquid* m = marker(i))
            m->destroySquid(0);
    // With the count at zero, a second call does nothing.
    markerCount = 0;
}

void MarkerDisplayProcess::checkEndTime(double now)
{
    // An endTime of 0 means that no end has been set.
    if (endTime != 0.0 && now > endTime)
        ending = true;
}

void MarkerDisplayProcess::notify(int kind, int value, int)
{
    if (kind == DISPLAY_NOTIFY_END)
        ending = true;
    else if (kind == DISPLAY_NOTIFY_HIDE)
    {
        hidden = value != 0;
        // Markers vanish at once here, but showing them again only clears the flag and waits for
        // the next move.
        if (hidden)
            for (int i = 0; i < markerCount; ++i)
                if (MainSquid* m = marker(i))
                    hideDisplayMarker(*m);
    }
    else
        endTime = frameNow + DISPLAY_LINGER_SECONDS;
}

// --- the mana ring -----------------------------------------------------------------------

ManaDisplayProcess::ManaDisplayProcess(int pieceSid, int formSid) : MarkerDisplayProcess(manaType)
{
    for (int i = 0; i < MANA_MARKERS; ++i)
        addMarker(MANA_MARKER_FRAME, 1);
    initProcess(manaDisplayProcessType, pieceSid, formSid, pfCLIENT_POP);
    // Makes the first tick measure its step from the creation, so the ring starts growing from
    // there.
    lastTick = frameNow;
}

ManaDisplayProcess::~ManaDisplayProcess()
{
    forgetCursorManaProcess(this);
    destroyMarkers();
}

void ManaDisplayProcess::tick()
{
    const double t = frameNow;
    const double dt = t - lastTick;
    checkEndTime(t);
    // Runs for a hidden ring too, so that it can still shrink and end.
    if (!stepDisplayRing(radius, maxRadius, ending, dt))
    {
        kill(pfCLIENT_POP);
        return;
    }
    MainSquid* piece = getParent().asMainSquid();
    if (!hidden && piece)
    {
        const BoardCoord centre = piece->getFootOrigin();
        for (int i = 0; i < markerCount; ++i)
        {
            MainSquid* m = marker(i);
            if (!m)
            {
                // One lost marker ends the whole display; it is not replaced.
                kill(pfCLIENT_POP);
                return;
            }
            moveDisplayMarker(*m, ringPoint(centre, radius, i, markerCount, t), 0);
        }
    }
    lastTick = t;
}

ManaDisplayProcess* createManaDisplay(int pieceSid, int formSid)
{
    MainSquid* piece = getMainSquid(pieceSid);
    // Checked before construction, because the constructor already creates the markers.
    if (!piece || piece->isFree() || piece->isDead())
        return nullptr;
    return new ManaDisplayProcess(pieceSid, formSid);
}

void registerManaDisplayClasses()
{
    // Needed before the first mana marker is created, so that it is built as a ManaMarkerSquid and
    // draws its shadow.
    setSquidFactory(manaType, &buildSquidClass<ManaMarkerSquid>);
}
