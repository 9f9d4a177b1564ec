/// @file Decks and ranks: a weighted deck of piece types, the players' decks and the
/// factory list they are built from, and the local player's rank and technologies.
#pragma once

#include <cstdint>

struct RandomGenerator;

/// One entry of a deck: 5 bytes.
struct DeckEntry
{
    uint8_t type = 0;
    uint8_t chance = 0;       ///< the weight of a draw
    int8_t power = 0;         ///< -1 disabled, 0 present but providing nothing, n provided n times
    uint8_t numRemaining = 0; ///< 255: unlimited
    uint8_t drawn = 0;        ///< times drawn
};

/// Weights of piece types, drawn from at random. A player's deck lists what its
/// workshops and vortexes provide; decks on the stack choose random items.
class Deck
{
public:
    static constexpr int MAX_ENTRIES = 66;
    static constexpr int UNLIMITED = 255;
    static constexpr uint32_t FLAG_OPEN = 0x1;

    DeckEntry entry[MAX_ENTRIES];
    int32_t totalEntries = 0;
    int32_t totalChance = 0; ///< the chances of the entries with power above 0
    int32_t drawCount = 0;
    int32_t seed = 0;
    uint32_t flags = 0;

    /// Entries, total chance and draw count to 0.
    void clear();
    /// Opens the deck; seed 0 takes a random seed below 10000.
    void open(int newSeed);
    void close() { flags &= ~FLAG_OPEN; }
    bool isOpen() const { return flags & FLAG_OPEN; }

    /// Appends (type, chance, power 1, unlimited); a type already present or a full
    /// deck is reported and nothing is stored. Answers whether it was added.
    bool addType(int type, int chance);
    bool addEntry(int type, int chance, int power, int numRemaining);
    /// A provider of the type: a disabled entry comes back with power 0, and counted
    /// adds 1 to the power; a type without an entry is added with chance 1.
    void addProvider(int type, int counted);
    /// Every entry disabled (power -1), total chance 0.
    void disableAll();
    /// Drops the entries whose power is negative, keeping the order of the others.
    void removeDisabled();

    bool contains(int type) const { return findEntry(type) != nullptr; }
    DeckEntry* findEntry(int type);
    const DeckEntry* findEntry(int type) const;
    /// The entry exists and provides its type.
    bool hasPower(int type) const;
    /// The sum of the chances of the entries with power above 0.
    int sumChances() const;

    /// Draws a type by the chances of the entries with power above 0, with a fresh
    /// generator seeded from the clock. An empty or powerless deck yields type 0 (and
    /// variant 0). variant, when asked for, is 0 for a type with its own canon table,
    /// else -1. A stored total that disagrees with the entries is traced and repaired.
    void draw(int& type, int* variant);
    /// The same from the given generator.
    void drawWith(RandomGenerator& generator, int& type, int* variant);
    /// Clears the deck, then adds every buildable type, bomb, nugget and geyser with a
    /// random chance below 5, in type-number order.
    void fillAll();

private:
    /// Stores a value in an entry's field, reporting one that does not fit.
    bool store(DeckEntry& e, int type, int chance, int power, int numRemaining);
};

/// The player's deck, ids 0..8 (null for any other id); kept for the program's run.
Deck* getDeck(int playerId);
/// The deck of the local player's template slot.
Deck* getMyDeck();
/// Whether the local deck has an entry for the type.
bool hasDeckEntry(int type);

/// The workshops and vortexes in the world (at most 500, in pop order, a squid once
/// per pop); a change counts as a change of the economy.
inline constexpr int MAX_FACTORY_SIDS = 500;
void addFactorySid(int sid);
void removeFactorySid(int sid);
int factorySidCount();
void clearFactorySids();

/// Rebuilds the player's deck from its workshops' products and its vortexes, and
/// answers it. With the full deck outside a mission the deck stays as it is.
Deck* updateDeck(int playerId);
/// Every piece type in the local deck; laying needs no workshop. Set by the command
/// GetFullDeck and a single-player game, cleared when a game ends.
extern int fullDeck;
/// The command GetFullDeck: the full deck, filled.
void getFullDeck();

/// Raises the local player's rank by one (up to the highest); unless silent also
/// takes its technologies and products, grants the sun pieces and a battery of the
/// subscriber's weather, tells the new rank and saves the template and the state.
void advanceRank(int silent);
/// The local player's technology bits from the technologies it holds, and its dais
/// level from its living daises.
void recomputeTechnology();
