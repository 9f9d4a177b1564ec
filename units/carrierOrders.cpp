/// @file Carriers: the move order and the pick-up request, the capture rules, stepping
/// aside, the drop delay, and the decisions at the end of a walk.
#include "units/carrier.h"

#include "core/ConfigInterface.h"
#include "core/RegularProcess.h"
#include "core/mxassert.h"
#include "core/random.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/dais.h"
#include "units/gem.h"
#include "units/nugget.h"
#include "core/InputEvent.h"
#include "core/commands.h"
#include "units/pathprocess.h"
#include "units/priest.h"
#include "units/tutorial.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/forms.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <cmath>
#include <vector>

namespace
{

constexpr uint32_t PICKUP_GENUS = gPRIEST | gNUGGET | gBURIED;
constexpr uint32_t TYPE_FLAG_NEVER_PICKS_UP = 0x1000000;
constexpr uint8_t spotWALKABLE = 0x02 | 0x04;
constexpr uint8_t spotOCCUPIED = 0x10;
constexpr int QUARTER_X[4] = {0, 1, 0, -1};
constexpr int QUARTER_Y[4] = {-1, 0, 1, 0};

bool isLive(const Squid& s)
{
    return s.isValid() && !s.isFree() && !s.isDead();
}

MainSquid* liveUnit(int sid)
{
    if (sid <= 0 || sid >= numSquids)
        return nullptr;
    Squid& s = *getSquid(sid);
    return isLive(s) ? s.asMainSquid() : nullptr;
}

bool isCarrier(const MainSquid& m)
{
    return (m.getGenus() & gCARRIER) != 0;
}

/// The first content form of the unit with any of the content flags.
int heldContent(int sid, int flags)
{
    ContainedFinder c;
    for (c.firstContent(sid); c.current; c.nextContent())
        if (getContentForm(c.current) && (getContentForm(c.current)->contentFlags & flags))
            return c.current;
    return 0;
}

} // namespace

// --- the capture rules and the pick-up -----------------------------------------------------

bool mayCapturePriest(int unitSid, int priestSid)
{
    MainSquid* unit = liveUnit(unitSid);
    MainSquid* priest = liveUnit(priestSid);
    if (!unit || !priest || !(priest->getGenus() & gPRIEST) || priest->getOwner() == unit->getOwner())
        return false;
    if ((unit->getGenus() & gPRIEST) && getConfigInt("priestPickupPriest") == 0)
        return false;
    // A mission may let allied priests be carried off whatever their state.
    return isPriestImmobile(priestSid) || (allowAnyCapture && alliedInTable(unit->getOwner(), priest->getOwner()));
}

int findPickupAt(int unitSid, const BoardCoord& point, bool* buried)
{
    if (buried)
        *buried = false;
    if (!liveUnit(unitSid) || !std::isfinite(point.x) || !std::isfinite(point.y))
        return 0;
    const int tx = static_cast<int>(point.x), ty = static_cast<int>(point.y);
    SquidFinder f;
    for (f.init(tx, ty, tx, ty); f.current; f.next())
    {
        Squid& s = *getSquid(f.current);
        if (f.current == unitSid || !isLive(s) || !(s.getGenus() & PICKUP_GENUS))
            continue;
        if ((s.getGenus() & gPRIEST) && !mayCapturePriest(unitSid, f.current))
            continue;
        if (buried)
            *buried = (s.getGenus() & gBURIED) != 0;
        return f.current;
    }
    return 0;
}

bool pickUp(int unitSid, int targetSid)
{
    MainSquid* unit = liveUnit(unitSid);
    MainSquid* target = liveUnit(targetSid);
    if (!boss || !unit || !target || !isCarrier(*unit))
        return false;
    // A buried item is dug up first: the carrier lifts the bomb it hid.
    const bool buried = (target->getGenus() & gBURIED) != 0;
    if (buried)
    {
        targetSid = digUpBuried(targetSid);
        target = liveUnit(targetSid);
        if (!target)
            return false;
    }
    const bool bomb = buried || (target->getGenus() & gBOMB);
    // A unit holds one thing whole; a second priest or nugget stays where it is.
    if (!bomb && heldContent(unitSid, CFF_WHOLE))
        return false;
    postCommand(cmdCarrierAboutToPickup, targetSid, unitSid);
    if (bomb)
        if (const int cargo = heldContent(unitSid, CFF_CARGO))
        {
            // One bomb at a time: the one carried so far goes back into the ground
            // somewhere, so that the bombs in play stay as many.
            const int carriedType = getContentForm(cargo)->contentType;
            getSquid(cargo)->destroySquid(0);
            if (carriedType != bombSpecialOneType)
                buryRandomItem();
        }
    const int type = target->getType(), q = target->getQ();
    target->listFlags |= lfDEAD; // no other code takes it while its form is made
    const int form = unit->addContainedType(type, q, bomb ? CFF_CARGO : CFF_WHOLE, 0, 0);
    target->listFlags &= static_cast<uint8_t>(~lfDEAD);
    if (form > 0)
    {
        // What the target held goes with it.
        std::vector<int> held;
        ContainedFinder c;
        for (c.firstContent(targetSid); c.current; c.nextContent())
            held.push_back(c.current);
        for (int h : held)
        {
            getSquid(h)->depop(0);
            getSquid(h)->putInto(form, 0);
        }
    }
    // The priest's content form tells of the capture when it comes to rest in the unit.
    target->destroySquid(0);
    return true;
}

// --- stepping aside and the drop delay ---------------------------------------------------

int stepAsideBy(int unitSid, float distance, int direction)
{
    MainSquid* unit = liveUnit(unitSid);
    if (!unit)
        return pathKILL;
    const int count = getStepAsideCount(unitSid) + 1;
    if (count > MAX_STEP_ASIDES || ((unit->getGenus() & gBALLOON) && distance == 1.0f))
        return pathKILL;
    const bool surfaces = direction == STEP_ASIDE_SURFACE_SEARCH;
    const int start = (surfaces || direction < 0) ? randomRange(0, 4) : (direction & 7) / 2;
    for (int k = 0; k < 4 && !surfaces; ++k)
    {
        const int quarter = (start + k) & 3;
        const float x = unit->x + distance * QUARTER_X[quarter], y = unit->y + distance * QUARTER_Y[quarter];
        if (Spot::get(static_cast<int>(x), static_cast<int>(y)) & spotOCCUPIED)
            continue;
        if (PathProcess* p = startPathProcess(unitSid, x, y, 1, 0, 0, 0))
        {
            p->stepAsideCount = count;
            return pathALREADY_DEAD;
        }
    }
    if (surfaces)
        if (PathProcess* p = walkToNearestSurface(unitSid))
            p->stepAsideCount = count;
    return pathALREADY_DEAD;
}

void stepAside(int carrierSid, float distance)
{
    stepAsideBy(carrierSid, distance, -1);
}

bool hasDropDelay(int sid)
{
    return liveUnit(sid) && getSquid(sid)->findRegularProcess(DROP_DELAY_EVENT);
}

void startDropDelay(int carrierSid, double seconds)
{
    if (!liveUnit(carrierSid) || hasDropDelay(carrierSid))
        return;
    if (PathProcess* p = getPathProcess(carrierSid))
        p->kill(0);
    new SharedRegularProcess(DROP_DELAY_EVENT, carrierSid, static_cast<float>(seconds));
}

void cancelDropDelay(int carrierSid)
{
    if (!liveUnit(carrierSid))
        return;
    // Every peer ends its own copy.
    for (int i = 0; i < 8; ++i)
    {
        BaseProcess* p = getSquid(carrierSid)->findRegularProcess(DROP_DELAY_EVENT);
        if (!p || p->isKilled())
            return;
        p->kill(pfCLIENT_POP);
    }
}

// --- the unit's own decisions --------------------------------------------------------------

bool Carrier::checkFooting()
{
    if (!(getGenus() & gWALKER) || (getGenus() & (gPRIEST | gFLYER | gBALLOON)))
        return false;
    return !(Spot::get(static_cast<int>(x), static_cast<int>(y)) & spotWALKABLE);
}

int Carrier::checkHalt()
{
    if (!checkFooting())
        return stealCheck();
    fall();
    return haltALREADY_DEAD;
}

namespace
{

/// The dais within a tile of the unit whose approach point the unit occupies, 0 none.
int daisAtApproach(const MainSquid& unit)
{
    const int dais = findSquidByGenusNear(unit.getPos(), 1, gDAIS);
    if (!dais)
        return 0;
    BoardCoord approach = getDaisApproachPoint(dais);
    approach.roundDown();
    BoardCoord at = unit.getPos();
    at.roundDown();
    return approach == at ? dais : 0;
}

/// The target kept from the walk just ended when it is still valid, else a new choice.
int keptOrChosen(int kept, bool valid, int (*choose)(int), int unitSid)
{
    return valid ? kept : choose(unitSid);
}

} // namespace

int Carrier::arrive(int geyserTarget, int receiverTarget)
{
    const int sid = getSid();
    if (!isCarrier(*this) || owner == 0)
        return pathKILL;
    if ((getGenus() & gPRIEST) && getPathProcess(sid) && getPathProcess(sid)->buildSite)
        return pathKILL;
    // What follows a walk is the game server's to decide; its walks reach every peer.
    if (!boss)
        return pathKILL;
    const int priestHeld = heldContent(sid, CFF_WHOLE);
    const bool holdsPriest = priestHeld && (::getType(getContentForm(priestHeld)->contentType)->genus & gPRIEST);
    const bool computer = ::isComputerOwned(*this);
    int pickedUp = 0;
    if (getStepAsideCount(sid) == 0)
    {
        bool buried = false;
        const int target = findPickupAt(sid, getPos(), &buried);
        const int nugget = holdsPriest ? 0 : heldNugget(sid);
        const int geyser = holdsPriest ? 0 : findSquidByGenus(getPos(), gGEYSER);
        const int receiver = holdsPriest ? 0 : findNuggetReceiver(x, y, 1);
        const int dais = daisAtApproach(*this);
        if (!(getTypeFlags() & TYPE_FLAG_NEVER_PICKS_UP) && target && (buried || !priestHeld))
        {
            if (pickUp(sid, target))
                pickedUp = target;
        }
        else if (!dais && receiver && nugget && isNuggetReceiverFor(receiver, *this))
        {
            // Paid at the receiver; a human player's unit goes back to mining.
            deliverNugget(sid, receiver);
            if (!computer)
            {
                const int next = keptOrChosen(geyserTarget, isGeyserFor(geyserTarget, *this), &findBestGeyser, sid);
                if (next && walkToGeyser(sid, next))
                {
                    setPathTargets(sid, next, 0);
                    return pathALREADY_DEAD;
                }
            }
        }
        else if (!dais && geyser && isGeyserFor(geyser, *this))
        {
            int answer = pathKILL;
            if (!computer)
            {
                const int next =
                    keptOrChosen(receiverTarget, isNuggetReceiverFor(receiverTarget, *this), &findBestReceiver, sid);
                if (next && walkToReceiver(sid, next))
                {
                    setPathTargets(sid, geyser, next);
                    answer = pathALREADY_DEAD;
                }
            }
            if (!heldNugget(sid))
                mineGeyser(sid, geyser);
            if (answer == pathALREADY_DEAD)
                return answer;
        }
        else if (dais)
        {
            if (holdsPriest)
            {
                MainSquid& d = *getSquid(dais)->asMainSquid();
                const bool allied = d.getOwner() == owner || getPlayer(owner)->isAlly(d.getOwner());
                if (allied && !heldContent(dais, CFF_WHOLE))
                {
                    ContentForm& held = *getContentForm(priestHeld);
                    const int type = held.contentType, q = held.q;
                    d.addContainedType(type, q, CFF_WHOLE, 0, 0);
                    getSquid(priestHeld)->destroySquid(0);
                    priestCaptured(dais, q & PRIEST_HOME_MASK);
                }
            }
            stepAsideBy(sid, 5.0f, 0);
            return pathALREADY_DEAD;
        }
    }
    if ((getGenus() & gPRIEST) && findSquidByGenusNear(getPos(), 1, gDAIS))
        return pathKILL;
    // Room for the others: a carrier on the same tile, or a spent geyser's marker.
    const int tx = static_cast<int>(x), ty = static_cast<int>(y);
    SquidFinder here;
    for (here.init(tx, ty, tx, ty); here.current; here.next())
    {
        const int other = here.current;
        if (other == sid || other == pickedUp || !isLive(*getSquid(other)))
            continue;
        if (getSquid(other)->getGenus() & gCARRIER)
            return stepAsideBy(sid, 1.0f, -1);
        if (getSquid(other)->getType() == emptyGeyserType && !computer)
            return stepAsideBy(sid, 2.0f, STEP_ASIDE_SURFACE_SEARCH);
    }
    if (computer || (getGenus() & gBALLOON))
        return pathKILL;
    // Out of the way of what is built here or just below.
    if (findSquidByGenus(getPos(), gFACTORY | gVORTEX))
        return stepAsideBy(sid, 1.0f, STEP_ASIDE_SURFACE_SEARCH);
    if (findSquidByGenus(BoardCoord(x, y + 2.0f), gVORTEX))
        return stepAsideBy(sid, 2.0f, STEP_ASIDE_SURFACE_SEARCH);
    return pathKILL;
}

// --- orders from players -------------------------------------------------------------------

void sendMoveOrder(int unitSid, float x, float y, int flag)
{
    MainSquid* unit = liveUnit(unitSid);
    if (!unit || !isCarrier(*unit) || !std::isfinite(x) || !std::isfinite(y))
        return;
    if ((unit->getGenus() & gWALKER) && !isSameGraphAt(unit->x, unit->y, x, y))
        return;
    uint8_t buffer[32];
    MxMoveSquid out(buffer, sizeof buffer);
    out.sid(static_cast<uint16_t>(unitSid));
    out.x(x);
    out.y(y);
    out.flag(flag);
    sendToTransceiver(GAME_SERVER_ID, out.packet());
}

void handleMoveOrderPacket(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!boss || !packet || packet->length() != MxMoveSquid::FIXED_SIZE)
    {
        trace(19, "move order: not the game server or a bad length, dropped\n");
        return;
    }
    MxMoveSquid in(packet);
    MainSquid* unit = liveUnit(in.sid());
    const float x = in.x(), y = in.y();
    // Only the owner orders its units (anyone in fort mode), and only a point that is a number.
    if (!unit || !isCarrier(*unit) || isFalling(in.sid()) || hasDropDelay(in.sid()) || !std::isfinite(x) ||
        !std::isfinite(y) || (!inFortMode && unit->getOwner() != transceiverId))
    {
        trace(19, "move order for sid %d from connection %d refused\n", in.sid(), transceiverId);
        return;
    }
    const int sid = in.sid();
    if (findPickupAt(sid, BoardCoord(x, y)) == 0)
    {
        // A receiver or a geyser at the point: the walk ends at its footprint, and a
        // geyser becomes the goal the unit keeps mining.
        if (const int receiver = findNuggetReceiver(x, y, 0))
            if (startPathProcessToSquid(sid, receiver, 1, 0))
                return;
        if (const int geyser = findSquidByGenus(BoardCoord(x, y), gGEYSER))
            if (walkToGeyser(sid, geyser))
            {
                setPathTargets(sid, geyser, 0);
                return;
            }
        // The captor's priest sent onto its dais goes to the sacrifice at once.
        if (const int dais = findSquidByGenus(BoardCoord(x, y), gDAIS);
            dais && in.flag() == 1 && (unit->getGenus() & gPRIEST) && canSacrificeAt(dais, sid))
        {
            placePriestOnAltar(sid, dais);
            return;
        }
    }
    if (PathProcess* p = startPathProcess(sid, x, y, 1, 0, 0, 0))
    {
        p->geyserTarget = 0;
        p->receiverTarget = 0;
        p->stepAsideCount = 0;
    }
}

void handlePickUpPacket(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!boss || !packet || packet->length() != MxPacket79::FIXED_SIZE)
    {
        trace(19, "pick-up request: not the game server or a bad length, dropped\n");
        return;
    }
    MxPacket79 in(packet);
    MainSquid* unit = liveUnit(in.unitSid());
    MainSquid* target = liveUnit(in.targetSid());
    // The owner's carrier lifts only what the capture rules let it lift on its own tile.
    if (!unit || !target || !isCarrier(*unit) || unit->getOwner() != transceiverId ||
        target->getType() != in.targetType() || findPickupAt(in.unitSid(), unit->getPos()) != in.targetSid())
    {
        trace(19, "pick-up of sid %d by sid %d from connection %d refused\n", in.targetSid(), in.unitSid(),
              transceiverId);
        return;
    }
    pickUp(in.unitSid(), in.targetSid());
}

void registerCarrierClasses()
{
    for (int type : {sunWalkerType, windWalkerType, bulfType})
        setSquidFactory(type, &buildSquidClass<Carrier>);
    setSquidFactory(rainWalkerType, &buildSquidClass<RainWalker>);
    setSquidFactory(sunBalloonType, &buildSquidClass<Balloon>);
    setSquidFactory(windBalloonType, &buildSquidClass<Balloon>);
    setSquidFactory(rainBalloonType, &buildSquidClass<RainBalloon>);
}
