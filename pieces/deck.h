/// @file Decks and ranks: a player's weighted deck of technology entries, the factory
/// list it is built from, and the local player's rank and technologies.
#pragma once

#include <cstdint>

inline constexpr int MAX_DECK_ENTRIES = 66;

struct DeckEntry
{
    uint8_t type = 0;
    uint8_t chance = 0;
    int8_t power = 0;
    uint8_t remaining = 0;
    uint8_t drawn = 0;
};

struct Deck
{
    DeckEntry entries[MAX_DECK_ENTRIES];
    int numEntries = 0;
    int totalChance = 0;
    int drawCount = 0;
    bool opened = false;
    int seed = 0;

    /// Entries, total chance and draw count to 0.
    void clear();
    /// Sets the open flag; seed 0 draws a seed.
    void open(int seed);
    /// Appends an entry (nothing when the deck is full); total chance += chance.
    void addEntry(int type, int chance, int power, int remaining);
    /// Clears the deck, then adds every type a deck may hold.
    void fillAll();
};

/// The player's deck, ids 0..8 (null for any other id).
Deck* getDeck(int playerId);
/// Rebuilds the player's deck from its placed factories and vortexes.
void updateDeck(int playerId);
/// Set by the debug switch that gives every player the whole deck.
extern int fullDeck;
/// Sets fullDeck and fills the active deck with all types.
void getFullDeck();
/// The list of placed factories and vortexes.
void addFactorySid(int sid);
void removeFactorySid(int sid);
/// Raises the local player's rank by one; unless silent also teaches the rank's
/// technologies and tells it.
void advanceRank(int silent);
/// Rebuilds the local player's technology bits and dais level from what it owns.
void recomputeTechnology();
