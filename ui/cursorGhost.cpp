/// @file The ghost of the carried piece: the verdict of its place (placement, mana,
/// connection and the gump under it), its box, its client squids, and hiding, showing
/// and moving it.
#include "ui/cursorState.h"

#include "core/commands.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "display/Renderer.h"
#include "display/ShapeTable.h"
#include "display/pointer.h"
#include "net/Player.h"
#include "ui/Gump.h"
#include "ui/piecegump.h"
#include "world/CanonDecoder.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidHash.h"
#include "world/bridge.h"
#include "world/forms.h"
#include "world/graph.h"
#include "world/placement.h"
#include "world/squidTable.h"
#include "core/BaseProcess.h"

#include <algorithm>
#include <cmath>

namespace
{

/// The pixels a board point's hot spot stands right of and below the point's tile
/// corner on the screen (screenToBoard reaches one tile beyond the point).
constexpr int GHOST_DX = TILE_PIXELS_X, GHOST_DY = TILE_PIXELS_Y;
/// Frame of the island ghost parts.
constexpr int ISLAND_GHOST_FRAME = 8;
/// Room below an island-making piece for its island's picture.
constexpr int ISLAND_ROOM_BELOW = 30;

// Starts a walk over the parts of the carried piece at the given point. The verdict, the box and
// the ghost squids all use it, so they agree on the parts and their order.
CanonDecoder decoderAt(float x, float y)
{
    int count = 0;
    const RiftType& t = *cursor.type;
    // The carried frame counts as given only for a type without a canon table, and only within
    // range: with 4 frames, 0 to 3 pass. The count is filled in but not read.
    const bool frameGiven =
        !getCanonTable(cursor.typeNum, &count) && cursor.frame >= 0 && cursor.frame < t.numFrames;
    return CanonDecoder(cursor.typeNum, cursor.frame, cursor.rotation, x, y, frameGiven);
}

/// The first gump of g's subtree, children before their parent and only shown ones,
/// that wants CareAboutCursor and answers it with nonzero.
Gump* findTaker(Gump* g, int px, int py)
{
    // A hidden or dead gump rules out its whole subtree, even children that are shown themselves.
    if (!g || !(g->flags & GF_SHOWN) || g->isDead()) return nullptr;
    for (Gump* c = g->child; c; c = c->next)
        if (Gump* found = findTaker(c, px, py)) return found;
    const InputEvent care{cmdCareAboutCursor, px, py};
    // The event really is delivered: each accepting gump handles it in turn until one answers
    // nonzero.
    return g->accepts(care, px, py) && g->handleEvent(care, px, py) ? g : nullptr;
}

MainSquid* ghostSquid(int i)
{
    return i < cursor.numSids ? getMainSquid(cursor.sids[i]) : nullptr;
}

// Sets the board point and its pixel point together, at 16 pixels per tile across and 11 down,
// rounded to the nearest: (2.5, 2.5) becomes (40, 28). Drawing reads the pixel point, so setting x
// and y alone would not move the picture.
void setPixelPoint(MainSquid& s, float x, float y)
{
    s.x = x;
    s.y = y;
    s.pixelX = uint16_t(std::trunc(x * 16.0f + 0.5f));
    s.pixelY = uint16_t(std::trunc(y * 11.0f + 0.5f));
}

MainSquid* newGhostSquid(int typeNum)
{
    // Stops at 29 squids, one short of the array, which keeps the assertion in buildCursorGhost
    // true.
    if (cursor.numSids >= MAX_CURSOR_SIDS - 1) return nullptr;
    Squid* s = createSquid(typeNum, allocCLIENT);
    MainSquid* m = s ? s->asMainSquid() : nullptr;
    if (!m)
    {
        // A squid of the wrong kind is not yet in cursor.sids, so destroyGhostSquids would miss
        // it; it has to go here.
        if (s) s->destroySquid(pfDONT_TRANSMIT);
        return nullptr;
    }
    cursor.sids[cursor.numSids++] = m->getSid();
    return m;
}

void dressGhost(MainSquid& m, int frame)
{
    m.stateFlags |= sfASTRAL;
    m.frame = uint8_t(frame);
    // Takes the carried frame, not the frame drawn, which may differ for each part of the piece.
    m.setQ(cursor.frame);
    m.owner = uint8_t(myPlayerId());
    if (m.getTypeFlags() & TYPE_FLAG_HAS_HIT_POINTS) m.hitPoints = 0;
}

/// The bridge cell's picture by the carried piece's age, its connectors linked at its
/// rounded tile and moved back with it.
void linkBridgeConnectors(MainSquid& cell, BoardCoord p)
{
    // The neighbours are linked with the cell on a whole tile, then shifted by the fraction that
    // was rounded away: with p.x 10.3 the cell links at 10, and a connector placed at 11 ends at
    // 11.3.
    const BoardCoord rounded{std::round(p.x), std::round(p.y)};
    setPixelPoint(cell, rounded.x, rounded.y);
    const int before = cursor.numSids;
    // An end index into cursor.sids, not a count: with one squid already there it is 7.
    int room = std::min(before + NUM_CONNECTORS, MAX_CURSOR_SIDS - 1);
    Bridge::linkNeighbours(cell.getSid(), cursor.sids, &cursor.numSids, room);
    MX_ASSERT_TEXT(cursor.numSids - before <= NUM_CONNECTORS, "sidCount <= NUM_CONNECTORS");
    for (int i = before; i < cursor.numSids; ++i)
        if (MainSquid* c = getMainSquid(cursor.sids[i]))
        {
            c->stateFlags |= sfASTRAL;
            setPixelPoint(*c, c->x + p.x - rounded.x, c->y + p.y - rounded.y);
        }
    setPixelPoint(cell, p.x, p.y);
}

// Skips squids that have already gone, then zeroes the count, which is what makes the next
// buildCursorGhost create new ones.
void destroyGhostSquids()
{
    for (int i = 0; i < cursor.numSids; ++i)
        if (Squid* s = getSquid(cursor.sids[i]); s && !s->isFree() && !s->isDead())
            s->destroySquid(pfDONT_TRANSMIT);
    cursor.numSids = 0;
}

} // namespace

// --- The verdict ------------------------------------------------------------------------------

bool cursorConnectionTest()
{
    if (!(cursor.flags & CUR_MUST_CONNECT)) return true;
    if (!getMainSquid(cursor.containerSid)) return false;
    // A walking container (the priest) has no graph of its own: the ground under it does.
    const int graph = getSidGraphNum(cursor.containerSid);
    if (graph == NO_GRAPH) return false;
    // One part on a tile of the container's graph is enough. Parts that fall off the board are
    // passed over and do not fail the test.
    for (CanonDecoder cd = decoderAt(cursor.ghost.x, cursor.ghost.y); cd.isValid(); cd.next())
    {
        const BoardCoord p = cd.getPoint();
        const int tx = int(p.x + 0.9999f), ty = int(p.y + 0.9999f);
        if (tx < 0 || tx > 255 || ty < 0 || ty > 255) continue;
        const int sid = getGridSid(tx, ty);
        if (getMainSquid(sid) && getSidGraphNum(sid) == graph) return true;
    }
    return false;
}

// Judges the ghost's present point and stores the results in the cursor for drawing, messages and
// dropping. placeOk leaves mana out and dropOk includes it, so a piece short of mana can show in
// its owner's colours and still be refused.
void updateDropState()
{
    if (!cursor.type) return;
    const RiftType& t = *cursor.type;
    const int me = myPlayerId();
    // Off the board nothing may be laid, and no test looks there.
    const bool onBoard = cursor.ghost.isValid();
    cursor.manaOk = cursor.dropOk =
        onBoard &&
        cursor.manaString.meetsRequirement(cursor.ghost.x, cursor.ghost.y, cursor.typeNum, me) != 0;

    // The box is measured in pixels from the ghost point, starting from the footprint and growing
    // to take in each part's picture.
    int left = -TILE_PIXELS_X * t.footX, top = -TILE_PIXELS_Y * t.footY, right = 0, bottom = 0;
    bool first = true;
    // Only the distances between parts and the first one matter here, so any starting point would
    // do.
    CanonDecoder cd = decoderAt(0.0f, 0.0f);
    const BoardCoord origin = cd.getPoint();
    for (; cd.isValid(); cd.next())
    {
        const FrameHeader f = t.shapes && cd.getFrame() >= 0
                                  ? readFrameHeader(t.shapes, cd.getFrame())
                                  : FrameHeader{};
        const BoardCoord p = cd.getPoint();
        const int px = int((p.x - origin.x) * TILE_PIXELS_X),
                  py = int((p.y - origin.y) * TILE_PIXELS_Y);
        left = std::min(left, px - f.hx);
        top = std::min(top, py - f.hy);
        right = std::max(right, px - f.hx + f.w);
        bottom = std::max(bottom, py - f.hy + f.h);
        if (first)
        {
            // The first picture's hot spot and size are kept because moveCursorGhost centres that
            // picture on the pointer.
            cursor.hot0X = f.hx, cursor.hot0Y = f.hy, cursor.w0 = f.w, cursor.h0 = f.h;
            first = false;
        }
    }
    if (t.genus & gBRIDGE)
    {
        left -= TILE_PIXELS_X, top -= TILE_PIXELS_Y;
        right += TILE_PIXELS_X, bottom += TILE_PIXELS_Y;
    }
    else
    {
        // Makes room for the mana column: a tile on the left, and enough height for its letters.
        // With bottom 10, h0 40, hot0Y 30 and three letters, top is at most 10 - 10 - 48 = -48.
        left -= TILE_PIXELS_X;
        top = std::min(top, bottom - std::max(0, cursor.h0 - cursor.hot0Y) -
                                16 * cursor.manaString.length());
    }
    if (t.typeFlags & TYPE_FLAG_CREATES_ISLAND) bottom = std::max(bottom, ISLAND_ROOM_BELOW);
    // Stored as distances left of and above the ghost point, so a left of -48 becomes 48 and users
    // subtract it.
    cursor.boxLeft = -left;
    cursor.boxTop = -top;
    cursor.boxWidth = right - left;
    cursor.boxHeight = bottom - top;

    // Must be read before targetGump is overwritten, as the display process is told only when the
    // pointer enters or leaves gumps.
    const bool wasOverGump = liveGump(cursor.targetGump) != nullptr;
    Gump* under = pickGump(cursor.screenX, cursor.screenY);
    cursor.targetGump = under ? under->uniqueHandle : 0;
    cursor.legalGump = 0;
    if (under)
    {
        // A gump blocks the board beneath it; the place is good only if some gump in its subtree
        // takes the piece. A taker also overrides the mana verdict.
        cursor.placeOk = false;
        if (Gump* taker = findTaker(under, cursor.screenX, cursor.screenY))
        {
            cursor.legalGump = taker->uniqueHandle;
            cursor.placeOk = cursor.manaOk = cursor.dropOk = true;
            MX_ASSERT_TEXT(taker->parentSid != 0, "cursorLegalGump->parentSid");
        }
    }
    else
    {
        cursor.placeOk =
            onBoard && t.checkPlacement(cursor.frame, std::round(cursor.ghost.x),
                                        std::round(cursor.ghost.y), cursor.rotation, me, 1) != 0;
        // lastPlacementBadOwner is a shared result, so it is read right after the placement test,
        // before another one can change it.
        cursor.islandControlled = !lastPlacementBadOwner;
    }
    cursor.dropOk = cursor.dropOk && cursor.placeOk;
    // Applies over a taking gump too: a piece that must connect and does not is refused there as
    // well.
    cursor.connectedOk = cursorConnectionTest();
    cursor.dropOk = cursor.dropOk && cursor.connectedOk;
    cursor.placeOk = cursor.placeOk && cursor.connectedOk;

    BaseProcess* display = liveManaProcess();
    if (display && wasOverGump != (under != nullptr)) display->notify(1, under ? 1 : 0, 0);
}

// The first matching reason wins. A missing connection shows only in the ghost's colours, without
// text, and lack of mana is reported ahead of foreign ground.
int cursorMessageIndex()
{
    if (liveGump(cursor.targetGump) || cursor.dropOk) return MSG_NONE;
    if ((cursor.flags & CUR_MUST_CONNECT) && !cursor.connectedOk) return MSG_NONE;
    if (!cursor.placeOk && cursorShowCannotPlace) return MSG_CANNOT_PLACE;
    if (!cursor.manaOk) return MSG_NO_ENERGY;
    if (!cursor.placeOk && !cursor.islandControlled) return MSG_NOT_CONTROLLED;
    return MSG_NONE;
}

// --- The ghost squids --------------------------------------------------------------------------

void buildCursorGhost()
{
    if (!cursor.type) return;
    updateDropState();
    const RiftType& t = *cursor.type;
    // With no squids yet, each part gets a new one; otherwise the existing squids are reused in
    // the same decoder order and merely dressed and moved.
    const bool fresh = cursor.numSids == 0;
    const bool bridge = t.genus & gBRIDGE;
    const int value = carriedForm() ? carriedForm()->value : 0;
    int next = 0;
    for (CanonDecoder cd = decoderAt(cursor.ghost.x, cursor.ghost.y); cd.isValid(); cd.next())
    {
        MainSquid* m = fresh ? newGhostSquid(cursor.typeNum) : ghostSquid(next);
        if (!m) break;
        ++next;
        int frame = cd.getFrame();
        if (bridge) frame = bridgeFrameForValue(cursor.typeNum, frame, value);
        // A negative frame is raised to 0, since the narrowing to uint8_t would turn -1 into 255.
        dressGhost(*m, std::max(frame, 0));
        setPixelPoint(*m, cd.getPoint().x, cd.getPoint().y);
        if (bridge)
        {
            linkBridgeConnectors(*m, cd.getPoint());
            // The connectors were appended behind the cell, so the index skips them. Linking
            // appends on each build, which works because CUR_BRIDGE makes a hide destroy the old
            // squids.
            next = cursor.numSids;
        }
        if (!MX_ASSERT_TEXT(cursor.numSids < MAX_CURSOR_SIDS, "cursorNumSids < MAX_CURSOR_SIDS"))
            break;
    }
    if ((t.typeFlags & TYPE_FLAG_CREATES_ISLAND) && fresh)
        for (int type : {int(islandType), int(islandStalagType)})
            if (MainSquid* m = newGhostSquid(type))
            {
                m->stateFlags |= sfASTRAL;
                m->frame = ISLAND_GHOST_FRAME;
            }
    // The island parts stand at the ghost point, moved with it on every show.
    for (int i = 0; i < cursor.numSids; ++i)
        if (MainSquid* m = ghostSquid(i);
            m && (m->getType() == islandType || m->getType() == islandStalagType))
            setPixelPoint(*m, cursor.ghost.x, cursor.ghost.y);
    // Comes last because the area depends on the box and message that updateDropState has just
    // set.
    invalidateCursorGhost();
}

void deleteCursorGhost(int destroyAll)
{
    invalidateCursorGhost();
    // An ordinary hide keeps the squids for the next show; only a bridge or an explicit request
    // destroys them.
    if (destroyAll || (cursor.flags & CUR_BRIDGE)) destroyGhostSquids();
}

int hideCursorGhost(int keepPointer)
{
    if (!cursor.sid) return cursor.hideCount;
    if (cursor.hideCount == 0)
    {
        deleteCursorGhost(0);
        if (!keepPointer) setPointerShape(POINTER_PLAIN);
    }
    return ++cursor.hideCount;
}

void showCursorGhost()
{
    if (!cursor.sid || cursor.hideCount <= 0) return;
    // Hides nest: after two hides, the first show leaves the count at 1 and the ghost stays off.
    if (--cursor.hideCount > 0) return;
    buildCursorGhost();
    // Follows the build, because updateDropState inside it decides legalGump.
    setPointerShape(cursor.legalGump ? POINTER_OVER_TAKER : POINTER_CARRYING);
}

void moveCursorGhost(int x, int y)
{
    if (!cursor.sid) return;
    // Shifts from the picture's centre to its hot spot: with hot0X 20 and w0 32 the point lies 4
    // pixels right of the pointer, before GHOST_DX is taken off.
    cursor.screenX = x + cursor.hot0X - cursor.w0 / 2 - GHOST_DX;
    cursor.screenY = y + cursor.hot0Y - cursor.h0 / 2 - GHOST_DY;
    const BoardPoint b = screenToBoard(cursor.screenX, cursor.screenY);
    BoardCoord p{b.x, b.y};
    if (cursorSnapToGrid) p = BoardCoord{std::floor(p.x), std::floor(p.y)};
    // With snapping on, moves within one tile end here. The screen point is already stored, so the
    // next verdict still looks for gumps at the new place.
    if (p.x == cursor.ghost.x && p.y == cursor.ghost.y) return;
    // The hide must come before the point changes, or the old area would not be invalidated. If
    // the ghost was hidden already, the pair only moves the point.
    hideCursorGhost(1);
    cursor.ghost = p;
    showCursorGhost();
}

// --- Invalidation
// ---------------------------------------------------------------------------------

void invalidateCursorGhost()
{
    if (!cursor.type) return;
    ScreenPos s;
    s.fromBoard(cursor.ghost.x, cursor.ghost.y);
    const int left = s.x - cursor.boxLeft, top = s.y - cursor.boxTop;
    invalidateBox(left - 2, top - 2, left + cursor.boxWidth + 6, top + cursor.boxHeight + 14, 0);
    // The message is centred on the box but may be wider: a box of 40 and a text of 100 put its
    // left edge 30 pixels outside, so it gets its own area.
    if (cursorMessageIndex() != MSG_NONE)
    {
        const int mx = left + (cursor.boxWidth - cursor.messageWidth) / 2;
        const int my = top + (cursor.boxHeight - cursor.messageHeight) / 2;
        invalidateBox(mx - 2, my - 2, mx + cursor.messageWidth + 2, my + cursor.messageHeight + 2,
                      0);
    }
    if (cursor.flags & CUR_PAY_ON_DROP)
    {
        // The price starts at the ghost point's height and runs downward, where the piece's box
        // may not reach.
        const int px = s.x - 8 * cursor.type->footX - cursor.priceWidth / 2;
        invalidateBox(px - 2, s.y - 2, px + cursor.priceWidth + 2, s.y + cursor.priceHeight + 5, 0);
    }
}
