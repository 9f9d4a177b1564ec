/// @file Canons: multi-cell pieces as small grids of frame letters, decoded cell by cell
/// at a board point under one of four quarter turns, and the connection test of two
/// pieces by their letters.
#pragma once

#include <cstdint>

#include "world/BoardCoord.h"
#include "world/frameLookup.h"

/// One canon: a grid of at most 15 cells in rows from the top. A cell is four bytes,
/// from the most significant: a label (a lower-case letter or 0), a blank, the
/// orientation letter ('A'..'P', '.' for an empty cell), the variant as a digit character.
struct CanonRecord
{
    int32_t probability = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t cells[15] = {};
};

/// The canon table of a type (null and 0 for a type without one).
const CanonRecord* getCanonTable(int typeNum, int* count);
/// True for the four weapon types that share the weapon canon.
bool hasSpecialCanon(int typeNum);
/// Territory records keep the puzzle-piece shape in 6 bits: only shapes below this
/// number may be chosen for a territory.
inline constexpr int NUM_TERRITORY_SHAPES = 64;

/// Integer tile rectangle, both corners inclusive.
struct CanonTileRect
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const CanonTileRect& o) const = default;
};

/// Walks a canon at a board point: each non-empty cell in turn with its board point and
/// frame. A type without a canon table gives one cell with the given frame (when
/// frameGiven) or the type's default frame. Lives on the caller's stack.
class CanonDecoder
{
public:
    /// rotation is an even octant count (0, 2, 4, 6); the decoder stands on the first cell.
    CanonDecoder(int typeNum, int canonOrFrame, int rotation, float x, float y, bool frameGiven);

    /// Moves to the next non-empty cell; false (and no longer valid) after the last.
    bool next();
    bool isValid() const { return valid_; }

    int getType() const { return typeNum_; }
    /// The current cell's board point, frame (-1 for none) and label.
    BoardCoord getPoint() const { return {cellX_, cellY_}; }
    int getFrame() const { return frame_; }
    int getLabel() const { return label_; }
    /// Decoded columns and rows (width and height swapped by an odd quarter turn).
    int getColumns() const { return columns_; }
    int getRows() const { return rows_; }

    /// The cell point minus half of the type's footprint.
    BoardCoord getCellCorner() const;
    /// The footprint rectangle of the current cell (RiftType::getFootRect).
    BoardRect getBounds() const;
    /// From the current cell's tile back by the decoded size times the footprint.
    CanonTileRect getTileRect() const;
    /// Orientation letter (key 0) of the current cell's frame; 0 without one.
    int getOrientation() const;

private:
    int frameOfCell();

    int typeNum_;
    int canon_;
    int quarterTurns_;
    float x_, y_;
    bool frameGiven_;
    const CanonRecord* record_ = nullptr;
    int columns_ = 1, rows_ = 1;
    int canonColumn_ = 0, canonRow_ = 0;
    int j_ = 0, i_ = 0;
    float cellX_ = 0.0f, cellY_ = 0.0f;
    int frame_ = -1;
    int label_ = 0;
    bool valid_ = false;
};

/// A bridge canon drawn by probability from a random number r >= 0 (the computer
/// players' and the deal's `pickWeightedLetter`, with r below 10000).
int pickBridgeCanon(int r);

/// What a join test reads of one piece: the sides its frame's letter joins (key 0, the
/// letter, for neighbours at the sides; key 1, the second letter, for the corners), and
/// whether the piece counts as a bridge or as an island.
struct JoinSides
{
    uint8_t sides = 0;
    bool bridgeLike = false;
    bool islandLike = false;
};
JoinSides joinSides(int typeNum, int frame, int key);

/// Whether piece a joins piece b lying in octant direction from it: both must join on
/// the facing sides, and the island side of a bridge-to-island join always does.
inline bool sidesJoin(JoinSides a, JoinSides b, int direction)
{
    if (a.bridgeLike && b.islandLike)
        b.sides = 15;
    else if (b.bridgeLike && a.islandLike)
        a.sides = 15;
    return (a.sides & directionSide(direction)) && (b.sides & directionSide((direction + 4) & 7));
}

/// Whether a piece of type A showing frame A joins a piece of type B showing frame B
/// that lies in octant direction from it (sides by the letters, diagonals by the
/// second letters).
bool canConnect(int typeA, int frameA, int typeB, int frameB, int direction);
/// canConnect of two squids by their types and frames; true for one sid, false for 0.
bool areConnected(int sidA, int sidB, int direction);

/// The decoder of a piece as it is laid: a type without canons takes canonOrFrame as
/// its frame when it is one of the type's frames.
CanonDecoder pieceDecoder(int typeNum, int canonOrFrame, int rotation, float x, float y);
