/// @file Bridge pieces and connectors: the class operations, linking with island
/// pieces, the crack operations and the queries other code asks about bridges.
#include "world/bridge.h"

#include <cmath>

#include "core/mxassert.h"
#include "core/options.h"
#include "display/effects.h"
#include "display/sound.h"
#include "units/carrier.h"
#include "core/state.h"
#include "display/fonts.h"
#include "display/ShapeTable.h"
#include "display/palette.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/connection.h"
#include "world/graph.h"
#include "world/islandTile.h"
#include "world/squidTable.h"

namespace
{

// Null unless both genus and exact type fit. The static_cast checks nothing itself, so these tests
// are what makes it valid.
Bridge* bridgeOf(int sid)
{
    MainSquid* m = getMainSquid(sid);
    if (!m || !(m->getGenus() & gBRIDGE) || m->getType() != bridgeType)
        return nullptr;
    return static_cast<Bridge*>(m);
}

// A range check only: a sid that passes may still belong to a dead squid, which callers test
// separately.
bool isLiveSid(int sid)
{
    return sid >= 1 && sid < numSquids;
}

/// Writes a frame directly and redraws the piece (bridge pieces stay at hash level 0).
void showFrame(MainSquid& m, int f)
{
    // Frames are stored in 8 bits, so f must lie in 0..255.
    m.frame = static_cast<uint8_t>(f);
    m.draw();
}

} // namespace

// Variants 0..9 are the uncracked looks and 10..19 their cracked partners, as setCracked and
// clearCracked rely on. A frame outside the table or a variant above 19 counts as 1.
int Bridge::getVariant() const
{
    const RiftType* t = getRiftType();
    if (frame >= t->frameKeys.size())
        return 1;
    const int v = t->frameKeys[frame].variant();
    return v > 19 ? 1 : v;
}

// --- class operations ---------------------------------------------------------------

void Bridge::destroySquid(int popFlags)
{
    // The destroy can be refused: on the boss, outside edit mode, a piece in the world that is
    // hard (or any piece under noBridgeDeath) stays while its graph has a surface count of 5 or
    // more. With 4 it goes. Callers must not take the piece as gone after the call.
    if (!inEditMode && boss && !(stateFlags & (sfABSTRACT | sfASTRAL)) &&
        ((getFrameFlags() & FRAME_HARD) || noBridgeDeath))
    {
        const Graph* g = getGraph(getSid());
        // Without a graph the surface count is unknown: the piece is not protected.
        if (!g)
            trace(19, "bridge %d has no graph; its destroy is not refused\n", getSid());
        else if (g->numSurface >= 5)
            return;
    }
    MainSquid::destroySquid(popFlags);
}

void Bridge::onDestroy(int popFlags)
{
    if (!(stateFlags & (sfABSTRACT | sfASTRAL)))
    {
        const int tx = static_cast<int>(x), ty = static_cast<int>(y);
        SquidFinder f;
        // One tile around the piece, since addConnector places a connector a step away from it.
        for (int ok = f.init(tx - 1, ty - 1, tx + 1, ty + 1); ok; ok = f.next())
        {
            MainSquid* c = getMainSquid(f.current);
            if (!c || c->getType() != bridgeConnectorType || c->isDead())
                continue;
            // q is the bridge end and r the island end, as set by addConnector. Both are
            // range-checked before they index the squid table.
            if (!isLiveSid(c->q) || !isLiveSid(c->r))
                continue;
            Squid* piece = getSquid(c->q);
            if (piece->stateFlags & (sfABSTRACT | sfASTRAL))
                continue;
            // One dead end is enough, and connectors of living neighbours in the same area stay.
            // Destroying inside the loop works because the finder has already read the next link.
            if (piece->isDead() || getSquid(c->r)->isDead())
                c->destroySquid(0);
        }
    }
    MainSquid::onDestroy(popFlags);
}

void Bridge::postDestroy(int popFlags)
{
    // Abstract and astral pieces go without crumbling, sound or stranded units.
    if (!(stateFlags & (sfABSTRACT | sfASTRAL)))
    {
        crumbleSquid(getSid());
        playSoundAt(getPos(), "bridgeFall.wav");
        const int tx = static_cast<int>(x), ty = static_cast<int>(y);
        SquidFinder f;
        // Searches the piece's own tile only; each walker whose footprint meets it is stranded.
        for (int ok = f.init(tx, ty, tx, ty); ok; ok = f.next())
            if (getSquid(f.current)->getGenus() & gWALKER)
                strandUnit(f.current);
    }
    MainSquid::postDestroy(popFlags);
}

void Bridge::postPop(int popFlags)
{
    if (popFlags & pfCREATE)
        stateFlags |= sfOVDRAW;
    // Links a new piece, or one popped with the astral status flag unless it is abstract. Null
    // list arguments make addConnector put real connectors into the world.
    if ((popFlags & pfCREATE) || ((popFlags & pfSTATUS_ASTRAL) && !isAbstract()))
        linkNeighbours(getSid(), nullptr, nullptr, 0);
    MainSquid::postPop(popFlags);
}

float Bridge::handleMessage(int kind, int param, float interval)
{
    if (kind != BRIDGE_FALL_EVENT)
        return MainSquid::handleMessage(kind, param, interval);
    // Only the boss breaks bridges; elsewhere the event does nothing.
    if (!boss)
        return 0.0f;
    // Keeps the event repeating without breaking anything while the option is on.
    if (noBridgeDeath)
        return -1.0f;
    // The interval carries a packed point: x in the low 8 bits, y above them. Point (12, 34)
    // arrives as 34 * 256 + 12 = 8716 and unpacks to 12 and 34.
    const int v = static_cast<int>(interval);
    breakFrom(static_cast<float>(v & 0xFF), static_cast<float>(v >> 8));
    // Repeats while the piece lives: the pending fall keeps a cracked piece from blasts.
    return -1.0f;
}

void Bridge::drawExtra(int screenX, int screenY)
{
    if (!drawQOnBridges)
        return;
    char text[16];
    xlatSprintf(text, "%d", getStage());
    int textW = 0, textH = 0;
    measureTextInFont(text, textW, textH, 0);
    FrameHeader header;
    int w = 0, h = 0;
    if (getRiftType()->getFrameHeader(frame, header))
    {
        w = header.w;
        h = header.h;
    }
    // Centres the text on a frame whose right and bottom edges are at screenX and screenY. With w
    // 40 and textW 10 it starts at screenX - 25 and ends at screenX - 15, around the middle at
    // screenX - 20.
    drawTextInFont(text, screenX - (w + textW) / 2, screenY - (h + textH) / 2 + 2, 0, colorBlack);
}

// --- linking --------------------------------------------------------------------------

void Bridge::linkNeighbours(int sid, int* list, int* count, int capacity)
{
    MainSquid* m = getMainSquid(sid);
    if (!m)
        return;
    const bool isBridge = m->getGenus() & gBRIDGE;
    const uint32_t wanted = isBridge ? (gISLAND | gISLAND_THREE_BY_THREE) : gBRIDGE;
    ConnectionFinder f;
    for (int ok = f.initForSquid(sid, cfSKIP_ABSTRACT); ok; ok = f.next())
    {
        MainSquid* c = getMainSquid(f.current);
        if (!c || !(c->getGenus() & wanted))
            continue;
        if (isBridge)
        {
            addConnector(sid, f.current, list, count, capacity, m->getOwner());
            adoptIsland(sid, f.current);
        }
        else
        {
            // The arguments are swapped so that the bridge always comes first and the connector
            // takes the bridge's owner, not the island's.
            addConnector(f.current, sid, list, count, capacity, c->getOwner());
            adoptIsland(f.current, sid);
        }
    }
}

// Without a list the connector is popped into the world and remembers both ends. With one it is
// only positioned, and its sid is appended for the caller to keep track of.
void Bridge::addConnector(int bridgeSid, int otherSid, int* list, int* count, int capacity, int owner)
{
    MainSquid* piece = getMainSquid(bridgeSid);
    MainSquid* other = getMainSquid(otherSid);
    if (!piece || !other)
        return;
    // The ghost preview's list has a fixed room: a full list takes no more connectors.
    if (list && (!count || *count >= capacity))
        return;
    Squid* s = createSquid(bridgeConnectorType, allocCLIENT);
    MainSquid* c = s ? s->asMainSquid() : nullptr;
    if (!c)
        return;
    BoardCoord p = piece->getPos();
    BoardCoord t = other->getFootOrigin();
    t.roundUp();
    // The connector sits one offset from the bridge towards the island's foot origin, and its
    // frame is half the direction number: direction 6 shows frame 3.
    const int d = p.directionTo(t, true);
    p.offsetBy(d);
    c->frame = static_cast<uint8_t>(d / 2);
    c->setOwner(owner);
    if (!list)
    {
        c->popTo(p.x, p.y, 0);
        c->q = static_cast<int16_t>(bridgeSid);
        c->r = static_cast<int16_t>(otherSid);
        return;
    }
    c->x = p.x;
    c->y = p.y;
    // popTo is not called for listed connectors, so the pixel position is worked out here, at 16
    // by 11 pixels a tile, rounded: y 10.5 gives 115.5 and becomes 116.
    c->pixelX = static_cast<uint16_t>(std::trunc(p.x * 16.0f + 0.5f));
    c->pixelY = static_cast<uint16_t>(std::trunc(p.y * 11.0f + 0.5f));
    list[(*count)++] = c->getSid();
}

void Bridge::adoptIsland(int bridgeSid, int otherSid)
{
    MainSquid* piece = getMainSquid(bridgeSid);
    MainSquid* other = getMainSquid(otherSid);
    if (!piece || !other)
        return;
    const int tileSid = findSquid(other->getPos(), islandType);
    // Ghost pieces reach this point through linkNeighbours too; they must not claim islands.
    if (piece->stateFlags & (sfABSTRACT | sfASTRAL))
        return;
    MainSquid* tile = isLiveSid(tileSid) ? getMainSquid(tileSid) : nullptr;
    // Only an unowned tile (owner 0) is taken, so linking never moves an island from one player to
    // another.
    if (!tile || tile->getOwner() != 0 || (tile->stateFlags & (sfABSTRACT | sfASTRAL)))
        return;
    const int o = piece->getOwner();
    MX_ASSERT_TEXT(o != 0, "newPlayerId != INVALID_PLAYER_ID");
    tile->setOwner(o);
    tile->setFrame(getIslandTileFrame(o), 0);
    // The stalactite goes with its tile: a drop takes only the squids of the tile's owner.
    if (MainSquid* stalag = getMainSquid(findSquid(tile->getPos(), islandStalagType)))
    {
        stalag->setOwner(o);
        stalag->setFrame(tile->getFrame(), 0);
    }
    BoardRect r = tile->getFootRect(0);
    SquidFinder f;
    // The far edges are rounded up, so a footprint ending at 6.5 is searched through tile 7. Every
    // noIslandType marker met there gets the new owner as well.
    for (int ok = f.init(static_cast<int>(std::trunc(r.x0)), static_cast<int>(std::trunc(r.y0)),
                         static_cast<int>(std::trunc(r.x1 + 0.99999f)), static_cast<int>(std::trunc(r.y1 + 0.99999f)));
         ok; ok = f.next())
        if (MainSquid* marker = getMainSquid(f.current); marker && marker->getType() == noIslandType)
            marker->setOwner(o);
}

// --- crack operations -------------------------------------------------------------------

int Bridge::setCracked(int sid)
{
    Bridge* b = bridgeOf(sid);
    if (!b)
        return 0;
    // The stage is set before a frame is known to exist, so it stays changed even when the answer
    // is 0; update then calls clearCracked, which resets it.
    b->setStage(CRACK_SHOW_STAGE - 1);
    const int v = b->getVariant();
    if (v >= 10)
        return 0;
    // The cracked partner has the same orientation and a variant 10 higher: 3 becomes 13. A
    // variant of 10 or more has no partner and was turned away above.
    const int f = b->getRiftType()->tryFindFrameWithFlags(b->getOrientation(), 'P', v + 10, FRAME_CRACKED);
    if (f < 0)
        return 0;
    showFrame(*b, f);
    return 1;
}

void Bridge::clearCracked(int sid)
{
    Bridge* b = bridgeOf(sid);
    if (!b)
        return;
    b->setStage(0);
    const int v = b->getVariant();
    // Undoes the shift of setCracked: 13 goes back to 3, while 3 stays 3.
    const int f = b->getRiftType()->tryFindFrame(b->getOrientation(), 'P', v < 10 ? v : v - 10);
    if (f >= 0)
        showFrame(*b, f);
}

void Bridge::setHard(int sid)
{
    Bridge* b = bridgeOf(sid);
    if (!b)
        return;
    b->setStage(0);
    // If no hard frame exists for this orientation, the piece keeps its look but its stage is
    // still reset.
    const int f = b->getRiftType()->pickFrame(b->getOrientation(), 'P', FRAME_HARD);
    if (f >= 0)
        showFrame(*b, f);
}

// Mode 0 cracks, 1 clears and 2 hardens every bridge piece; other modes do nothing.
void Bridge::forAll(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    for (int sid = 2; sid < numSquids; ++sid)
    {
        Squid* s = getSquid(sid);
        if (s->isFree() || s->getType() != bridgeType)
            continue;
        if (mode == 0)
            setCracked(sid);
        else if (mode == 1)
            clearCracked(sid);
        else
            setHard(sid);
    }
}

// Steps a piece through plain, hard, cracked and back to plain. A hard piece that cannot be
// cracked goes straight to plain.
void Bridge::update(int sid)
{
    if (!bridgeOf(sid))
        return;
    if (hasCrackedFrame(sid))
        clearCracked(sid);
    else if (!isHardFrame(sid))
        setHard(sid);
    else if (!setCracked(sid))
        clearCracked(sid);
}

// --- queries ----------------------------------------------------------------------------

int Bridge::hasCrackedFrame(int sid)
{
    MainSquid* m = sid ? getMainSquid(sid) : nullptr;
    // Answers the raw flag bit, so test it for nonzero rather than for 1. Any squid of the bridge
    // genus counts, not just bridgeType.
    return m && (m->getGenus() & gBRIDGE) ? (m->getFrameFlags() & FRAME_CRACKED) : 0;
}

int Bridge::isHardFrame(int sid)
{
    MainSquid* m = sid ? getMainSquid(sid) : nullptr;
    return m && (m->getGenus() & gBRIDGE) ? (m->getFrameFlags() & FRAME_HARD) : 0;
}

// Goes by the stage, not the picture, so it can differ from hasCrackedFrame. Stage 0 and stages
// from CRACK_MAX_STAGE up answer 0.
int Bridge::isCracked(int sid)
{
    Bridge* b = sid ? bridgeOf(sid) : nullptr;
    if (!b)
        return 0;
    const int stage = b->getStage();
    return stage >= 1 && stage < CRACK_MAX_STAGE;
}

// Has no guard for the sid itself, so the caller must pass one within the table. The process it
// looks for is the one handleMessage keeps alive by answering -1.
int Bridge::isFallPending(int sid)
{
    Squid* s = getSquid(sid);
    return s->isValid() && s->findRegularProcess(BRIDGE_FALL_EVENT) != nullptr;
}

// Nonzero only when the head squid of the tile's level-0 chain is a bridge piece showing a cracked
// frame; an intact bridge answers 0. Coordinates are rounded up, so 7.2 means tile 8.
int isBridgeAt(float x, float y)
{
    const int tx = static_cast<int>(std::trunc(x + 0.9999f)), ty = static_cast<int>(std::trunc(y + 0.9999f));
    if (tx < 0 || tx > 255 || ty < 0 || ty > 255)
        return 0;
    return Bridge::hasCrackedFrame(getGridSid(tx, ty));
}

// bridgeOf casts by type number alone, which holds only because bridgeType is built as a Bridge
// here.
void registerBridgeClasses()
{
    setSquidFactory(bridgeType, &buildSquidClass<Bridge>);
    setSquidFactory(bridgeConnectorType, &buildSquidClass<BridgeConnector>);
}
