/// @file The influence icon: its sound, its place above the piece it flew to, its loop
/// and its picture on a shadow.
#include "display/effectSquids.h"

#include "core/RegularProcess.h"
#include "display/Renderer.h"
#include "display/ShapeTable.h"
#include "display/VFXDraw.h"
#include "display/playerColors.h"
#include "display/sound.h"
#include "world/SquidFinder.h"
#include "world/squidTable.h"

#include <cmath>

namespace
{

/// Seconds between the steps of an icon's loop.
constexpr float ICON_STEP_SECONDS = 0.05f;

/// A piece under construction of one owner on one tile.
class PieceFinder : public SquidFinder
{
public:
    explicit PieceFinder(int owner) : owner_(owner) {}
    int accept(Squid& s) override
    {
        return (s.stateFlags & sfABSTRACT) && !(s.stateFlags & sfASTRAL) && s.owner == owner_;
    }

private:
    int owner_;
};

} // namespace

int InfluenceIcon::findPiece() const
{
    PieceFinder f(owner);
    const int tx = int(std::floor(x)), ty = int(std::floor(y));
    return f.init(tx, ty, tx, ty) ? f.current : 0;
}

void InfluenceIcon::sitOn(int pieceSid)
{
    const MainSquid& piece = *getMainSquid(pieceSid);
    ScreenPos at;
    at.fromBoard(piece.x, piece.y);
    FrameHeader first;
    if (!getRiftType()->getFrameHeader(0, first))
        first = FrameHeader{};
    // Left of the piece's position and one step up per icon already stacked there.
    const int sx = at.x - (first.w + first.hx) - STACK_STEP;
    const int sy = at.y - (q + 1) * STACK_STEP;
    depop(0);
    const BoardPoint p = screenToBoard(sx, sy);
    popTo(p.x, p.y, 0);
}

float InfluenceIcon::handleMessage(int kind, int count, float interval)
{
    const RiftType& type = *getRiftType();
    const int index = getOrientationIndex();
    const int first = type.firstFrameOf[index], n = type.frameCountOf[index];
    if (kind == 0 && count == 0)
        playSoundAt(x, y, "influenceIcon.wav");
    if (first >= 0 && n > 0)
        setFrame(first + count % n, 0);
    if (kind != KIND_ON_PIECE)
        return ICON_STEP_SECONDS;
    const int piece = findPiece();
    if (!piece)
    {
        destroySquid(0);
        return -1.0f;
    }
    sitOn(piece);
    return ICON_STEP_SECONDS;
}

int InfluenceIcon::arrive(int, int)
{
    playSoundAt(x, y, "sunCannonRaiseLower5.wav");
    if (!findPiece())
    {
        destroySquid(0);
        return pathALREADY_DEAD;
    }
    // The loop of the flight gives way to the one that keeps the icon on its piece.
    killAttachedProcesses(getSid(), regularProcessType);
    killAttachedProcesses(getSid(), sharedRegularProcessType);
    new RegularProcess(KIND_ON_PIECE, getSid(), ICON_STEP_SECONDS);
    return pathKILL;
}

void InfluenceIcon::draw()
{
    // The shadow lies right of and below the picture.
    invalidateTypeFrame(typeNum, frame, x, y, 0, 0, 0, -SHADOW_OFFSET, -SHADOW_OFFSET);
}

void InfluenceIcon::drawExtra(int screenX, int screenY)
{
    const void* shapes = getRiftType()->shapes;
    ::drawShapeRemapped(shapes, frame, screenX + SHADOW_OFFSET, screenY + SHADOW_OFFSET, shadowTable);
    ::drawShape(shapes, frame, screenX, screenY);
}
