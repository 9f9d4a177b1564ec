/// @file The players' decks, the list of workshops and vortexes they are rebuilt from,
/// and the full-deck switch.
#include "pieces/deck.h"

#include "core/IntList.h"
#include "core/ConfigInterface.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "net/Player.h"
#include "pieces/Mana.h"
#include "units/mission.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/squidTable.h"
#include "world/typeCounts.h"

int fullDeck = 0;

namespace
{

// Indexed by player id. The array is never reallocated, so pointers from getDeck stay valid while
// the contents change.
Deck decks[MAX_PLAYERS];
IntList factories(MAX_FACTORY_SIDS);

/// The products a workshop delivers: its content forms marked as products.
void addProducts(Deck& deck, const MainSquid& workshop, int counted)
{
    ContainedFinder walk;
    for (int more = walk.firstContent(workshop.getSid()); more; more = walk.nextContent())
        if (const ContentForm* form = getContentForm(walk.current))
            if (form->contentFlags & CFF_PRODUCT)
                deck.addProvider(form->contentType, counted);
}

} // namespace

Deck* getDeck(int playerId)
{
    return playerId >= 0 && playerId < MAX_PLAYERS ? &decks[playerId] : nullptr;
}

Deck* getMyDeck()
{
    return getDeck(myTemplateIndex());
}

bool hasDeckEntry(int type)
{
    const Deck* deck = getMyDeck();
    // True for an entry with power 0 as well, since only its presence is asked.
    return deck && deck->contains(type);
}

void addFactorySid(int sid)
{
    factories.add(sid);
    ++economyChangeCount;
}

void removeFactorySid(int sid)
{
    // A sid is listed once per pop, so every copy is removed; a single removal could leave the
    // squid in the list.
    while (factories.remove(sid))
    {
    }
    ++economyChangeCount;
}

int factorySidCount()
{
    return factories.count;
}

void clearFactorySids()
{
    factories.clear();
    ++economyChangeCount;
}

// Disables every entry, lets each provider bring its own back, then drops the rest. Entries that
// survive keep their order, chance and draw count, and new types go to the end.
Deck* updateDeck(int playerId)
{
    Deck* deck = getDeck(playerId);
    if (!MX_ASSERT_TEXT(deck, "deck"))
        return nullptr;
    MX_ASSERT_TEXT(inFortMode || inBattleMode, "inFortMode || inBattleMode");
    // Has to come before disableAll, or the filled deck would be cut down to what the workshops
    // provide.
    if (!inMission && fullDeck)
        return deck;
    deck->disableAll();
    if (getConfigInt("getTeleportTechFree") != 0)
        deck->addProvider(mogType, 1);
    for (int i = 0; i < factories.count; ++i)
    {
        const MainSquid* m = getMainSquid(factories.items[i]);
        // A board cleared at once may leave the sids of squids that are gone.
        if (!m || m->isFree() || m->isDead() || m->getOwner() != playerId)
            continue;
        // An abstract workshop brings a disabled entry back at power 0 without raising it; a
        // finished one adds 1.
        const int counted = m->isAbstract() ? 0 : 1;
        if (m->getGenus() & gVORTEX)
        {
            // A vortex provides this one type, where allowed, and its contents are not searched
            // for products.
            if (isTypeAllowed(sunWalkerType))
                deck->addProvider(sunWalkerType, counted);
        }
        else if (m->getTypeFlags() & TYPE_FLAG_FACTORY_EXTRA)
            addProducts(*deck, *m, counted);
    }
    // Only after all providers have been seen is a negative power final.
    deck->removeDisabled();
    // Summed afresh because addProvider does not keep the total, and draws depend on it.
    deck->totalChance = deck->sumChances();
    return deck;
}

void getFullDeck()
{
    // From here on updateDeck leaves the deck alone outside a mission, so the filling below lasts.
    fullDeck = 1;
    if (Deck* deck = getMyDeck())
        deck->fillAll();
    economyChangeCount = 1;
}
