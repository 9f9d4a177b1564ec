/// @file The local player's rank and technologies: rising one rank, and the technology
/// bits and temple level recomputed from what the player holds.
#include "pieces/deck.h"

#include "core/crashState.h"
#include "core/fortIdentity.h"
#include "core/format.h"
#include "net/Player.h"
#include "net/chat.h"
#include "ui/battleScreen.h"
#include "ui/ui.h"
#include "units/technology.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/islandInfo.h"
#include "world/squidTable.h"
#include "world/template.h"

#include <algorithm>
#include <cstdint>

namespace
{

// Both entry points edit the local player's core data and do nothing when there is none. A rise in
// rank trades the technologies and products the player holds for a starting set, while the
// recomputation derives the technology bits from the contents still held and the level from the
// daises the player owns. The bits are rebuilt from zero, but the level only rises.
constexpr int TECH_BITS = 32;

/// The battery of the subscriber's weather: its id modulo 3 (a missing id counts as its
/// unsigned value).
int subscriberBatteryType()
{
    return getThemeBatteryType(static_cast<int>(static_cast<uint32_t>(mySubId) % 3u));
}

} // namespace

void advanceRank(int silent)
{
    CoreData* core = myCoreData();
    if (!core)
        return;
    // The upper bound is the larger of the maximum and the present rank, so a rank already above
    // the maximum is not lowered. With a maximum of 10, rank 9 becomes 10, 10 stays 10 and 12
    // stays 12.
    core->rank = static_cast<uint8_t>(std::clamp(core->rank + 1, 0, std::max(getMaxRank(), static_cast<int>(core->rank))));
    updateChatRankIcons();
    // A silent rise leaves contents, technologies and the saved files alone.
    if (silent)
        return;
    if (const int me = getMySid())
        Squid::destroyContents(me, CFF_TECHNOLOGY | CFF_PRODUCT);
    for (int type : {static_cast<int>(sunWalkerType), static_cast<int>(sunArcherType), static_cast<int>(sunCannonType),
                     subscriberBatteryType()})
        giveTechnology(type);
    char tell[300];
    showTell(xlatSprintf(tell, "NewRank(%s)", formatRankIcons(core->rank).c_str()));
    saveMyTemplateIfOpen();
    writeStateFile();
}

void recomputeTechnology()
{
    CoreData* core = myCoreData();
    if (!core)
        return;
    core->techBits = 0;
    const int me = getMySid();
    ContainedFinder walk;
    for (int more = me ? walk.firstContent(me) : 0; more; more = walk.nextContent())
    {
        const ContentForm* form = getContentForm(walk.current);
        if (!form || !(form->contentFlags & CFF_TECHNOLOGY))
            continue;
        const int bit = getType(form->contentType)->techBit;
        // A shift by a negative count or by 32 and more is undefined, so types with such a bit add
        // nothing.
        if (bit >= 0 && bit < TECH_BITS)
            core->techBits |= 1u << bit;
    }
    int level = 1;
    const int player = myPlayerId();
    for (int sid = 1; sid < numSquids; ++sid)
    {
        MainSquid* m = getMainSquid(sid);
        if (m && !m->isFree() && !m->isDead() && m->getType() == daisType && m->getOwner() == player)
            level = std::max(level, m->getLevel());
    }
    // The level is stored less one: a level 3 dais gives 2, no dais gives 0. Losing a dais does
    // not lower the stored value.
    core->daisLevel = static_cast<uint8_t>(std::max(static_cast<int>(core->daisLevel), level - 1));
}
