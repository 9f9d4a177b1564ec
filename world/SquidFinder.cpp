/// @file The area search over the squid hash and the point lookups built on it.
#include "world/SquidFinder.h"

#include "core/mxassert.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidHash.h"
#include "world/squidTable.h"

#include <algorithm>

namespace
{

// Upper clamp for both axes of a search, so tile indexes run 0..LAST_TILE.
constexpr int LAST_TILE = boardDimInTiles - 1;
// Genus bits whose squids live at hash level 0. The lookups below search that level only when a
// type or mask has one of these bits, so a genus newly stored there must be added here or its
// squids are missed.
constexpr uint32_t LEVEL_ZERO_GENUS = gISLAND | gBRIDGE;

/// An area search handing out the squids a predicate takes.
template <class Pred>
class FilteredFinder : public SquidFinder
{
public:
    explicit FilteredFinder(Pred pred) : pred_(pred) {}
    int accept(Squid& squid) override { return pred_(squid) ? 1 : 0; }

private:
    Pred pred_;
};

template <class Pred>
int firstIn(int x1, int y1, int x2, int y2, bool levelZero, Pred pred)
{
    // init reads -1 as the far edge, so a search wholly left of the board must stop here: x -3
    // with radius 2 gives x2 = -1, which init would stretch across the whole row.
    if (x2 < 0 || y2 < 0)
        return 0; // off the board (and not the "far edge" value of init)
    FilteredFinder<Pred> finder(pred);
    // Must be set before init, which picks the starting level and already looks for the first
    // match.
    finder.skipLevel0 = !levelZero;
    finder.init(x1, y1, x2, y2);
    return finder.current;
}

// The cast truncates toward zero: 5.9 gives 5, but -0.5 gives 0, not -1.
int tileDown(float v)
{
    return static_cast<int>(v);
}

// Rounds up but leaves whole numbers alone: 5.2 gives 6, 5.0 gives 5.
int tileUp(float v)
{
    return static_cast<int>(v + 0.99999f);
}

} // namespace

int SquidFinder::init(int x1, int y1, int x2, int y2)
{
    if (x2 == -1)
        x2 = LAST_TILE;
    if (y2 == -1)
        y2 = LAST_TILE;
    x1_ = std::max(x1, 0);
    y1_ = std::max(y1, 0);
    x2_ = std::min(x2, LAST_TILE);
    y2_ = std::min(y2, LAST_TILE);
    current = 0;
    nextSid_ = 0;
    if (x1_ > x2_ || y1_ > y2_)
    {
        // Parks the walk at its end, so a later next() also answers 0.
        level_ = HASH_LEVEL_COUNT; // a rectangle without tiles meets nothing
        return 0;
    }
    enterLevel(skipLevel0 ? 1 : 0);
    return next();
}

// Turns the tile rectangle into a range of cells and loads the first chain. Tiles 5..9 at level 2
// (cell size 4) give columns 1..3: 5 / 4 = 1, and 9 / 4 = 2 plus the extra cell.
void SquidFinder::enterLevel(int level)
{
    level_ = level;
    const int size = SquidHash::cellSize(level);
    const int last = SquidHash::cellsPerRow(level) - 1;
    // One cell more to the right and below: a footprint reaches up and to the left of
    // its squid's position by at most the cell size of its level.
    column0_ = std::min(x1_ / size, last);
    column1_ = std::min(std::min(x2_ / size, last) + 1, last);
    row0_ = std::min(y1_ / size, last);
    row1_ = std::min(std::min(y2_ / size, last) + 1, last);
    column_ = column0_;
    row_ = row0_;
    nextSid_ = SquidHash::getCell(column_, row_, level_);
}

// Steps along a row, then down the rows, then to the next level. True means only that a cell was
// loaded; its chain may be empty, so nextInArea keeps asking.
bool SquidFinder::advanceCell()
{
    if (level_ >= HASH_LEVEL_COUNT)
        return false;
    if (++column_ > column1_)
    {
        column_ = column0_;
        if (++row_ > row1_)
        {
            if (level_ + 1 >= HASH_LEVEL_COUNT)
            {
                level_ = HASH_LEVEL_COUNT;
                return false;
            }
            enterLevel(level_ + 1);
            return true;
        }
    }
    nextSid_ = SquidHash::getCell(column_, row_, level_);
    return true;
}

bool SquidFinder::meetsRect(const Squid& s) const
{
    if (s.stateFlags & sfASTRAL)
        return false;
    MX_ASSERT_TEXT(BoardCoord(s.x, s.y).isValid(), "pos.isValid()");
    int w = 1, h = 1;
    ::getType(s.typeNum)->getFoot(footFlags, w, h);
    const int tx = tileDown(s.x);
    const int ty = tileDown(s.y);
    // The position is the footprint's last tile, and the rest lies to the left and above. A squid
    // 3 wide at x 10 covers 8..10, so it meets a rectangle ending at 8, since 10 - 3 + 1 = 8.
    return tx >= x1_ && tx - w + 1 <= x2_ && ty >= y1_ && ty - h + 1 <= y2_;
}

int SquidFinder::nextInArea()
{
    for (;;)
    {
        while (nextSid_ == 0)
            if (!advanceCell())
            {
                current = 0;
                return 0;
            }
        const int sid = nextSid_;
        Squid& s = *getSquid(sid);
        // Between calls, the squid named here must stay in its chain: SquidHash::remove zeroes the
        // link of what it takes out, which would end this chain early.
        nextSid_ = s.next;
        if (meetsRect(s) && accept(s))
        {
            current = sid;
            return 1;
        }
    }
}

int SquidFinder::next()
{
    return nextInArea();
}

// Matches by footprint, so a large squid is found from each tile it covers, not just from its
// position.
int findSquid(const BoardCoord& point, int typeNum)
{
    const int x = tileDown(point.x);
    const int y = tileDown(point.y);
    const bool levelZero = ::getType(typeNum)->genus & LEVEL_ZERO_GENUS;
    return firstIn(x, y, x, y, levelZero, [typeNum](const Squid& s) { return s.typeNum == typeNum; });
}

int findSquidByGenus(const BoardCoord& point, uint32_t genusMask)
{
    const int x = tileDown(point.x);
    const int y = tileDown(point.y);
    return firstIn(x, y, x, y, genusMask & LEVEL_ZERO_GENUS,
                   [genusMask](const Squid& s) { return (s.getGenus() & genusMask) != 0; });
}

int findSquidByGenusNear(const BoardCoord& point, int radius, uint32_t genusMask)
{
    const int x = tileUp(point.x);
    const int y = tileUp(point.y);
    // The answer is the first match in hash order, fine levels before coarse ones, and not the
    // nearest. Point 10.3 with radius 2 searches tiles 9..13.
    return firstIn(x - radius, y - radius, x + radius, y + radius, genusMask & LEVEL_ZERO_GENUS,
                   [genusMask](const Squid& s) { return (s.getGenus() & genusMask) != 0; });
}

int findSquidOfTypeNear(const BoardCoord& point, int radius, int typeNum)
{
    const int x = tileUp(point.x);
    const int y = tileUp(point.y);
    const bool levelZero = ::getType(typeNum)->genus & LEVEL_ZERO_GENUS;
    return firstIn(x - radius, y - radius, x + radius, y + radius, levelZero,
                   [typeNum](const Squid& s) { return s.typeNum == typeNum; });
}

namespace
{
/// The first squid of a type on the tile of a world squid; 0 for a squid not in the world.
int typeOnTileOf(const Squid& squid, int typeNum)
{
    // Only the tile of the position counts, even when the squid's own footprint is larger.
    const MainSquid* m = getMainSquid(squid.getSid());
    return m ? findSquid(m->getPos(), typeNum) : 0;
}
} // namespace

int Squid::findAltarHere() const
{
    return typeOnTileOf(*this, altarType);
}

int Squid::findDaisHere() const
{
    return typeOnTileOf(*this, daisType);
}
