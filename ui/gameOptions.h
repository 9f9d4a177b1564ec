/// @file The game options of a battle: the 16-byte record that the host chooses and every
/// peer shares (the layout inside the battle options packet), and the option table that
/// names its rows and values.
#pragma once

#include <cstdint>

/// Rows of the option table, in the record's order.
enum GameOptionRow : int
{
    OPTION_BRIDGE_SLOTS = 0,   ///< "2", "4", "6" bridge slots
    OPTION_RESTOCK_SPEED = 1,  ///< slow, medium, fast restocking
    OPTION_KNOWLEDGE = 2,      ///< individual or shared knowledge (only shown and carried)
    OPTION_PRODUCER_RANGE = 3, ///< near, normal, long reach of producers
    OPTION_KILL_BONUS = 4,     ///< "0%" .. "100%" of a destroyed piece's cost
    OPTION_BREAKABLE_ALLIANCES = 5,
    OPTION_GEYSER_ENERGY = 6,  ///< "1000" .. "3000" per geyser
    NUM_GAME_OPTIONS = 7,
};

/// Excluded piece types a battle holds at most.
inline constexpr int MAX_EXCLUDED_TYPES = 8;
inline constexpr int GAME_OPTIONS_SIZE = 16;

/// Bytes 0..6 the value index of each row, byte 7 the number of excluded types (at
/// most 8), bytes 8..15 the excluded type numbers.
struct GameOptions
{
    uint8_t bytes[GAME_OPTIONS_SIZE] = {};

    /// Bytes 0..7 become 0, then each row its default; the excluded numbers stay, none
    /// of them in force with the count 0.
    void setDefaults();
    /// A record that came from a peer made safe to read: every value index past its
    /// row's highest becomes the highest, the count at most 8, and excluded numbers that
    /// are no piece type are dropped. Answers whether anything had to change.
    bool clampReceived();

    int value(int row) const;
    int excludedCount() const { return bytes[7]; }
    int excludedType(int index) const;

    /// The row's translated name, "" for a row outside the table.
    const char* optionName(int row) const;
    /// The text of the row's current value, translated where the table says so.
    const char* valueName(int row) const;
    /// The next value of a row, back to the first after the highest.
    void cycle(int row);

    bool isExcluded(int typeNum) const;
    /// Appends a type; false when it is excluded already, no piece type, or 8 are.
    bool exclude(int typeNum);
    /// Removes a type, the later ones moving up; false when it was not excluded.
    bool include(int typeNum);
};
static_assert(sizeof(GameOptions) == GAME_OPTIONS_SIZE);

/// The options of the battle being set up or played.
extern GameOptions globalBattleOptions;

/// The highest value index of a row (-1 outside the table).
int gameOptionHighest(int row);

/// Puts the current game options back to the defaults of the game option table.
void resetGameOptions();
/// The decimal values of the chosen texts of rows 6 and 4.
int energyPerGeyser();
int killBonusPercent();
/// In battle mode (12 - n) x n for the n player slots 1..8 that have a subscriber; 0
/// outside battle mode.
int geyserCountForGame();
