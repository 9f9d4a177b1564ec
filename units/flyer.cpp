/// @file The flyer process: the game server's target search, drops and crashes, and the
/// flight step every peer runs from the replicated state (aim, move, arrive, attack,
/// dock at the aviary).
#include "units/flyer.h"

#include "core/Kernel.h"
#include "core/clock.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "display/effects.h"
#include "pieces/GunProcess.h"
#include "pieces/aviary.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cmath>

namespace
{

// Genus bits that rule a squid out for every flyer type; targetStillGood tests them as a mask, so
// one shared bit is enough.
constexpr uint32_t NOT_A_TARGET = gFLYER | gBALLOON;
constexpr uint32_t SUN_FLYER_SPARES = gPRIEST | gWALKER;
// Floor for the divisor in flightStep: a flyer already on its aim would otherwise divide its speed
// by zero.
constexpr float MIN_DISTANCE = 0.0001f;

// Sid 0 means "none" and numSquids is one past the last slot, so the range test has to come before
// getSquid.
bool isLive(int sid)
{
    if (sid <= 0 || sid >= numSquids)
        return false;
    const Squid& s = *getSquid(sid);
    return !s.isFree() && !s.isDead();
}

/// Calls fn(dependForm, flyerProcess) for every flyer process watching the squid.
template <class F>
void forEachWatchingFlyer(int watchedSid, F&& fn)
{
    if (!isLive(watchedSid))
        return;
    for (int c = getSquid(watchedSid)->head; c != 0;)
    {
        // The next sibling is read before fn runs, so the walk does not depend on the current
        // child staying linked.
        Squid& s = *getSquid(c);
        const int following = s.next;
        auto* d = dynamic_cast<DependForm*>(&s);
        if (d && d->watcherFid && d->watcherFid < numSquids)
        {
            // The link does not name the process form directly: watcherFid names a squid whose
            // parent is taken as the form, and that parent is range-checked before use.
            const int watcher = getSquid(d->watcherFid)->getParentSid();
            ProcessForm* form = watcher > 0 && watcher < numSquids ? getProcessForm(watcher) : nullptr;
            if (form && !form->isFree() && form->getType() == baseFlyerProcessType)
                if (auto* p = dynamic_cast<FlyerProcess*>(form->getProcess()); p && !p->isKilled())
                    fn(*d, *p);
        }
        c = following;
    }
}

/// Flyers on the squid that are nearer to it than distance.
int nearerAttackers(int sid, const BoardCoord& at, float distance, const FlyerProcess* self)
{
    int n = 0;
    forEachWatchingFlyer(sid, [&](DependForm&, FlyerProcess& p) {
        if (&p == self || !isLive(p.attachToSid))
            return;
        // Strictly nearer, so two flyers at equal distance do not count against each other.
        if (getMainSquid(p.attachToSid)->getPos().distanceTo(at) < distance)
            ++n;
    });
    return n;
}

} // namespace

// Types other than sun and rain get zero offsets and so aim straight at the foot origin.
FlyerOffsets flyerOffsets(int flyerType)
{
    if (flyerType == sunFlyerType)
        return {{-0.6f, 3.5f}, {2.0f, -4.0f}, {2.0f, -2.5f}};
    if (flyerType == rainFlyerType)
        return {{0.5f, 0.5f}, {1.0f, 0.0f}, {1.0f, 0.0f}};
    return {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
}

BoardCoord formationOffset(int index)
{
    static constexpr BoardCoord places[3] = {{0.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}};
    // An index outside 0..2 falls back to no offset instead of reading past the table.
    return index >= 0 && index < 3 ? places[index] : BoardCoord(0.0f, 0.0f);
}

int attackerLimit(int sid)
{
    // A limit of 0 refuses every flyer, since targetStillGood needs a count below the limit.
    if (!isLive(sid))
        return 0;
    const RiftType* t = getSquid(sid)->getRiftType();
    // Both sides must be 1: a 2 x 1 footprint already takes three flyers.
    return t->footX == 1 && t->footY == 1 ? 1 : 3;
}

FlyerProcess::FlyerProcess(int flyerSid, float speed, float arrival)
{
    MX_ASSERT_TEXT(server, "server");
    const MainSquid* flyer = isLive(flyerSid) ? getMainSquid(flyerSid) : nullptr;
    setField<AVIARY>(flyer ? static_cast<uint16_t>(flyer->q) : 0);
    setField<TARGET>(0);
    setField<SPEED>(speed);
    setField<ARRIVAL>(arrival);
    setField<RESERVED>(0);
    // Starting at the present moment keeps the first step's dt down to the time since creation.
    setField<LAST_STEP>(frameNow);
    setField<RETURN_TIME>(0.0);
    // Comes last because it sends the first record, which must already hold the fields set above.
    initProcess(baseFlyerProcessType, flyerSid, 0, pfSERVER_POP);
}

int FlyerProcess::writeData(uint8_t* buffer, int capacity, int moving, int full)
{
    return writeProcessRecord(static_cast<FlyerProcessData&>(*this), *this, buffer, capacity, moving, full);
}

void FlyerProcess::setAviary(int sid)
{
    setField<AVIARY>(sid);
    if (boss)
        repopParent();
}

void FlyerProcess::start()
{
    const int t = target();
    // Covers a process that starts with a target already in its fields. The hasProcessDepend test
    // prevents a second link, which would make nearerAttackers count this flyer twice.
    if (server && isLive(t) && formSid && !hasProcessDepend(t, this))
        addProcessDepend(t, this);
}

// Removes only the link and leaves TARGET alone; callers overwrite the field afterwards, while
// target() can still name the old squid.
void FlyerProcess::dropWatch(int sid)
{
    if (isLive(sid) && formSid && !getSquid(sid)->isForm() && hasProcessDepend(sid, this))
        removeDepend(formSid, sid, 0);
}

void FlyerProcess::setTarget(int sid)
{
    dropWatch(target());
    setField<TARGET>(sid);
    // A sid that is not live, or is a form, is stored without a watch link, so no notify can clear
    // it later.
    if (isLive(sid) && !getSquid(sid)->isForm())
        addProcessDepend(sid, this);
    repopParent();
}

void FlyerProcess::dropTarget()
{
    if (!MX_ASSERT_TEXT(boss, "boss"))
        return;
    dropWatch(target());
    setField<TARGET>(0);
    repopParent();
}

void FlyerProcess::notify(int kind, int a, int b)
{
    if (kind == 1)
    {
        // Kind 1 comes from flightStep on the same peer: a is 1 when the attack begins and 0 when
        // it ends.
        onAttack(a);
        return;
    }
    // A watched squid is gone (the depend link names it as one of a and b).
    if (kind == 2 && server && target() != 0 && (a == target() || b == target()))
    {
        // No dropWatch here, as the link's squid has gone; the change is sent only while the flyer
        // itself still lives.
        setField<TARGET>(0);
        if (isLive(attachToSid))
            repopParent();
    }
}

void FlyerProcess::onKill(int)
{
    // A wind aviary keeps its own cycle (the whirlwind may be gone before its process).
    if (dynamic_cast<WindFlyerProcess*>(this))
        return;
    const int a = aviary();
    // Tells the aviary that its flyer's process has ended, naming the flyer and the form.
    if (server && isLive(a))
        getSquid(a)->onWatchedEvent(attachToSid, formSid);
}

// Runs lazily from the first flightStep, on each peer, not from the constructor.
void FlyerProcess::startFlight()
{
    started = true;
    attacking = false;
}

void FlyerProcess::crash()
{
    if (!MX_ASSERT_TEXT(server, "server") || !isLive(attachToSid))
        return;
    shatterSquidOutward(attachToSid);
    getSquid(attachToSid)->destroySquid(pfSERVER_POP);
}

// Two walks over the target's links: the first finds this flyer's own link, the second counts
// lower ones. With links 40, 52 and 61, the flyer holding 52 gets index 1, whatever the order of
// the chain. When 40 goes, it moves up to 0.
int FlyerProcess::formationIndex() const
{
    int own = 0;
    forEachWatchingFlyer(target(), [&](DependForm& d, FlyerProcess& p) {
        if (&p == this)
            own = d.getSid();
    });
    if (!own)
        return 0;
    int index = 0;
    forEachWatchingFlyer(target(), [&](DependForm& d, FlyerProcess& p) {
        if (&p != this && d.getSid() < own)
            ++index;
    });
    return index;
}

// Serves both the search and the hold on a current target, so a flyer can be pushed off by nearer
// ones. With a limit of 3 and others at 2, 3 and 4 tiles, a flyer at 5 tiles counts three nearer,
// and 3 < 3 fails.
bool FlyerProcess::targetStillGood(int sid) const
{
    if (!isLive(sid) || getSquid(sid)->isForm())
        return false;
    MainSquid& j = *getMainSquid(sid);
    const MainSquid& flyer = *getMainSquid(attachToSid);
    if (!isValidTarget(ShotQuery::of(attachToSid), sid) || (j.getGenus() & NOT_A_TARGET) || sid == aviary())
        return false;
    if (flyer.getType() == sunFlyerType && (j.getGenus() & SUN_FLYER_SPARES))
        return false;
    const float d = flyer.getPos().distanceTo(j.getPos());
    return nearerAttackers(sid, j.getPos(), d, this) < attackerLimit(sid);
}

int FlyerProcess::findTarget()
{
    if (!MX_ASSERT_TEXT(server, "server") || !isLive(attachToSid) ||
        !MX_ASSERT_TEXT(target() == 0, "getTargetSid() == 0"))
        return 0;
    const MainSquid& flyer = *getMainSquid(attachToSid);
    const RiftType* t = flyer.getRiftType();
    const BoardCoord over = flyerOffsets(flyer.getType()).overTarget;
    // Undoes the half footprint and the hover offset, so the search box is centred on the ground
    // the flyer hovers over, not on its drawn position.
    const float cx = flyer.x - t->footX / 2.0f - over.x;
    const float cy = flyer.y - t->footY / 2.0f - over.y;
    const float range = t->range;
    const int r = static_cast<int>(std::lround(range));
    SquidFinder finder;
    float best = 2.0f * range;
    int found = 0;
    for (finder.init(static_cast<int>(cx) - r, static_cast<int>(cy) - r, static_cast<int>(cx) + r,
                     static_cast<int>(cy) + r);
         finder.current; finder.next())
    {
        const int sid = finder.current;
        if (sid == attachToSid || getSquid(sid)->isForm() || !targetStillGood(sid))
            continue;
        const float d = flyer.getPos().distanceTo(getMainSquid(sid)->getPos());
        // The box is only a coarse filter; the straight distance decides. best starts at twice the
        // range, so the range test alone limits the first candidate, and on a tie the first one
        // found stays.
        if (d < range && d < best)
        {
            best = d;
            found = sid;
        }
    }
    return found;
}

BoardCoord FlyerProcess::aim() const
{
    const MainSquid& flyer = *getMainSquid(attachToSid);
    const int t = target();
    const MainSquid* target = isLive(t) && !getSquid(t)->isForm() ? getMainSquid(t) : nullptr;
    // Without a usable target the flyer aims at its own position, so the step leaves it in place.
    if (!target)
        return flyer.getPos();
    const MainSquid& j = *target;
    const FlyerOffsets o = flyerOffsets(flyer.getType());
    BoardCoord p = j.getFootOrigin();
    const BoardCoord off = t == aviary() ? o.overAviary : o.overTarget;
    p.x += off.x;
    p.y += off.y;
    // Applies to the aviary as well when its footprint is larger than 1 x 1.
    if (attackerLimit(t) == 3)
    {
        const BoardCoord f = formationOffset(formationIndex());
        p.x += f.x;
        p.y += f.y;
    }
    return p.roundUp();
}

// Order matters: a due return may replace the target before the aim is taken, the move comes next,
// then arrival, and only at the end does the server drop or seek targets.
void FlyerProcess::flightStep()
{
    if (!started)
        startFlight();
    if (!isLive(attachToSid))
        return;
    MainSquid& flyer = *getMainSquid(attachToSid);
    if (flyer.isAbstract())
        return;
    if (flyer.stateFlags & sfPARALYZED)
    {
        // Only the boss removes a paralyzed flyer; other peers just stop moving it.
        if (boss)
            flyer.destroySquid(pfSALVAGE);
        return;
    }
    const double dt = frameNow - lastStep();
    BoardCoord pos = flyer.getPos();
    if (dt > 0.0)
    {
        // A flyer off the board would fly from the marker point: the game server brings
        // it down, a client waits for the server's word.
        if (!MX_ASSERT_TEXT(pos.isValid(), "pos.isValid()"))
        {
            if (server)
                crash();
            return;
        }
        // A return time of 0 means none is set. Once due, the flyer heads home only if the aviary
        // lives, its q word still names this flyer and it has a process; otherwise it crashes.
        if (server && returnTime() != 0.0 && returnTime() <= frameNow)
        {
            dropWatch(target());
            const int a = aviary();
            if (isLive(a) && static_cast<uint16_t>(getSquid(a)->q) == attachToSid && aviaryProcessOf(a))
            {
                setField<TARGET>(a);
                addProcessDepend(a, this);
                // Cleared so that the return is not started again on every following step.
                setField<RETURN_TIME>(0.0);
                repopParent();
            }
            else
            {
                crash();
                return;
            }
        }
        const BoardCoord to = aim();
        if (!MX_ASSERT_TEXT(to.isValid(), "targetPos.isValid()"))
        {
            if (server)
                crash();
            return;
        }
        const float d = std::max(MIN_DISTANCE, pos.distanceTo(to));
        // The fraction of the remaining way covered in this step. At speed 4, 2 tiles away and dt
        // 0.1, f is 4 / 2 * 0.1 = 0.2, a move of 0.4 tiles. The cap at 1 stops a long dt from
        // overshooting the aim.
        const float f = std::min(1.0f, static_cast<float>(speed() / d * dt));
        pos.x += f * (to.x - pos.x);
        pos.y += f * (to.y - pos.y);
        const int t = target();
        // d was measured before the move, so arrival is noticed one step after the flyer gets
        // within reach.
        if (d < arrival() && isLive(t))
        {
            if (t != aviary())
            {
                Unit* unit = dynamic_cast<Unit*>(&flyer);
                // The first step within reach only restamps and raises the attack; accrue starts
                // with the next step. Wind flyers are left out, as the whirlwind hurts by its own
                // pulses.
                if (attacking)
                {
                    if (unit && flyer.getType() != windFlyerType)
                        unit->accrue(t);
                }
                else
                {
                    if (unit)
                        unit->restamp();
                    attacking = true;
                    notify(1, 1, 0);
                }
            }
            else if (server)
            {
                // The aviary must still be paired with this flyer; crash destroys the flyer, so
                // the step has to end right after it.
                if (static_cast<uint16_t>(getSquid(t)->q) != attachToSid)
                {
                    crash();
                    return;
                }
                AviaryProcess* home = aviaryProcessOf(t);
                if (!home)
                {
                    crash();
                    return;
                }
                // The first step within reach docks. Later steps wait until the aviary leaves
                // AVIARY_DOCKED, which is the signal to take off again with no target and a fresh
                // return time.
                if (!docked)
                {
                    docked = true;
                    home->changeState(AVIARY_DOCKED);
                    getMainSquid(t)->setFrame(27, 0);
                }
                else if (home->state() != AVIARY_DOCKED)
                {
                    dropWatch(t);
                    setField<TARGET>(0);
                    setField<RETURN_TIME>(frameNow + sortieLength());
                    repopParent();
                    docked = false;
                }
            }
        }
        else
        {
            if (Unit* unit = dynamic_cast<Unit*>(&flyer))
                unit->restamp();
            // Also reached when the target has gone. The flag lets onAttack(0) run once for each
            // onAttack(1), and it is cleared after the call, so onAttack sees attacking as true
            // both times.
            if (attacking)
            {
                notify(1, 0, 0);
                attacking = false;
            }
        }
    }
    const int frame = nextFrame(flyer);
    // Repops only on a changed position or frame. Nothing is transmitted, because every peer
    // computes the same step for itself.
    if (pos.isValid() && (!(pos == flyer.getPos()) || frame != flyer.getFrame()))
    {
        flyer.depop(pfDONT_TRANSMIT);
        flyer.frame = static_cast<uint8_t>(frame);
        flyer.popTo(pos.x, pos.y, pfDONT_TRANSMIT);
    }
    setField<LAST_STEP>(frameNow);
    if (!server)
        return;
    const int t = target();
    // The aviary is exempt because targetStillGood rejects it; without this test a flyer on its
    // way home would drop its goal at once.
    if (t != 0 && t != aviary() && !targetStillGood(t))
        dropTarget();
    // A target dropped just above can be replaced in the same step. Only a failed search sets the
    // wait: one that fails at 100.0 is repeated from 105.0.
    if (target() == 0 && nextSearch <= frameNow)
    {
        if (const int found = findTarget())
        {
            setTarget(found);
            // The sortie clock starts with the first target and is not restarted by later ones:
            // found at 100, home from 160. It is set after setTarget has sent its record, so
            // another repop carries it.
            if (flyer.getType() == sunFlyerType && returnTime() == 0.0)
                setField<RETURN_TIME>(frameNow + sortieLength());
            repopParent();
        }
        else
            nextSearch = frameNow + FLYER_SEARCH_WAIT;
    }
}

void FlyerProcess::tick()
{
    flightStep();
}

FlyerProcess* flyerProcessOf(int flyerSid)
{
    if (!isLive(flyerSid))
        return nullptr;
    // A form that is free or dead, or whose process is killed, counts as no process, so
    // startFlyerProcess may then make a new one.
    const int form = findChildOfType(flyerSid, baseFlyerProcessType, 0, false);
    ProcessForm* f = form ? getProcessForm(form) : nullptr;
    if (!f || f->isFree() || f->isDead())
        return nullptr;
    auto* p = dynamic_cast<FlyerProcess*>(f->getProcess());
    return p && !p->isKilled() ? p : nullptr;
}

namespace
{

/// The process class of a flyer type, by its theme: wind, rain, else sun.
FlyerProcess* makeFlyerProcess(int flyerType, int flyerSid, float speed, float arrival)
{
    // An unknown type yields -1, which matches no theme and ends up as a sun flyer.
    const int theme = getType(flyerType) ? getType(flyerType)->theme : -1;
    if (theme == themeWIND)
        return new WindFlyerProcess(flyerSid, speed, arrival);
    if (theme == themeRAIN)
        return new RainFlyerProcess(flyerSid, speed, arrival);
    return new SunFlyerProcess(flyerSid, speed, arrival);
}

/// A client's copy of the class the attached flyer's theme names.
struct FlyerRecordCopy : FlyerProcess
{
    static BaseProcess* make(int attachSid)
    {
        // Checked before any class is chosen: a record attached to something that is not a live
        // flyer makes no process.
        if (!isLive(attachSid) || !(getSquid(attachSid)->getGenus() & gFLYER))
            return nullptr;
        const int type = getSquid(attachSid)->getType();
        const int theme = type && getType(type) ? getType(type)->theme : -1;
        if (theme == themeWIND)
            return new WindFlyerProcess(ProcessRecordTag{}, attachSid);
        if (theme == themeRAIN)
            return new RainFlyerProcess(ProcessRecordTag{}, attachSid);
        return new SunFlyerProcess(ProcessRecordTag{}, attachSid);
    }
};

} // namespace

FlyerProcess* startFlyerProcess(int flyerSid, float speed, float arrival)
{
    if (!server || !isLive(flyerSid) || !(getSquid(flyerSid)->getGenus() & gFLYER))
        return nullptr;
    // Keeps one process per flyer; an existing one is returned unchanged and the given speed and
    // arrival are ignored.
    if (FlyerProcess* p = flyerProcessOf(flyerSid))
        return p;
    return makeFlyerProcess(getSquid(flyerSid)->getType(), flyerSid, speed, arrival);
}

void handleFlyerRecord(int transceiverId, MuxletStream*, MxPacket* packet)
{
    static const ProcessRecordKind kind{
        FlyerProcess::RECORD_NAME,
        baseFlyerProcessType,
        &FlyerProcessData::recordLength,
        &FlyerRecordCopy::make,
        [](BaseProcess* process, const uint8_t* record, int length) {
            // A process of another class gives null here, and the record is refused with false
            // instead of being read into the wrong fields.
            auto* p = dynamic_cast<FlyerProcess*>(process);
            return p && static_cast<FlyerProcessData*>(p)->read(record, length, nullptr);
        },
    };
    handleProcessRecordOf(kind, transceiverId, packet);
}
