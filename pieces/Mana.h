/// @file Mana: the letters of the four weathers, the mana producers on the board, the
/// supply at a place matched against a piece's need, and mana strings as picture mark-up.
#pragma once

#include "world/BoardCoord.h"

/// "wrtsWRTS.?>": the four weathers needed (lower case) and supplied (upper case), a
/// used supply letter, and two marks of the build menus.
extern const char manaLetters[];
/// Per character code: the weather 0..3 of "wW", "rR", "tT", "sS" (4 for any other);
/// the position in manaLetters; the position of the letter's upper-case form.
extern int manaLetterClass[256];
extern int manaLetterIndex[256];
extern int manaUpperIndex[256];

inline constexpr int MANA_STRING_SIZE = 256;
inline constexpr int MAX_MANA_LETTERS = 254;
inline constexpr int MAX_MANA_PRODUCERS = 256;
inline constexpr int MAX_USED_PRODUCERS = 30;
inline constexpr int MAX_PICKED_PRODUCERS = 10;
/// Frame offset of a highlighted letter in the pictures of the `mana` type.
inline constexpr int MANA_HIGHLIGHT_FRAMES = 11;
/// Kind of gatherSupply and match: every weather on its own.
inline constexpr int MANA_ALL_KINDS = -1;

/// Fills the three letter tables; once at start-up.
void initManaLetterTable();

/// Grows whenever producers, factories, workshops, vortexes or products change; the
/// displays that depend on them compare it with the value they last saw.
extern int economyChangeCount;

/// The producers in the world (at most 256, each once); adding and removing count as a
/// change of the economy.
void addManaProducer(int sid);
void removeManaProducer(int sid);
/// The producers of the list, in order (tests and the nearest-producer search).
int manaProducerCount();
int manaProducerAt(int index);
/// Empties the producer list and the list of producers used (a board cleared without
/// destroying its squids).
void clearManaProducers();

/// The producers that the last supply counted, then picked: the next one is taken out
/// of the list into sid; 0 when none is left.
int nextUsedProducer(int& sid);
int usedProducerCount();

/// Whether mana tests pass for any place: the cheat accepted and "ignoreMana" set.
bool manaIsIgnored();

/// A mana need or supply: letters of manaLetters, at most 254, zero-terminated.
class ManaString
{
public:
    ManaString() { s[0] = 0; }
    explicit ManaString(const char* text) { copyFrom(text); }

    const char* c_str() const { return s; }
    int length() const;
    bool empty() const { return s[0] == 0; }

    /// The text's first 254 characters.
    void copyFrom(const char* text);
    /// n copies of a character (at most 254).
    void fill(char c, int n);
    /// Upper-cases the first n letters.
    void upperCase(int n);

    /// The supply at the footprint of a piece of the type at (x, y) for the player:
    /// one letter per producer that reaches it (the player's own, an ally's under
    /// "superAlly", any in the fort editor). Kind MANA_ALL_KINDS lists the weathers
    /// w, r, t, s in turn; a weather kind lists its own letters first and then one "s"
    /// for every producer of another weather. The producers counted are kept for
    /// pickNearestProducers. Answers the length.
    int gatherSupply(float x, float y, int typeNum, int playerId, int kind);
    /// Matches a need against this supply: the string becomes the need, each letter
    /// that found a supply letter in upper case; a sun need takes any letter. The supply
    /// left over (used letters as ".") goes to remainder. Answers 1 when all is met.
    int match(const char* need, ManaString* remainder, int kind);
    /// Whether the type may be laid at (x, y) as far as mana goes: 0 when not, else the
    /// supply's length (1 for a type that needs none, or when mana is ignored). The
    /// string becomes the need with the supplied letters in upper case.
    int meetsRequirement(float x, float y, int typeNum, int playerId);
    /// Keeps, for each letter in turn, the nearest producer to the point of those that
    /// the last supply counted (at most 10).
    void pickNearestProducers(const BoardCoord& point);
    /// Replaces the letters with picture mark-up of the `mana` type, the first
    /// highlightCount icons highlighted; "." letters are left out. Mark-up that would
    /// not fit the string stops before the icon that does not fit, with a trace line.
    void toIcons(int highlightCount);

private:
    char s[MANA_STRING_SIZE];
};
