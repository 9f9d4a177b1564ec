/// @file Priests on the ground: the force field of a priest that cannot move, its fall,
/// the wandering of neutral priests, and a wounded neutral priest's way home into its
/// island's vortex.
#include "units/priest.h"

#include "core/RegularProcess.h"
#include "core/battleLogin.h"
#include "core/random.h"
#include "core/state.h"
#include "display/sound.h"
#include "display/soundProcess.h"
#include "net/Player.h"
#include "units/pathprocess.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/forms.h"
#include "world/islandList.h"
#include "world/spot.h"
#include "world/squidTable.h"

namespace
{

constexpr int IDLE_GROUP = 'I' - 'A';
constexpr int LYING_GROUP = 'J' - 'A';
/// Tiles a wandering priest may go from where it stands, on each axis.
constexpr int WANDER_REACH = 20;
/// Points drawn before a wandering priest gives up for this time.
constexpr int WANDER_TRIES = 64;

/// A frame of the idle group by its index there (settled 1, fall 2), else the default.
int idleGroupFrame(const RiftType& t, int index)
{
    if (t.firstFrameOf[IDLE_GROUP] >= 0 && t.frameCountOf[IDLE_GROUP] > index)
        return t.firstFrameOf[IDLE_GROUP] + index;
    return t.defaultFrame;
}

bool onBoardWithSquid(float x, float y)
{
    const int tx = static_cast<int>(x), ty = static_cast<int>(y);
    return x >= 0.0f && y >= 0.0f && tx <= 255 && ty <= 255 && getGridSid(tx, ty) != 0;
}

} // namespace

int Priest::settledFrame() const
{
    return idleGroupFrame(*getRiftType(), 1);
}

int Priest::fallFrame() const
{
    return idleGroupFrame(*getRiftType(), 2);
}

bool Priest::isLying() const
{
    return getOrientation() && getOrientationIndex() == LYING_GROUP;
}

// --- the force field ------------------------------------------------------------------------

int Priest::findForceField() const
{
    const int tx = static_cast<int>(x), ty = static_cast<int>(y);
    SquidFinder f;
    for (f.init(tx, ty, tx, ty); f.current; f.next())
    {
        Squid& s = *getSquid(f.current);
        if (s.getType() == forceFieldType && !s.isDead() && s.asMainSquid() && s.asMainSquid()->getOwner() == owner)
            return f.current;
    }
    return 0;
}

void Priest::raiseForceField()
{
    if (findForceField())
        return;
    // Every peer raises its own: the field lives in the client range and never travels.
    Squid* s = createSquid(forceFieldType, allocCLIENT);
    MainSquid* field = s ? s->asMainSquid() : nullptr;
    if (!field)
        return;
    field->setOwner(owner);
    field->popTo(x, y, pfDONT_TRANSMIT);
    new SoundProcess(field->getSid(), getSound("priestForceField.wav"), nullptr, SPF_POSITIONAL);
    if (owner == myPlayerId() && handOverCount == 0 && !isLoginWaitRunning())
        playSound("ourPriestImmobile.wav");
}

void Priest::lowerForceField()
{
    if (const int field = findForceField())
        getSquid(field)->destroySquid(pfDONT_TRANSMIT);
}

bool Priest::cannotMove() const
{
    return (stateFlags & sfPARALYZED) || isPriestImmobile(getSid());
}

// --- the fall -----------------------------------------------------------------------------

void Priest::fall()
{
    if (isLying())
        return;
    playSoundAt(getPos(), "priestFall.wav");
    if (!findRegularProcess(PRIEST_FALL_EVENT))
        new SharedRegularProcess(PRIEST_FALL_EVENT, getSid(), 0.01f);
    if (boss && !isVoid())
    {
        // Popped again with the fall's flag, so that every peer sees it fall.
        const BoardCoord at = getPos();
        depop(0);
        popTo(at.x, at.y, PRIEST_FALL_POP);
    }
}

float Priest::fallStep()
{
    if (cannotMove())
        raiseForceField();
    const RiftType& t = *getRiftType();
    if (isLying())
    {
        const int first = t.firstFrameOf[LYING_GROUP], n = t.frameCountOf[LYING_GROUP];
        if (n > 0)
            setFrame(first + (frame - first + 1) % n, pfANIM_DIRTY);
    }
    else
        setFrame(fallFrame(), pfANIM_DIRTY);
    // Off the board or over nothing it goes on falling, more slowly.
    if (!onBoardWithSquid(x, y))
        return 0.1f;
    setFrame(settledFrame(), pfANIM_DIRTY);
    if (!cannotMove())
        lowerForceField();
    return 0.0f;
}

// --- wandering ------------------------------------------------------------------------------

bool Priest::mayWander() const
{
    return boss && handOverCount == 0 && owner == 0 && !isHalfDead(*this) && !inSingle;
}

int Priest::homeVortex() const
{
    const int island = islandList.getIslandIdAt(getPos());
    if (island == ISLAND_NONE || !islandList.exists(island))
        return 0;
    const int vortex = islandList.getVortexSid(island);
    if (vortex <= 0 || vortex >= numSquids || getSquid(vortex)->isFree() || getSquid(vortex)->isDead())
        return 0;
    const MainSquid* v = getSquid(vortex)->asMainSquid();
    return v && v->getOwner() == owner ? vortex : 0;
}

void Priest::wander()
{
    const int sid = getSid();
    if (hitPoints < getMaxHitPoints())
        if (const int vortex = homeVortex())
        {
            // The walk keeps the type's speed: every peer times the path record with it.
            startPathProcessToSquid(sid, vortex, 1, 0);
            return;
        }
    const int island = islandList.getIslandIdAt(getPos());
    for (int i = 0; i < WANDER_TRIES; ++i)
    {
        const float tx = x + static_cast<float>(randomRange(-WANDER_REACH, WANDER_REACH));
        const float ty = y + static_cast<float>(randomRange(-WANDER_REACH, WANDER_REACH));
        if (island != ISLAND_NONE && islandList.getIslandIdAt(BoardCoord(tx, ty)) != island)
            continue;
        startPathProcess(sid, tx, ty, 1, 0, 0, 0);
        return;
    }
}

int Priest::arrive(int geyserTarget, int receiverTarget)
{
    if (boss && owner == 0 && !inSingle && handOverCount == 0 && hitPoints < getMaxHitPoints())
        if (const int vortex = homeVortex(); vortex && findSquidByGenusNear(getPos(), 1, gVORTEX) == vortex)
        {
            // Home: the vortex keeps the priest.
            getSquid(vortex)->asMainSquid()->addContainedType(priestType, q, CFF_WHOLE, 0, 0);
            destroySquid(0);
            return pathALREADY_DEAD;
        }
    if (mayWander())
    {
        wander();
        return pathALREADY_DEAD;
    }
    return Carrier::arrive(geyserTarget, receiverTarget);
}
