/// @file The rune of a ritual station, built like a piece and gone once it moved the
/// dais on, and the force field that shimmers about a priest that cannot move.
#include "pieces/altar.h"

#include "core/RegularProcess.h"
#include "pieces/construction.h"
#include "pieces/dais.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/squidTable.h"

namespace
{

/// The dais of the squid's owner within a tile of the squid's tile (rounded up).
Dais* ownersDaisNear(const MainSquid& m)
{
    const int tx = static_cast<int>(m.x + 0.9999f), ty = static_cast<int>(m.y + 0.9999f);
    SquidFinder near;
    for (near.init(tx - 1, ty - 1, tx + 1, ty + 1); near.current; near.next())
        if (Dais* dais = getDais(near.current); dais && dais->getOwner() == m.getOwner())
            return dais;
    return nullptr;
}

} // namespace

void Rune::postPop(int popFlags)
{
    const int status = popFlags & pfSTATUS_MASK;
    if (status == pfSTATUS_ABSTRACT)
    {
        if (Dais* dais = ownersDaisNear(*this))
            startConstruction(getSid(), dais->getRuneBuildTime());
    }
    else if (status == pfCREATE && !findRegularProcess(RUNE_DONE_EVENT))
        new RegularProcess(RUNE_DONE_EVENT, getSid(), 0.01f);
    MainSquid::postPop(popFlags);
}

float Rune::handleMessage(int kind, int count, float interval)
{
    if (kind != RUNE_DONE_EVENT)
        return MainSquid::handleMessage(kind, count, interval);
    if (Dais* dais = ownersDaisNear(*this))
        dais->onRuneDone(getSid());
    destroySquid(pfDONT_TRANSMIT | pfSERVER_POP);
    return 0.0f;
}

void ForceField::postPop(int popFlags)
{
    if (!findRegularProcess(FORCE_FIELD_ANIM_EVENT))
    {
        new RegularProcess(FORCE_FIELD_ANIM_EVENT, getSid(), 0.08f);
        new RegularProcess(FORCE_FIELD_CHECK_EVENT, getSid(), 0.01f);
    }
    MainSquid::postPop(popFlags);
}

float ForceField::handleMessage(int kind, int, float interval)
{
    switch (kind)
    {
    case FORCE_FIELD_ANIM_EVENT:
        stepFrame(1, pfANIM_DIRTY);
        return interval;
    case FORCE_FIELD_CHECK_EVENT:
        if (findSquid(getPos(), priestType))
            return 0.01f;
        destroySquid(0);
        return 0.0f;
    default:
        return 0.0f;
    }
}
