/// @file World squids: type queries, pop and depop with the grids and the hash, the
/// life hooks, frames, damage, owner and levels.
#include "world/MainSquid.h"

#include "core/mxassert.h"
#include "ai/ai.h"
#include "core/InputEvent.h"
#include "core/debugFlags.h"
#include "core/selection.h"
#include "core/state.h"
#include "display/Renderer.h"
#include "display/sound.h"
#include "net/mxtrans.h"
#include "pieces/Mana.h"
#include "pieces/deck.h"
#include "ui/minimap.h"
#include "world/DamageableMoney.h"
#include "world/template.h"
#include "world/transmit.h"
#include "core/trace.h"
#include "display/ShapeTable.h"
#include "net/Player.h"
#include "world/SquidHash.h"
#include "world/graph.h"
#include "world/islandList.h"
#include "world/spot.h"
#include "world/squidTable.h"
#include "world/typeCounts.h"

#include <algorithm>

// Takes squids into the world and out again, keeping the spot grid, the hash, the graphs and the
// players' lists in step. popTo sets the position, marks the tiles, hashes the squid and ends in
// popDone; depop undoes the marks and the hashing by computing them again, so position and frame
// must not change in between. postPop registers a created squid and onDestroy takes back the same
// registrations, so a change to one needs its counterpart in the other. postDestroy then gives the
// surface beneath back to the graphs.
BoardCoord lastLostSquidPos = invalidCoord;

namespace
{

/// Players of the challenge lobby (metamap mode owners 1..39).
constexpr int CL_NUM_CHAL_PLAYERS = 40;

void redraw(MainSquid& s, int popFlags)
{
    if (popFlags & pfANIM_DIRTY)
        s.drawSelf();
    else
        s.draw();
}

} // namespace

void MainSquid::getFootSize(int& footX, int& footY) const
{
    const RiftType* t = getRiftType();
    footX = t->footX;
    footY = t->footY;
}

// Answers the letter of the current frame, or 0 when the frame has no key. getOrientationIndex
// turns that 0 into index 0, the same as for letter A.
int MainSquid::getOrientation() const
{
    MX_ASSERT(!isForm());
    const RiftType* t = getRiftType();
    if (frame >= t->frameKeys.size())
        return 0;
    return t->frameKeys[frame].letter();
}

int MainSquid::getOrientationIndex() const
{
    int index = getOrientation() - 'A';
    return (index >= 0 && index < numOrientationLetters) ? index : 0;
}

int MainSquid::getFrameFlags() const
{
    const RiftType* t = getRiftType();
    return frame < t->frameKeys.size() ? t->frameKeys[frame].flags() : 0;
}

int MainSquid::getMaxHitPoints() const
{
    const RiftType* t = getRiftType();
    // Only an abstract dais has hit points, and they come from another type's data; hasHitPoints
    // draws the same line, and the two must agree.
    if (t->genus & gDAIS)
        return isAbstract() ? ::getType(daisExtraFramesType)->getMaxHitPoints() : 0;
    return t->getMaxHitPoints();
}

int MainSquid::getDirection() const
{
    // Outside the astral state a wind archer keeps its direction in graphNum, so its frame is not
    // consulted.
    if (typeNum == windArcherType && !isAstral())
        return graphNum * 2;
    // The letters L, M, N and O give 0, 2, 4 and 6; any other letter gives 0.
    int d = 2 * (getOrientation() - 'L');
    return (d >= 0 && d < 8) ? d : 0;
}

bool MainSquid::hasHitPoints() const
{
    if (getGenus() & gDAIS)
        return isAbstract();
    return getTypeFlags() & TYPE_FLAG_HAS_HIT_POINTS;
}

namespace
{

bool carriesIslandId(uint32_t genus)
{
    return (genus & (gISLAND | gISLAND_THREE_BY_THREE)) && !(genus & gBRIDGE);
}

} // namespace

int MainSquid::getIslandId() const
{
    // Squids that carry no island id answer ISLAND_NONE, and setIslandId ignores them, so r is
    // never overwritten for a bridge or a unit.
    return carriesIslandId(getGenus()) ? r : ISLAND_NONE;
}

void MainSquid::setIslandId(int id)
{
    if (carriesIslandId(getGenus()))
        r = static_cast<int16_t>(id);
}

bool MainSquid::isIsland() const
{
    uint32_t g = getGenus();
    return (g & gISLAND) && !(g & gISLAND_THREE_BY_THREE);
}

BoardRect MainSquid::getFootRect(int flags) const
{
    int fx = 0, fy = 0;
    getRiftType()->getFoot(flags, fx, fy);
    BoardCoord far(x, y);
    // The position is the far corner of the footprint: with x = 10 and a width of 3 the near edge
    // is at 8.
    BoardCoord near(x + 1 - fx, y + 1 - fy);
    if (!far.isValid())
    {
        // Off the board the rectangle shrinks to one clamped point instead of reaching outside.
        far.clampToBoard();
        return BoardRect(far.x, far.y, far.x, far.y);
    }
    return BoardRect::fromPoints(near, far);
}

BoardCoord MainSquid::getFootOrigin() const
{
    const RiftType* t = getRiftType();
    return {x - t->footX / 2.0f, y - t->footY / 2.0f};
}

// Inclusive tile range ending at the squid's own tile: x = 10.5 with a width of 3 gives columns 8
// to 10.
FootTiles MainSquid::getFootTiles() const
{
    const RiftType* t = getRiftType();
    FootTiles f;
    f.c1 = static_cast<int>(x);
    f.r1 = static_cast<int>(y);
    f.c0 = f.c1 - t->footX + 1;
    f.r0 = f.r1 - t->footY + 1;
    return f;
}

// popTo and depop both ask this, so the answer must be the same at both times or spot bits are
// left behind.
bool MainSquid::touchesSpotGrid() const
{
    if (isAstral() || isContained())
        return false;
    return (getGenus() & (STRUCTURE_GENUS_MASK | SPOT_GENUS_MASK)) || (getTypeFlags() & TYPE_FLAG_SURFACE);
}

// Computes the bits one tile owes to this squid. popTo sets them and depop clears them from the
// same formula, so it may depend only on what stays fixed while the squid is in the world.
uint8_t MainSquid::spotBitsAt(const FootTiles& f, int a, int b) const
{
    uint32_t genus = getGenus();
    uint8_t bits = static_cast<uint8_t>(genus & SPOT_BITS_GENUS_MASK);
    // Strictly inside the border only: a 3 x 3 structure marks just its centre tile. For a dais
    // covering 0..4 both ways, the inner tiles (2, 1) and (2, 2) stay open.
    if ((genus & STRUCTURE_GENUS_MASK) && f.c0 < a && a < f.c1 && f.r0 < b && b < f.r1)
    {
        // A dais keeps its approach open: the centre column of its upper rows.
        bool approach = (genus & gDAIS) && 2 * a - f.c0 == f.c1 && 2 * (b - f.r0) <= f.r1 - f.r0;
        if (!approach)
            bits |= spotSTRUCTURE_INNER;
    }
    return bits;
}

namespace
{

/// Calls fn(a, b) for every footprint tile that lies on the board.
template <class F>
void forEachFootTile(const FootTiles& f, F&& fn)
{
    int a0 = std::max(f.c0, 0), a1 = std::min(f.c1, 255);
    int b0 = std::max(f.r0, 0), b1 = std::min(f.r1, 255);
    for (int b = b0; b <= b1; ++b)
        for (int a = a0; a <= a1; ++a)
            fn(a, b);
}

// The left and right columns without their corners; on a 3 x 3 footprint these are the two tiles
// beside the centre.
bool onStructureSideColumn(const FootTiles& f, int a, int b)
{
    return (a == f.c0 || a == f.c1) && b != f.r0 && b != f.r1;
}

} // namespace

// The squid must be valid, void and not contained. The order matters: position first, since tiles,
// pixels and hash cell derive from it, then the spot bits, the hash, the drawing, and the life
// hooks last, when the squid can be found.
void MainSquid::popTo(float px, float py, int popFlags)
{
    if (!MX_ASSERT(isValid()))
        return;
    // Popping a squid that is in the world or in a list would chain it twice.
    if (!MX_ASSERT(isVoid()) || !MX_ASSERT(!isContained()))
        return;
    // Written as a negated range so that a coordinate that is not a number also fails it and lands
    // at (10, 10).
    if (!(0.0f < px && px < 256.0f && 0.0f < py && py < 256.0f))
    {
        if (!inMetamapMode)
            trace(29, "Error %s popped to( %5.1f,%5.1f). Set to( 10,10)\n", getTypeName(), px, py);
        px = 10.0f;
        py = 10.0f;
    }
    x = px;
    y = py;
    // A tile is 16 pixels wide and 11 high, and the half rounds to nearest: 12.5 gives 200 across
    // and 138 down.
    pixelX = static_cast<uint16_t>(x * 16.0f + 0.5f);
    pixelY = static_cast<uint16_t>(y * 11.0f + 0.5f);
    const uint32_t genus = getGenus();
    const int sid = getSid();
    if ((genus & (gISLAND | gBRIDGE)) && !isAstral())
        markMinimapDirty(x, y, genus);

    if (touchesSpotGrid())
    {
        const FootTiles f = getFootTiles();
        MX_ASSERT_TEXT(BoardCoord(static_cast<float>(f.c0), static_cast<float>(f.r0)).isValid(), "start.isValid()");
        const bool structure = genus & STRUCTURE_GENUS_MASK;
        const bool surface = getTypeFlags() & TYPE_FLAG_SURFACE;
        const bool onIsland = structure && islandList.isIslandAt(x, y);
        forEachFootTile(f, [&](int a, int b) {
            Spot::orBits(a, b, spotBitsAt(f, a, b));
            if (structure && onStructureSideColumn(f, a, b))
            {
                if (int beside = getGridSid(a, b))
                {
                    Squid& s = *getSquid(beside);
                    // Surface beside a structure on an island is flagged and loses the lifted
                    // flag; beside one that stands elsewhere it loses both.
                    if (s.getTypeFlags() & TYPE_FLAG_SURFACE)
                        s.q = static_cast<int16_t>(onIsland ? (s.q | Q_BESIDE_STRUCTURE) & ~Q_BESIDE_STRUCTURE_LIFTED
                                                            : s.q & ~(Q_BESIDE_STRUCTURE | Q_BESIDE_STRUCTURE_LIFTED));
                }
            }
            if (surface)
            {
                if (int other = getGridSid(a, b))
                    trace(29, "ERROR: gridSid %d( %s) replacing %d( %s)\n", sid, getTypeName(), other,
                          getSquid(other)->getTypeName());
            }
        });
    }

    // The level follows the current frame and is stored before the insertion; setFrame later
    // compares against this stored value.
    computeHashLevel();
    SquidHash::insert(*this);
    // Level 0 holds islands and bridges. An island starts without an id each time it is popped;
    // setIslandId skips the bridges.
    if (hashLevel == 0)
        setIslandId(ISLAND_NONE);
    redraw(*this, popFlags);
    // The status bits join the flags on the first entry only. depop leaves sfINWORLD set, so the
    // re-pop in setFrame does not repeat them.
    if (!(stateFlags & sfINWORLD))
    {
        popFlags |= getStatus();
        stateFlags |= sfINWORLD;
    }
    popDone(popFlags);
    MX_ASSERT(!isContained());
}

void MainSquid::pop(int popFlags)
{
    popTo(x, y, popFlags);
}

void MainSquid::popAtHotSpot(int sid, const FrameHeader* frameHeader, int popFlags)
{
    MainSquid* at = getMainSquid(sid);
    if (!MX_ASSERT(at != nullptr))
        return;
    BoardCoord p = at->getPos();
    FrameHeader own;
    // A header from the caller has priority, then the one of the target's own frame; with neither,
    // the squid lands at the target's plain position.
    if (!frameHeader && at->getRiftType()->getFrameHeader(at->frame, own))
        frameHeader = &own;
    if (frameHeader)
        p.addPixelOffset(frameHeader->hx, frameHeader->hy);
    popTo(p.x, p.y, popFlags);
}

void MainSquid::depop(int popFlags)
{
    MX_ASSERT(!isForm());
    MX_ASSERT(!isContained());
    // A squid that is already void is left alone, so a second depop cannot clear spot bits twice.
    if (!MX_ASSERT(isValid()) || isFree() || isVoid())
        return;
    listFlags |= lfVOID;
    const uint32_t genus = getGenus();
    if ((genus & (gISLAND | gBRIDGE)) && !isAstral())
        markMinimapDirty(x, y, genus);

    if (touchesSpotGrid())
    {
        const FootTiles f = getFootTiles();
        const bool structure = genus & STRUCTURE_GENUS_MASK;
        forEachFootTile(f, [&](int a, int b) {
            Spot::clearBits(a, b, spotBitsAt(f, a, b));
            if (structure && onStructureSideColumn(f, a, b))
                if (int beside = getGridSid(a, b))
                    getSquid(beside)->q &= ~(Q_BESIDE_STRUCTURE | Q_BESIDE_STRUCTURE_LIFTED);
        });
    }

    // A contained squid leaves its parent instead of the hash. If one of its own children is a
    // gump form, a single contents update is posted, whatever the number of forms.
    if (isContained())
    {
        const int sid = getSid();
        removeFromParent();
        for (int c = head; c != 0; c = getSquid(c)->next)
            if (getSquid(c)->typeNum == gumpFormType)
            {
                postCommand(cmdUpdateContents, sid, 0);
                break;
            }
        return;
    }
    // A squid whose position changed while it was in the world is no longer found.
    MX_ASSERT_TEXT(SquidHash::remove(*this), "squid found in the hash");
    // Drawn after the removal, so that the place where the squid stood is repainted without it.
    redraw(*this, popFlags);
}

void MainSquid::putInto(int intoSid, int popFlags)
{
    MX_ASSERT_TEXT(false, "0");
}

int MainSquid::isSaved()
{
    return (getTypeFlags() & TYPE_FLAG_DONT_SAVE) ? 0 : 1;
}

// Sorts by the larger side of the frame in tiles: up to 2 is level 1, up to 4 is level 2, larger
// is level 3. A frame of 1.5 by 3 gives level 2. Islands and bridges are level 0 whatever their
// size, and a frame of unknown extent counts as small.
int MainSquid::hashLevelForFrame(int f) const
{
    const RiftType* t = getRiftType();
    if (t->genus & (gISLAND | gBRIDGE))
        return 0;
    float w = 0.0f, h = 0.0f;
    if (!frameTileExtent(*t, f, w, h))
        return 1;
    float extent = std::max(w, h);
    if (extent <= 2.0f)
        return 1;
    if (extent <= 4.0f)
        return 2;
    return 3;
}

int MainSquid::computeHashLevel()
{
    hashLevel = static_cast<int8_t>(hashLevelForFrame(frame));
    return hashLevel;
}

void MainSquid::draw()
{
    invalidateSquidFrame(typeNum, frame, x, y, isSelected() ? 16 : 0);
}

void MainSquid::setFrame(int newFrame, int popFlags)
{
    MX_ASSERT_TEXT(popFlags == 0 || popFlags == pfANIM_DIRTY, "popFlags == 0 || popFlags == pfANIM_DIRTY");
    if (!MX_ASSERT(0 <= newFrame && newFrame < 256))
        return;
    // A squid out of the world only changes its frame; one in the world is re-hashed at
    // once when the new frame has another level.
    bool inWorld = !isVoid() && !isContained() && !isFree();
    if (!inWorld || hashLevelForFrame(newFrame) == hashLevel)
    {
        // Drawn once with the old frame and once with the new, because the two may cover different
        // areas.
        if (inWorld)
            redraw(*this, popFlags);
        frame = static_cast<uint8_t>(newFrame);
        if (inWorld)
            redraw(*this, popFlags);
        return;
    }
    if (newFrame == frame)
        return;
    // depop must run with the old frame, under which the squid was hashed. The re-pop carries no
    // pfCREATE, so postPop does not register the squid a second time.
    depop(popFlags);
    frame = static_cast<uint8_t>(newFrame);
    pop(popFlags | pfCLIENT_POP | pfDONT_TRANSMIT);
}

// Moves within the frames of the current orientation and answers 1 when it passed an end. With
// first frame 8 and 4 frames, a step of 1 from frame 11 goes to 8 and answers 1.
int MainSquid::stepFrame(int delta, int popFlags)
{
    const RiftType* t = getRiftType();
    int letter = getOrientationIndex();
    int first = t->firstFrameOf[letter];
    int count = t->frameCountOf[letter];
    // An orientation without frames leaves the squid as it is.
    if (first < 0 || count <= 0)
        return 0;
    int index = frame - first + delta;
    int wrapped = 0;
    if (index >= count)
    {
        index -= count;
        wrapped = 1;
    }
    else if (index < 0)
    {
        index += count;
        wrapped = 1;
    }
    // A step of more than one round still lands inside the orientation.
    index = ((index % count) + count) % count;
    setFrame(first + index, popFlags);
    return wrapped;
}

void MainSquid::onCreate()
{
    MX_ASSERT(!isForm());
    MX_ASSERT(!isContained());
    depth = static_cast<int8_t>(getRiftType()->depth);
    // Only the server resets owner and hit points. onTake sets the depth alone and leaves both as
    // they are.
    if (server)
    {
        owner = 0;
        if (hasHitPoints())
            hitPoints = static_cast<int16_t>(getMaxHitPoints());
    }
}

void MainSquid::onTake()
{
    depth = static_cast<int8_t>(getRiftType()->depth);
    MX_ASSERT(!isForm());
    MX_ASSERT(!isContained());
}

void MainSquid::onDestroy(int popFlags)
{
    MX_ASSERT(!isForm());
    const int sid = getSid();
    if (getSelectedSid() == sid)
    {
        // An abstract or astral squid may be replaced by the real one: place and type are noted,
        // and postPop calls reselectPending once a real squid is created.
        if (stateFlags & (sfABSTRACT | sfASTRAL))
            setPendingSelection(x, y, typeNum);
        deselect();
    }
    const uint32_t genus = getGenus();
    if (isSurface() && !isAstral() && graphsInUse)
    {
        // Three outcomes: the whole graph is freed, the graphs are left alone, or just this
        // squid's surface is taken out of them.
        if (popFlags & pfDESTROY_GRAPH)
        {
            freeGraph(graphNum);
        }
        else if (!(popFlags & pfLEAVE_GRAPHS))
        {
            // A noIsland block consists of several cells; only the cell with letter H removes it,
            // so the block leaves the graphs once.
            bool counts = typeNum != noIslandType || getOrientation() == 'H';
            if (counts)
            {
                SurfaceRemoval d;
                d.x = x;
                d.y = y;
                // The block's corner cell leaves the graphs as the whole block: a three by
                // three surface in that type's one frame, not the cell's own frame.
                const bool block = typeNum == noIslandType;
                d.typeNum = block ? static_cast<int>(fakeThreeByThreeSurfaceType) : typeNum;
                d.direction = getOrientationIndex();
                d.owner = owner;
                d.frame = block ? 0 : frame;
                BoardCoord o = getFootOrigin();
                d.originX = o.x;
                d.originY = o.y;
                removeFromGraphs(d);
            }
        }
    }
    if (!inMetamapMode)
    {
        if (genus & (gFACTORY | gVORTEX))
            removePlayerSquid(owner, sid);
        // postPop never counted abstract and astral squids, so nothing is paid or counted down for
        // them here.
        if (!(stateFlags & (sfABSTRACT | sfASTRAL)))
        {
            // The attacker is unpacked from the bits in which takeDamage stored it. Number 0 means
            // nobody, and salvageSquid then sends the whole investment to the geyser budget.
            if (!(popFlags & pfSALVAGE))
                salvageSquid(sid, (popFlags & pfATTACKER_MASK) >> pfATTACKER_SHIFT, 0);
            const bool mine = owner == myPlayerId();
            if (mine)
                decBuiltTypeCount(typeNum);
            decLiveTypeCount(typeNum);
            // The loss is announced only for the local player's grouped units, except priests, and
            // not for salvage, a freed graph, a template being read or fort mode. lastLostSquidPos
            // changes only along with the sound.
            if (getGroup() != NO_GROUP && !(popFlags & (pfSALVAGE | pfDESTROY_GRAPH)) && mine &&
                !(genus & gPRIEST) && templateReadDepth == 0 && !inFortMode)
            {
                playSound("unitLost.wav", 0, 0, 0, 1, 0);
                lastLostSquidPos = getPos();
            }
            if (getTypeFlags() & TYPE_FLAG_POWERED)
                removeManaProducer(sid);
            aiNoteSquid(owner, sid, 0);
            if (genus & (gFACTORY | gVORTEX))
                removeFactorySid(sid);
        }
    }
    Squid::onDestroy(popFlags);
}

namespace
{

/// Rejoins the surface squids whose footprints meet the rectangle (tiles inclusive).
void rejoinSurfaceIn(int x1, int y1, int x2, int y2)
{
    for (int level = 0; level < HASH_LEVEL_COUNT; ++level)
    {
        int size = SquidHash::cellSize(level);
        int last = SquidHash::cellsPerRow(level) - 1;
        // One cell more is searched on the far side: positions are far corners, so a squid
        // reaching back into the rectangle can be filed beyond it. With cells of 8 tiles, x2 = 10
        // gives last cell 2.
        int cx0 = std::clamp(x1 / size, 0, last), cx1 = std::clamp(x2 / size + 1, 0, last);
        int cy0 = std::clamp(y1 / size, 0, last), cy1 = std::clamp(y2 / size + 1, 0, last);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                for (int s = SquidHash::getCell(cx, cy, level); s != 0;)
                {
                    MainSquid* m = getMainSquid(s);
                    if (!m)
                        break;
                    // Advanced before the tests below, since their continue would otherwise visit
                    // the same squid for ever.
                    s = m->next;
                    if (m->isAstral() || !m->isSurface())
                        continue;
                    FootTiles f = m->getFootTiles();
                    // Cells are coarser than the rectangle, so the footprint itself decides;
                    // touching edges count as meeting.
                    if (f.c1 >= x1 && f.c0 <= x2 && f.r1 >= y1 && f.r0 <= y2)
                        addToGraphs(m->getSid());
                }
    }
}

} // namespace

void MainSquid::postDestroy(int popFlags)
{
    // The counterpart of detachSurfaceUnder in postPop: surface that a structure or blocker had
    // cut off becomes passable again. Skipped when the graph itself is being destroyed.
    if (graphsInUse && !isAstral() && !(popFlags & pfDESTROY_GRAPH) && (getGenus() & (STRUCTURE_GENUS_MASK | gBLOCKING)))
    {
        BoardRect foot = getFootRect(0);
        // Rounded outwards on both sides, so that partly covered tiles are rejoined too.
        BoardCoord a = foot.first().roundDown();
        BoardCoord b = foot.second().roundUp();
        rejoinSurfaceIn(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y));
    }
    Squid::postDestroy(popFlags);
}

void MainSquid::postPop(int popFlags)
{
    if (!inMetamapMode)
    {
        const uint32_t genus = getGenus();
        const int sid = getSid();
        // Surface under a new structure or blocker leaves the graphs before this squid's own
        // surface is joined.
        if ((genus & (STRUCTURE_GENUS_MASK | gBLOCKING)) && graphsInUse && (popFlags & (pfCREATE | pfSTATUS_ABSTRACT)) &&
            !(popFlags & pfLEAVE_GRAPHS))
            detachSurfaceUnder(sid);
        if (graphsInUse)
        {
            // A plain re-pop, such as the one from setFrame, has none of these flags and leaves
            // the graphs untouched.
            if ((popFlags & (pfCREATE | pfSTATUS_ABSTRACT | pfGRAPH_JOIN)) && !(popFlags & pfLEAVE_GRAPHS))
            {
                MX_ASSERT_TEXT(!(popFlags & pfDESTROY_GRAPH), "!(popFlags&pfDESTROY_GRAPH)");
                if (isSurface())
                    addToGraphs(sid);
            }
            else if (isSurface() && (popFlags & pfCREATE) && (popFlags & pfLEAVE_GRAPHS))
            {
                // Surface created outside the graphs must not keep an old number, or it would seem
                // to belong to a graph.
                graphNum = NO_GRAPH;
            }
        }
        // Lists and counts grow only for a real squid being created. onDestroy shrinks them under
        // the same state test; a mismatch would make the counts drift.
        if ((popFlags & pfCREATE) && !(stateFlags & (sfABSTRACT | sfASTRAL)))
        {
            if (getTypeFlags() & TYPE_FLAG_POWERED)
                addManaProducer(sid);
            if (genus & (gFACTORY | gVORTEX))
            {
                addPlayerSquid(owner, sid);
                addFactorySid(sid);
            }
            aiNoteSquid(owner, sid, 1);
            if (owner == myPlayerId())
                incBuiltTypeCount(typeNum);
            incLiveTypeCount(typeNum);
            reselectPending();
        }
    }
    Squid::postPop(popFlags);
}

// Answers 0 only when this hit destroyed the squid, and 1 in every other case, including a squid
// already dead or one that ignores the attacker.
int MainSquid::takeDamage(int amount, int attackerPlayer, int attackerSid)
{
    if (isFree() || isDead())
        return 1;
    if (debugNoDamage)
        amount = 0;
    if (stateFlags & (sfABSTRACT | sfASTRAL))
        return 1;
    if (ignoresDamageFrom(attackerSid))
        return 1;
    amount = scaleByRank(amount, attackerPlayer, owner);
    int remaining = hitPoints - amount;
    // Only the server destroys. Elsewhere 10 hit points hit for 15 stay at 1, and the squid lives
    // on until the server's decision arrives.
    if (remaining <= 0)
    {
        if (server)
        {
            const int sid = getSid();
            setDestroyReason(sid, attackerPlayer);
            // The attacker's number is packed into four bits of the flags, from which onDestroy
            // reads who is to be paid.
            int flags = ((attackerPlayer & 0xF) << pfATTACKER_SHIFT) | pfKILLED;
            Squid* attacker = attackerSid ? getSquid(attackerSid) : nullptr;
            if (attacker && attacker->isValid() && (attacker->getGenus() & gBOMB))
                flags |= pfBOMBED;
            // The squid is gone after this call, so the method returns without touching its fields
            // again.
            destroySquid(flags);
            return 0;
        }
        remaining = 1;
    }
    hitPoints = static_cast<int16_t>(remaining);
    aiOnAttacked(owner, getSid(), attackerSid);
    return 1;
}

void MainSquid::setOwner(int playerId)
{
    bool valid = inMetamapMode ? MX_ASSERT_TEXT(0 < playerId && playerId < CL_NUM_CHAL_PLAYERS,
                                                "0 < newPlayerId && newPlayerId < CL_NUM_CHAL_PLAYERS")
                               : MX_ASSERT_TEXT(playerId == INVALID_PLAYER_ID ||
                                                    (FIRST_REAL_PLAYER <= playerId && playerId < MAX_PLAYERS),
                                                "newPlayerId == INVALID_PLAYER_ID ||( FIRST_REAL_PLAYER <= newPlayerId && newPlayerId < MAX_PLAYERS)");
    // An owner from a record or a debug text that is out of range changes nothing.
    if (!valid)
        return;
    const int sid = getSid();
    const bool listed = (inFortMode || inBattleMode) && (getGenus() & (gFACTORY | gVORTEX));
    // Removed under the old owner before the field changes; afterwards the old entry could no
    // longer be found by owner. A void or astral squid is not listed again here.
    if (listed)
        removePlayerSquid(owner, sid);
    owner = static_cast<uint8_t>(playerId);
    if (listed && !isVoid() && !isAstral())
        addPlayerSquid(owner, sid);
}

void MainSquid::setSelected(bool on)
{
    if (on)
        stateFlags |= sfSELECTED;
    else
        stateFlags &= static_cast<uint8_t>(~sfSELECTED);
}

int MainSquid::getLevel()
{
    return hasLevel() ? (listFlags & lfLEVEL_MASK) >> lfLEVEL_SHIFT : 0;
}

void MainSquid::setLevel(int n)
{
    MX_ASSERT(hasLevel());
    // A larger number would spill out of the level bits into the other flags that share listFlags.
    if (!MX_ASSERT_TEXT(0 <= n && n < 8, "0 <= n && n < 8"))
        return;
    listFlags = static_cast<uint8_t>((listFlags & ~lfLEVEL_MASK) | (n << lfLEVEL_SHIFT));
}

int MainSquid::doMenuCommand(const InputEvent& event)
{
    // The command occupies the low 26 bits of the code; the bits above are masked off before
    // comparing.
    int command = event.code & 0x03FFFFFF;
    if (command == cmdMakeMine)
    {
        setOwner(myPlayerId());
        return 1;
    }
    if (command == cmdInflictDamage)
    {
        // Leaves exactly one hit point: 40 gives a hit of 39. Attacker 0 keeps scaleByRank from
        // changing the amount.
        takeDamage(hitPoints - 1, 0, 0);
        return 1;
    }
    return Squid::doMenuCommand(event);
}

BoardCoord getSquidPos(int sid)
{
    MainSquid* m = getMainSquid(sid);
    return m ? m->getPos() : invalidCoord;
}

int getOrientationFrameCount(int sid)
{
    MainSquid* m = getMainSquid(sid);
    if (!m)
        return 0;
    return m->getRiftType()->frameCountOf[m->getOrientationIndex()];
}

// Answers the larger of the two axis distances, negative inside the footprint. For columns 8 to
// 10, x = 12 gives 2 and x = 9 gives -1. An unknown sid counts as very far away.
float distanceToFootprint(const BoardCoord& point, int sid)
{
    MainSquid* m = getMainSquid(sid);
    if (!MX_ASSERT(m != nullptr))
        return 10000.0f;
    BoardRect foot = m->getFootRect(0);
    float dx = foot.x0 > point.x ? foot.x0 - point.x : point.x - foot.x1;
    float dy = foot.y0 > point.y ? foot.y0 - point.y : point.y - foot.y1;
    return std::max(dx, dy);
}

void setSpecialFrame(int sid, int n)
{
    // The range of sid is tested before the lookup, so any number may be passed in.
    MainSquid* m = sid > 0 && sid < numSquids ? getMainSquid(sid) : nullptr;
    if (!m || m->isFree() || m->isDead())
        return;
    const std::vector<int32_t>& special = m->getRiftType()->specialFrames;
    // A special frame the type does not have, or an n outside the list, changes nothing.
    if (n >= 0 && n < static_cast<int>(special.size()) && special[n] < m->getNumFrames())
        m->setFrame(special[n], pfANIM_DIRTY);
}
