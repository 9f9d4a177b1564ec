/// @file Decks: the entries a template stores are kept; nothing draws from them yet.
#include "pieces/deck.h"

#include "net/Player.h"

namespace
{
Deck decks[MAX_PLAYERS];
} // namespace

int fullDeck = 0;

void Deck::clear()
{
    numEntries = totalChance = drawCount = 0;
}

void Deck::open(int newSeed) // STAND-IN: seed 0 is kept, not drawn
{
    seed = newSeed;
    opened = true;
}

void Deck::addEntry(int type, int chance, int power, int remaining)
{
    if (numEntries >= MAX_DECK_ENTRIES)
        return;
    entries[numEntries++] = DeckEntry{uint8_t(type), uint8_t(chance), int8_t(power), uint8_t(remaining), 0};
    totalChance += chance;
}

void Deck::fillAll() {} // STAND-IN

Deck* getDeck(int playerId)
{
    return playerId >= 0 && playerId < MAX_PLAYERS ? &decks[playerId] : nullptr;
}

void updateDeck(int) {} // STAND-IN
void getFullDeck() {} // STAND-IN
void addFactorySid(int) {} // STAND-IN
void removeFactorySid(int) {} // STAND-IN
void advanceRank(int) {} // STAND-IN
void recomputeTechnology() {} // STAND-IN
