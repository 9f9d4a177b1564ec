/// @file Flares and one-shot animations: spawning them under the guard, and the answers
/// that animate them.
#include "display/effectSquids.h"

#include "core/Kernel.h"
#include "core/RegularProcess.h"
#include "core/battleLogin.h"
#include "core/random.h"
#include "display/ShapeTable.h"
#include "display/sound.h"
#include "world/RiftTypeTable.h"
#include "world/squidTable.h"
#include "world/template.h"

#include <cmath>

namespace
{

/// The orientation whose index plays the power-up sound at its middle frame.
constexpr int POWERUP_ORIENTATION = 1;
/// Keeps the depth the squid takes from its type.
constexpr int NO_DEPTH_CHANGE = -1000;

struct Orientation
{
    int first = 0;
    int count = 0;
};

/// The frames of an orientation of a type; none for an index outside 'A'..'P' or an
/// orientation without frames.
Orientation orientationOf(const RiftType& type, int index)
{
    if (index < 0 || index >= numOrientationLetters || type.firstFrameOf[index] < 0)
        return {};
    return {type.firstFrameOf[index], type.frameCountOf[index]};
}

/// A client squid of the type put into the world at the clamped point with a frame,
/// or null when the table has no sid left.
MainSquid* createEffectSquid(int typeNum, float x, float y, int frame, int depth, bool astral)
{
    Squid* s = createSquid(typeNum, allocCLIENT);
    MainSquid* m = s ? s->asMainSquid() : nullptr;
    if (!m)
    {
        if (s)
            s->destroySquid(0);
        return nullptr;
    }
    m->frame = uint8_t(frame);
    m->setQ(0);
    if (depth != NO_DEPTH_CHANGE)
        m->depth = int8_t(depth);
    if (astral)
        m->stateFlags |= sfASTRAL;
    BoardCoord at(x, y);
    at.clampToBoard();
    m->popTo(at.x, at.y, 0);
    return m;
}

} // namespace

bool effectSquidsSuppressed()
{
    return isLoginWaitRunning() || templateReadDepth != 0;
}

void spawnFlares(int sourceSid, int count, int kind, int typeNum, int orientation)
{
    if (effectSquidsSuppressed())
        return;
    const MainSquid* source = getMainSquid(sourceSid);
    if (!source || source->isFree())
        return;
    const RiftType& own = *getType(typeNum);
    const int depth = source->depth - 1;
    // From the picture's top-left corner toward the squid's position; carriers stand
    // a little lower and to the right of their pictures.
    float loX = 0, loY = 0;
    if (source->getGenus() & (gWALKER | gBALLOON))
        loX = -0.7f, loY = -0.1f;
    FrameHeader header;
    if (!source->getRiftType()->getFrameHeader(source->getFrame(), header))
        header = FrameHeader{};
    int processes = countProcesses();
    for (int i = 0; i < count && processes <= MAX_PROCESSES_FOR_EFFECTS; ++i)
    {
        const float x = source->x - randomFloat(loX, float(header.hx) / 16 + loX);
        const float y = source->y - randomFloat(loY, float(header.hy) / 11 + loY);
        MainSquid* flare = createEffectSquid(typeNum, x, y, orientationOf(own, orientation).first, depth, true);
        // A full table: the rest could not be made either.
        if (!flare)
            break;
        new RegularProcess(kind, flare->getSid(), randomFloat(0, 0.07f) + 0.05f);
        ++processes;
    }
}

void spawnFlaresDefault(int sourceSid, int count, int kind)
{
    spawnFlares(sourceSid, count, kind, flareType, 0);
}

void spawnAnim(float x, float y, int orientation, float secondsPerFrame)
{
    if (effectSquidsSuppressed() || countProcesses() > MAX_PROCESSES_FOR_EFFECTS)
        return;
    const Orientation o = orientationOf(*getType(animType), orientation);
    if (MainSquid* anim = createEffectSquid(animType, x, y, o.first, NO_DEPTH_CHANGE, false))
        new RegularProcess(orientation, anim->getSid(), secondsPerFrame);
}

void spawnAnimAtSquid(int sid, int orientation, float secondsPerFrame)
{
    const MainSquid* s = getMainSquid(sid);
    if (!s)
        return;
    spawnAnim(s->x - float(s->getRiftType()->footX) * 0.5f, s->y, orientation, secondsPerFrame);
}

float FlareSquid::handleMessage(int kind, int count, float interval)
{
    const Orientation o = orientationOf(*getRiftType(), getOrientationIndex());
    if (count == 0)
        interval = randomFloat(0.05f, 0.13f);
    if (kind > 1 && count == o.count - 1)
    {
        // Too many processes: this flare stays on its last frame and the chain ends.
        if (countProcesses() > MAX_PROCESSES_FOR_EFFECTS)
            return 0.0f;
        const float nx = std::trunc(x + 0.5f) + randomFloat(-0.4f, 0.4f);
        const float ny = std::trunc(y + 0.5f) + randomFloat(-0.4f, 0.4f);
        if (MainSquid* next = createEffectSquid(typeNum, nx, ny, o.first, NO_DEPTH_CHANGE, false))
            new RegularProcess(kind - 1, next->getSid(), 0.0f);
    }
    if (count >= o.count)
    {
        draw();
        destroySquid(0);
        return -1.0f;
    }
    setFrame(o.first + count, 0);
    if (count == o.count / 2 && getOrientationIndex() == POWERUP_ORIENTATION)
        playSoundAt(x, y, "powerup.wav");
    return interval;
}

float AnimSquid::handleMessage(int orientation, int count, float interval)
{
    const Orientation o = orientationOf(*getRiftType(), orientation);
    if (count < 0 || count >= o.count)
    {
        destroySquid(0);
        return -1.0f;
    }
    setFrame(o.first + count, 0);
    return interval;
}

namespace
{

Squid* buildInfluenceIcon(void* slot, int typeNum, int sid)
{
    Squid* s = buildSquidClass<InfluenceIcon>(slot, typeNum, sid);
    // Drawn by drawExtra on its shadow, not as a plain frame.
    s->stateFlags |= sfOVDRAW;
    return s;
}

} // namespace

void registerEffectSquidClasses()
{
    setSquidFactory(flareType, &buildSquidClass<FlareSquid>);
    setSquidFactory(animType, &buildSquidClass<AnimSquid>);
    setSquidFactory(manaboltType, &buildInfluenceIcon);
}
