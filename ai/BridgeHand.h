/// @file A computer player's hand of bridge pieces and the planner that chooses, over
/// several turns, where the next piece goes so that an open end points at a target.
#pragma once

#include "world/BoardCoord.h"

class Squid;

/// The local grid a piece is drawn into to find its open ends; cells 1..6 are usable.
inline constexpr int MAX_BRIDGE_XLEN = 8;
inline constexpr int MAX_BRIDGE_YLEN = 8;

/// Whether the squid on tile (x, y) may be extended on side s (0 north, 2 east, 4 south,
/// 6 west): a bridge from a connector that points into empty sky, an island piece from
/// a side without a connector.
bool hasOpenSide(int sid, int x, int y, int side);
/// The squid of tile (x, y) when it is the player's, on the graph, and lies at an edge
/// (a neighbouring tile is empty sky); else 0.
int ownEdgeSid(int x, int y, int player, int graph);
/// An own edge tile with at least one open side: where a bridge may start.
bool isBridgeStart(int x, int y, int player, int graph);

/// One open end of a drawn piece: its grid cell and the side it opens to.
struct BridgeEnd
{
    int x = 0, y = 0, side = 0;
};

/// A piece drawn into the local grid at a rotation: the letters of its cells (0 empty)
/// and its open ends. `usable` is false for a shape whose cells leave 1..6, which the
/// planner refuses.
struct BridgeDrawing
{
    char cells[MAX_BRIDGE_YLEN][MAX_BRIDGE_XLEN] = {};
    BridgeEnd ends[MAX_BRIDGE_XLEN * MAX_BRIDGE_YLEN];
    int endCount = 0;
    bool usable = false;

    BridgeDrawing(int shape, int rotation);
};

/// The score of an open end at tile (x, y) facing side toward the target (lower is
/// better; 65536 for an end that faces away).
int bridgeEndScore(int x, int y, int side, int targetX, int targetY);

class BridgeHand
{
public:
    static constexpr int MAX_PIECES = 8;
    static constexpr int MAX_CANDIDATES = 6;
    /// The score no placement reaches.
    static constexpr int NO_SCORE = 65536;

    struct Candidate
    {
        int x = 0, y = 0, side = 0;
    };

    int state = 0;
    int drawCount = 0;
    int graph = 254;
    int player = 0;
    float drawRate = 0.0f;
    int size = 0;
    int pieces[MAX_PIECES] = {};
    int pieceCount = 0;
    double nextDrawTime = 0.0;

    // The planner's registers.
    int startX = 0, startY = 0, targetX = 0, targetY = 0;
    Candidate candidates[MAX_CANDIDATES];
    int candidateCount = 0;
    int direction = 0, leg = 0, stepsLeft = 0;
    int cursorX = 0, cursorY = 0;
    int bestScore = NO_SCORE;
    int bestX = 0, bestY = 0, bestShape = 0, bestRotation = 0;
    BoardCoord newEnd = invalidCoord;
    int evalRotation = 0, evalHand = 0, evalCandidate = 0;

    /// The hand pieces (bridge forms with flag 0x40) of the player squid; the layable
    /// ones (without 0x100) are listed in pieces.
    int count(const Squid* playerSquid);
    /// Draws at most one piece: while the hand is short, the player has a temple and the
    /// draw time has passed (anyTime skips both conditions, as does a demo's own brain).
    void refill(Squid* playerSquid, bool anyTime);
    /// Destroys the first layable hand form of that shape and restarts the draw timer.
    void removePiece(Squid* playerSquid, int shape);
    /// One turn of the planner; 1 when a plan is complete (the best placement in
    /// bestX, bestY, bestShape, bestRotation, and newEnd, unset when none was found).
    int plan(const Squid* playerSquid, const BoardCoord& start, const BoardCoord& target);

private:
    /// The walk of the spiral; true when it is done.
    bool spiral();
    /// The evaluation loops; true when they are done.
    bool evaluate();
    void tryPlacement(int shape, int rotation, const Candidate& c);
};
