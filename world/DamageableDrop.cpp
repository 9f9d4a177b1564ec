/// @file What a destroyed squid leaves: squids dropped on the nearest free tile, island
/// inhabitants that run off, and the hand-over of an island while a template is read.
#include <cmath>
#include <string>

#include "core/format.h"
#include "core/mxassert.h"
#include "net/ClientBoard.h"
#include "units/Dude.h"
#include "units/carrier.h"
#include "core/trace.h"
#include "world/Damageable.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"

namespace
{

/// Legs of the spiral: 1, 1, 2, 2, ..., 11, 11.
constexpr int SPIRAL_LEGS = 22;
// Directions of successive legs, indexed by leg % 4: y - 1, x + 1, y + 1, x - 1. Both tables must
// keep the same order, or the path no longer closes around its start.
constexpr int SPIRAL_DX[4] = {0, 1, 0, -1};
constexpr int SPIRAL_DY[4] = {-1, 0, 1, 0};

// Answers in three stages: the outermost tiles of the board are refused, a tile without spot bits
// is accepted without asking the type, and for the rest a blocking bit refuses before the type's
// own placement check decides.
bool acceptableDropTile(const RiftType& type, int tx, int ty, int owner)
{
    if (tx <= 0 || tx >= 255 || ty <= 0 || ty >= 255)
        return false;
    const uint8_t spot = Spot::get(tx, ty);
    if (spot == 0)
        return true;
    return !(spot & gDROP_BLOCKING) &&
           type.checkPlacement(type.getTypeNum(), static_cast<float>(tx), static_cast<float>(ty), 0, owner, 0);
}

} // namespace

// Tests the tile it stands on and then steps, so the start itself comes first. From (10, 10) the
// order is (10, 10), (10, 9), (11, 9), (11, 10), (11, 11), (10, 11), (9, 11) and so on outwards.
int dropAtNearestFreeTile(float x, float y, int typeNum, int q)
{
    const RiftType* type = getType(typeNum);
    if (!type)
        return 0;
    BoardCoord p(x, y);
    p.roundUp();
    int tx = static_cast<int>(std::trunc(p.x)), ty = static_cast<int>(std::trunc(p.y));
    const int owner = q & 0x7F;
    for (int leg = 0; leg < SPIRAL_LEGS; ++leg)
    {
        // Two legs share each length: legs 0 and 1 have one step, legs 20 and 21 have eleven.
        const int steps = leg / 2 + 1;
        for (int s = 0; s < steps; ++s)
        {
            if (acceptableDropTile(*type, tx, ty, owner))
            {
                Squid* created = createSquid(typeNum, allocSERVER);
                MainSquid* m = created ? created->asMainSquid() : nullptr;
                // A failed creation ends the search at once, since another tile would not change
                // it; the caller gets the same 0 as for a full neighbourhood.
                if (!m)
                    return 0;
                // The whole of q is stored, while the owner is only its low seven bits. Both are
                // set before popTo, so the squid enters the world complete.
                m->setQ(q);
                m->setOwner(owner);
                m->popTo(static_cast<float>(tx), static_cast<float>(ty), 0);
                const int sid = m->getSid();
                isUnitStranded(sid);
                return sid;
            }
            tx += SPIRAL_DX[leg % 4];
            ty += SPIRAL_DY[leg % 4];
        }
    }
    trace(19, "no free tile near (%g, %g) for a squid of type %d\n", x, y, typeNum);
    return 0;
}

// Works out a number from the genus, corrects it by type and by how many dudes are alive, then
// spawns that many. Sid 0, invalid and abstract squids release nobody.
void releaseDudes(int sid, uint32_t genus, int going)
{
    Squid* s = getSquid(sid);
    if (sid == 0 || !s->isValid() || s->isAbstract())
        return;
    if (!(genus & (gFLYER | gEMPLACEMENT | gBALLOON | gWALKER | gFACTORY | gVORTEX)))
        return;
    // Later tests override earlier ones: one by default, five for a factory or vortex, two for a
    // balloon, and then the exceptions by type.
    int n = 1;
    if (genus & (gFACTORY | gVORTEX))
        n = 5;
    if (genus & gBALLOON)
        n = 2;
    const int type = s->getType();
    if (type == sunWalkerType || type == rainWalkerType || type == rainFlyerType || type == windFlyerType)
        n = 0;
    else if (type == bulfType)
        n = 3;
    // With more than 20 alive the number is halved downwards: 5 becomes 2, 3 becomes 1, and a
    // single one becomes none.
    if (liveDudeCount() > 20)
        n /= 2;
    for (int i = 0; i < n; ++i)
    {
        if (going)
            spawnDudeGoingTo(sid, i);
        else
            spawnFallingDude(sid, i);
    }
}

namespace
{

/// Gives the squid to the player; false when there is none.
bool handOver(int sid, int player)
{
    MainSquid* m = getMainSquid(sid);
    if (!m || m->isFree())
        return false;
    m->setOwner(player);
    m->draw();
    return true;
}

} // namespace

void setIslandOwnerAt(float x, float y, int player)
{
    // Adding 0.9999 before truncating rounds a fraction up and keeps whole coordinates: 12.5 gives
    // 13, 12.0 gives 12.
    const int rx = static_cast<int>(std::trunc(x + 0.9999f)), ry = static_cast<int>(std::trunc(y + 0.9999f));
    if (rx < 0 || rx > 255 || ry < 0 || ry > 255)
        return;
    MainSquid* marker = getMainSquid(getGridSid(rx, ry));
    // Without a marker on the tile there is no island to hand over, and the call ends without a
    // report.
    if (!marker || marker->getType() != noIslandType)
        return;
    std::string text;
    bool missing = false;
    const int cx = static_cast<int>(std::trunc(x)), cy = static_cast<int>(std::trunc(y));
    // The truncated point is the far corner of the square: x = 12 covers columns 10, 11 and 12.
    // The report text grows column by column, with X for a marker, the type number in brackets for
    // another squid and a dash for a gap.
    for (int i = cx - 2; i <= cx; ++i)
        for (int j = cy - 2; j <= cy; ++j)
        {
            const int sid = (i >= 0 && i <= 255 && j >= 0 && j <= 255) ? getGridSid(i, j) : 0;
            MainSquid* m = getMainSquid(sid);
            if (!m || !handOver(sid, player))
            {
                text += "-";
                missing = true;
            }
            else
                text += m->getType() == noIslandType ? std::string("X") : formatString("[%d]", m->getType());
        }
    // A gap does not stop the hand-over: the remaining tiles, the island and the stalactite still
    // change owner, and the report follows at the end.
    const BoardCoord at(x, y);
    if (!handOver(findSquid(at, islandType), player))
    {
        text += " (No islandSid) ";
        missing = true;
    }
    if (!handOver(findSquid(at, islandStalagType), player))
    {
        text += " (No islandStalagSid) ";
        missing = true;
    }
    if (!missing)
        return;
    if (const int applying = stateRecordTypeBeingApplied())
        text += formatString(" TypeWas %d", applying);
    setAssertExtraInfo(text.c_str());
    MX_ASSERT_TEXT(false, "0");
}
