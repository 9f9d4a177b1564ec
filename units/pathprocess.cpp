/// @file The path process: starting a walk, its times and pose, the shared tick, halt,
/// the end of the path and the end of the process.
#include "units/pathprocess.h"

#include "pieces/dais.h"

#include "core/Kernel.h"
#include "core/RegularProcess.h"
#include "core/clock.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "core/trace.h"
#include "display/sound.h"
#include "pieces/dais.h"
#include "pieces/lay.h"
#include "units/carrier.h"
#include "world/Damageable.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/forms.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cmath>

namespace
{

// Either bit is enough: groundCheck asks for a result other than 0.
constexpr uint8_t spotWALKABLE = 0x02 | 0x04;
constexpr uint8_t spotSTRUCTURE_MARK = 0x08;
/// Genus bits of the squids whose footprint a walk may not end in: geysers, daises,
/// emplacements, factories and vortexes.
constexpr uint32_t NO_STANDING_GENUS = gGEYSER | gDAIS | gEMPLACEMENT | gFACTORY | gVORTEX;
/// Build sites a walk may start: daises, factories and vortexes.
constexpr uint32_t BUILD_SITE_GENUS = gDAIS | gFACTORY | gVORTEX;

bool isLive(const Squid& s)
{
    return s.isValid() && !s.isFree() && !s.isDead();
}

// Keeps a destination within 0..254, inside the range of the record's byte coordinates.
float clampCoordinate(float v)
{
    return std::clamp(v, 0.0f, 254.0f);
}

BoardCoord vertexAt(const Path& p, int i)
{
    return BoardCoord(p.vertices[i][0], p.vertices[i][1]);
}

/// The heading of an octant, turned toward another by the fraction s (the shorter way),
/// kept in 0..360.
float turnedHeading(int from, int to, float s)
{
    // From octant 7 to 0 halfway is 315 + 22.5 = 337.5. At the end the sum is 360 and folds to 0,
    // which the walkers' exact tests for heading 0 depend on.
    float h = 45.0f * static_cast<float>(from) + s * static_cast<float>(octantDifference(from, to));
    if (h < 0.0f)
        h += 360.0f;
    if (h >= 360.0f)
        h -= 360.0f;
    return h;
}

/// Cuts the path so that the kept vertices fit the tables and the record.
void cutPath(Path& path)
{
    // The vertex limit comes first, then vertices are dropped from the end until the encoding
    // fits. The nodes are scratch; writeData encodes the path again. A long walk therefore ends
    // short of its destination, and one vertex is kept in any case.
    path.nVert = std::min(path.nVert, MAX_WALK_VERTICES);
    uint8_t nodes[MAX_PATH_RECORD_NODES];
    while (path.nVert > 1 && encodePathNodes(path, nodes, MAX_PATH_RECORD_NODES) < 0)
        --path.nVert;
}

} // namespace

// --- the kinds ------------------------------------------------------------------------

int getPathProcessType(int typeNum)
{
    // Dudes, priests and sun walkers have process types of their own although one class serves all
    // three. Balloons are known by genus, so they are tested after the named types. Anything else
    // asserts and answers 0, which callers take as "cannot walk".
    switch (typeNum)
    {
    case teleportEffectType:
        return teleportEffectProcessType;
    case manaboltType:
        return simpleFlyProcessType;
    case windWalkerType:
    case rainWalkerType:
        return simpleWalkerProcessType;
    case bulfType:
        return bulfProcessType;
    case dudeType:
        return dudeProcessType;
    case priestType:
        return priestProcessType;
    case sunWalkerType:
        return wormProcessType;
    default:
        break;
    }
    if (typeNum > 0 && typeNum < numTypes && (getType(typeNum)->genus & gBALLOON))
        return balloonProcessType;
    MX_ASSERT_TEXT(false, "0");
    return 0;
}

bool walksOnGround(int typeNum)
{
    // There is no range test here, so the caller must pass a valid type number.
    return typeNum != manaboltType && !(getType(typeNum)->genus & gBALLOON);
}

namespace
{

// The two arguments are ignored: a new process has no unit until attach. It belongs to the caller
// until then.
template <class T>
BaseProcess* makePathProcess(int, int)
{
    return new T;
}

// A process type registered below must also be listed here, or getPathProcess would overlook its
// walks.
bool isPathProcessType(int processType)
{
    switch (processType)
    {
    case teleportEffectProcessType:
    case balloonProcessType:
    case simpleFlyProcessType:
    case simpleWalkerProcessType:
    case bulfProcessType:
    case dudeProcessType:
    case priestProcessType:
    case wormProcessType:
        return true;
    default:
        return false;
    }
}

} // namespace

void registerPathProcessTypes()
{
    // Must run before the first walk, because both the local start and the packet handler find the
    // class through the type's processFactory.
    setProcessFactory(teleportEffectProcessType, &makePathProcess<TeleportPathProcess>);
    setProcessFactory(balloonProcessType, &makePathProcess<BalloonPathProcess>);
    setProcessFactory(simpleFlyProcessType, &makePathProcess<ManaboltPathProcess>);
    setProcessFactory(simpleWalkerProcessType, &makePathProcess<SimpleWalkerPathProcess>);
    setProcessFactory(bulfProcessType, &makePathProcess<BulfPathProcess>);
    setProcessFactory(dudeProcessType, &makePathProcess<OctantPathProcess>);
    setProcessFactory(priestProcessType, &makePathProcess<OctantPathProcess>);
    setProcessFactory(wormProcessType, &makePathProcess<OctantPathProcess>);
}

// --- the path and its times -------------------------------------------------------------

MainSquid* PathProcess::walker() const
{
    // The unit is looked up by sid on each call and not kept as a pointer, since it may die
    // between two ticks or inside a call made here. Callers must handle null and ask again after
    // anything that could destroy it.
    if (attachToSid <= 0 || attachToSid >= numSquids)
        return nullptr;
    Squid& s = *getSquid(attachToSid);
    return isLive(s) ? s.asMainSquid() : nullptr;
}

int PathProcess::startPath(MainSquid& w, float x, float y, float sx, float sy)
{
    const BoardCoord start(sx, sy), dest(x, y);
    if (!MX_ASSERT_TEXT(!(start == BoardCoord()), "!_startPos.equals( invalidCoord )") ||
        !MX_ASSERT_TEXT(!(dest == BoardCoord()), "!_destPos .equals( invalidCoord )"))
        return 0;
    const int tx = static_cast<int>(sx), ty = static_cast<int>(sy);
    // The tile must exist in byte coordinates and hold a grid sid, so a ground walk cannot start
    // over empty space.
    if (tx < 0 || ty < 0 || tx > 255 || ty > 255 || getGridSid(tx, ty) == 0)
        return 0;
    if (w.isVoid())
        w.popTo(sx, sy, 0);
    const int type = w.getType();
    // These three kinds walk without diagonals, and their ticks choose pictures for four sides
    // only.
    const int sidesOnly = (type == windWalkerType || type == rainWalkerType || type == bulfType) ? 1 : 0;
    path.nVert = 0;
    currentVert = 0;
    return findPath(&path, sx, sy, x, y, sidesOnly, w.getSid());
}

bool PathProcess::beginTimes(const RiftType* type, double startTime)
{
    // Both starters pass the type, because walker() finds nothing before the process is attached.
    const RiftType* t = type ? type : (walker() ? walker()->getRiftType() : nullptr);
    if (!MX_ASSERT(t != nullptr) || !MX_ASSERT_TEXT(t->speed != 0, "ts->speed != 0") ||
        !MX_ASSERT_TEXT(t->turningSpeed != 0, "ts->turningSpeed != 0") ||
        !MX_ASSERT_TEXT(path.nVert > 0, "path.isValid()"))
        return false;
    if (path.nVert == 1)
    {
        // A walk of one vertex ends where it starts, at once.
        path.times[0] = startTime < frameGameTime - 2.0 ? startTime : frameGameTime;
        return true;
    }
    path.computeTimes(startTime, t->speed, t->turningSpeed, path.headings[0]);
    return true;
}

// Answers 0 for an empty path or a walk not yet begun, 1 on the way and 2 at the end. The position
// and heading are written only for 1 and 2. Nothing in the process changes, so any time may be
// asked.
int PathProcess::poseAt(double t, BoardCoord& pos, float& h) const
{
    const int n = path.nVert;
    if (n <= 0)
        return 0;
    if (t < path.times[0])
        return 0;
    if (t >= path.times[n - 1])
    {
        pos = vertexAt(path, n - 1);
        h = 45.0f * static_cast<float>(path.headings[n - 1]);
        return 2;
    }
    // The leg that holds t: times only grow along the path.
    int c = 1;
    // With times 10, 12, 12, 15 and t = 12, the search passes both vertices at 12 and takes the
    // leg to 15 at share 0. At t = 11 it stays on the first leg at share 0.5.
    while (c < n - 1 && path.times[c] <= t)
        ++c;
    const double span = path.times[c] - path.times[c - 1];
    // Two vertices of one time (a leg of no length) give the later one, not 0/0.
    const float s = span > 0.0 ? static_cast<float>(std::clamp((t - path.times[c - 1]) / span, 0.0, 1.0)) : 1.0f;
    const BoardCoord a = vertexAt(path, c - 1), b = vertexAt(path, c);
    // Position and heading share one fraction. On a turn both vertices lie at one point, so only
    // the heading changes.
    pos = BoardCoord(a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s);
    h = turnedHeading(path.headings[c - 1], path.headings[c], s);
    return 1;
}

// Adds the walk's progress to poseAt: currentVert becomes the first vertex whose time is still
// ahead. The ticks use it to tell the current leg.
int PathProcess::advance(double t, BoardCoord& pos, float& h)
{
    const int state = poseAt(t, pos, h);
    if (state == 0)
        return 0;
    // The vertices passed by now: every second one sounds the walker's step.
    const MainSquid* w = walker();
    // A loop, since a long frame may pass several vertices. The last one sets currentVert to nVert
    // and makes no sound.
    while (currentVert < path.nVert && path.times[currentVert] <= t)
    {
        ++currentVert;
        if (currentVert < path.nVert && (currentVert & 1) == 0 && w)
            if (Sound* step = w->getRiftType()->sounds[activeSound])
                playSoundRecordAt(w->x, w->y, step, 0, 0);
    }
    return state;
}

// --- ticks -------------------------------------------------------------------------------

void PathProcess::moveWalker(MainSquid& w, const BoardCoord& pos, int frame, bool force)
{
    // An unchanged walker is left alone, which spares a depop and pop on each tick. Use force when
    // something other than position or frame has changed.
    if (!force && pos == w.getPos() && frame == w.frame)
        return;
    if (!w.isVoid())
        w.depop(pfDONT_TRANSMIT);
    // The frame changes between depop and pop, so the unit is taken off the board with the picture
    // it was put there with.
    w.frame = static_cast<uint8_t>(frame);
    w.popTo(pos.x, pos.y, pfDONT_TRANSMIT);
}

// The order matters: the halt test may end the walk, and only a walk still running may advance. On
// 0 the process may already be killed, so a tick must return at once without moving the unit.
int PathProcess::walkStep(MainSquid& w, BoardCoord& pos, float& newHeading)
{
    if (arrived || halt())
        return 0;
    const int state = advance(frameGameTime, pos, newHeading);
    if (state == 2)
    {
        finishPath();
        return 0;
    }
    return state;
}

// The shared start of the ground walkers' ticks; null means there is nothing to draw. While the
// unit falls the walk is not advanced, but its times run on. The ground is tested last because it
// needs the new position.
MainSquid* PathProcess::groundStep(BoardCoord& pos, float& newHeading)
{
    MainSquid* w = walker();
    if (!w || isFalling(w->getSid()) || !walkStep(*w, pos, newHeading) || !groundCheck(*w, pos))
        return nullptr;
    return w;
}

void PathProcess::tick()
{
    MainSquid* w = walker();
    BoardCoord pos;
    float h = 0.0f;
    if (!w || !walkStep(*w, pos, h))
        return;
    heading = h;
    moveWalker(*w, pos, w->frame);
}

bool PathProcess::groundCheck(const MainSquid& w, const BoardCoord& pos)
{
    const int type = w.getType();
    // Only these four kinds lose their walk when the ground goes; the others pass without a test.
    if (type != priestType && type != windWalkerType && type != rainWalkerType && type != bulfType)
        return true;
    auto walkable = [](const BoardCoord& p) {
        return (Spot::get(static_cast<int>(p.x), static_cast<int>(p.y)) & spotWALKABLE) != 0;
    };
    // Both the place it stands on and the place it goes to must be walkable, so ground lost under
    // a waiting foot counts too.
    if (walkable(w.getPos()) && walkable(pos))
        return true;
    // A client follows the game server's walk; the dais's approach is not ground.
    if (!boss && !isClientSid(formSid))
        return true;
    // Near a dais, missing ground is accepted. Otherwise the walk ends before the step is drawn,
    // and the unit stays at its last good position.
    if (findSquidByGenusNear(w.getPos(), 1, gDAIS))
        return true;
    kill(0);
    return false;
}

// --- halt, the end of the path, the end of the process --------------------------------------

bool PathProcess::halt()
{
    MainSquid* w = walker();
    if (!w)
        return true;
    // checkHalt may kill this process. The hold keeps the object alive so that isKilled can still
    // be read.
    ProcessHold hold(this);
    int answer = w->checkHalt();
    if (isKilled())
        return true;
    // Paralysis counts only when the unit itself gave no reason to halt, so an answer of already
    // dead is not overwritten.
    if (answer == haltNO && (w->stateFlags & sfPARALYZED))
        answer = haltYES;
    if (answer == haltYES)
    {
        kill(0);
        return true;
    }
    // Already dead stops the tick without a kill of its own.
    if (answer != haltNO)
    {
        MX_ASSERT_TEXT(answer == haltALREADY_DEAD, "halt == haltNO || halt == haltYES || halt == haltALREADY_DEAD");
        return true;
    }
    return isKilled();
}

void PathProcess::finishPath()
{
    MainSquid* w = walker();
    // A walker that is gone has nothing to finish.
    if (!MX_ASSERT_TEXT(w != nullptr, "walker.isValid() && !walker.isDead() && !walker.isFree()"))
    {
        kill(0);
        return;
    }
    ProcessHold hold(this);
    // The last vertex is taken rather than the pose of the last tick, which may have been drawn
    // well short of it.
    const BoardCoord end = vertexAt(path, std::max(0, path.nVert - 1));
    if (!w->isVoid())
        w->depop(0);
    // Unlike the moves in the ticks, this pop goes without pfDONT_TRANSMIT. It may set off events
    // that end the walk, hence the test after it.
    w->popTo(end.x, end.y, 0);
    if (isKilled())
        return;
    if (Spot::get(static_cast<int>(end.x), static_cast<int>(end.y)) & spotSTRUCTURE_MARK)
        if (const int structure = findSquidByGenus(end, NO_STANDING_GENUS))
        {
            // The units step out of the structure, and the walk ends where this one
            // stepped to: popping it at the end again would put it back inside.
            const MainSquid& st = *getSquid(structure)->asMainSquid();
            moveUnitsOutOfFootprint(st.x, st.y, st.getType());
            if (isKilled() || !walker())
                return;
        }
    // Asked again because the unit may have moved since walkStep asked.
    if (halt())
        return;
    // Set before arrive runs, so a tick that happens inside it cannot finish the path a second
    // time.
    arrived = 1;
    const int answer = w->arrive(geyserTarget, receiverTarget);
    if (isKilled())
        return;
    MX_ASSERT_TEXT(answer == pathKILL || answer == pathALREADY_DEAD || answer == pathLINGER,
                   "returnCode == pathKILL || returnCode == pathALREADY_DEAD || returnCode == pathLINGER");
    // A lingering unit keeps its process. Clearing arrived lets the next tick find the path at its
    // end again and repeat the arrival.
    if (answer == pathLINGER)
        arrived = 0;
    else
        kill(0);
}

// Settles what the walk was for, whether it arrived or was broken off. It runs on the game server
// and on the client whose own form this is; other peers leave at once.
void PathProcess::onKill(int popFlags)
{
    if (!boss && !isClientSid(formSid))
        return;
    MainSquid* w = walker();
    if (!w)
        return;
    // The unit stands where the walk left it, and every peer hears of it.
    if (!w->isVoid())
    {
        w->depop(0);
        w->pop(0);
    }
    BoardCoord at = w->getPos();
    at.roundDown();
    if (buildSite > 0 && buildSite < numSquids)
    {
        Squid& site = *getSquid(buildSite);
        if (isLive(site) && (site.getGenus() & BUILD_SITE_GENUS))
        {
            SquidFinder near;
            bool reached = false;
            // The site counts as reached when it is found within two tiles: from (10,10) the
            // search covers 8 to 12 both ways.
            for (near.init(static_cast<int>(at.x) - 2, static_cast<int>(at.y) - 2, static_cast<int>(at.x) + 2,
                           static_cast<int>(at.y) + 2);
                 near.current; near.next())
                reached = reached || near.current == buildSite;
            if (reached)
            {
                new SharedRegularProcess(constructionCheckEvent, buildSite, 1.0f);
                // Cleared so that the site is not dealt with twice.
                buildSite = 0;
            }
            else if (site.isAbstract() && boss)
            {
                // The walk ended away from the site it was to build: the player gets it back.
                refundCost(site.getType(), site.asMainSquid() ? site.asMainSquid()->getOwner() : 0);
                // The refund comes first because it reads the type and owner from the site. A site
                // that is no longer abstract is left standing.
                site.destroySquid(0);
                buildSite = 0;
            }
        }
    }
    // A walk to one of a dais's stations: the dais sees whether the priest stands there.
    if (Dais* dais = getDais(placeSid))
    {
        // Cleared before the call, so a further kill set off by the dais does not report the
        // priest again.
        placeSid = 0;
        dais->onPriestAtBridge(w->getSid(), 0);
    }
}

// --- entry points -----------------------------------------------------------------------------

int PathProcess::attach(int walkerSid, int formSid, int popFlags)
{
    const int processType = getPathProcessType(getSquid(walkerSid)->getType());
    if (processType == dudeProcessType)
        MX_ASSERT_TEXT(getSquid(walkerSid)->getType() == dudeType, "Cast(MainSquid,_attachToSid).getType() == dudeType");
    // One walk at a time: the unit's other walks of this kind end.
    while (findChildOfType(walkerSid, processType, 0, true))
    {
    }
    // A formSid of 0 comes from a local start, the server's sid from a path record. An answer of 0
    // means the process was refused and is gone, so callers must not delete it.
    return initProcess(processType, walkerSid, formSid, popFlags);
}

PathProcess* getPathProcess(int sid)
{
    if (sid <= 0 || sid >= numSquids || getSquid(sid)->isFree())
        return nullptr;
    ContainedFinder forms;
    // The walk is found through the forms contained in the unit. A killed process may still be
    // among them and is passed over.
    for (forms.firstForm(sid); forms.current; forms.nextForm())
        if (isPathProcessType(getSquid(forms.current)->getType()) && forms.isProcess())
            if (ProcessForm* f = forms.getProcessForm())
                if (auto* p = dynamic_cast<PathProcess*>(f->getProcess()); p && !p->isKilled())
                    return p;
    return nullptr;
}

int findPathProcess(int sid)
{
    PathProcess* p = getPathProcess(sid);
    return p ? p->formSid : 0;
}

void getPathTargets(int sid, int& geyser, int& receiver)
{
    PathProcess* p = getPathProcess(sid);
    geyser = p ? p->geyserTarget : 0;
    receiver = p ? p->receiverTarget : 0;
}

void setPathTargets(int sid, int geyser, int receiver)
{
    if (PathProcess* p = getPathProcess(sid))
    {
        p->geyserTarget = geyser;
        p->receiverTarget = receiver;
    }
}

double pathArrivalTime(int sid)
{
    PathProcess* p = getPathProcess(sid);
    // The time of the last vertex, in game-clock seconds; 0.0 means there is no walk.
    return p && p->path.nVert > 0 ? p->path.times[p->path.nVert - 1] : 0.0;
}

int getStepAsideCount(int sid)
{
    PathProcess* p = getPathProcess(sid);
    return p ? p->stepAsideCount : 0;
}

// Answers the running walk, or null when the unit cannot walk, no path is found, the process is
// refused or the start itself ends it. The path is searched, cut, trimmed and timed in that order
// before the process is attached.
PathProcess* startPathProcess(int sid, float x, float y, int trim, int buildSite, int placeSid, int placeIndex)
{
    if (sid <= 0 || sid >= numSquids || !isLive(*getSquid(sid)) || !getSquid(sid)->asMainSquid())
        return nullptr;
    // A point from a peer may be anything: NaN would pass any clamp.
    if (!std::isfinite(x) || !std::isfinite(y))
        return nullptr;
    MainSquid& w = *getSquid(sid)->asMainSquid();
    const int processType = getPathProcessType(w.getType());
    if (!processType)
        return nullptr;
    x = clampCoordinate(x);
    y = clampCoordinate(y);
    const int type = w.getType();
    const int attachFlags = (type == teleportEffectType || type == dudeType || type == manaboltType) ? pfCLIENT_POP : 0;

    int geyser = 0, receiver = 0;
    if (boss)
        if (PathProcess* old = getPathProcess(sid))
        {
            // The targets are read before the kill and handed to the new walk, so a change of
            // route on the game server keeps them.
            geyser = old->geyserTarget;
            receiver = old->receiverTarget;
            old->kill(0);
        }

    ProcessFactory factory = getType(processType)->processFactory;
    if (!MX_ASSERT_TEXT(factory != nullptr, "processType"))
        return nullptr;
    auto* p = dynamic_cast<PathProcess*>(factory(sid, 0));
    if (!MX_ASSERT(p != nullptr))
        return nullptr;
    p->geyserTarget = geyser;
    p->receiverTarget = receiver;
    p->buildSite = buildSite;
    p->placeSid = placeSid;
    p->placeIndex = placeIndex;
    p->stepAsideCount = 0;
    // startPath fills the path from the unit's present position. The process is not attached yet,
    // so a failure deletes it here.
    if (!p->startPath(w, x, y, w.x, w.y) || p->path.nVert < 1)
    {
        delete p;
        return nullptr;
    }
    // Cutting before the times are set makes the local walk end at the same vertex as the record
    // sent to clients.
    cutPath(p->path);
    if (trim)
    {
        const BoardCoord tile = BoardCoord(w.getPos()).roundDown();
        // All leading vertices on the unit's own tile move to its exact position, so it turns
        // where it stands and does not jump to the tile's corner first.
        for (int i = 0; i < p->path.nVert && vertexAt(p->path, i) == tile; ++i)
        {
            p->path.vertices[i][0] = w.x;
            p->path.vertices[i][1] = w.y;
        }
    }
    if (!p->beginTimes(w.getRiftType(), frameGameTime))
    {
        delete p;
        return nullptr;
    }
    if (!p->attach(sid, 0, attachFlags))
        return nullptr; // a refused process is deleted by the kernel
    // The two calls below may end the walk. The hold keeps p readable until the last isKilled
    // test.
    ProcessHold hold(p);
    w.onPathRequested(static_cast<int>(x), static_cast<int>(y), p);
    if (!p->isKilled())
        w.onPathStarted();
    return p->isKilled() ? nullptr : p;
}

PathProcess* startPathProcessToSquid(int sid, int targetSid, int trim, int buildSite)
{
    if (sid <= 0 || sid >= numSquids || targetSid <= 0 || targetSid >= numSquids)
        return nullptr;
    MainSquid* w = getSquid(sid)->asMainSquid();
    MainSquid* target = getSquid(targetSid)->asMainSquid();
    if (!w || !target || !isLive(*w) || !isLive(*target))
        return nullptr;
    const BoardRect r = target->getFootRect(0);
    // Clamping gives the point of the footprint nearest to the walker: with x from 10 to 12, a
    // walker at 8 heads for 10, and one at 11 keeps its x.
    BoardCoord nearest(std::clamp(w->x, r.x0, r.x1), std::clamp(w->y, r.y0, r.y1));
    if (PathProcess* p = startPathProcess(sid, nearest.x, nearest.y, trim, buildSite, 0, 0))
        return p;
    // When the nearest point cannot be reached, the middle of each of the four sides is tried, and
    // the first that gives a walk is taken.
    for (int octant : {0, 2, 4, 6})
    {
        const BoardCoord mid = r.edgeMidpoint(octant, 0);
        if (PathProcess* p = startPathProcess(sid, mid.x, mid.y, trim, buildSite, 0, 0))
            return p;
    }
    return nullptr;
}
