/// @file The flight behaviour of each flyer class (the sun flyer's sorties and bombs,
/// the rain flyer's lightning and life, the whirlwind's spin and pulses) and the flyer
/// squid classes.
#include "units/flyer.h"

#include "core/RegularProcess.h"
#include "core/clock.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "display/effects.h"
#include "display/VFXDraw.h"
#include "display/playerColors.h"
#include "display/sound.h"
#include "display/soundProcess.h"
#include "pieces/GunProcess.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/bridge.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cmath>

namespace
{

// Seconds of one picture cycle. SUN_FLYER_CYCLE_SCALE is its reciprocal (0.145356 * 6.879661 is
// 1.0), so the two must change together, or the phase in nextFrame no longer runs from 0 to 1.
constexpr double SUN_FLYER_CYCLE = 0.145356;
constexpr double SUN_FLYER_CYCLE_SCALE = 6.879661;
constexpr double RAIN_FLYER_FRAME_TIME = 0.1;
constexpr double WIND_FLYER_FRAME_TIME = 0.08;
constexpr double BOMB_WAIT = 2.0;
constexpr double BOMB_FRAME_TIME = 0.04;
constexpr float BOMB_DEPTH = 4.0f;
constexpr float BOMB_RECOIL = 0.4f;
constexpr float RECOIL_STEP = 0.05f;
constexpr int RAIN_STRIKE_FRAME = 6;
constexpr int WIND_PULSE_TARGETS = 10;
constexpr int WIND_SOUND_EVERY = 40;
/// The depth of flyer shadows: over the pieces on the ground, under every flyer.
constexpr int FLYER_SHADOW_DEPTH = -26;
/// The sun aviary's frame with its roof closed under a flyer that has just risen.
constexpr int SUN_AVIARY_ROOF_FRAME = 10;

// The range is checked before the table is read, so a zero, negative or too large sid answers
// false. Stored sids can outlive their squid, which is why the code below tests them again before
// using them.
bool isLive(int sid)
{
    if (sid <= 0 || sid >= numSquids)
        return false;
    const Squid& s = *getSquid(sid);
    return !s.isFree() && !s.isDead();
}

/// Frames of the orientation group letter of a type (its first frame in *first).
int groupFrames(const RiftType* t, int letter, int* first)
{
    *first = t->firstFrameOf[letter] < 0 ? 0 : t->firstFrameOf[letter];
    // The count is passed on as it stands and may be 0; callers raise it to 1 before they divide
    // by it or compare with it.
    return t->frameCountOf[letter];
}

} // namespace

// --- sun flyer ----------------------------------------------------------------------

void SunFlyerProcess::startFlight()
{
    // Bomb and recoil state of an earlier sortie is dropped before the base class begins the
    // flight. A nextBomb_ of 0 means that no bomb is scheduled until onAttack sets a time.
    bomb_ = 0;
    bombStart_ = nextBomb_ = bombFrameAt_ = 0.0;
    recoil_ = false;
    FlyerProcess::startFlight();
}

// The picture comes from the clock alone, not from the previous frame, so a late or skipped tick
// cannot upset the rhythm. formSid gives an offset of 0 to 1 second, which puts flyers with
// different values out of step. With 9 pictures, a phase of 0.0727 scales to about 0.5, and 0.5 *
// 8 gives frame 4.
int SunFlyerProcess::nextFrame(MainSquid& flyer)
{
    const int count = std::max(1, flyer.getRiftType()->numFrames);
    const double phase = std::fmod(std::fmod(formSid, SUN_FLYER_CYCLE) * SUN_FLYER_CYCLE_SCALE + frameNow, SUN_FLYER_CYCLE);
    return std::clamp(static_cast<int>(phase * SUN_FLYER_CYCLE_SCALE * (count - 1)), 0, count - 1);
}

void SunFlyerProcess::onAttack(int on)
{
    // The first bomb waits the full BOMB_WAIT after the attack begins. Ending the attack sets the
    // time to 0, which tick reads as "none scheduled"; a bomb already falling is left to finish.
    if (on)
        nextBomb_ = frameNow + BOMB_WAIT;
    else
    {
        attacking = false;
        nextBomb_ = 0.0;
    }
}

void SunFlyerProcess::onKill(int popFlags)
{
    // The bomb is a separate squid that tick moves through this process, so it has to go with the
    // process; otherwise nothing here would animate or remove it any more.
    if (isLive(bomb_))
        getSquid(bomb_)->destroySquid(pfCLIENT_POP);
    bomb_ = 0;
    FlyerProcess::onKill(popFlags);
}

// Moves the bomb on by one tick, in two phases told apart by its frame: frames below the size of
// group 0 are the fall, later ones the blast of group 1. bomb_ goes back to 0 when the blast ends
// or the bomb has vanished, and that allows the next drop.
void SunFlyerProcess::fallBomb(MainSquid& flyer)
{
    MainSquid* bomb = isLive(bomb_) ? getMainSquid(bomb_) : nullptr;
    if (!bomb)
    {
        bomb_ = 0;
        return;
    }
    const RiftType* t = bomb->getRiftType();
    int firstBlast = 0;
    const int falling = std::max(1, t->frameCountOf[0]);
    const int blasts = groupFrames(t, 1, &firstBlast);
    if (bomb->getFrame() < falling)
    {
        const float s = static_cast<float>(frameNow - bombStart_);
        // The fall speeds up with time and is cut off at BOMB_DEPTH: after 0.1 s the drop is 0.1 *
        // 10.9 = 1.09, after 0.25 s about 3.06, and it reaches 4 after roughly 0.31 s. It is
        // measured from the flyer's present position, so the bomb follows a moving flyer.
        const float drop = std::min(BOMB_DEPTH, s * (9.0f * s + 10.0f));
        // Reaching full depth switches to the first blast picture, which ends the falling phase.
        // Until then the falling pictures loop, one per call.
        const int f = drop >= BOMB_DEPTH ? firstBlast : (bomb->getFrame() + 1) % falling;
        bomb->depop(pfDONT_TRANSMIT);
        bomb->frame = static_cast<uint8_t>(f);
        bomb->popTo(flyer.x, flyer.y + drop, pfDONT_TRANSMIT);
        bombFrameAt_ = frameNow + BOMB_FRAME_TIME;
    }
    else if (bombFrameAt_ <= frameNow)
    {
        // The blast, unlike the fall, is paced by time: one picture per BOMB_FRAME_TIME, and it
        // stays where the fall left it. After the last picture of the group the bomb is removed.
        bombFrameAt_ = frameNow + BOMB_FRAME_TIME;
        if (bomb->getFrame() + 1 >= firstBlast + std::max(1, blasts))
        {
            bomb->destroySquid(pfCLIENT_POP);
            bomb_ = 0;
        }
        else
            bomb->setFrame(bomb->getFrame() + 1, 0);
    }
}

void SunFlyerProcess::dropBomb(MainSquid& flyer)
{
    Squid* s = createSquid(sunFlyerBombType, allocCLIENT);
    MainSquid* bomb = s ? s->asMainSquid() : nullptr;
    // On failure nextBomb_ stays in the past and bomb_ stays 0, so the next tick tries again.
    if (!bomb)
        return;
    bomb->stateFlags |= sfASTRAL;
    bomb->frame = 0;
    bomb->popTo(flyer.x, flyer.y, pfDONT_TRANSMIT | pfCREATE | pfSTATUS_ASTRAL);
    bomb_ = bomb->getSid();
    bombStart_ = frameNow;
    // The height before the kick is kept, because tick lifts the flyer back to it. The kick of 0.4
    // is undone in steps of 0.05, about eight ticks if nothing else moves the flyer.
    recoilY_ = flyer.y;
    recoil_ = true;
    flyer.depop(pfDONT_TRANSMIT);
    flyer.popTo(flyer.x, flyer.y + BOMB_RECOIL, pfDONT_TRANSMIT);
    if (Sound* drop = getType(sunFlyerBombType)->sounds[dropSound])
        playSoundRecordAt(flyer.x, flyer.y, drop, 0, 0);
    // The next drop needs both this wait and the end of the present bomb, since tick also asks for
    // bomb_ to be 0.
    nextBomb_ = frameNow + BOMB_WAIT;
}

void SunFlyerProcess::tick()
{
    MainSquid* flyer = isLive(attachToSid) ? getMainSquid(attachToSid) : nullptr;
    if (!flyer)
        return;
    // A paralyzed flyer is destroyed by the boss alone; the other peers just stop flying it and
    // wait. Neither the bomb nor the flight is stepped in this state.
    if (flyer->stateFlags & sfPARALYZED)
    {
        if (boss)
            flyer->destroySquid(pfSALVAGE);
        return;
    }
    // A pause holds back the bomb, the recoil and new drops, but flightStep below still runs.
    if (!isPaused())
    {
        if (bomb_)
            fallBomb(*flyer);
        if (recoil_ && flyer->y > recoilY_)
        {
            flyer->depop(pfDONT_TRANSMIT);
            // The maximum stops the last step at recoilY_, so the flyer cannot rise above the
            // height it dropped from.
            flyer->popTo(flyer->x, std::max(recoilY_, flyer->y - RECOIL_STEP), pfDONT_TRANSMIT);
        }
        // A drop needs a target other than the home aviary, a scheduled time that has come, no
        // bomb under way and a target that is still valid at this moment.
        const int t = target();
        if (t && t != aviary() && nextBomb_ != 0.0 && nextBomb_ <= frameNow && !bomb_ &&
            isValidTarget(ShotQuery::of(attachToSid), t))
            dropBomb(*flyer);
    }
    flightStep();
}

// --- rain flyer ---------------------------------------------------------------------

void RainFlyerProcess::renewLife()
{
    // The life is an absolute time, so renewing replaces what was left instead of adding to it. It
    // is called at the start of a flight and after a kill by RainFlyerSquid::deliver.
    endOfLife = frameNow + RAIN_FLYER_LIFE;
}

void RainFlyerProcess::startFlight()
{
    renewLife();
    FlyerProcess::startFlight();
}

int RainFlyerProcess::nextFrame(MainSquid& flyer)
{
    int f = flyer.getFrame();
    if (frameAt_ <= frameNow)
    {
        // The next picture of its orientation; the flight step shows it, and its shadow
        // follows.
        frameAt_ = frameNow + RAIN_FLYER_FRAME_TIME;
        const RiftType& t = *flyer.getRiftType();
        const int g = flyer.getOrientationIndex();
        // Steps inside the pictures of the present orientation and wraps at the end: with first
        // frame 4 and 3 pictures, 5 goes to 6 and 6 goes back to 4. An orientation without
        // pictures keeps the old frame.
        if (t.firstFrameOf[g] >= 0 && t.frameCountOf[g] > 0)
            f = t.firstFrameOf[g] + (f - t.firstFrameOf[g] + 1) % t.frameCountOf[g];
    }
    // The strike is tied to the picture shown, not to a timer of its own. lastStruck_ keeps a
    // second call within the same frameCount from making another bolt.
    if (f == RAIN_STRIKE_FRAME && attacking && isLive(target()) && lastStruck_ != frameCount)
    {
        lastStruck_ = frameCount;
        createLightning(attachToSid, target(), nullptr);
        if (Sound* s = flyer.getRiftType()->sounds[activeSound])
            playSoundRecordAt(flyer.x, flyer.y, s, 0, 0);
    }
    return f;
}

void RainFlyerProcess::onAttack(int on)
{
    // Lightning runs as processes attached to the flyer, so ending the attack has to remove them
    // explicitly.
    if (!on)
        killAttachedProcesses(attachToSid, lightningSystemProcessType);
}

void RainFlyerProcess::tick()
{
    MainSquid* flyer = isLive(attachToSid) ? getMainSquid(attachToSid) : nullptr;
    if (!flyer)
        return;
    // Starting comes before the test of endOfLife, because startFlight is what gives that field
    // its first value for this flight.
    if (!started)
        startFlight();
    if (boss && ((flyer->stateFlags & sfPARALYZED) || endOfLife <= frameNow))
    {
        flyer->destroySquid(pfSALVAGE);
        return;
    }
    flightStep();
}

// --- wind flyer ---------------------------------------------------------------------

void WindFlyerProcess::startFlight()
{
    growthStart_ = frameNow;
    FlyerProcess::startFlight();
}

int WindFlyerProcess::nextFrame(MainSquid& flyer)
{
    // A paralyzed whirlwind holds its picture, and so does one whose next picture is not yet due.
    if ((flyer.stateFlags & sfPARALYZED) || frameAt_ > frameNow)
        return flyer.getFrame();
    frameAt_ = frameNow + WIND_FLYER_FRAME_TIME;
    int first = 0;
    const int spin = std::max(1, groupFrames(flyer.getRiftType(), 0, &first));
    // Loops through group 0 whatever the orientation: with first frame 0 and 8 pictures, 7 goes
    // back to 0.
    return first + (flyer.getFrame() - first + 1) % spin;
}

// --- squid classes ------------------------------------------------------------------

bool FlyerSquid::isShadow() const
{
    // Shadow pictures follow the flyer's own in the same type, so a frame at or beyond numFrames
    // on an astral squid marks a shadow.
    return isAstral() && frame >= getRiftType()->numFrames;
}

bool FlyerSquid::hasShadow() const
{
    // The sid may have been given to another squid since it was stored. Type and shadow state are
    // therefore checked too, or onDestroy could remove a stranger.
    if (!shadow_ || !isLive(shadow_) || getSquid(shadow_)->getType() != getType())
        return false;
    const auto* s = dynamic_cast<const FlyerSquid*>(getSquid(shadow_));
    return s && s->isShadow();
}

void FlyerSquid::onDestroy(int popFlags)
{
    if (hasShadow())
        getSquid(shadow_)->destroySquid(pfCLIENT_POP);
    shadow_ = 0;
    Unit::onDestroy(popFlags);
}

void FlyerSquid::placeShadow()
{
    const RiftType* t = getRiftType();
    if (!hasShadow())
    {
        shadow_ = 0;
        if (!(t->typeFlags & TYPE_FLAG_FLYER_SHADOW) || frame >= t->numFrames)
            return;
        Squid* s = createSquid(getType(), allocCLIENT);
        MainSquid* m = s ? s->asMainSquid() : nullptr;
        if (!m)
            return;
        m->stateFlags |= sfASTRAL;
        m->depth = FLYER_SHADOW_DEPTH;
        // The astral flag and this frame make isShadow() true before the new squid is placed, so
        // its own postPop returns early and no shadow of a shadow is made.
        m->frame = static_cast<uint8_t>(t->numFrames + frame);
        shadow_ = static_cast<uint16_t>(m->getSid());
        stampTime(frameNow);
    }
    MainSquid& m = *getMainSquid(shadow_);
    BoardCoord at = getPos();
    const BoardCoord offset = flyerOffsets(getType()).shadow;
    at.x += offset.x;
    at.y += offset.y;
    // Near the board's edge the shadow stays on it rather than jumping elsewhere.
    at.clampToBoard();
    // The shadow shows the picture matching the flyer's: with 20 frames, flyer frame 3 gives
    // shadow frame 23. The later cap at 255 keeps the value within the one-byte frame.
    const int shown = t->numFrames + std::min<int>(frame, std::max(0, t->numFrames - 1));
    const bool first = !m.isInWorld();
    if (!m.isVoid())
        m.depop(pfDONT_TRANSMIT);
    m.frame = static_cast<uint8_t>(std::min(shown, 255));
    m.popTo(at.x, at.y, pfDONT_TRANSMIT | (first ? pfSTATUS_ASTRAL : 0));
}

void FlyerSquid::postPop(int popFlags)
{
    if (isShadow())
    {
        Unit::postPop(popFlags);
        return;
    }
    // Later pops, such as those of each move, lack pfCREATE, so the process, roof and sound are
    // set up once at creation and not again.
    if ((popFlags & pfCREATE) && !isAbstract())
    {
        // The whirlwind's process waits until it has grown (its aviary starts it).
        if (server && getType() != windFlyerType)
        {
            const RiftType* t = getRiftType();
            const float arrival = getType() == sunFlyerType ? SUN_FLYER_ARRIVAL : RAIN_FLYER_ARRIVAL;
            startFlyerProcess(getSid(), t->speed, arrival);
        }
        if (getType() == sunFlyerType)
        {
            // The roof of its aviary closes under it, the same on every peer.
            const int home = static_cast<uint16_t>(q);
            if (isLive(home) && getSquid(home)->getType() == sunAviaryType)
                getMainSquid(home)->setFrame(SUN_AVIARY_ROOF_FRAME, 0);
            if (Sound* wings = getRiftType()->sounds[activeSound])
                if (!findChildOfType(getSid(), soundProcessType, 0, false))
                    new SoundProcess(getSid(), wings, nullptr, SPF_POSITIONAL);
        }
    }
    Unit::postPop(popFlags);
    if (!isVoid() && !isAbstract())
        placeShadow();
}

void RainFlyerSquid::deliver(int targetSid, int amount)
{
    // A kill is recognised by comparing the target before and after the hit. A target that was
    // already dead does not renew the flyer's life.
    const bool wasLive = isLive(targetSid);
    Unit::deliver(targetSid, amount);
    if (!server || !wasLive || isLive(targetSid))
        return;
    if (auto* p = dynamic_cast<RainFlyerProcess*>(flyerProcessOf(getSid())))
        p->renewLife();
}

void WindFlyerSquid::postPop(int popFlags)
{
    // Pops recur as the whirlwind moves; the search keeps it to a single pulse timer. Shadows get
    // none, so they cannot hurt or expire through it.
    if (!isAbstract() && !isShadow() && !findChildOfType(getSid(), regularProcessType, 0, false))
        new RegularProcess(0, getSid(), WIND_FLYER_ATTACK_TIME);
    FlyerSquid::postPop(popFlags);
}

float WindFlyerSquid::handleMessage(int kind, int param, float interval)
{
    if (kind != 0)
        return interval;
    // The timer made in postPop drives this: a nonzero answer is the wait until the next pulse,
    // and 0 is given at the end of life. The pulse limit is tested before the launch, so it also
    // holds for a whirlwind still growing.
    MX_ASSERT_TEXT(interval == WIND_FLYER_ATTACK_TIME, "period == WIND_FLYER_ATTACK_TIME");
    if (param >= WIND_FLYER_PULSES)
    {
        if (boss)
            destroySquid(pfSALVAGE);
        return 0.0f;
    }
    // Only a launched whirlwind hurts; the growing one waits on its aviary.
    if (!flyerProcessOf(getSid()))
        return WIND_FLYER_ATTACK_TIME;
    BoardCoord tile = getPos();
    tile.roundUp();
    const int tx = static_cast<int>(tile.x), ty = static_cast<int>(tile.y);
    // Targets on the tile are gathered first and hit afterwards, since a hit may destroy squids
    // and disturb the list the finder is walking. At most ten are taken per pulse.
    int hits[WIND_PULSE_TARGETS];
    int n = 0;
    const ShotQuery query = ShotQuery::of(getSid());
    SquidFinder finder;
    for (finder.init(tx, ty, tx, ty); finder.current && n < WIND_PULSE_TARGETS; finder.next())
    {
        const int sid = finder.current;
        Squid& s = *getSquid(sid);
        if (sid == getSid() || s.isForm())
            continue;
        const bool bridge = (s.getGenus() & gBRIDGE) != 0;
        // Bridges count without the target test; anything else must be a valid target and neither
        // flyer nor balloon.
        if (bridge || (isValidTarget(query, sid) && !(s.getGenus() & (gFLYER | gBALLOON))))
            hits[n++] = sid;
    }
    for (int i = 0; i < n; ++i)
    {
        // An earlier hit in this loop may have killed a later entry.
        if (!isLive(hits[i]))
            continue;
        if (getSquid(hits[i])->getGenus() & gBRIDGE)
            Bridge::setCracked(hits[i]);
        else if (server)
            deliver(hits[i], static_cast<int>(getRate(hits[i]) / 4.0f));
    }
    if (param % WIND_SOUND_EVERY == 0)
        if (Sound* s = getRiftType()->sounds[activeSound])
            playSoundRecordAt(x, y, s, 0, 0);
    return WIND_FLYER_ATTACK_TIME;
}

void SunFlyerBombSquid::postPop(int popFlags)
{
    stateFlags |= sfOVDRAW;
    MainSquid::postPop(popFlags);
}

void SunFlyerBombSquid::drawExtra(int screenX, int screenY)
{
    // Draws the bomb's present picture again through shadowTable; a type without shapes or a frame
    // out of range draws nothing.
    if (const RiftType* t = getRiftType(); t->shapes && frame < t->numFrames)
        drawShapeRemapped(t->shapes, frame, screenX, screenY, shadowTable);
}

void registerFlyerClasses()
{
    // placeShadow relies on this table: createSquid must yield a FlyerSquid for a flyer type, or
    // hasShadow would reject the new shadow.
    setSquidFactory(sunFlyerType, &buildSquidClass<FlyerSquid>);
    setSquidFactory(rainFlyerType, &buildSquidClass<RainFlyerSquid>);
    setSquidFactory(windFlyerType, &buildSquidClass<WindFlyerSquid>);
    setSquidFactory(sunFlyerBombType, &buildSquidClass<SunFlyerBombSquid>);
}
