/// @file The gun animations' shared steps: the sun cannon's turning table, the wind
/// archer's headings, the start of an animation, its end, the gun's local frame, the
/// two turning classes and the records 59 and 60.
#include "pieces/gunAnims.h"

#include "core/Kernel.h"
#include "core/clock.h"
#include "core/mxassert.h"
#include "core/random.h"
#include "display/sound.h"
#include "pieces/GunProcess.h"
#include "pieces/processRecords.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/squidTable.h"

#include <cmath>
#include <cstdio>

namespace
{

constexpr int A = -1; ///< aimed: the turn is over

/// Next frame of a sun cannon at frames 0..27 turning toward each quarter.
constexpr int TURN_TABLE[4][SUN_CANNON_FRAMES] = {
    {4, A, 12, 19, 5, 6, 7, 8, 9, 10, 11, 1, 13, 14, 15, 16, 20, 16, 17, 18, 21, 8, 8, 22, A, A, A, A},
    {4, 11, 12, A, 5, 6, 7, 8, 22, 8, 9, 10, 13, 14, 15, 16, 17, 18, 19, 3, 16, 20, 23, 16, A, A, A, A},
    {A, 11, 12, 19, 0, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16, 20, 16, 17, 18, 21, 8, 8, 22, A, A, A, A},
    {4, 11, A, 19, 5, 6, 7, 8, 22, 8, 9, 10, 2, 12, 13, 14, 15, 16, 17, 18, 16, 20, 23, 16, A, A, A, A},
};

/// The directions the recoil frames 24..27 face.
constexpr int RECOIL_FACING[4] = {4, 0, 6, 2};

/// A random digit 1..9 of the numbered sounds.
int soundDigit()
{
    return randomRange(1000, 10000) / 1000;
}

/// The gun process behind an animation's gun form.
GunProcess* gunProcessOf(const GunAnimProcess& anim)
{
    return gunProcessOfForm(anim.gunFormSid());
}

template <class T>
GunAnimProcess* makeAnim()
{
    return new T();
}

} // namespace

// The index is the archer's frame group. The headings rise but are unevenly spaced, with gaps from
// 6 to 32 degrees, so the group is found by search and not by division.
const int windArcherHeadings[WIND_ARCHER_HEADINGS] = {0,   21,  35,  52,  71,  86,  97,  115, 121, 148,
                                                      180, 205, 237, 256, 272, 282, 291, 314, 328, 345};

int sunCannonTurnStep(int frame, int quarter)
{
    if (frame < 0 || frame >= SUN_CANNON_FRAMES || quarter < 0 || quarter > 3)
        return (frame & STEP_FRAME) | STEP_DONE;
    // From south (frame 0) toward quarter 0 the steps are 4, 5, 6, 7, 8, 9, 10, 11 and 1, where
    // the entry is A and the turn is over. The recoil frames 24 to 27 hold A in each row, so a
    // recoiling gun counts as aimed at any quarter.
    const int next = TURN_TABLE[quarter][frame];
    return next == A ? frame | STEP_DONE : next;
}

bool facesDirection(int direction, int frame)
{
    // The recoil frames need their own list, because the turn table marks them as aimed in each
    // row: frame 27 faces 2 (east) and nothing else.
    if (frame >= SUN_CANNON_RECOIL && frame < SUN_CANNON_FRAMES)
        return RECOIL_FACING[frame - SUN_CANNON_RECOIL] == direction;
    if (frame < 0 || frame >= SUN_CANNON_RECOIL || direction < 0 || direction > 7)
        return false;
    return TURN_TABLE[direction / 2][frame] == A;
}

int nearestWindArcherHeading(float degrees)
{
    int best = 0;
    float bestGap = 1e9f;
    for (int i = 0; i < WIND_ARCHER_HEADINGS; ++i)
    {
        const float gap = std::fabs(degrees - static_cast<float>(windArcherHeadings[i]));
        // The strict comparison keeps the first of two equal gaps. The input is not wrapped here,
        // so it should come as 0 to 360.
        if (gap < bestGap)
        {
            bestGap = gap;
            best = i;
        }
    }
    // Heading 0 is also 360, which the loop cannot see: 355 is 10 away from 345 but 5 from 360 and
    // becomes index 0, while 350 stays at index 19.
    if (best == WIND_ARCHER_HEADINGS - 1 && std::fabs(360.0f - degrees) < bestGap)
        best = 0;
    return best;
}

// --- the base ---------------------------------------------------------------------------

float GunAnimProcess::getMissileSpeed()
{
    MX_ASSERT_TEXT(false, "getMissileSpeed");
    return 20.0f;
}

int GunAnimProcess::getMissileType()
{
    // No assertion here, since this is a real answer: the sun cannon's shot keeps this type and
    // adds only its own trail.
    return blankMissileType;
}

float GunAnimProcess::getTurnDelay()
{
    MX_ASSERT_TEXT(false, "getTurnDelay");
    return 0.2f;
}

float GunAnimProcess::getStepDelay()
{
    MX_ASSERT_TEXT(false, "getStepDelay");
    return 0.2f;
}

int GunAnimProcess::nextTurnFrame(int frame, int)
{
    MX_ASSERT_TEXT(false, "nextTurnFrame");
    return frame | STEP_DONE;
}

MainSquid* GunAnimProcess::gun() const
{
    MainSquid* g = attachToSid > 0 && attachToSid < numSquids ? getMainSquid(attachToSid) : nullptr;
    return g && !g->isFree() && !g->isDead() ? g : nullptr;
}

void GunAnimProcess::launch(int processType, int gunSid, int formSidOfGun, int target)
{
    // The fields and the target's place are set before initProcess registers the process. A step
    // time of frameNow makes the first step due at once.
    setGunFormSid(formSidOfGun);
    setTargetSid(target);
    setStepTime(frameNow);
    refreshTarget();
    initProcess(processType, gunSid, 0, pfCLIENT_POP);
}

bool GunAnimProcess::refreshTarget()
{
    const int t = targetSid();
    MainSquid* m = t > 0 && t < numSquids ? getMainSquid(t) : nullptr;
    // For a gone target both positions keep their last values, so a turn or a shot under way still
    // has a place to go by.
    if (!m || m->isFree() || m->isDead())
        return true;
    targetPos = m->getPos();
    targetFootOrigin = m->getFootOrigin();
    return false;
}

void GunAnimProcess::finish(int a, int b)
{
    // The gun process is told before kill, while this animation can still look it up. Callers do
    // nothing more with the animation after finish.
    if (GunProcess* g = gunProcessOf(*this))
        g->notify(1, a, b);
    kill(pfCLIENT_POP);
}

void GunAnimProcess::setGunFrame(int newFrame)
{
    MainSquid* g = gun();
    if (!g || g->getFrame() == newFrame)
        return;
    // A gun on the board is taken off and popped again around the change, both without
    // transmitting; one that is void just gets the number. The frame is stored in 8 bits, so it
    // must not exceed 255.
    const bool inWorld = !g->isVoid();
    if (inWorld)
        g->depop(pfDONT_TRANSMIT);
    g->frame = static_cast<uint8_t>(newFrame);
    if (inWorld)
        g->popTo(g->x, g->y, pfDONT_TRANSMIT);
}

template <class D>
int GunAnimWith<D>::writeData(uint8_t* buffer, int capacity, int moving, int full)
{
    return writeProcessRecord(static_cast<D&>(*this), *this, buffer, capacity, moving, full);
}

// The body of writeData stands in this source file, so both instantiations are made here for the
// firing classes in the other one. A further record block needs its own line, or linking fails.
template class GunAnimWith<FireAnimProcessData>;
template class GunAnimWith<RotateAnimProcessData>;

// --- turning ----------------------------------------------------------------------------

void SunCannonRotateAnim::tick()
{
    MainSquid* g = gun();
    // With the gun or its process gone nobody is left to notify, so the animation ends without
    // finish.
    if (!g || !gunProcessOf(*this))
    {
        kill(pfCLIENT_POP);
        return;
    }
    if (!MX_ASSERT_TEXT(targetSid() != 0, "targetSid") || stepTime() > frameNow)
        return;
    // The answer is ignored: when the target is gone the cannon goes on turning toward the last
    // known place.
    refreshTarget();
    const int quarter = g->getFootOrigin().directionTo(targetFootOrigin, true) / 2;
    const int step = nextTurnFrame(g->getFrame(), quarter);
    if (step & STEP_DONE)
    {
        finish(3, GUN_NOTE_AIMED);
        return;
    }
    char sound[40];
    std::snprintf(sound, sizeof sound, "sunCannonRaiseLower%d.wav", soundDigit());
    playSoundAt(g->getPos(), sound);
    setGunFrame(step & STEP_FRAME);
    setStepTime(frameNow + getTurnDelay());
}

void WindArcherRotateAnim::tick()
{
    MainSquid* g = gun();
    if (!g || !gunProcessOf(*this))
    {
        kill(pfCLIENT_POP);
        return;
    }
    const RiftType* t = g->getRiftType();
    // Frames are grouped by heading: with 60 frames and 20 orientations n is 3, and frame 7
    // belongs to heading 2. Both divisors are kept at 1 or more.
    const int orientations = t->orientations > 0 ? t->orientations : 1;
    const int n = t->numFrames / orientations > 0 ? t->numFrames / orientations : 1;
    const int e = g->getFrame() / n;
    // Without a target, which is allowed here unlike in the sun cannon's turn, the archer turns to
    // graphNum times 90 degrees.
    float wanted = 90.0f * static_cast<float>(g->graphNum);
    if (targetSid() != 0)
    {
        refreshTarget();
        wanted = g->getFootOrigin().angleTo(targetFootOrigin);
    }
    const int want = nearestWindArcherHeading(wanted);
    if (stepTime() > frameNow)
        return;
    if (e == want)
    {
        finish(3, GUN_NOTE_AIMED);
        return;
    }
    // Steps to go either way round, with orientations added because the remainder of a negative
    // number is negative. From 1 to 18 of 20 that is 17 up or 3 down, so the archer goes 0, 19,
    // 18; a tie goes down.
    const int up = ((want - e) % orientations + orientations) % orientations;
    const int down = ((e - want) % orientations + orientations) % orientations;
    const int next = up < down ? (e + 1) % orientations : (e == 0 ? orientations - 1 : e - 1);
    // The archer lands on the first frame of the group, the one from which WindArcherFireAnim
    // looses its shot.
    setGunFrame(next * n);
    setStepTime(frameNow + getTurnDelay());
    char sound[40];
    std::snprintf(sound, sizeof sound, "sunDiscThrowerRatchet0%d.wav", soundDigit());
    playSoundAt(g->getPos(), sound);
}

// --- starting ---------------------------------------------------------------------------

int startGunAnim(int kind, int gunFormSid, int targetSid)
{
    if (!MX_ASSERT_TEXT(gunFormSid != 0, "gunFormSid"))
        return 0;
    GunProcess* process = gunProcessOfForm(gunFormSid);
    if (!MX_ASSERT_TEXT(process != nullptr, "gun form holds a gun process"))
        return 0;
    const int gunSid = process->attachToSid;
    MainSquid* g = getMainSquid(gunSid);
    if (!g)
        return 0;
    const int group = g->getGroup();
    const int theme = g->getTheme();
    const int type = g->getType();
    GunAnimProcess* anim = nullptr;
    int processType = 0;
    if (kind == GUN_ANIM_TURN)
    {
        processType = rotateAnimProcessType;
        // Cannons of all themes share the sun cannon's turn. An archer of another theme has none
        // and gets 0 without an assertion; other groups assert.
        if (group == grCANNON)
            anim = makeAnim<SunCannonRotateAnim>();
        else if (group == grARCHER && theme == themeWIND)
            anim = makeAnim<WindArcherRotateAnim>();
        else if (group != grARCHER)
            MX_ASSERT_TEXT(false, "a turn of a gun of another group");
    }
    else if (kind == GUN_ANIM_FIRE)
    {
        processType = fireAnimProcessType;
        if (group == grCANNON)
        {
            if (theme == themeTHUNDER)
                anim = makeAnim<ThunderCannonFireAnim>();
            else if (theme == themeRAIN)
                anim = makeAnim<RainCannonFireAnim>();
            else
                anim = makeAnim<SunCannonFireAnim>();
        }
        else if (group == grARCHER)
        {
            if (type == thunderArcherType)
                anim = makeAnim<ThunderArcherFireAnim>();
            else if (theme == themeWIND)
                anim = makeAnim<WindArcherFireAnim>();
            else
                anim = makeAnim<SunArcherFireAnim>();
        }
        else
            MX_ASSERT_TEXT(false, "a shot of a gun of another group");
    }
    else
        MX_ASSERT_TEXT(false, "an animation of another kind");
    if (!anim)
        return 0;
    anim->launch(processType, gunSid, gunFormSid, targetSid);
    return anim->formSid;
}

// --- records ------------------------------------------------------------------------------

namespace
{

/// The class a record builds for the gun it names; null for every other squid.
template <class D>
BaseProcess* animForRecord(int attachSid, bool fire)
{
    // Narrower than startGunAnim: the match is by exact type, and thunder and rain cannons, for
    // instance, get null.
    const MainSquid* g = getMainSquid(attachSid);
    const int type = g ? g->getType() : 0;
    if (fire && type == sunArcherType)
        return new SunArcherFireAnim();
    if (fire && type == sunCannonType)
        return new SunCannonFireAnim();
    if (!fire && type == sunCannonType)
        return new SunCannonRotateAnim();
    if (!fire && type == windArcherType)
        return new WindArcherRotateAnim();
    return nullptr;
}

template <class D>
bool readAnimRecord(BaseProcess* process, const uint8_t* record, int length)
{
    // The block and BaseProcess are separate bases of the animation class, so it takes a
    // dynamic_cast to get from one to the other. A null process or one of another class gives
    // null, and the answer is false.
    D* block = dynamic_cast<D*>(process);
    return block && block->read(record, length, nullptr);
}

const ProcessRecordKind FIRE_KIND{"MxFireAnimationData", fireAnimProcessType, &FireAnimProcessData::recordLength,
                                  [](int sid) { return animForRecord<FireAnimProcessData>(sid, true); },
                                  &readAnimRecord<FireAnimProcessData>};
const ProcessRecordKind ROTATE_KIND{"MxRotateAnimationData", rotateAnimProcessType,
                                    &RotateAnimProcessData::recordLength,
                                    [](int sid) { return animForRecord<RotateAnimProcessData>(sid, false); },
                                    &readAnimRecord<RotateAnimProcessData>};

} // namespace

void handleFireAnimRecord(int transceiverId, MuxletStream*, MxPacket* packet)
{
    handleProcessRecordOf(FIRE_KIND, transceiverId, packet);
}

void handleRotateAnimRecord(int transceiverId, MuxletStream*, MxPacket* packet)
{
    handleProcessRecordOf(ROTATE_KIND, transceiverId, packet);
}
