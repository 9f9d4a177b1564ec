/// @file The processes of the meta display's animations: one island flown in or out
/// through the camera's projection, and the camera's own height; and the operations
/// that start or retarget them.
#include "display/animator3d.h"

#include "core/Kernel.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "display/Renderer.h"
#include "net/Player.h"
#include "net/metaDisplay.h"
#include "ui/Gump.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/forms.h"
#include "world/squidTable.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr float OUT_HEIGHT = 12.0f;
/// Depths an island takes while it rises away, and once it sinks out of sight.
constexpr int FALLING_DEPTH = 30;
constexpr int RISING_DEPTH = -31;
/// Projections within this of natural size show the island's gumps.
constexpr float NATURAL_LOW = 0.9f, NATURAL_HIGH = 1.1f;
/// hitPoints bits: the scale's integer part, then the clipped and removal marks.
constexpr int SCALE_INTEGER_MASK = 0x3FFF;
constexpr int CLIPPED_BIT = 0x4000;
constexpr int REMOVING_BIT = 0x8000;
/// The board's inside, where a squid may be put.
constexpr float BOARD_INSIDE_LOW = 0.01f, BOARD_INSIDE_HIGH = 255.99f;
/// The largest 16.16 scale the two words hold.
constexpr double MAX_FIXED_SCALE = double((SCALE_INTEGER_MASK + 1) << 16) - 1.0;

bool isIslandType(int type)
{
    return type == battleIslandType || type == playerIslandType;
}

MainSquid* islandSquid(int sid)
{
    if (sid <= 0 || sid >= numSquids)
        return nullptr;
    Squid* s = getSquid(sid);
    return s->isFree() || s->isDead() ? nullptr : s->asMainSquid();
}

/// The handles (table slots) of the gumps attached to a squid, read before any of them
/// goes: killing a gump takes its form out of the list.
std::vector<int> attachedGumps(int sid)
{
    std::vector<int> handles;
    int guard = 0;
    for (int c = getSquid(sid)->getHead(); c != 0 && guard < numSquids;
         c = getSquid(c)->getNext(), ++guard)
        if (GumpForm* form = getGumpForm(c); form && form->handle)
            handles.push_back(form->handle);
    return handles;
}

void setScaleWords(MainSquid& s, float scale, bool clipped, bool removing)
{
    const auto fixed = int64_t(std::clamp(double(scale) * 65536.0, 0.0, MAX_FIXED_SCALE));
    s.r = int16_t(uint16_t(fixed & 0xFFFF));
    s.hitPoints = int16_t(uint16_t((int(fixed >> 16) & SCALE_INTEGER_MASK) |
                                   (clipped ? CLIPPED_BIT : 0) | (removing ? REMOVING_BIT : 0)));
}

template <class Process> Process* attachedProcess(int processType, int sid)
{
    int iterator = 1;
    for (int pid = findNextProcessOfType(processType, iterator); pid >= 0;
         pid = findNextProcessOfType(processType, iterator))
    {
        BaseProcess* p = getProcess(pid);
        if (p && !p->isKilled() && p->attachToSid == sid)
            return static_cast<Process*>(p);
    }
    return nullptr;
}

/// The island's animator, or a new one starting at startHeight.
IslandAnimator* findOrCreate(int sid, float startHeight, bool remove)
{
    MainSquid* s = islandSquid(sid);
    if (!MX_ASSERT_TEXT(s != nullptr, "s.isValid()") ||
        !MX_ASSERT_TEXT(isIslandType(s->getType()),
                        "s.getType() == battleIslandType || s.getType() == playerIslandType"))
        return nullptr;
    if (auto* a = attachedProcess<IslandAnimator>(islandAnimatorProcessType, sid))
        return a;
    auto* a = new IslandAnimator(sid, startHeight, remove);
    return a->getPid() && !a->isKilled() ? a : nullptr;
}

IslandAnimator* animate(int sid, float startHeight, bool remove, float targetHeight, int mode,
                        int depth, float targetX = 0.0f, float targetY = 0.0f)
{
    IslandAnimator* a = findOrCreate(sid, startHeight, remove);
    if (!a)
        return nullptr;
    a->body.moveTo(targetX, targetY, targetHeight, mode);
    a->finalDepth = depth;
    a->setRemove(remove);
    return a;
}

int cameraAnchor()
{
    return inMetamapMode ? getMyMetaSquid() : getMySid();
}

} // namespace

IslandAnimator::IslandAnimator(int sid, float startHeight, bool remove)
{
    MainSquid& s = *islandSquid(sid);
    body.setPosition(s.x, s.y, startHeight);
    flags = remove ? REMOVE : 0;
    if (remove)
        killGumps(sid);
    initProcess(islandAnimatorProcessType, sid, 0, pfCLIENT_POP);
}

void IslandAnimator::start()
{
    MainSquid* s = islandSquid(attachToSid);
    if (!s || !isIslandType(s->getType()))
    {
        if (s && isRemoving())
            s->destroySquid(0);
        else
            kill(0);
        return;
    }
    if (const Image* shown = metaIslandImage(s->getType(), s->q))
        picture = *shown;
    s->depop(0);
    s->r = 0;
    if (isRemoving())
    {
        s->hitPoints = int16_t(uint16_t(REMOVING_BIT | 1));
        s->q = int16_t(formSid);
    }
    else
        s->hitPoints = 1;
    s->stateFlags |= sfASTRAL;
    s->popTo(s->x, s->y, 0);
}

void IslandAnimator::setRemove(bool on)
{
    if (!on || isRemoving())
        return;
    flags |= REMOVE;
    killGumps(attachToSid);
    if (MainSquid* s = islandSquid(attachToSid))
    {
        s->hitPoints = int16_t(s->hitPoints | REMOVING_BIT);
        s->q = int16_t(formSid);
    }
}

void IslandAnimator::killGumps(int sid)
{
    for (int handle : attachedGumps(sid))
        if (Gump* g = getGump(handle))
            g->kill();
}

void IslandAnimator::setGumpsShown(bool shown)
{
    for (int handle : attachedGumps(attachToSid))
        if (Gump* g = getGump(handle))
        {
            if (shown)
                g->flags |= GF_SHOWN;
            else
                g->flags &= ~GF_SHOWN;
        }
}

void IslandAnimator::tick()
{
    MainSquid* s = islandSquid(attachToSid);
    if (!s)
        return;
    if (body.isAtRest())
    {
        if (isRemoving())
        {
            s->destroySquid(0); // the process ends with its squid
            return;
        }
        s->depop(0);
        s->r = 0;
        s->depth = int8_t(finalDepth);
        s->hitPoints = 0;
        s->stateFlags &= ~sfASTRAL;
        s->popTo(body.x, body.y, 0);
        kill(0);
        return;
    }
    body.step();
    const Camera3D::Projection p = metaCamera.project(body.x, body.y, body.height);
    const bool scaled = (p.scale < NATURAL_LOW || p.scale > NATURAL_HIGH) && p.scale != 0.0f;
    const int seen = (p.clipped ? CLIPPED : 0) | (scaled ? SCALED : 0);
    if (seen != (flags & (CLIPPED | SCALED)))
    {
        // Name tags show only while the island is at its natural size and in view.
        setGumpsShown(seen == 0);
        flags = (flags & ~(CLIPPED | SCALED)) | seen;
    }
    s->depop(0);
    setScaleWords(*s, p.scale, p.clipped, isRemoving());
    if (body.height > 0.0f)
        s->depth = int8_t(FALLING_DEPTH);
    // A point that grows past the board's edge stays at the edge: off the board it
    // would be put at a fixed place instead.
    s->popTo(std::clamp(p.x, BOARD_INSIDE_LOW, BOARD_INSIDE_HIGH),
             std::clamp(p.y, BOARD_INSIDE_LOW, BOARD_INSIDE_HIGH), 0);
}

CameraAnimator::CameraAnimator(float startHeight, float endHeight, int anchorSid)
{
    body.setPosition(0, 0, startHeight);
    body.moveTo(0, 0, endHeight, BODY_MOVE_HEIGHT);
    metaCamera.beginAnimating();
    if (anchorSid)
        initProcess(cameraAnimatorProcessType, anchorSid, 0, pfCLIENT_POP);
}

CameraAnimator::~CameraAnimator()
{
    metaCamera.endAnimating();
}

void CameraAnimator::tick()
{
    if (body.isAtRest())
    {
        ++metaRebuild;
        kill(0);
    }
    else if (body.step())
        ++metaViewChanged;
    setParallaxDivisor(metaCamera.zoomFactor());
    metaCamera.setHeight(body.height);
}

IslandAnimator* placeIslandAnimator(const IslandTarget& entry)
{
    return animate(entry.sid, 0.0f, false, 0.0f, BODY_MOVE_XY, 0, entry.x, entry.y);
}

IslandAnimator* raiseIslandOut(int sid)
{
    return animate(sid, 0.0f, true, OUT_HEIGHT, BODY_MOVE_HEIGHT, FALLING_DEPTH);
}

IslandAnimator* riseIslandIn(int sid, int depth, bool followCamera)
{
    return animate(sid, -OUT_HEIGHT, false, 0.0f,
                   BODY_MOVE_HEIGHT | (followCamera ? BODY_FOLLOW_CAMERA : 0), depth);
}

IslandAnimator* sinkIslandOut(int sid)
{
    return animate(sid, 0.0f, true, -OUT_HEIGHT, BODY_MOVE_HEIGHT, RISING_DEPTH);
}

IslandAnimator* dropIslandIn(int sid, int depth)
{
    return animate(sid, OUT_HEIGHT, false, 0.0f, BODY_MOVE_HEIGHT, depth);
}

void animateCamera(float startHeight, float endHeight)
{
    const int anchor = cameraAnchor();
    if (!anchor)
        return;
    if (auto* running = attachedProcess<CameraAnimator>(cameraAnimatorProcessType, anchor))
    {
        running->body.moveTo(0, 0, endHeight, BODY_MOVE_HEIGHT);
        return;
    }
    new CameraAnimator(startHeight, endHeight, anchor);
}

void raiseCamera()
{
    animateCamera(-OUT_HEIGHT, 0.0f);
}
