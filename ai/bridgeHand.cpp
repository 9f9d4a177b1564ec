/// @file The bridge hand of a computer player (drawing, counting and removing its
/// pieces) and the planner's states: the spiral search for open ends near the start and
/// the scored evaluation of every hand piece at every rotation against them.
#include "ai/BridgeHand.h"

#include "core/clock.h"
#include "core/random.h"
#include "net/Player.h"
#include "units/guide.h"
#include "world/BoardCoord.h"
#include "world/CanonDecoder.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidHash.h"
#include "world/forms.h"
#include "world/frameLookup.h"
#include "world/graph.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <cstdlib>

namespace
{

/// Tiles the spiral walks in one turn, and placements evaluated in one turn.
constexpr int SPIRAL_BUDGET = 24;
// One unit is one piece at one rotation on one candidate. Five pieces and three candidates give 4
// * 5 * 3 = 60 units, so 8 calls of evaluate().
constexpr int EVALUATION_BUDGET = 8;
/// The spiral stays inside these tiles and ends after legs this long.
constexpr int SPIRAL_MIN = 11, SPIRAL_MAX = 245;
// Once leg passes SHORT_LEG, which is after 12 tiles, three candidates are enough to stop.
constexpr int LONGEST_LEG = 23, SHORT_LEG = 7, ENOUGH_CANDIDATES = 2;
/// Every draw while drawCount is a multiple of this is the straight piece, shape 0.
constexpr int STRAIGHT_EVERY = 4;

bool emptySky(int x, int y)
{
    return Spot::get(x, y) == 0;
}

// Sides are numbered clockwise in eighths, 0 north, 2 east, 4 south and 6 west; the planner uses
// only these four.
int opposite(int side)
{
    return (side + 4) % 8;
}

/// A hand form: a bridge piece form of the player squid.
const ContentForm* handForm(int sid)
{
    const ContentForm* f = getContentForm(sid);
    return f && f->contentType == bridgeType && (f->contentFlags & CFF_BRIDGE_PIECE) ? f : nullptr;
}

} // namespace

bool hasOpenSide(int sid, int x, int y, int side)
{
    const MainSquid* m = getMainSquid(sid);
    if (!m)
        return false;
    const bool bridge = m->getType() == bridgeType;
    const bool connector = (orientationSides(m->getOrientation()) & directionSide(side)) != 0;
    // A bridge is open only where its orientation has a connector, any other squid only where it
    // has none. Either way the neighbouring tile must be empty sky.
    return bridge == connector && emptySky(x + DIRECTION_STEP_X[side], y + DIRECTION_STEP_Y[side]);
}

// Returns the sid at the tile if it is a live squid of this player on this graph with empty sky on
// at least one straight side, otherwise 0.
int ownEdgeSid(int x, int y, int player, int graph)
{
    const int sid = getGridSid(x, y);
    const MainSquid* m = getMainSquid(sid);
    if (!m || m->isFree() || m->isDead() || m->getOwner() != player || getSidGraphNum(sid) != graph)
        return 0;
    for (int side = 0; side < 8; side += 2)
        if (emptySky(x + DIRECTION_STEP_X[side], y + DIRECTION_STEP_Y[side]))
            return sid;
    return 0;
}

bool isBridgeStart(int x, int y, int player, int graph)
{
    const int sid = ownEdgeSid(x, y, player, graph);
    for (int side = 0; sid && side < 8; side += 2)
        if (hasOpenSide(sid, x, y, side))
            return true;
    return false;
}

// Draws the piece into cells with its origin at (1, 1) and lists its free ends. An unknown shape
// returns before usable is set, so callers must test usable first.
BridgeDrawing::BridgeDrawing(int shape, int rotation)
{
    int canons = 0;
    if (!getCanonTable(bridgeType, &canons) || shape < 0 || shape >= canons)
        return;
    usable = true;
    for (CanonDecoder d(bridgeType, shape, rotation, 1.0f, 1.0f, false); d.isValid(); d.next())
    {
        const int cx = static_cast<int>(d.getPoint().x), cy = static_cast<int>(d.getPoint().y);
        // The grid keeps an empty border round the piece; a larger piece is not planned.
        if (cx < 1 || cx > MAX_BRIDGE_XLEN - 2 || cy < 1 || cy > MAX_BRIDGE_YLEN - 2)
        {
            usable = false;
            return;
        }
        cells[cy][cx] = static_cast<char>(d.getOrientation());
    }
    for (int y = 1; y < MAX_BRIDGE_YLEN - 1; ++y)
        for (int x = 1; x < MAX_BRIDGE_XLEN - 1; ++x)
        {
            // Only straight tiles yield ends. Tiles with other letters take up room but offer no
            // joint. The empty border lets the neighbours be read without a bounds test.
            const char c = cells[y][x];
            auto end = [&](int side) { ends[endCount++] = BridgeEnd{x, y, side}; };
            if (c == 'J')
            {
                if (!cells[y - 1][x])
                    end(0);
                if (!cells[y + 1][x])
                    end(4);
            }
            else if (c == 'K')
            {
                if (!cells[y][x + 1])
                    end(2);
                if (!cells[y][x - 1])
                    end(6);
            }
        }
}

// Lower is better. From (10, 10) to (20, 13) the distance is 13 and the wanted side is 2 (east):
// an end facing east scores 13, north or south 17, and west NO_SCORE.
int bridgeEndScore(int x, int y, int side, int targetX, int targetY)
{
    const int dx = targetX - x, dy = targetY - y;
    const int ax = std::abs(dx), ay = std::abs(dy);
    int g = ax + ay;
    int h = -1; // no direction
    // With equal distances on both axes h stays -1, so no side matches and each one takes the
    // penalty below.
    if (ax != ay)
    {
        if (ay < ax || ax == 2)
            h = dx > 0 ? 2 : 6;
        else
            h = dy > 0 ? 4 : 0;
    }
    if (side != h)
    {
        if ((h >= 0 && side == opposite(h)) || ax == 2 || ay == 2)
            g = BridgeHand::NO_SCORE;
        else
            g = std::max(g + 4, 6);
    }
    return g;
}

// The return value includes unavailable pieces, so they still fill the hand. pieces receives only
// the available ones, up to MAX_PIECES. A null squid gives an empty hand.
int BridgeHand::count(const Squid* playerSquid)
{
    pieceCount = 0;
    int n = 0;
    for (int sid = playerSquid ? playerSquid->getHead() : 0; sid; sid = getSquid(sid)->getNext())
    {
        const ContentForm* f = handForm(sid);
        if (!f)
            continue;
        ++n;
        if (!(f->contentFlags & CFF_UNAVAILABLE) && pieceCount < MAX_PIECES)
            pieces[pieceCount++] = f->getQ();
    }
    return n;
}

// Adds at most one piece per call. Without anyTime the player needs a first temple and the draw
// time must have come, except for the local player in demo mode.
void BridgeHand::refill(Squid* playerSquid, bool anyTime)
{
    if (!playerSquid || count(playerSquid) >= size)
        return;
    if (!anyTime && !(isDemoMode() && player == myPlayerId()))
    {
        const Player* p = player >= 1 && player <= 8 ? getPlayer(player) : nullptr;
        if (!p || p->firstTempleSid == 0 || now() < nextDrawTime)
            return;
    }
    const int drawn = pickBridgeCanon(randomInt(10000));
    // Draws 0, 4, 8 and so on give shape 0, whatever was drawn.
    const int shape = drawCount % STRAIGHT_EVERY == 0 ? 0 : drawn;
    ++drawCount;
    playerSquid->addContainedType(bridgeType, shape, CFF_BRIDGE_PIECE, addCLIENT, 0);
    count(playerSquid);
    nextDrawTime = now() + drawRate;
}

void BridgeHand::removePiece(Squid* playerSquid, int shape)
{
    for (int sid = playerSquid ? playerSquid->getHead() : 0; sid; sid = getSquid(sid)->getNext())
    {
        const ContentForm* f = handForm(sid);
        if (f && !(f->contentFlags & CFF_UNAVAILABLE) && f->getQ() == shape)
        {
            // The loop must end here, since its next step would read the link of the squid just
            // destroyed.
            getSquid(sid)->destroySquid(0);
            break;
        }
    }
    count(playerSquid);
    // The wait for the next draw starts again even if no piece matched.
    nextDrawTime = now() + drawRate;
}

// Runs one state per call and returns 1 only on the call that ends the cycle, after which state 0
// begins anew. The result stays in the best fields and newEnd until state 1 resets bestScore and
// newEnd; bestX, bestY, bestShape and bestRotation mean nothing while bestScore is NO_SCORE.
int BridgeHand::plan(const Squid* playerSquid, const BoardCoord& start, const BoardCoord& target)
{
    switch (state)
    {
    case 0:
        if (count(playerSquid) >= size - 1)
            state = 1;
        return 0;
    case 1:
        count(playerSquid);
        startX = static_cast<int>(start.x);
        startY = static_cast<int>(start.y);
        targetX = static_cast<int>(target.x);
        targetY = static_cast<int>(target.y);
        cursorX = startX;
        cursorY = startY;
        candidateCount = 0;
        direction = 0;
        // A leg has leg / 2 steps, so starting at 2 gives lengths 1, 1, 2, 2, 3, 3 and so on, the
        // widening spiral.
        leg = 2;
        stepsLeft = 1;
        bestScore = NO_SCORE;
        newEnd = invalidCoord;
        evalRotation = 0;
        evalHand = pieceCount - 1;
        evalCandidate = 0;
        state = 2;
        return 0;
    case 2:
        if (spiral())
            state = 3;
        return 0;
    case 3:
        if (evaluate())
            state = 4;
        return 0;
    case 4:
        if (count(playerSquid) >= size)
            state = 5;
        return 0;
    default:
        state = 0;
        return 1;
    }
}

// Returns true when the search is over, false when it goes on next turn. Stepping outside the
// limits ends it altogether. Legs 2 to 23 cover 132 tiles, so the longest search takes 6 calls.
bool BridgeHand::spiral()
{
    for (int budget = SPIRAL_BUDGET; budget > 0; --budget)
    {
        if (cursorX < SPIRAL_MIN || cursorX > SPIRAL_MAX || cursorY < SPIRAL_MIN || cursorY > SPIRAL_MAX ||
            leg > LONGEST_LEG || (leg > SHORT_LEG && candidateCount > ENOUGH_CANDIDATES))
            return true;
        if (const int sid = ownEdgeSid(cursorX, cursorY, player, graph))
            for (int side = 0; side < 8 && candidateCount < MAX_CANDIDATES; side += 2)
                if (hasOpenSide(sid, cursorX, cursorY, side))
                    candidates[candidateCount++] = Candidate{cursorX, cursorY, side};
        cursorX += DIRECTION_STEP_X[direction];
        cursorY += DIRECTION_STEP_Y[direction];
        if (--stepsLeft <= 0)
        {
            direction = (direction + 2) % 8;
            ++leg;
            stepsLeft = leg / 2;
        }
    }
    return false;
}

bool BridgeHand::evaluate()
{
    for (int budget = EVALUATION_BUDGET; budget > 0; --budget)
    {
        if (evalRotation > 6 || pieceCount == 0 || candidateCount == 0)
            return true;
        // pieceCount can shrink between turns, because removePiece() and refill() recount the
        // hand; the test keeps the index inside it.
        if (evalHand >= 0 && evalHand < pieceCount)
            tryPlacement(pieces[evalHand], evalRotation, candidates[evalCandidate]);
        // Candidates change fastest, then the hand from last to first, then the rotation through
        // 0, 2, 4 and 6.
        if (++evalCandidate >= candidateCount)
        {
            evalCandidate = 0;
            if (--evalHand < 0)
            {
                evalHand = pieceCount - 1;
                evalRotation += 2;
            }
        }
    }
    return evalRotation > 6;
}

// Joins each fitting end of the piece to the candidate, checks that the piece lies on empty sky
// and scores it by its best other end.
void BridgeHand::tryPlacement(int shape, int rotation, const Candidate& c)
{
    const BridgeDrawing drawing(shape, rotation);
    if (!drawing.usable)
        return;
    const int landX = c.x + DIRECTION_STEP_X[c.side], landY = c.y + DIRECTION_STEP_Y[c.side];
    for (int e = 0; e < drawing.endCount; ++e)
    {
        const BridgeEnd& joined = drawing.ends[e];
        if (joined.side != opposite(c.side))
            continue;
        // Cell (1, 1) lands on the origin. If the joining tile is (51, 60) and the joined end is
        // cell (1, 2), the origin is (51, 59), which puts that cell back on (51, 60).
        const int originX = landX - joined.x + 1, originY = landY - joined.y + 1;
        bool free = true;
        for (int y = 1; y < MAX_BRIDGE_YLEN - 1 && free; ++y)
            for (int x = 1; x < MAX_BRIDGE_XLEN - 1 && free; ++x)
                free = !drawing.cells[y][x] || emptySky(originX + x - 1, originY + y - 1);
        if (!free)
            continue;
        int score = NO_SCORE;
        BoardCoord end = invalidCoord;
        for (int o = 0; o < drawing.endCount; ++o)
        {
            // The joined end is used up, so a piece with no other end keeps NO_SCORE and is
            // dropped below.
            if (o == e)
                continue;
            const int ex = originX + drawing.ends[o].x - 1, ey = originY + drawing.ends[o].y - 1;
            const int s = bridgeEndScore(ex, ey, drawing.ends[o].side, targetX, targetY);
            if (s < score)
            {
                score = s;
                end = BoardCoord(static_cast<float>(ex), static_cast<float>(ey));
            }
        }
        // A placement without a usable end is no plan, whatever ties it might win.
        if (score >= NO_SCORE || score > bestScore || (score == bestScore && randomInt(2) != 0))
            continue;
        // An equal score replaces the plan half the time, so of three equal placements the last
        // wins with 1/2 and the others with 1/4 each. These fields describe one placement and must
        // change together.
        bestScore = score;
        bestX = originX;
        bestY = originY;
        bestShape = shape;
        bestRotation = rotation;
        newEnd = end;
    }
}
