/// @file The deck: weighted entries of piece types, the providers that enable them, and
/// the weighted draw.
#include "pieces/deck.h"

#include "core/mxassert.h"
#include "core/random.h"
#include "core/trace.h"
#include "world/CanonDecoder.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"

namespace
{

constexpr int OPEN_SEED_RANGE = 10000;
// A chance can come out as 0; such an entry counts as contained but is never drawn.
constexpr int FILL_CHANCE_RANGE = 5;

} // namespace

// Only the counters are reset. Old entries stay in the array beyond totalEntries, and the seed and
// the open flag are kept.
void Deck::clear()
{
    totalEntries = totalChance = drawCount = 0;
}

void Deck::open(int newSeed)
{
    seed = newSeed != 0 ? newSeed : randomInt(OPEN_SEED_RANGE);
    flags |= FLAG_OPEN;
}

// Writes the narrowed values first and then compares them with the originals, so a value that does
// not fit is reported but still stored: a chance of 300 becomes 44. Each check stands before its
// && so that all four are made.
bool Deck::store(DeckEntry& e, int type, int chance, int power, int numRemaining)
{
    e.type = static_cast<uint8_t>(type);
    e.chance = static_cast<uint8_t>(chance);
    e.power = static_cast<int8_t>(power);
    e.numRemaining = static_cast<uint8_t>(numRemaining);
    e.drawn = 0;
    bool fits = MX_ASSERT_TEXT(e.type == type, "type==_type");
    fits = MX_ASSERT_TEXT(e.chance == chance, "chance==_chance") && fits;
    fits = MX_ASSERT_TEXT(e.power == power, "power==_power") && fits;
    return MX_ASSERT_TEXT(e.numRemaining == numRemaining, "numRemaining==_numRemaining") && fits;
}

bool Deck::addType(int type, int chance)
{
    return addEntry(type, chance, 1, UNLIMITED);
}

bool Deck::addEntry(int type, int chance, int power, int numRemaining)
{
    for (int i = 0; i < totalEntries; ++i)
        if (!MX_ASSERT_TEXT(entry[i].type != type, "entry[i].type != type"))
            return false;
    if (!MX_ASSERT_TEXT(totalEntries < MAX_ENTRIES, "totalEntries < MAX_ENTRIES"))
        return false;
    DeckEntry& e = entry[totalEntries++];
    store(e, type, chance, power, numRemaining);
    // Adds the stored byte and not the argument, as sumChances reads the same byte.
    totalChance += e.chance;
    return true;
}

// For an entry disabled before, two counted providers take the power from -1 through 0 and 1 to 2.
// The chance does not grow with it, and totalChance is not updated for a returning entry, so the
// caller has to sum again.
void Deck::addProvider(int type, int counted)
{
    DeckEntry* e = findEntry(type);
    if (!e)
    {
        addType(type, 1);
        return;
    }
    if (e->power < 0)
        e->power = 0;
    // The cap keeps the signed byte from passing 127 and turning negative, which would mean
    // disabled.
    if (counted && e->power < INT8_MAX)
        ++e->power;
}

// Type, chance and draw count survive, so a provider can bring an entry back with its old weight.
void Deck::disableAll()
{
    for (int i = 0; i < totalEntries; ++i)
        entry[i].power = -1;
    totalChance = 0;
}

// Compacts in place; kept never passes i, so no entry is overwritten before it is read. Pointers
// from findEntry may then point at another entry.
void Deck::removeDisabled()
{
    int kept = 0;
    for (int i = 0; i < totalEntries; ++i)
        if (entry[i].power >= 0)
            entry[kept++] = entry[i];
    totalEntries = kept;
}

DeckEntry* Deck::findEntry(int type)
{
    for (int i = 0; i < totalEntries; ++i)
        if (entry[i].type == type)
            return &entry[i];
    return nullptr;
}

const DeckEntry* Deck::findEntry(int type) const
{
    return const_cast<Deck*>(this)->findEntry(type);
}

// Stricter than contains: an entry with power 0 is present but has no power.
bool Deck::hasPower(int type) const
{
    const DeckEntry* e = findEntry(type);
    return e && e->power > 0;
}

int Deck::sumChances() const
{
    int sum = 0;
    for (int i = 0; i < totalEntries; ++i)
        if (entry[i].power > 0)
            sum += entry[i].chance;
    return sum;
}

void Deck::draw(int& type, int* variant)
{
    RandomGenerator generator;
    generator.seedFromClock();
    drawWith(generator, type, variant);
}

void Deck::drawWith(RandomGenerator& generator, int& type, int* variant)
{
    MX_ASSERT_TEXT(isOpen(), "isOpen()");
    const int sum = sumChances();
    if (sum != totalChance)
    {
        trace(29, "Deck chance mismatch. %d!=%d\n", totalChance, sum);
        totalChance = sum;
    }
    type = 0;
    if (variant)
        *variant = 0;
    // Nothing to draw from: no number is drawn (a modulo of zero).
    if (totalChance <= 0)
        return;
    // With chances 3, 0 and 2 the total is 5. A number of 0 to 2 falls to the first entry; 3
    // leaves 0 after it, passes the second unchanged, and turns negative at the third.
    int r = generator.below(totalChance);
    for (int i = 0; i < totalEntries; ++i)
    {
        DeckEntry& e = entry[i];
        // Has to skip the same entries as sumChances, or the numbers below the total would not all
        // land on an entry.
        if (e.power <= 0)
            continue;
        r -= e.chance;
        if (r < 0)
        {
            type = e.type;
            ++e.drawn;
            ++drawCount;
            if (variant)
                *variant = hasSpecialCanon(type) ? 0 : -1;
            return;
        }
    }
}

void Deck::fillAll()
{
    clear();
    for (int t = firstObjectType; t < numTypes; ++t)
    {
        const RiftType* type = getType(t);
        if (type->group != NO_GROUP || (type->genus & gBOMB) || t == nuggetType || t == geyserType)
            addType(t, randomInt(FILL_CHANCE_RANGE));
    }
}
