/// @file The gun squid classes: the gun process each gets on the game server when it
/// is created, the wind archer's facing, the drawing of the thunder cannon and the sun
/// archer, and the spinning missiles.
#include "pieces/gunSquids.h"

#include "core/InputEvent.h"
#include "core/RegularProcess.h"
#include "core/commands.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "display/Renderer.h"
#include "display/ShapeTable.h"
#include "pieces/GunProcess.h"
#include "pieces/gunAnims.h"
#include "world/RiftTypeNumbers.h"
#include "world/squidTable.h"
#include "world/template.h"

#include <algorithm>

namespace
{

constexpr int SPIN_EVENT = 6710;       ///< the regular process's event code of a spinning missile
constexpr float SPIN_INTERVAL = 0.05f; ///< seconds per frame
constexpr int FRAMES_PER_HEADING = 5;
constexpr float TILE_PIXELS_X = 16.0f;

/// The gun process of a new gun on the game server. A gun of this machine alone (a
/// client sid or pop) is reported unless a fort is loading. A gun laid through the lay
/// record pops without its own transmission, which is the normal way here.
void startGunProcess(Unit& gun, int popFlags, bool allowedQuietly)
{
    if (!boss || gun.isAbstract())
        return;
    if ((popFlags & pfCLIENT_POP) || gun.isClientSid())
        MX_ASSERT_TEXT(allowedQuietly, "a gun created outside the transmission");
    new GunProcess(gun.getSid());
}

/// The pixel offset of a frame's secondary point, scaled as the view draws it.
void frameOffset(const RiftType* t, int frame, float& dx, float& dy)
{
    FrameHeader h;
    dx = dy = 0.0f;
    if (t->getFrameHeader(frame, h))
    {
        dx = h.wx;
        dy = h.wy;
    }
}

} // namespace

int windArcherQuarter(int frame)
{
    const int heading = windArcherHeadings[std::clamp(frame / FRAMES_PER_HEADING, 0, WIND_ARCHER_HEADINGS - 1)];
    if (heading < 45)
        return 0;
    if (heading < 135)
        return 1;
    if (heading < 225)
        return 2;
    if (heading < 315)
        return 3;
    return 0;
}

int nextSpinFrame(int frame, int numFrames, int orientations)
{
    const int n = orientations > 0 && numFrames / orientations > 0 ? numFrames / orientations : std::max(1, numFrames);
    return frame - frame % n + (frame + 1) % n;
}

void GunSquid::postPop(int popFlags)
{
    if (popFlags & pfCREATE)
        startGunProcess(*this, popFlags, templateReadDepth > 0);
    if (getTypeFlags() & TYPE_FLAG_SAVE_QA)
    {
        if (templateReadDepth > 0)
            frame = static_cast<uint8_t>(q & 0xFF);
        q = frame;
    }
    Unit::postPop(popFlags);
}

void ThunderCannonSquid::postPop(int popFlags)
{
    stateFlags |= sfOVDRAW;
    GunSquid::postPop(popFlags);
}

int ThunderCannonSquid::getBaseFrame()
{
    const int letter = getOrientation() - 'A';
    const RiftType* t = getRiftType();
    if (letter < 0 || letter >= numOrientationLetters || t->firstFrameOf[letter] < 0)
        return frame;
    return t->firstFrameOf[letter];
}

void ThunderCannonSquid::drawExtra(int screenX, int screenY)
{
    drawTypeFrame(screenX, screenY, getRiftType(), frame);
}

void WindArcherSquid::postPop(int popFlags)
{
    if (popFlags & pfSTATUS_MASK)
    {
        graphNum = static_cast<uint8_t>(windArcherQuarter(frame));
        if (popFlags & pfCREATE)
            startGunProcess(*this, popFlags, true);
    }
    Unit::postPop(popFlags);
}

float WindArcherSquid::getHeading()
{
    const RiftType* t = getRiftType();
    if (t->orientations <= 0 || t->numFrames <= 0)
        return 0.0f;
    const int index = frame * t->orientations / t->numFrames;
    return 360.0f / static_cast<float>(t->orientations) * static_cast<float>(index);
}

void ThunderArcherSquid::postPop(int popFlags)
{
    if (popFlags & pfCREATE)
        startGunProcess(*this, popFlags, true);
    Unit::postPop(popFlags);
}

void SunArcherSquid::postPop(int popFlags)
{
    stateFlags |= sfOVDRAW;
    if ((popFlags & pfCREATE) && boss && !isAbstract())
        postCommand(cmdPieceDropped, getSid(), 0);
    if (popFlags & pfCREATE)
        startGunProcess(*this, popFlags, inFortMode);
    Unit::postPop(popFlags);
}

void SunArcherSquid::getLocation(BoardCoord& out)
{
    const RiftType* t = getRiftType();
    float bx = 0, by = 0, cx = 0, cy = 0;
    frameOffset(t, t->baseFrame, bx, by);
    frameOffset(t, frame, cx, cy);
    out = getPos();
    out.addPixelOffset(bx + cx, by + cy);
}

void SunArcherSquid::drawExtra(int screenX, int screenY)
{
    const RiftType* t = getRiftType();
    if (frame == t->baseFrame)
        return;
    drawTypeFrame(screenX, screenY, t, frame);
    if (q & 1)
        return;
    float dx = 0, dy = 0;
    frameOffset(t, frame, dx, dy);
    const float scale = rendererTileWidth() / TILE_PIXELS_X;
    drawTypeFrame(screenX + static_cast<int>(dx * scale), screenY + static_cast<int>(dy * scale), ::getType(sunDiscType), 0);
}

void SpinningMissileSquid::postPop(int popFlags)
{
    if (popFlags & pfSTATUS_MASK)
        new RegularProcess(SPIN_EVENT, getSid(), SPIN_INTERVAL);
    MainSquid::postPop(popFlags);
}

float SpinningMissileSquid::handleMessage(int kind, int param, float interval)
{
    if (kind != SPIN_EVENT)
        return MainSquid::handleMessage(kind, param, interval);
    const RiftType* t = getRiftType();
    setFrame(nextSpinFrame(frame, t->numFrames, t->orientations), pfANIM_DIRTY);
    return SPIN_INTERVAL;
}

void registerGunClasses()
{
    setSquidFactory(sunCannonType, &buildSquidClass<GunSquid>);
    setSquidFactory(rainCannonType, &buildSquidClass<GunSquid>);
    setSquidFactory(thunderCannonType, &buildSquidClass<ThunderCannonSquid>);
    setSquidFactory(windArcherType, &buildSquidClass<WindArcherSquid>);
    setSquidFactory(thunderArcherType, &buildSquidClass<ThunderArcherSquid>);
    setSquidFactory(sunArcherType, &buildSquidClass<SunArcherSquid>);
    setSquidFactory(sunDiscType, &buildSquidClass<SpinningMissileSquid>);
    setSquidFactory(thunderCannonMissileType, &buildSquidClass<SpinningMissileSquid>);
}
