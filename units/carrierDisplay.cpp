/// @file What carriers show of themselves on every peer: what a unit carries, shown above
/// it for a moment, and the balloons' shadows on the ground with their depths, and the
/// rain balloon's idle swaying. Only pictures: nothing here changes the game.
#include "units/carrier.h"

#include "core/RegularProcess.h"
#include "net/Player.h"
#include "pieces/ManaDisplay.h"
#include "units/pathprocess.h"
#include "units/priest.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/spot.h"
#include "world/squidTable.h"

namespace
{

constexpr float CARGO_DISPLAY_INTERVAL = 0.2f;
/// Seconds the display lasts: it ends once its tick count passes this over the interval.
constexpr float CARGO_DISPLAY_SECONDS = 1.5f;
/// How far above the unit a held thing and a cargo item show, in tiles.
constexpr float HELD_LIFT = 0.8f, CARGO_LIFT = 1.2f;
/// The rain balloon's idle step.
constexpr int BALLOON_IDLE_EVENT = 3;
constexpr float BALLOON_IDLE_INTERVAL = 0.1f;
/// Draw depths of balloons and their shadows.
constexpr int zoFLYERS = -30, zoFLYER_SHADOWS = -26, LANDED_BALLOON = -21, LANDED_LOW = -20;
constexpr uint8_t spotOCCUPIED = 0x10;
/// Pixels of a tile's height: the altitude is kept in pixels.
constexpr float TILE_PIXEL_HEIGHT = 11.0f;

bool isLive(const Squid& s)
{
    return s.isValid() && !s.isFree() && !s.isDead();
}

/// The first content of the unit with any of the flags, null when none.
const ContentForm* firstContent(int sid, int flags)
{
    ContainedFinder c;
    for (c.firstContent(sid); c.current; c.nextContent())
        if (const ContentForm* f = getContentForm(c.current); f && (f->contentFlags & flags))
            return f;
    return nullptr;
}

/// A client copy of this peer of the type, still the one recorded (a reused sid is not).
MainSquid* liveCopy(int sid, int typeNum)
{
    MainSquid* m = typeNum ? liveDisplayMarker(sid, typeNum) : nullptr;
    return m && m->isAstral() ? m : nullptr;
}

} // namespace

// --- the cargo display -------------------------------------------------------------------

void startCargoDisplay(int sid)
{
    if (sid <= 0 || sid >= numSquids || !isLive(*getSquid(sid)) || handOverCount > 0)
        return;
    auto* unit = dynamic_cast<Carrier*>(getSquid(sid));
    if (!unit || unit->isAbstract() || unit->isAstral() || unit->isForm())
        return;
    if (!unit->findRegularProcess(CARGO_DISPLAY_EVENT))
        new RegularProcess(CARGO_DISPLAY_EVENT, sid, CARGO_DISPLAY_INTERVAL);
}

void Carrier::hideCargoCopy()
{
    if (MainSquid* copy = liveCopy(cargoCopy, cargoCopyType))
        copy->destroySquid(pfCLIENT_POP);
    cargoCopy = 0;
    cargoCopyType = 0;
}

float Carrier::cargoDisplayStep(int tick, float interval)
{
    hideCargoCopy();
    if (interval <= 0.0f || static_cast<float>(tick) > CARGO_DISPLAY_SECONDS / interval)
        return 0.0f;
    const ContentForm* held = firstContent(getSid(), CFF_WHOLE);
    const ContentForm* cargo = firstContent(getSid(), CFF_CARGO);
    if (!held && !cargo)
        return 0.0f;
    // Odd ticks show the held thing, even ones the cargo item, higher up.
    const ContentForm* shown = (tick & 1) ? held : cargo;
    if (shown && shown->contentType > 0 && shown->contentType < numTypes)
    {
        const RiftType& type = *::getType(shown->contentType);
        const int copySid = createDisplayMarker(shown->contentType, type.defaultFrame, shown->q);
        if (MainSquid* copy = copySid ? getMainSquid(copySid) : nullptr)
        {
            copy->owner = owner;
            copy->setQ(shown->q);
            copy->depth = static_cast<int8_t>(depth - 1);
            moveDisplayMarker(*copy, BoardCoord(x, y - ((tick & 1) ? HELD_LIFT : CARGO_LIFT)), pfCLIENT_POP);
            cargoCopy = static_cast<uint16_t>(copySid);
            cargoCopyType = static_cast<uint8_t>(shown->contentType);
        }
    }
    draw();
    return interval;
}

int cargoDisplayCopy(int sid)
{
    auto* unit = sid > 0 && sid < numSquids ? dynamic_cast<Carrier*>(getSquid(sid)) : nullptr;
    return unit ? unit->shownCargoCopy() : 0;
}

int Carrier::shownCargoCopy() const
{
    return liveCopy(cargoCopy, cargoCopyType) ? cargoCopy : 0;
}

// --- balloons -------------------------------------------------------------------------------

void Balloon::postPop(int popFlags)
{
    Carrier::postPop(popFlags);
    // A copy (a shadow itself) shows only what it is given.
    if (isVoid() || isFree() || isDead() || isAstral())
        return;
    const RiftType& type = *getRiftType();
    if (!liveCopy(shadowSid, typeNum) && (type.typeFlags & TYPE_FLAG_SHADOW) && frame < type.numFrames)
        shadowSid = static_cast<uint16_t>(createDisplayMarker(typeNum, type.numFrames + frame, 0));
    placeShadow();
}

void Balloon::placeShadow()
{
    const RiftType& type = *getRiftType();
    const int altitude = graphNum;
    const bool flying = altitude > 0;
    const bool low = !(Spot::get(static_cast<int>(x), static_cast<int>(y)) & spotOCCUPIED);
    depth = static_cast<int8_t>(flying ? zoFLYERS : low ? LANDED_LOW : LANDED_BALLOON);
    MainSquid* shadow = liveCopy(shadowSid, typeNum);
    if (!shadow)
        return;
    // The shadow falls down and to the right of a balloon the higher it flies.
    const float a = static_cast<float>(altitude) / TILE_PIXEL_HEIGHT;
    shadow->depth = static_cast<int8_t>(flying ? zoFLYER_SHADOWS : LANDED_LOW);
    shadow->stateFlags = static_cast<uint8_t>((shadow->stateFlags & ~sfINVISIBLE) | (stateFlags & sfINVISIBLE));
    const int shadowFrame = frame < type.numFrames ? type.numFrames + frame : -1;
    moveDisplayMarker(*shadow, BoardCoord(x + a * 0.5f + 0.1f, y + a - 0.3f), pfCLIENT_POP, shadowFrame);
}

void Balloon::onDestroy(int popFlags)
{
    if (MainSquid* shadow = liveCopy(shadowSid, typeNum))
        shadow->destroySquid(pfCLIENT_POP);
    shadowSid = 0;
    Carrier::onDestroy(popFlags);
}

int Balloon::isSaved()
{
    return frame < getRiftType()->numFrames ? Carrier::isSaved() : 0;
}

int Balloon::shadow() const
{
    return liveCopy(shadowSid, typeNum) ? shadowSid : 0;
}

void RainBalloon::postPop(int popFlags)
{
    Balloon::postPop(popFlags);
    if (!isVoid() && !isAstral() && !isAbstract() && !findRegularProcess(BALLOON_IDLE_EVENT))
        new RegularProcess(BALLOON_IDLE_EVENT, getSid(), BALLOON_IDLE_INTERVAL);
}

float RainBalloon::handleMessage(int kind, int param, float interval)
{
    if (kind != BALLOON_IDLE_EVENT)
        return Balloon::handleMessage(kind, param, interval);
    // It sways only while it waits; a flight shows its own frames.
    if (!findPathProcess(getSid()))
    {
        stepFrame(1, pfANIM_DIRTY);
        placeShadow();
    }
    return interval;
}
