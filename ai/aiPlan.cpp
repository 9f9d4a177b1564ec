/// @file The brain's economy: the production plan it derives from its technologies,
/// what its priest should build next, and the products and upgrades of its factories.
#include "ai/Ai.h"
#include "ai/ai.h"

#include "core/clock.h"
#include "core/mxassert.h"
#include "net/Player.h"
#include "pieces/Mana.h"
#include "pieces/money.h"
#include "pieces/workshop.h"
#include "units/priest.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/forms.h"
#include "world/islandInfo.h"
#include "world/squidTable.h"

#include <algorithm>

namespace
{

/// Themes of the plan.
constexpr int THEMES = 4, SUN = 3;
/// A new factory of a theme is planned for its first, fifth, ... technology.
constexpr int TECHNOLOGIES_PER_FACTORY = 4;
/// Money an enemy keeps below which the brain builds its dais without a vortex, or
/// salvages its vortex for one.
constexpr int POOR_ENEMY = 1000;
/// Money the brain keeps before it upgrades a factory.
constexpr int UPGRADE_MONEY = 1200;

Squid* playerSquid(int playerId)
{
    const int sid = getPlayerSid(playerId);
    return sid ? getSquid(sid) : nullptr;
}

bool isWorldType(int type)
{
    return type >= firstObjectType && type < numTypes;
}

int typeCost(int type)
{
    return isWorldType(type) ? static_cast<int>(getType(type)->cost) : 0;
}

bool isProducer(const RiftType& t)
{
    return (t.genus & gBATTERY) != 0;
}

/// The technologies of a player: each world type of its technology forms in order.
template <class F>
void forEachTechnology(int playerId, F&& f)
{
    const Squid* mine = playerSquid(playerId);
    for (int sid = mine ? mine->getHead() : 0; sid; sid = getSquid(sid)->getNext())
    {
        const ContentForm* form = getContentForm(sid);
        if (form && (form->contentFlags & CFF_TECHNOLOGY) && isWorldType(form->contentType))
            f(static_cast<int>(form->contentType));
    }
}

} // namespace

void Ai::scanProductionPlan()
{
    int techCount[THEMES] = {}, producerCount[THEMES] = {};
    productionPlanCount = 0;
    plannedFactory = 0;
    std::fill(sunShare, sunShare + THEMES, 0);
    forEachTechnology(playerId, [&](int type) {
        const RiftType& t = *getType(type);
        if ((t.genus & gCARRIER) && !carrierTypes.contains(type))
            carrierTypes.add(type);
        longestManaNeed = std::max(longestManaNeed, ManaString(t.mana).length());
        dearestCost = std::max(dearestCost, static_cast<int>(t.cost));
        const int th = t.theme;
        if (type == sunWalkerType || th < 0 || th >= THEMES)
            return;
        ++techCount[th];
        if (isProducer(t))
        {
            ++producerCount[th];
            if (homeTheme == SUN)
                homeTheme = th;
        }
        if (techCount[th] % TECHNOLOGIES_PER_FACTORY == 1)
        {
            if (productionPlanCount < AI_PLAN_CAPACITY)
                productionPlan[productionPlanCount++] = th;
            const int factory = getThemeFactoryType(th);
            if (typeCost(factory) > typeCost(plannedFactory))
                plannedFactory = factory;
        }
    });
    // A theme whose one technology is a producer gets it from a sun factory: the first
    // such theme has the sun factory take its place in the plan, the others share it.
    int handled = 0;
    for (int th = 0; th < THEMES; ++th)
    {
        if (techCount[th] != 1 || producerCount[th] != 1)
            continue;
        int* entry = std::find(productionPlan, productionPlan + productionPlanCount, th);
        if (handled++ % TECHNOLOGIES_PER_FACTORY == 0)
        {
            if (entry != productionPlan + productionPlanCount)
                *entry = SUN;
            sunShare[th] = 2;
        }
        else
        {
            if (entry != productionPlan + productionPlanCount)
            {
                std::copy(entry + 1, productionPlan + productionPlanCount, entry);
                --productionPlanCount;
            }
            sunShare[th] = 1;
        }
    }
}

bool Ai::piecesDealtByInterface() const
{
    return interfaceDealsLocalPieces && playerId == myPlayerId();
}

int Ai::enemyMoney() const
{
    // Only the local player's money is known here.
    return enemyPlayerId != 0 && enemyPlayerId == myPlayerId() ? static_cast<int>(getMoney()) : 0;
}

int Ai::chooseBuildType() const
{
    if (settings.has(abBUILD_DAIS) && !daisSid && enemyPlayerId && isPriestCaptured(enemyPlayerId) &&
        !isPriestDead(enemyPlayerId) && money >= typeCost(daisType) && (homeVortex || enemyMoney() < POOR_ENEMY))
        return daisType;
    if (!homeVortex && homeTheme != SUN)
    {
        const int vortex = getThemeVortexType(homeTheme);
        return vortex && money >= typeCost(vortex) ? vortex : 0;
    }
    if (!plannedFactory || money < typeCost(plannedFactory) || money < typeCost(sunWalkerType) * settings.collectors)
        return 0;
    int have[THEMES];
    for (int th = 0; th < THEMES; ++th)
    {
        const int factory = getThemeFactoryType(th);
        have[th] = factory > 0 && factory < AI_TYPE_COUNTS ? perTypeCount[factory] : 0;
    }
    for (int i = 0; i < productionPlanCount; ++i)
    {
        const int entry = productionPlan[i];
        if (entry >= 0 && entry < THEMES && --have[entry] < 0)
            return getThemeFactoryType(entry);
    }
    return 0;
}

bool Ai::factoryMakes(int factoryTheme, int type) const
{
    const RiftType& t = *getType(type);
    if (t.theme < 0 || t.theme >= THEMES)
        return false;
    if (isProducer(t))
        switch (sunShare[t.theme])
        {
        case 1:
            return factoryTheme == SUN;
        case 2:
            return t.theme == factoryTheme || factoryTheme == SUN;
        default:
            break;
        }
    return t.theme == factoryTheme;
}

void Ai::runFactories()
{
    if (!homeVortex || homeGraph == AI_NO_GRAPH || now() < nextMoveTime)
        return;
    const int level = aiDebugLevel[dbgFACTORY];
    if (factoriesToFill.count == 0)
    {
        if (enoughCollectors && money >= UPGRADE_MONEY && factoriesToUpgrade.count > 0)
        {
            const int factory = factoriesToUpgrade.items[0];
            startUpgrade(factory);
            factoriesToUpgrade.remove(factory);
            logAction(level, "Upgrade factory!");
        }
        return;
    }
    const int f = factoriesToFill.items[0];
    const MainSquid* factory = getMainSquid(f);
    if (!factory || factory->isFree() || factory->isDead())
    {
        factoriesToFill.remove(f);
        return;
    }
    const int slots = workshopSlots(getSquidLevel(f));
    int products = factory->countContainedType(CFF_PRODUCT, 0);
    const int th = factory->getTheme();
    // A technology the factory makes already waits for its layable piece (the local
    // player's deck deals it a frame later): it is no second product.
    const auto wanted = [&](int type) {
        return factoryMakes(th, type) && !layableFormOf(type, true) && !factory->findContainedType(CFF_PRODUCT, type, 0);
    };
    int added = 0, missing = 0;
    forEachTechnology(playerId, [&](int type) {
        if (!missing && wanted(type))
            missing = type;
    });
    if (missing && products < slots)
    {
        addProduct(f, missing);
        added = missing;
        ++products;
        logAction(level, "Added %s to factory.", getType(missing)->name.c_str());
        if (products < slots)
            return;
    }
    factoriesToFill.remove(f);
    if (!missing || getSquidLevel(f) > 1)
        return;
    bool another = false;
    forEachTechnology(playerId, [&](int type) {
        another = another || (type != added && wanted(type));
    });
    if (another)
        factoriesToUpgrade.addOnce(f);
}

void Ai::addProduct(int factorySid, int type)
{
    Squid* factory = getSquid(factorySid);
    if (!MX_ASSERT_TEXT(!factory->findContainedType(CFF_PRODUCT, type, 0), "!haveProd( typeNum )"))
        return;
    Squid* mine = playerSquid(playerId);
    if (mine && !piecesDealtByInterface())
    {
        if (const int old = mine->findContainedType(CFF_TELEPORT, type, 0);
            !MX_ASSERT_TEXT(old == 0, "!haveTeleportable( typeNum )"))
            getSquid(old)->destroySquid(0);
        mine->addContainedType(type, 0, CFF_TELEPORT, addCLIENT, 0);
    }
    factory->addContainedType(type, 0, CFF_PRODUCT, addCLIENT, 0);
}
