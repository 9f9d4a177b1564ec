/// @file The canon decoder, and the connection test of two pieces by their letters.
#include "world/CanonDecoder.h"

#include "core/mxassert.h"
#include "world/RiftType.h"
#include "world/frameLookup.h"
#include "world/squidTable.h"

#include <cmath>

namespace
{

/// Per quarter turn: the start column and row (times width - 1 and height - 1), the
/// canon step between output columns and the one between output rows.
struct RotationStep
{
    int startColumn, startRow;
    int columnDc, columnDr;
    int rowDc, rowDr;
};
// Turns are clockwise. For turn 1 of a canon 2 wide and 3 high, reading starts at column 0, row 2;
// output columns step up through canon rows 2, 1, 0, and the next output row moves to canon column
// 1.
constexpr RotationStep ROTATION_STEPS[4] = {
    {0, 0, 1, 0, 0, 1},
    {0, 1, 0, -1, 1, 0},
    {1, 1, -1, 0, 0, -1},
    {1, 0, 0, 1, -1, 0},
};

// The % operator keeps the sign of the value, so -1 % 3 is -1 and becomes 2 here.
// CanonDecoder::next() relies on this to step back over the grid's left or top edge.
int wrap(int value, int size)
{
    int r = value % size;
    return r < 0 ? r + size : r;
}

/// Letter of a frame's key (key 0 or key 1); 0 when the frame has no key.
int frameLetter(const RiftType& type, int frame, int key)
{
    if (frame < 0 || frame >= static_cast<int>(type.frameKeys.size()))
    {
        MX_ASSERT_TEXT(type.frameKeys.empty(), "frame < numFrames");
        return 0;
    }
    return key == 0 ? type.frameKeys[frame].letter() : type.frameKeys[frame].second();
}

constexpr uint32_t ISLAND_LIKE_GENUS = gISLAND_THREE_BY_THREE | gEMPLACEMENT | gFACTORY | gVORTEX | gISLAND;
constexpr uint32_t BRIDGE_LIKE_GENUS = gBRIDGE | gBOMB;

} // namespace

// Sets the start cell and the decoded size, then lets next() find the first non-empty cell.
// Rotation 6 becomes 3 quarter turns. A canon number out of range leaves zero rows, so the decoder
// is invalid from the start and next() stays false.
CanonDecoder::CanonDecoder(int typeNum, int canonOrFrame, int rotation, float x, float y, bool frameGiven)
    : typeNum_(typeNum), canon_(canonOrFrame), quarterTurns_((rotation / 2) & 3), x_(x), y_(y),
      frameGiven_(frameGiven)
{
    MX_ASSERT_TEXT((rotation & 1) == 0, "(_rot&1) == 0");
    int count = 0;
    record_ = getCanonTable(typeNum, &count);
    if (record_ && !MX_ASSERT_TEXT(0 <= canonOrFrame && canonOrFrame < count, "canon < number of canons"))
    {
        rows_ = 0; // no cells
        return;
    }
    if (record_)
        record_ += canonOrFrame;
    const int width = record_ ? record_->width : 1;
    const int height = record_ ? record_->height : 1;
    const bool even = (quarterTurns_ & 1) == 0;
    columns_ = even ? width : height;
    rows_ = even ? height : width;
    canonColumn_ = ROTATION_STEPS[quarterTurns_].startColumn * (width - 1);
    canonRow_ = ROTATION_STEPS[quarterTurns_].startRow * (height - 1);
    next();
}

int CanonDecoder::frameOfCell()
{
    const RiftType& type = *::getType(typeNum_);
    label_ = 0;
    if (!record_)
    {
        if (!frameGiven_)
            return type.defaultFrame;
        if (!MX_ASSERT_TEXT(0 <= canon_ && canon_ < type.numFrames, "0 <= frame && frame < ::getType(type)->numFrames"))
            return type.defaultFrame;
        return canon_;
    }
    // Cells are packed by the canon's own width, not at a fixed stride. 0x61204131, for example,
    // splits into label 'a', letter 'A' and variation 1; the character after '9' gives 10, the
    // largest variation accepted.
    const uint32_t cell = record_->cells[canonRow_ * record_->width + canonColumn_];
    const int label = static_cast<int>(cell >> 24);
    const int letter = static_cast<int>((cell >> 8) & 0xFF);
    const int variation = static_cast<int>(cell & 0xFF) - '0';
    if (letter == '.')
        return -1;
    MX_ASSERT_TEXT(label == 0 || (label >= 'a' && label <= 'z'), "label");
    if (!MX_ASSERT_TEXT(isOrientationLetter(letter), "orientation") ||
        !MX_ASSERT_TEXT(0 <= variation && variation <= 10, "0 <= variation && variation <= 10"))
        return -1;
    label_ = label;
    // The letter turns with the grid, so the frame found suits the cell's new neighbours; label
    // and variation stay as stored.
    return type.findFrame(rotateOrientation(letter, quarterTurns_), 'P', variation);
}

// The canon position and j_, i_ stand one cell ahead of the cell that getPoint() and getFrame()
// report, so each round reads first and steps afterwards.
bool CanonDecoder::next()
{
    const RotationStep& step = ROTATION_STEPS[quarterTurns_];
    const int width = record_ ? record_->width : 1;
    const int height = record_ ? record_->height : 1;
    for (;;)
    {
        if (i_ >= rows_)
            break;
        if (j_ == columns_)
        {
            // The column steps of a full row have wrapped back to where that row began, so one row
            // step reaches the start of the next.
            canonColumn_ = wrap(canonColumn_ + step.rowDc, width);
            canonRow_ = wrap(canonRow_ + step.rowDr, height);
            if (++i_ >= rows_)
                break;
            j_ = 0;
        }
        frame_ = frameOfCell();
        cellX_ = x_ + static_cast<float>(j_);
        cellY_ = y_ + static_cast<float>(i_);
        canonColumn_ = wrap(canonColumn_ + step.columnDc, width);
        canonRow_ = wrap(canonRow_ + step.columnDr, height);
        ++j_;
        if (frame_ != -1)
        {
            valid_ = true;
            return true;
        }
    }
    // cellX_ and cellY_ are not reset, so after the end getPoint() still gives the last grid cell
    // looked at, even an empty one.
    valid_ = false;
    frame_ = -1;
    label_ = 0;
    return false;
}

BoardCoord CanonDecoder::getCellCorner() const
{
    const RiftType& type = *::getType(typeNum_);
    return {cellX_ - static_cast<float>(type.footX) / 2.0f, cellY_ - static_cast<float>(type.footY) / 2.0f};
}

BoardRect CanonDecoder::getBounds() const
{
    return ::getType(typeNum_)->getFootRect(getPoint(), 0);
}

CanonTileRect CanonDecoder::getTileRect() const
{
    const RiftType& type = *::getType(typeNum_);
    const int cx = static_cast<int>(std::floor(cellX_));
    const int cy = static_cast<int>(std::floor(cellY_));
    return {cx - columns_ * type.footX, cy - rows_ * type.footY, cx, cy};
}

int CanonDecoder::getOrientation() const
{
    return valid_ ? frameLetter(*::getType(typeNum_), frame_, 0) : 0;
}

JoinSides joinSides(int typeNum, int frame, int key)
{
    const RiftType& t = *getType(typeNum);
    JoinSides j;
    // An emplacement joins by the letter 'P' whatever its frame shows.
    j.sides = static_cast<uint8_t>(orientationSides((t.genus & gEMPLACEMENT) ? 'P' : frameLetter(t, frame, key)));
    j.bridgeLike = (t.genus & BRIDGE_LIKE_GENUS) != 0;
    j.islandLike = (t.genus & ISLAND_LIKE_GENUS) != 0;
    return j;
}

bool canConnect(int typeA, int frameA, int typeB, int frameB, int direction)
{
    // Odd directions are diagonals and use the second letters. For direction 1 piece A is asked
    // for side 1 and piece B for side 5, the one facing back.
    const int key = (direction & 1) ? 1 : 0;
    return sidesJoin(joinSides(typeA, frameA, key), joinSides(typeB, frameB, key), direction);
}

bool areConnected(int sidA, int sidB, int direction)
{
    // Tested before equality, so two zero sids are not connected.
    if (sidA == 0 || sidB == 0)
        return false;
    if (sidA == sidB)
        return true;
    const Squid& a = *getSquid(sidA);
    const Squid& b = *getSquid(sidB);
    return canConnect(a.typeNum, a.frame, b.typeNum, b.frame, direction);
}

CanonDecoder pieceDecoder(int typeNum, int canonOrFrame, int rotation, float x, float y)
{
    int count = 0;
    // Without a canon table, a number outside the type's frames leaves frameGiven false, and the
    // decoder falls back to the default frame instead of reporting it.
    const bool frameGiven =
        !getCanonTable(typeNum, &count) && canonOrFrame >= 0 && canonOrFrame < ::getType(typeNum)->numFrames;
    return CanonDecoder(typeNum, canonOrFrame, rotation, x, y, frameGiven);
}
