/// @file The decay of bridges on the game server: the sweep over the server sids, the
/// chain walk, weakening, breaks from a point and deferred falls.
#include <cmath>
#include <vector>

#include "core/IntList.h"
#include "core/RegularProcess.h"
#include "core/clock.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "display/sound.h"
#include "units/carrier.h"
#include "units/pathprocess.h"
#include "core/state.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/bridge.h"
#include "world/connection.h"
#include "world/frameLookup.h"
#include "world/graph.h"
#include "world/squidTable.h"

// Lets bridge pieces decay during play. tick moves a position through a range of sids and hands
// them to visit, which destroys a piece in a tiny graph, weakens an unconnected one, or has
// collectChain gather a loose chain and weaken bring it to one common stage. The walk reports
// through shared globals (the chain list, chainBroken, nearEnd), so visit resets them before each
// walk. Outside the sweep, collapse breaks a single piece at a point and scheduleFall queues a
// process for it.
BridgeSweep bridgeSweep;
IntList bridgeChainList(BRIDGE_CHAIN_CAPACITY);
int chainBroken = 0;
int nearEnd = 0;

namespace
{

/// Pieces the chain walk of the current visit has entered; a ring is entered once.
std::vector<uint16_t> enteredPieces;

bool entered(int sid)
{
    for (uint16_t s : enteredPieces)
        if (s == sid)
            return true;
    return false;
}

// Null for a sid that is missing, free, dead, void or of another type, so callers can look a sid
// up again after other pieces were destroyed. The type test is what makes the static_cast valid.
Bridge* liveBridge(int sid)
{
    MainSquid* m = getMainSquid(sid);
    if (!m || m->isFree() || m->isDead() || m->isVoid() || !(m->getGenus() & gBRIDGE) ||
        m->getType() != bridgeType)
        return nullptr;
    return static_cast<Bridge*>(m);
}

void removeAll(IntList& list, int value)
{
    while (list.remove(value))
    {
    }
}

} // namespace

void resetBridgeTimers()
{
    bridgeSweep.firstSid = 6000;
    bridgeSweep.position = 6000;
    bridgeSweep.lastSid = 14000;
    bridgeSweep.nextReset = frameGameTime + bridgeSweep.period;
}

void Bridge::tick()
{
    if (isPaused() || inEditMode || !boss)
        return;
    BridgeSweep& w = bridgeSweep;
    const int span = w.lastSid - w.firstSid;
    const bool periodEnds = !(w.nextReset > frameGameTime);
    // Spreads the visits over the period: with period 10 and span 8000, a frameDelta of 0.051
    // gives 40.8, cut to 40. The frame that ends the period takes the whole span as its count to
    // catch up on sids left behind.
    const int n = periodEnds ? span : static_cast<int>(frameDelta / w.period * span);
    for (int i = 0; i < n && w.position <= w.lastSid; ++i)
        visit(w.position++);
    if (periodEnds)
    {
        w.position = w.firstSid;
        w.nextReset = frameGameTime + w.period;
    }
}

void Bridge::visit(int sid)
{
    if (sid <= 0 || sid >= numSquids)
        return;
    Bridge* b = liveBridge(sid);
    if (!b || b->isAbstract())
        return;
    const Graph* g = getGraph(sid);
    if (!g)
        trace(19, "bridge %d has no graph; the sweep does not destroy it by its graph's size\n", sid);
    else if (g->numSurface <= 4)
    {
        b->destroySquid(0);
        return;
    }
    // Tested after the graph size, so a hard piece in a graph of four or fewer surfaces is still
    // destroyed.
    if (b->getFrameFlags() & FRAME_HARD)
        return;
    IntList connections(10);
    const int k = countBridgeConnections(sid, &connections);
    if (k == 0)
    {
        weaken(sid, 1);
        return;
    }
    const int letter = b->getOrientation();
    int open = 0;
    for (int d = 0; d < 8; d += 2)
        open += isSideOpen(sid, connections, d);
    bool examine = false;
    if (letter >= 'B' && letter <= 'E')
        examine = open >= 2;
    else if (letter >= 'F' && letter <= 'K')
        examine = open >= 1;
    else if (letter >= 'L' && letter <= 'O')
        examine = true;
    if (!examine)
        return;

    bridgeChainList.clear();
    bridgeChainList.add(sid);
    chainBroken = 0;
    nearEnd = 0;
    collectChain(sid, 0, 0);
    if (!chainBroken)
        return;
    // The weakest cracked piece sets the stage for the whole chain; stage 0 means uncracked and is
    // passed over. Stages 0, 6 and 5 give m = 5, capped = 5 and o = 4, while a chain without
    // cracks starts at o = 7.
    int m = 0;
    for (int i = 0; i < bridgeChainList.count; ++i)
        if (Bridge* p = liveBridge(bridgeChainList.at(i)); p && p->getStage() != 0 && (m == 0 || p->getStage() < m))
            m = p->getStage();
    const int capped = m == 0 ? CRACK_MAX_STAGE + 1 : std::min(m, CRACK_MAX_STAGE);
    const int o = m == 0 ? CRACK_MAX_STAGE : capped - 1;
    const BoardCoord where = b->getPos();
    // The amount stage - o puts each piece at exactly o: an uncracked piece gets 0 - 4 = -4 and
    // rises to 4.
    for (int i = 0; i < bridgeChainList.count; ++i)
        if (Bridge* p = liveBridge(bridgeChainList.at(i)))
            weaken(p->getSid(), p->getStage() - o);
    // Holds only for m = 5, the step from 5 to 4.
    if (o < CRACK_SHOW_STAGE && CRACK_SHOW_STAGE <= capped)
        playSoundAt(where, "bridgeCrack.wav");
}

// A side is open when the piece's letter reaches that way and the grid there is empty or holds a
// squid missing from connections. Adding 0.9999 before cutting rounds up: 5.0 stays 5, 5.5 becomes
// 6.
int Bridge::isSideOpen(int sid, const IntList& connections, int direction)
{
    MainSquid* m = getMainSquid(sid);
    if (!m || !(orientationSides(m->getOrientation()) & directionSide(direction)))
        return 0;
    BoardCoord p = m->getPos().offsetTo(direction);
    const int other = getGridSid(static_cast<int>(std::trunc(p.x + 0.9999f)), static_cast<int>(std::trunc(p.y + 0.9999f)));
    return other == 0 || connections.count == 0 || !connections.contains(other);
}

// Walks depth first through connected pieces, following letters up to I. Later letters and islands
// end a branch and decide whether the chain counts as broken.
void Bridge::collectChain(int sid, int depth, int fromSid)
{
    Squid* piece = getSquid(sid);
    if (!MX_ASSERT_TEXT(piece->isValid() && !piece->isDead() && !piece->isFree(), "isValid() && !isDead() && !isFree()"))
        return;
    if (!MX_ASSERT_TEXT(piece->getGenus() & gBRIDGE, "isBridge()"))
        return;
    if (depth == 0)
        enteredPieces.clear(); // a new walk: the pieces of an earlier one are not in it
    enteredPieces.push_back(static_cast<uint16_t>(sid));
    ConnectionFinder f;
    for (int ok = f.initForSquid(sid, cfBORDER_WALK); ok; ok = f.next())
    {
        const int c = f.current;
        MainSquid* cm = getMainSquid(c);
        if (!cm || !(cm->getGenus() & (gBRIDGE | gISLAND)) || c == fromSid || entered(c))
            continue;
        if (cm->getGenus() & gBRIDGE)
            bridgeChainList.add(c);
        if (cm->getOrientation() > 'I' || (cm->getGenus() & gISLAND))
        {
            if (depth == 0 || (depth == 1 && nearEnd))
            {
                chainBroken = 1;
                // Pieces that end a branch are not entered, so another branch may have listed this
                // one already; all copies must go.
                removeAll(bridgeChainList, c);
            }
            else if (countBridgeConnections(c, nullptr) > 1)
                bridgeChainList.remove(c);
            else
                chainBroken = 1;
        }
        else
        {
            // Stays set for the rest of the walk and extends the rule for depth 0 to depth 1, so
            // an end one piece further away also breaks the chain.
            if (depth == 0 && countBridgeConnections(c, nullptr) <= 2)
                nearEnd = 1;
            collectChain(c, depth + 1, sid);
        }
    }
}

// Lowers the stage by amount, but not below 0; a negative amount raises it. Reaching 0 on the
// server destroys the piece, so a pointer held by the caller must not be used afterwards.
void Bridge::weaken(int sid, int amount)
{
    Bridge* b = liveBridge(sid);
    if (!b)
        return;
    const int old = b->getStage();
    const int stage = std::max(0, old - amount);
    const int letter = b->getOrientation();
    if (stage == 0 && server)
    {
        b->destroySquid(letter == 'J' || letter == 'K' ? pfLEAVE_GRAPHS : 0);
        return;
    }
    b->setStage(stage);
    // Only crossing from 5 or more to below 5 changes the picture: going from 5 to 4, variant 1
    // looks for variant 11. A result of -1 keeps the frame.
    const int f = stage < CRACK_SHOW_STAGE && CRACK_SHOW_STAGE <= old && b->getVariant() < 10
                      ? b->getRiftType()->tryFindFrameWithFlags(letter, 'P', b->getVariant() + 10, FRAME_CRACKED)
                      : -1;
    if (f >= 0)
    {
        b->frame = static_cast<uint8_t>(f);
        b->draw();
    }
    else if (drawQOnBridges)
        b->draw();
    if (stage > CRACK_CARRIER_STAGE)
        return;
    const int tx = static_cast<int>(b->x), ty = static_cast<int>(b->y);
    SquidFinder finder;
    for (int ok = finder.init(tx, ty, tx, ty); ok; ok = finder.next())
    {
        const int s = finder.current;
        if (!isPriestOrRainWalker(getSquid(s)->getType()))
            continue;
        if (!MX_ASSERT_TEXT(getSquid(s)->getGenus() & gCARRIER, "finder.s().isCarrier()"))
            continue;
        if (!findPathProcess(s))
            returnToSurface(s);
    }
}

// A J piece is to become L when y >= py, else N; a K piece O when x >= px, else M. Other letters
// are left alone.
void Bridge::breakFrom(float px, float py)
{
    const int letter = getOrientation();
    int end = 0;
    if (letter == 'J')
        end = y >= py ? 'L' : 'N';
    else if (letter == 'K')
        end = x >= px ? 'O' : 'M';
    else
        return;
    const int e = getRiftType()->firstFrameOf[end - 'A'];
    if (e < 0)
        return;
    const uint8_t oldFrame = frame;
    // The finder reads the frame from the squid, so the end frame is worn for this test only and
    // then put back.
    frame = static_cast<uint8_t>(e);
    ConnectionFinder f;
    const int joined = f.initForSquid(getSid(), 0);
    frame = oldFrame;
    if (!joined)
    {
        destroySquid(0);
        return;
    }
    // Must precede the copy of q below, so that the new end piece also starts at stage 4.
    setStage(CRACK_SHOW_STAGE - 1);
    if (getFrameFlags() & FRAME_HARD)
        return;
    Squid* s = createSquid(typeNum, allocSERVER);
    MainSquid* fresh = s ? s->asMainSquid() : nullptr;
    if (!fresh)
        return;
    const BoardCoord at = getPos();
    fresh->frame = static_cast<uint8_t>(e);
    fresh->setOwner(owner);
    fresh->q = q;
    fresh->r = r;
    fresh->stateFlags = static_cast<uint8_t>((fresh->stateFlags & ~sfINVISIBLE) | (stateFlags & sfINVISIBLE));
    destroySquid(0);
    fresh->popTo(at.x, at.y, 0);
}

void Bridge::collapse(int sid, float x, float y)
{
    if (noBridgeDeath || !boss)
        return;
    if (Bridge* b = liveBridge(sid))
        b->breakFrom(x, y);
}

void Bridge::scheduleFall(int sid, float x, float y)
{
    if (!liveBridge(sid))
        return;
    // Packs the tile into one number: x = 20 and y = 3 give 3 * 256 + 20 = 788. Only the low 8
    // bits of x survive, and a float holds the result exactly up to 2^24.
    const int point = (static_cast<int>(y) << 8) | (static_cast<int>(x) & 0xFF);
    new RegularProcess(BRIDGE_FALL_EVENT, sid, static_cast<float>(point));
}
