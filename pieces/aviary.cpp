/// @file The aviary processes: the sun aviary's wing beats, rise and launch, the rain
/// aviary's growing jelly and pause, the wind aviary's spin and growing whirlwind. Every
/// peer runs the ticks; only the game server makes flyers and sends the records.
#include "pieces/aviary.h"

#include "core/Kernel.h"
#include "core/clock.h"
#include "core/mxassert.h"
#include "core/random.h"
#include "core/state.h"
#include "display/sound.h"
#include "units/flyer.h"
#include "display/ShapeTable.h"
#include "world/RiftType.h"
#include "world/SquidFinder.h"
#include "world/RiftTypeNumbers.h"
#include "world/forms.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cmath>

namespace
{

// Zero, negative and too large sids are refused before the table is read, so callers may pass an
// empty link such as a growing flyer of 0.
bool isLive(int sid)
{
    if (sid <= 0 || sid >= numSquids)
        return false;
    const Squid& s = *getSquid(sid);
    return !s.isFree() && !s.isDead();
}

/// The aviary a process animates, or null while it may not move (paralysed, the
/// fort editor, gone).
MainSquid* movingAviary(const BaseProcess& p)
{
    // A null answer makes the caller's tick return at once, so a paralysed aviary keeps its state
    // and frame. Its times are absolute and are not moved on meanwhile, so a timer that ran out
    // during the pause is due on the first tick after it.
    MainSquid* a = isLive(p.attachToSid) ? getMainSquid(p.attachToSid) : nullptr;
    if (!a || (a->stateFlags & sfPARALYZED) || inEditMode)
        return nullptr;
    return a;
}

/// One frame up or down when the timer has passed; answers whether it stepped.
template <class D>
bool stepWhenDue(D& data, MainSquid& aviary, int delta)
{
    // The next step is timed from now and not from the missed due time, so a late tick makes one
    // step and never catches up with several. The frame is held within 0..255.
    if (data.template field<D::TIMER>() > frameNow)
        return false;
    aviary.setFrame(std::clamp(aviary.getFrame() + delta, 0, 255), 0);
    data.template setField<D::TIMER>(frameNow + AVIARY_STEP);
    return true;
}

} // namespace

// Maps the rising frames onto base frames: 11 gives 2, 19 gives 10, and 20 to 26 stay at 10. Other
// frames, the wing beats 27 to 30 among them, give -1.
int sunAviaryBaseFrame(int f)
{
    if (f >= 20 && f <= 26)
        return 10;
    if (f >= 11 && f <= 19)
        return f - 9;
    return -1;
}

// Links both ways before the flyer is popped into the world: the flyer's q names the aviary and
// the aviary's q names the flyer. When no squid can be made it answers 0 and leaves the aviary's
// old link alone.
int makeFlyerFor(int aviarySid, int flyerType, float x, float y, int frame)
{
    MainSquid* aviary = getMainSquid(aviarySid);
    Squid* s = aviary ? createSquid(flyerType, allocSERVER) : nullptr;
    MainSquid* flyer = s ? s->asMainSquid() : nullptr;
    if (!flyer)
        return 0;
    flyer->setOwner(aviary->getOwner());
    flyer->setHitPoints(flyer->getRiftType()->getMaxHitPoints());
    flyer->frame = static_cast<uint8_t>(frame);
    flyer->q = static_cast<int16_t>(aviarySid);
    aviary->q = static_cast<int16_t>(flyer->getSid());
    flyer->popTo(x, y, pfCREATE);
    return flyer->getSid();
}

// An aviary may carry any of three process types, so each is looked up in turn. A process already
// killed is passed over, though its form may still be found.
AviaryProcess* aviaryProcessOf(int aviarySid)
{
    if (!isLive(aviarySid))
        return nullptr;
    for (int type : {sunAviaryProcessType, rainAviaryProcessType, windAviaryProcessType})
    {
        const int form = findChildOfType(aviarySid, type, 0, false);
        ProcessForm* f = form ? getProcessForm(form) : nullptr;
        if (f && !f->isFree() && !f->isDead())
            if (auto* p = dynamic_cast<AviaryProcess*>(f->getProcess()); p && !p->isKilled())
                return p;
    }
    return nullptr;
}

// Works only after makeFlyerFor has set the aviary's q to this flyer and once the flyer has a
// process; otherwise it answers false and links nothing.
bool attachFlyerToAviary(int flyerSid, int aviarySid)
{
    MainSquid* flyer = isLive(flyerSid) ? getMainSquid(flyerSid) : nullptr;
    MainSquid* aviary = isLive(aviarySid) ? getMainSquid(aviarySid) : nullptr;
    // The order matters, as each test relies on the pointer checked before it. q is signed, so the
    // cast restores large sids: 40000 is stored as -25536 and reads back as 40000.
    if (!MX_ASSERT_TEXT(flyer && (flyer->getGenus() & gFLYER), "flyer.getGenus() & gFLYER") ||
        !MX_ASSERT_TEXT(aviary && aviary->getGroup() == grAVIARY, "aviary.getGroup() == grAVIARY") ||
        !MX_ASSERT_TEXT(static_cast<uint16_t>(aviary->q) == flyerSid, "aviary.GET_FLYER_SID() == flyerSid"))
        return false;
    FlyerProcess* p = flyerProcessOf(flyerSid);
    if (!MX_ASSERT_TEXT(p, "processSid"))
        return false;
    p->setAviary(aviarySid);
    return true;
}

int getFlyerAviary(int flyerSid)
{
    if (!isLive(flyerSid))
        return 0;
    MX_ASSERT_TEXT(getMainSquid(flyerSid)->getGenus() & gFLYER, "flyer.getGenus() & gFLYER");
    const FlyerProcess* p = flyerProcessOf(flyerSid);
    return p ? p->aviary() : 0;
}

// --- sun aviary ---------------------------------------------------------------------

SunAviaryProcess::SunAviaryProcess(int aviarySid)
{
    // A timer of now is already due, so the first wing beat comes on the tick right after
    // AVIARY_NEW.
    setField<TIMER>(frameNow);
    setField<STATE>(AVIARY_NEW);
    initProcess(sunAviaryProcessType, aviarySid, 0, 0);
}

int SunAviaryProcess::writeData(uint8_t* buffer, int capacity, int moving, int full)
{
    return writeProcessRecord(static_cast<SunAviaryProcessData&>(*this), *this, buffer, capacity, moving, full);
}

// For changes from outside the tick: the boss also repops the aviary. Most steps inside tick set
// the field alone, since each peer works them out for itself.
void SunAviaryProcess::changeState(int s)
{
    setField<STATE>(s);
    if (boss)
        repopParent();
}

void SunAviaryProcess::restart()
{
    MainSquid* a = isLive(attachToSid) ? getMainSquid(attachToSid) : nullptr;
    if (!boss || !a)
        return;
    a->setFrame(27, 0);
    steps = 0;
    changeState(AVIARY_FLAPPING);
}

void SunAviaryProcess::tick()
{
    MainSquid* a = movingAviary(*this);
    if (!a)
        return;
    const int f = a->getFrame();
    switch (state())
    {
    case AVIARY_NEW:
        a->setFrame(27, 0);
        playSoundAt(a->getPos(), "apStart.wav");
        setField<STATE>(AVIARY_FLAPPING);
        break;
    case AVIARY_FLAPPING:
    case AVIARY_DOCKED:
        // The first beat takes four steps (27, 28, 29, 30, 29) and each later one three, such as
        // 29, 28, 27, 28. Ten beats are therefore 31 steps, and the last one ends on frame 28.
        if (timer() > frameNow)
            break;
        // Odd beats fold the wings down to 27 and back, even beats open them to 30.
        if (steps % 2)
        {
            if (f < 28)
            {
                a->setFrame(f + 1, 0);
                if (state() == AVIARY_FLAPPING)
                    playSoundAt(a->getPos(), "apStart.wav");
                ++steps;
            }
            else
                a->setFrame(f - 1, 0);
        }
        else if (f < 30)
            a->setFrame(f + 1, 0);
        else
        {
            a->setFrame(f - 1, 0);
            ++steps;
        }
        setField<TIMER>(frameNow + AVIARY_STEP);
        if (steps >= 10)
        {
            steps = 0;
            // Rising counts up from frame 11, so the frame must be set before the state leaves
            // AVIARY_FLAPPING. A docked aviary keeps its frame and goes to rest.
            if (state() == AVIARY_FLAPPING)
                a->setFrame(11, 0);
            setField<STATE>(state() == AVIARY_FLAPPING ? AVIARY_RISING : AVIARY_RESTING);
        }
        break;
    case AVIARY_RISING:
        if (f > 25)
            setField<STATE>(AVIARY_LAUNCH);
        else
            stepWhenDue(static_cast<SunAviaryProcessData&>(*this), *a, 1);
        break;
    case AVIARY_LAUNCH:
        // Other peers hold in this state; nothing in their own tick takes them out of it.
        if (!boss)
            break;
        if (const int flyer = makeFlyerFor(attachToSid, sunFlyerType, a->x + 0.45f, a->y - 3.0f, 0))
            attachFlyerToAviary(flyer, attachToSid);
        // The state moves on even when no flyer could be made, so a failed launch is not tried
        // again until the next restart.
        setField<STATE>(AVIARY_LAUNCHED);
        setField<TIMER>(frameNow + 3.0);
        repopParent();
        break;
    case AVIARY_LAUNCHED:
        if (timer() <= frameNow)
            setField<STATE>(AVIARY_FOLDING);
        break;
    case AVIARY_FOLDING:
        // Folding runs back from 26 to 0, one timed step each, and then rests. The tick does
        // nothing in AVIARY_RESTING, so a new round needs restart.
        if (f > 0)
            stepWhenDue(static_cast<SunAviaryProcessData&>(*this), *a, -1);
        else
            setField<STATE>(AVIARY_RESTING);
        break;
    default:
        break;
    }
}

// --- rain aviary --------------------------------------------------------------------

RainAviaryProcess::RainAviaryProcess(int aviarySid)
{
    setField<TIMER>(frameNow);
    setField<STATE>(AVIARY_NEW);
    initProcess(rainAviaryProcessType, aviarySid, 0, 0);
}

int RainAviaryProcess::writeData(uint8_t* buffer, int capacity, int moving, int full)
{
    return writeProcessRecord(static_cast<RainAviaryProcessData&>(*this), *this, buffer, capacity, moving, full);
}

void RainAviaryProcess::changeState(int s)
{
    setField<STATE>(s);
    if (boss)
        repopParent();
}

void RainAviaryProcess::restart()
{
    if (!boss || !isLive(attachToSid))
        return;
    // The division is between integers, so the pause is in whole seconds: a draw of 12750 waits
    // 12. Only the boss draws it, before changeState repops the aviary.
    setField<TIMER>(frameNow + randomRange(10000, 15000) / 1000);
    changeState(AVIARY_WAITING);
}

void RainAviaryProcess::tick()
{
    MainSquid* a = movingAviary(*this);
    if (!a)
        return;
    switch (state())
    {
    case AVIARY_NEW:
        a->setFrame(0, 0);
        playSoundAt(a->getPos(), "manOWarBuild.wav");
        setField<STATE>(AVIARY_RISING);
        break;
    case AVIARY_RISING:
        // Twelve timed steps take the jelly from frame 0 to 12, and the tick after that moves on
        // to the launch.
        if (a->getFrame() > 11)
            setField<STATE>(AVIARY_LAUNCH);
        else
            stepWhenDue(static_cast<RainAviaryProcessData&>(*this), *a, 1);
        break;
    case AVIARY_LAUNCH:
        if (boss)
            if (const int flyer = makeFlyerFor(attachToSid, rainFlyerType, a->x - 0.5f, a->y - 2.0f, 0))
                attachFlyerToAviary(flyer, attachToSid);
        // Unlike the sun aviary, every peer leaves the launch by itself. Frame 0 is restored here
        // because the next rise starts without setting it.
        setField<STATE>(AVIARY_RESTING);
        a->setFrame(0, 0);
        setField<TIMER>(frameNow + 3.0);
        if (boss)
            repopParent();
        break;
    case AVIARY_WAITING:
        if (timer() <= frameNow)
            setField<STATE>(AVIARY_RISING);
        break;
    default:
        break;
    }
}

// --- wind aviary --------------------------------------------------------------------

WindAviaryProcess::WindAviaryProcess(int aviarySid)
{
    setField<TIMER>(frameNow);
    setField<STATE>(AVIARY_NEW);
    // A spin time of 0 means not spinning: spin returns at once until AVIARY_NEW sets a real time.
    setField<SPIN_TIME>(0.0);
    setField<LAUNCH_TIME>(0.0);
    setField<GROWING_FLYER>(0);
    initProcess(windAviaryProcessType, aviarySid, 0, 0);
}

int WindAviaryProcess::writeData(uint8_t* buffer, int capacity, int moving, int full)
{
    return writeProcessRecord(static_cast<WindAviaryProcessData&>(*this), *this, buffer, capacity, moving, full);
}

void WindAviaryProcess::changeState(int s)
{
    setField<STATE>(s);
    if (boss)
        repopParent();
}

void WindAviaryProcess::restart()
{
    if (boss && isLive(attachToSid))
        changeState(AVIARY_RISING);
}

// Launching clears the growing flyer, so a whirlwind already on its way outlives the aviary and
// only one still growing is destroyed with it.
void WindAviaryProcess::onKill(int)
{
    const int g = growingFlyer();
    if (!boss || !isLive(g))
        return;
    MainSquid* flyer = getMainSquid(g);
    if (MX_ASSERT_TEXT(flyer && flyer->getType() == windFlyerType, "flyer.getType() == windFlyerType"))
        flyer->destroySquid(0);
}

// t is the seconds since the launch time. While rising, the wait between frames falls from 0.2 s
// at t = 0 to 0.05 s at 1 and to none from 2 on, which is one frame a tick. Spinning down, it
// grows from 0.05 s at 1 to 0.2 s at 2 and reaches the 0.3 s limit near 2.45, where the aviary
// comes to rest.
void WindAviaryProcess::spin(double t)
{
    MainSquid* a = getMainSquid(attachToSid);
    const double spinAt = field<SPIN_TIME>();
    if (spinAt == 0.0 || spinAt > frameNow)
        return;
    a->setFrame((a->getFrame() + 1) % 6, 0);
    double wait = 0.0;
    if (state() == AVIARY_SPIN_DOWN)
        wait = 0.05 * t * t;
    else if (t < 2.0)
        wait = 0.05 * (t - 2.0) * (t - 2.0);
    wait = std::clamp(wait, 0.0, 0.3);
    setField<SPIN_TIME>(frameNow + wait);
    if (state() == AVIARY_SPIN_DOWN && wait >= 0.3)
        setField<STATE>(AVIARY_RESTING);
}

void WindAviaryProcess::launchGrownFlyer()
{
    const int g = growingFlyer();
    if (boss && isLive(g))
    {
        const RiftType* t = getType(windFlyerType);
        // The process must be started before attachFlyerToAviary, which fails for a flyer without
        // one.
        startFlyerProcess(g, t ? t->speed : 0.0f, WIND_FLYER_ARRIVAL);
        attachFlyerToAviary(g, attachToSid);
    }
    setField<GROWING_FLYER>(0);
    // Restarts t at 0, from which both the spin down and the length of the whole cycle are
    // measured.
    setField<LAUNCH_TIME>(frameNow);
    setField<STATE>(AVIARY_SPIN_DOWN);
    if (boss)
        repopParent();
}

void WindAviaryProcess::tick()
{
    MainSquid* a = movingAviary(*this);
    if (!a)
        return;
    const double t = frameNow - field<LAUNCH_TIME>();
    switch (state())
    {
    case AVIARY_NEW:
        setField<TIMER>(frameNow + 1.0);
        setField<STATE>(AVIARY_RISING);
        setField<SPIN_TIME>(frameNow);
        setField<LAUNCH_TIME>(frameNow);
        setField<GROWING_FLYER>(0);
        break;
    case AVIARY_RISING:
    {
        spin(t);
        const int g = growingFlyer();
        MainSquid* flyer = isLive(g) ? getMainSquid(g) : nullptr;
        if (flyer && t < 6.0)
        {
            // Growth runs from frame 13 at 4 s through 17 at 5 s to 21 from about 5.8 s, and stays
            // there until the launch.
            const int f = static_cast<int>((t - 4.0) * 4.5 + 13.0);
            flyer->setFrame(f > 20 ? 21 : std::max(13, f), 0);
        }
        // The boss launches only a flyer it has. If making one failed, the branch below tries
        // again on each tick, even past 6 s, while other peers go on without waiting for a sid.
        if (t > 6.0 && (g != 0 || !boss))
            launchGrownFlyer();
        else if (t > 4.0 && boss && g == 0)
        {
            const RiftType* type = a->getRiftType();
            FrameHeader h;
            // The offset taken from the current spin frame is 0 when its header cannot be read.
            const float hot = type->getFrameHeader(a->getFrame(), h) ? h.wy / 11.0f : 0.0f;
            const float y = a->y - 1.4f - static_cast<float>(type->footY) + hot;
            setField<GROWING_FLYER>(makeFlyerFor(attachToSid, windFlyerType, a->x, y, 13));
        }
        break;
    }
    case AVIARY_SPIN_DOWN:
        spin(t);
        break;
    case AVIARY_RESTING:
        // The cycle is counted from the launch and so includes the spin down. This aviary begins
        // anew by itself, without restart.
        if (t >= WIND_AVIARY_CYCLE)
            setField<STATE>(AVIARY_NEW);
        break;
    default:
        break;
    }
}

// --- records ------------------------------------------------------------------------

void handleSunAviaryRecord(int transceiverId, MuxletStream* stream, MxPacket* packet)
{
    // The process class, its data and its type number must belong to the same aviary, here and in
    // the two handlers below.
    handleProcessRecord<SunAviaryProcess, SunAviaryProcessData, sunAviaryProcessType>(transceiverId, stream, packet);
}

void handleRainAviaryRecord(int transceiverId, MuxletStream* stream, MxPacket* packet)
{
    handleProcessRecord<RainAviaryProcess, RainAviaryProcessData, rainAviaryProcessType>(transceiverId, stream, packet);
}

void handleWindAviaryRecord(int transceiverId, MuxletStream* stream, MxPacket* packet)
{
    handleProcessRecord<WindAviaryProcess, WindAviaryProcessData, windAviaryProcessType>(transceiverId, stream, packet);
}
