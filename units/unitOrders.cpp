/// @file The local player's orders to its units: what a click at a board point would
/// mean (the order code and its pointer shape), the click itself, and the order sounds.
#include "units/carrier.h"

#include "core/clock.h"
#include "core/random.h"
#include "core/selection.h"
#include "core/trace.h"
#include "display/pointer.h"
#include "display/sound.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/dais.h"
#include "core/battleLogin.h"
#include "core/state.h"
#include "ui/ui.h"
#include "units/priest.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/path.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr uint32_t TYPE_FLAG_NEVER_PICKS_UP = 0x1000000;
constexpr uint8_t spotGEYSER_GROUND = 0x02;
constexpr uint8_t spotSTRUCTURE = 0x08;
/// The balloon's lowest order point: it hangs below and left of its position.
constexpr float BALLOON_MIN_X = 7.0f, BALLOON_MIN_Y = 5.0f;

// The range is checked before the table is read, so ids from a stale selection or a caller's
// mistake give null. Free slots and dead squids give null too.
MainSquid* liveUnit(int sid)
{
    if (sid <= 0 || sid >= numSquids)
        return nullptr;
    Squid& s = *getSquid(sid);
    return s.isFree() || s.isDead() ? nullptr : s.asMainSquid();
}

// Only contents whose form has CFF_WHOLE count. A unit that carries just other contents is still
// free to pick something up.
bool holdsSomething(int sid)
{
    ContainedFinder c;
    for (c.firstContent(sid); c.current; c.nextContent())
        if (const ContentForm* f = getContentForm(c.current); f && (f->contentFlags & CFF_WHOLE))
            return true;
    return false;
}

// Compares whole tiles by dropping the fractions: 12.1 and 12.9 are one tile, 12.9 and 13.0 are
// two.
bool sameTile(const BoardCoord& a, const BoardCoord& b)
{
    return static_cast<int>(a.x) == static_cast<int>(b.x) && static_cast<int>(a.y) == static_cast<int>(b.y);
}

/// The frame of each type's last order sound.
std::vector<int>& lastOrderSoundFrames()
{
    static std::vector<int> frames;
    // The list grows when the type table does and keeps its older entries. New ones start at -1,
    // not 0, so a type's first sound is not mistaken for one already played in frame 0.
    if (static_cast<int>(frames.size()) < numTypes)
        frames.resize(static_cast<size_t>(numTypes), -1);
    return frames;
}

} // namespace

// A missing or dead unit counts as unable to move. A priest answers by its own rule, and every
// other unit by the paralysed flag alone.
bool unitCannotMove(int sid)
{
    MainSquid* m = liveUnit(sid);
    if (!m)
        return true;
    if (auto* priest = dynamic_cast<Priest*>(m))
        return priest->cannotMove();
    return (m->stateFlags & sfPARALYZED) != 0;
}

// Works out what a click would mean without sending anything. The point is also a result: for a
// dais, geyser or receiver it may be moved to the place the unit should go, so callers must send
// the changed point or pass a copy.
int getOrderCode(int sid, BoardCoord& point)
{
    MainSquid* unit = liveUnit(sid);
    if (!unit || !(unit->getGenus() & gCARRIER) || unitCannotMove(sid) || !std::isfinite(point.x) ||
        !std::isfinite(point.y))
        return ORDER_NOTHING;
    const bool neverPicksUp = (unit->getTypeFlags() & TYPE_FLAG_NEVER_PICKS_UP) != 0;
    const bool holding = holdsSomething(sid);
    const bool balloon = (unit->getGenus() & gBALLOON) != 0;
    // A click on the unit's own tile is never a move. It is a pick-up when the unit may lift,
    // holds nothing whole and shares a graph with the thing found; otherwise it means nothing.
    if (sameTile(point, unit->getPos()))
    {
        if (neverPicksUp || holding)
            return ORDER_NOTHING;
        const int here = findPickupAt(sid, point);
        return here && isSameGraphAt(unit->x, unit->y, getSquid(here)->x, getSquid(here)->y) ? ORDER_PICK_UP_HERE
                                                                                              : ORDER_NOTHING;
    }
    bool buried = false;
    // Besides the target, the search reports whether it is buried. A buried target can be ordered
    // even while the unit holds something.
    const int target = findPickupAt(sid, point, &buried);
    const int dais = findSquidByGenus(point, gDAIS);
    const uint8_t spot = Spot::get(static_cast<int>(point.x), static_cast<int>(point.y));
    // This code remains for a balloon over ordinary ground and for a walk within one graph, where
    // no special target changes it.
    int code = ORDER_MOVE_PLAIN;
    // Balloons are handled before any graph test, so ground that does not join their own is no
    // obstacle to their orders.
    if (balloon)
    {
        if (target && (buried || !holding))
            code = ORDER_GO_PICK_UP;
        else if (((spot & spotGEYSER_GROUND) && findSquidByGenus(point, gGEYSER)) ||
                 ((spot & spotSTRUCTURE) && findNuggetReceiver(point.x, point.y, 0)))
            code = ORDER_MOVE;
        else if (dais)
        {
            point = getDaisApproachPoint(dais);
            code = ORDER_MOVE;
        }
    }
    else if ((unit->getGenus() & gPRIEST) && dais && canSacrificeAt(dais, sid))
    {
        // The order aims at the position of the dais itself, whereas other orders onto a dais use
        // its approach point.
        point = getSquid(dais)->asMainSquid()->getPos();
        code = ORDER_SACRIFICE;
    }
    else if (isSameGraphAt(unit->x, unit->y, point.x, point.y))
    {
        if (dais)
        {
            point = getDaisApproachPoint(dais);
            code = ORDER_MOVE;
        }
    }
    else if (const int geyser = findSquidByGenus(point, gGEYSER); geyser && isGeyserFor(geyser, *unit))
    {
        // The click lies off the unit's graph, so it counts only if it names something the unit
        // can use there. The point then snaps from the clicked tile to that thing's position.
        point = getSquid(geyser)->asMainSquid()->getPos();
        code = ORDER_MOVE;
    }
    else if (const int receiver = findNuggetReceiver(point.x, point.y, 0))
    {
        point = getSquid(receiver)->asMainSquid()->getPos();
        code = ORDER_MOVE;
    }
    else
        code = ORDER_NOTHING;
    // Runs last so that a pick-up wins over whatever was chosen above, ORDER_NOTHING included.
    // With a whole load aboard and a target that is not buried, the earlier code stands.
    if (target && !neverPicksUp && (buried || !holding) &&
        (balloon || isSameGraphAt(unit->x, unit->y, getSquid(target)->x, getSquid(target)->y)))
        code = ORDER_GO_PICK_UP;
    return code;
}

int getOrderCursor(int sid, const BoardCoord& point, int forced)
{
    // getOrderCode may move its point, so it gets a copy and the caller's point stays put. A
    // forced order or a multiple selection skips the test and shows the plain move pointer.
    BoardCoord at = point;
    const int code = forced || hasMultipleSelection() ? ORDER_MOVE_PLAIN : getOrderCode(sid, at);
    setPointerShape(code);
    return code;
}

void playOrderSound(int sid)
{
    MainSquid* unit = liveUnit(sid);
    if (!unit)
        return;
    const int type = unit->getType();
    std::vector<int>& last = lastOrderSoundFrames();
    // Ordering ten units of one type in a frame plays one sound; a second type in the same frame
    // still plays its own.
    if (last[static_cast<size_t>(type)] == frameCount)
        return;
    last[static_cast<size_t>(type)] = frameCount;
    static const char* const priestSounds[] = {"priestMove1.wav", "priestMove3.wav"};
    static const char* const walkerSounds[] = {"golemMove1.wav", "golemMove2.wav", "golemMove4.wav",
                                               "golemMove5.wav"};
    // The numbers given to randomRange are tied by hand to the lengths of the arrays above, so
    // change them together.
    if (type == priestType)
        playSound(priestSounds[randomRange(0, 2)]);
    else if (type == sunWalkerType)
        playSound(walkerSounds[randomRange(0, 4)]);
    else if (Sound* own = unit->getRiftType()->sounds[moveSound])
        Sound::play(own, 0, 0, 0, 0, 0);
}

void requestPickUp(int sid)
{
    MainSquid* unit = liveUnit(sid);
    if (!unit)
        return;
    const int target = findPickupAt(sid, unit->getPos());
    if (!target)
        return;
    // The boss carries out the pick-up at once. Other machines only ask the game server for it, so
    // nothing has been lifted yet when this returns.
    if (boss)
    {
        pickUp(sid, target);
        return;
    }
    // The game server checks the request against the unit's own tile again.
    uint8_t buffer[16];
    MxPacket79 out(buffer, sizeof buffer);
    out.unitSid(static_cast<uint16_t>(sid));
    out.targetSid(static_cast<uint16_t>(target));
    out.targetType(static_cast<uint8_t>(getSquid(target)->getType()));
    sendToTransceiver(GAME_SERVER_ID, out.packet());
}

int issueUnitOrder(int sid, const BoardCoord& clicked)
{
    // With nothing selected the click is no order, whatever sid was passed, and the cursor goes
    // back to normal.
    if (!getSelectedSid())
    {
        setCursorMode(CURSOR_NORMAL);
        return ORDER_NOTHING;
    }
    MainSquid* unit = liveUnit(sid);
    if (!unit || unit->isAbstract() || !std::isfinite(clicked.x) || !std::isfinite(clicked.y))
        return ORDER_NOTHING;
    BoardCoord point = clicked;
    point.roundUp();
    if (unit->getGenus() & gBALLOON)
    {
        // The limits are applied after rounding, so a balloon sent to (3, 2) is ordered to (7, 5).
        point.x = std::max(point.x, BALLOON_MIN_X);
        point.y = std::max(point.y, BALLOON_MIN_Y);
    }
    const bool mine = unit->getOwner() == myPlayerId();
    // From here on the point may be the target's position, not the clicked one; the orders below
    // and the trace use it as changed.
    const int code = getOrderCode(sid, point);
    switch (code)
    {
    case ORDER_MOVE:
    case ORDER_GO_PICK_UP:
    case ORDER_MOVE_PLAIN:
        if (mine)
            playOrderSound(sid);
        // The last argument is 0 for a plain move and 1 for a sacrifice below. The order goes out
        // whoever owns the unit; only the sound is kept to the player's own.
        sendMoveOrder(sid, point.x, point.y, 0);
        break;
    case ORDER_PICK_UP_HERE:
        requestPickUp(sid);
        deselect();
        break;
    case ORDER_SACRIFICE:
    {
        // getOrderCode returns no dais id, so the dais is looked up again at the moved point and
        // tested once more before the order goes out.
        const int dais = findSquidByGenus(point, gDAIS);
        if (!dais || !canSacrificeAt(dais, sid))
            break;
        // Too early, the priest gets no move and the tell goes to its owner, here or by packet.
        // The method still returns ORDER_SACRIFICE, so that code alone does not prove an order was
        // sent.
        if (isCaptureTooEarly())
        {
            if (unit->getOwner() == myPlayerId())
                showTell("EarlySacrifice");
            else
                sendTellPacket(unit->getOwner(), "EarlySacrifice");
            break;
        }
        sendMoveOrder(sid, point.x, point.y, 1);
        playOrderSound(sid);
        activeDaisSid = dais;
        break;
    }
    default:
        // A click that means nothing drops the selection.
        deselect();
        break;
    }
    trace(29, "order %d for sid %d at %.1f %.1f\n", code, sid, point.x, point.y);
    return code;
}
