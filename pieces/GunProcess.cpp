/// @file The gun process: its eight states, the game server's targets and the reload
/// after a shot, and the copy a client keeps from the records.
#include "pieces/GunProcess.h"

#include "core/Kernel.h"
#include "core/clock.h"
#include "core/debugFlags.h"
#include "core/mxassert.h"
#include "core/random.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/Player.h"
#include "pieces/gunAnims.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/squidTable.h"
#include "world/unit.h"

#include <cstdlib>

// While this is nonzero, tick returns before any target check or state step, so guns stay in the
// state they were in.
int tutorialHoldsGuns = 0;

namespace
{

// A failed search is repeated after 0.4 plus a random 0 to 0.2, which spreads out guns that failed
// in the same frame.
constexpr double SEARCH_RETRY = 0.4;
constexpr float SEARCH_RETRY_SPREAD = 0.2f;
constexpr int HIGHEST_STATE = 10;

/// A squid in the table that is neither free nor dead.
bool isLive(int sid)
{
    // The range test must come first, as the sid indexes the squid table. Sid 0, which stands for
    // no target, is never live.
    if (sid <= 0 || sid >= numSquids)
        return false;
    const Squid& s = *getSquid(sid);
    return !s.isFree() && !s.isDead();
}

bool ownersAllied(int a, int b)
{
    // An owner outside the player table is nobody's ally, so guns may shoot at what it owns.
    const Player* p = a >= 0 && a < MAX_PLAYERS ? getPlayer(a) : nullptr;
    return p && p->isAlly(b);
}

/// Guns that turn before they fire: every cannon but the rain and thunder cannons, and
/// the wind archer.
bool turnsBeforeFiring(const MainSquid& gun)
{
    const int type = gun.getType();
    if (type == thunderCannonType || type == rainCannonType)
        return false;
    return gun.getGroup() != grARCHER || type == windArcherType;
}

/// The gun's running turn or fire animation goes.
void killGunAnims(int gunSid)
{
    killAttachedProcesses(gunSid, rotateAnimProcessType);
    killAttachedProcesses(gunSid, fireAnimProcessType);
}

} // namespace

GunProcess::GunProcess(int gunSid)
{
    MainSquid* gun = getMainSquid(gunSid);
    const int g = gun ? gun->getGroup() : NO_GROUP;
    MX_ASSERT_TEXT(g == grARCHER || g == grCANNON, "group == grARCHER || group == grCANNON");
    // A timer equal to frameNow counts as run out, so the gun can act on its first tick.
    setField<TIMER>(frameNow);
    setField<TARGET>(0);
    setField<STATE>(NEW);
    setField<GROUP>(g);
    initProcess(gunProcessType, gunSid, 0, 0);
}

// Sets no fields here; a copy gets its values when readGunRecord reads the record into it.
GunProcess::GunProcess(ProcessRecordTag, int) {}

int GunProcess::writeData(uint8_t* buffer, int capacity, int moving, int full)
{
    return writeProcessRecord(static_cast<GunProcessData&>(*this), *this, buffer, capacity, moving, full);
}

// In TURNING and FIRING, tick only waits for a note from the animation. Stepping back one state
// makes the next tick start that animation anew, without which the gun would wait forever.
void GunProcess::start()
{
    // The animation of a step that was running on the game server runs again here.
    if (state() == TURNING)
        setState(ACQUIRED);
    else if (state() == FIRING)
        setState(READY);
}

void GunProcess::onFieldsChanged(int flags, bool before)
{
    // Field n has bit n + 1 in flags. The call made before the change still sees the old state, so
    // it can tell whether a turn or shot was running.
    if (before && (flags & (1 << (STATE + 1))) && (state() == TURNING || state() == FIRING))
        killGunAnims(attachToSid);
    // The game server re-stamped the gun's damage clock when it chose the target; the
    // copy does it as the target arrives, or its first shot would deal what the clock
    // gathered since the gun was laid.
    if (!before && !boss && (flags & (1 << (TARGET + 1))) && target() != 0)
        if (Unit* gun = dynamic_cast<Unit*>(getMainSquid(attachToSid)); gun && !gun->isFree())
            gun->restamp();
}

// Reads the current target, so it must run before TARGET is overwritten. Forms are skipped because
// setTarget puts no watch on them.
void GunProcess::dropWatch()
{
    const int t = target();
    if (t > 0 && t < numSquids && formSid && !getSquid(t)->isFree() && !getSquid(t)->isForm() &&
        hasProcessDepend(t, this))
        removeDepend(formSid, t, 0);
}

void GunProcess::setTarget(int sid)
{
    dropWatch();
    setField<TARGET>(sid);
    if (isLive(sid) && !getSquid(sid)->isForm())
        addProcessDepend(sid, this);
    setState(ACQUIRED);
    // A turn or shot still running belongs to the previous target.
    killGunAnims(attachToSid);
    if (Unit* gun = dynamic_cast<Unit*>(getMainSquid(attachToSid)))
        gun->restamp();
    repopParent();
}

// Does nothing on a client's copy, which waits for the record. With resetState false the state is
// kept: a turn or shot under way runs on, and the next state that needs a target falls back to
// SEARCHING.
void GunProcess::clearTarget(bool resetState)
{
    if (!boss)
        return;
    // Both are worked out before the fields change, so the parent is repopped only when something
    // really differs.
    const bool hadTarget = target() != 0;
    const bool stateChanges = resetState && state() != SEARCHING;
    dropWatch();
    setField<TARGET>(0);
    if (resetState)
        setState(SEARCHING);
    if (hadTarget || stateChanges)
        repopParent();
}

// Makes at most one state step per call. A gun that needs no turning goes ACQUIRED, AIMED, READY,
// FIRING over successive ticks; one that turns waits in TURNING until notify moves it to AIMED.
void GunProcess::tick()
{
    MainSquid* gun = getMainSquid(attachToSid);
    if (!gun || gun->isFree() || gun->isDead())
        return;
    MX_ASSERT_TEXT(gun->getGroup() == group(), "gun->getGroup() == group");
    MX_ASSERT_TEXT(!gun->isAbstract(), "!gun->isAbstract()");
    MX_ASSERT_TEXT(!gun->isAstral(), "!gun->isAstral()");
    if ((gun->stateFlags & sfPARALYZED) || inEditMode || tutorialHoldsGuns)
        return;
    // Stands before the timer test, so a target that died or became an ally is dropped even during
    // the reload delay.
    if (boss && target() != 0)
    {
        const int t = target();
        const MainSquid* m = isLive(t) ? getMainSquid(t) : nullptr;
        if (!m || (!shootMyFriends && ownersAllied(gun->getOwner(), m->getOwner())))
            clearTarget(false);
    }
    if (timer() > frameNow || gun->isAbstract())
        return;
    switch (state())
    {
    case NEW:
        setState(SEARCHING);
        break;
    case SEARCHING:
        // Only the game server searches; a copy rests in SEARCHING until a record changes it. In
        // fort mode guns search only when shootMyFriends is on.
        if (boss && (!inFortMode || shootMyFriends))
        {
            const int found = findTarget(gun->x, gun->y, gun->getType(), gun->getDirection(), gun->getOwner());
            if (found)
                setTarget(found);
            else
                setField<TIMER>(frameNow + SEARCH_RETRY + randomFloat(0.0f, SEARCH_RETRY_SPREAD));
        }
        break;
    case ACQUIRED:
        if (!target())
            setState(SEARCHING);
        else if (turnsBeforeFiring(*gun))
        {
            startGunAnim(GUN_ANIM_TURN, formSid, target());
            setState(TURNING);
        }
        else
            setState(AIMED);
        break;
    case AIMED:
        setState(target() ? READY : SEARCHING);
        break;
    case READY:
        if (!target())
            setState(SEARCHING);
        else
        {
            startGunAnim(GUN_ANIM_FIRE, formSid, target());
            setState(FIRING);
        }
        break;
    // Left through notify, when the animation reports that the gun is aimed or the shot released.
    case TURNING:
    case FIRING:
        break;
    case RELEASED:
        reload();
        break;
    default:
        MX_ASSERT_TEXT(state() <= HIGHEST_STATE, "state <= 10");
        break;
    }
}

// Decides after a shot whether the same target is kept. While the gun is paralyzed it returns
// without touching state or timer, so the gun stays RELEASED and tries again later.
void GunProcess::reload()
{
    MainSquid* gun = getMainSquid(attachToSid);
    if (!gun || (gun->stateFlags & sfPARALYZED) || inEditMode)
        return;
    const ShotQuery query = ShotQuery::of(attachToSid);
    const int t = target();
    bool good = isLive(t) && !getSquid(t)->isForm();
    // The sun cannon has a further condition: the target must still lie in the direction shown by
    // the gun's current frame.
    if (good && gun->getType() == sunCannonType)
    {
        const BoardCoord to = getMainSquid(t)->getFootOrigin();
        good = facesDirection(query.footOrigin.directionTo(to, true), gun->getFrame());
    }
    good = good && isValidTarget(query, t);
    if (good)
        setState(ACQUIRED);
    else
        // A client keeps the shot released until the game server's record comes.
        clearTarget(true);
    // Set whether or not the target was kept, so a new search waits out the delay between shots
    // too.
    setField<TIMER>(frameNow + gun->getRiftType()->delayBetweenShots);
}

void GunProcess::notify(int kind, int a, int b)
{
    if (kind == 1)
    {
        if (b == GUN_NOTE_AIMED)
            setState(AIMED);
        else if (b == GUN_NOTE_RELEASED)
        {
            // A release note that arrives in another state, such as after setTarget has moved the
            // gun to ACQUIRED, is ignored, so it causes no reload.
            if (state() == FIRING)
                setState(RELEASED);
        }
        else
            MX_ASSERT_TEXT(b == 10, "unexpected gun animation note");
        return;
    }
    // The watched target goes (the form's depend link names it as one of a and b).
    if (kind == 2 && boss && target() != 0 && (a == target() || b == target()))
    {
        clearTarget(true);
        if (isLive(attachToSid))
            repopParent();
    }
}

GunProcess* gunProcessOfForm(int formSid)
{
    if (formSid <= 0 || formSid >= numSquids)
        return nullptr;
    ProcessForm* form = getProcessForm(formSid);
    // The type is checked as well, because the sid may name a form of some other process.
    if (!form || form->isFree() || form->isDead() || form->getType() != gunProcessType)
        return nullptr;
    return dynamic_cast<GunProcess*>(form->getProcess());
}

GunProcess* gunProcessOfGun(int gunSid)
{
    if (!isLive(gunSid))
        return nullptr;
    // A search result of 0 or below needs no test here; gunProcessOfForm answers null for it.
    return gunProcessOfForm(findChildOfType(gunSid, gunProcessType, 0, false));
}

namespace
{

/// A copy for an archer or a cannon; the game server names no other squid.
BaseProcess* gunCopyFor(int attachSid)
{
    const MainSquid* m = getMainSquid(attachSid);
    const int g = m ? m->getGroup() : NO_GROUP;
    return g == grARCHER || g == grCANNON ? new GunProcess(ProcessRecordTag{}, attachSid) : nullptr;
}

bool readGunRecord(BaseProcess* process, const uint8_t* record, int length)
{
    GunProcess* gun = dynamic_cast<GunProcess*>(process);
    // A process of another class fails the cast and the record is reported as unread.
    return gun && static_cast<GunProcessData*>(gun)->read(record, length, nullptr);
}

const ProcessRecordKind GUN_KIND{GunProcess::RECORD_NAME, gunProcessType, &GunProcessData::recordLength, &gunCopyFor,
                                 &readGunRecord};

} // namespace

void handleGunRecord(int transceiverId, MuxletStream*, MxPacket* packet)
{
    handleProcessRecordOf(GUN_KIND, transceiverId, packet);
}

int consoleShootMyFriends(const char* rest)
{
    const char* p = rest ? rest : "";
    while (*p == ' ')
        ++p;
    // No argument turns it on. Otherwise a nonzero number turns it on, while "0" or text that is
    // no number turns it off.
    shootMyFriends = *p ? (std::atoi(p) != 0) : 1;
    trace(29, "shootMyFriends = %d\n", static_cast<int>(shootMyFriends));
    return 1;
}
