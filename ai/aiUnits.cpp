/// @file The brain's economy and units: its production plan, carriers, factories and
/// priest.
#include "ai/Ai.h"

#include "net/Player.h"
#include "pieces/Mana.h"
#include "world/RiftType.h"
#include "world/forms.h"
#include "world/squidTable.h"

#include <algorithm>

void Ai::scanProductionPlan() // STAND-IN: carrier types, longest need and dearest cost only; no plan
{
    const int mine = getPlayerSid(playerId);
    if (!mine)
        return;
    for (int sid = getSquid(mine)->getHead(); sid; sid = getSquid(sid)->getNext())
    {
        const ContentForm* f = getContentForm(sid);
        if (!f || !(f->contentFlags & CFF_TECHNOLOGY) || f->contentType < firstObjectType || f->contentType >= numTypes)
            continue;
        const RiftType& t = *getType(f->contentType);
        if ((t.genus & gCARRIER) && !carrierTypes.contains(f->contentType))
            carrierTypes.add(f->contentType);
        longestManaNeed = std::max(longestManaNeed, ManaString(t.mana).length());
        dearestCost = std::max(dearestCost, static_cast<int>(t.cost));
    }
}

void Ai::buyCarriers() {} // STAND-IN
void Ai::runFactories() {} // STAND-IN
void Ai::runPriest() {} // STAND-IN
void Ai::runCarriers() {} // STAND-IN

bool Ai::siteScanRunning() const // STAND-IN: no site scan runs
{
    return false;
}
