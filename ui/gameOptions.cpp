/// @file The game option table and the record of a battle's options: defaults, names
/// and values, the checks a received record passes, and the values other parts read.
#include "ui/gameOptions.h"

#include "core/state.h"
#include "core/xlat.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "world/RiftTypeNumbers.h"

#include <cstdlib>

// Until resetGameOptions runs, all bytes are 0, so every row stands at its first value and not at
// its default: the slots row would read "2" instead of "4".
GameOptions globalBattleOptions;

namespace
{

// Rows with fewer than four values leave null pointers at the end of values. The field highest is
// the last usable index and keeps readers away from them.
struct OptionRow
{
    const char* name;
    const char* values[4];
    int highest;
    bool translatedValues;
    int defaultValue;
};

// The rows are matched to GameOptionRow by position alone. The texts of the kill bonus and geyser
// rows are also parsed as numbers, so changing them changes the game's values.
const OptionRow OPTION_TABLE[NUM_GAME_OPTIONS] = {
    {"Слоты", {"2", "4", "6"}, 2, false, 1},
    {"Частота ", {"Медл.", "Средн.", "Быстр."}, 2, true, 2},
    {"Знания", {"Индивидуал.", "Общ."}, 1, true, 0},
    {"Дальн. Генерат.", {"Близк.", "Нормал.", "Длин."}, 2, true, 1},
    {"За убитого", {"0%", "25%", "50%", "100%"}, 3, true, 1},
    {"Разбиваемые Союзы", {"Нет", "Да"}, 1, false, 0},
    {"~[IfortGump.3] на Гейзер", {"1000", "2000", "3000"}, 2, false, 1},
};

// The count follows directly after the option bytes. excludedCount reads byte 7 by number and the
// excluded types start at 8, so a new row means changing all three together, and with them the
// shared record.
constexpr int COUNT_BYTE = NUM_GAME_OPTIONS;
constexpr int FIRST_EXCLUDED_BYTE = 8;

bool validRow(int row)
{
    return row >= 0 && row < NUM_GAME_OPTIONS;
}

bool isPieceType(int typeNum)
{
    return typeNum >= firstObjectType && typeNum < numTypes;
}

/// The text of a row's value as it is stored (untranslated).
const char* storedValue(const GameOptions& o, int row)
{
    // value() never answers more than the row's highest index, so the lookup cannot reach a null
    // entry.
    return validRow(row) ? OPTION_TABLE[row].values[o.value(row)] : "";
}

} // namespace

int gameOptionHighest(int row)
{
    return validRow(row) ? OPTION_TABLE[row].highest : -1;
}

void GameOptions::setDefaults()
{
    // The loop includes the count byte, which is what lifts all exclusions.
    for (int i = 0; i <= COUNT_BYTE; ++i)
        bytes[i] = 0;
    for (int row = 0; row < NUM_GAME_OPTIONS; ++row)
        bytes[row] = static_cast<uint8_t>(OPTION_TABLE[row].defaultValue);
}

bool GameOptions::clampReceived()
{
    const GameOptions before = *this;
    for (int row = 0; row < NUM_GAME_OPTIONS; ++row)
        if (bytes[row] > OPTION_TABLE[row].highest)
            bytes[row] = static_cast<uint8_t>(OPTION_TABLE[row].highest);
    // The count is limited before it bounds the loop below; a received 200 would otherwise read
    // far past the 16 bytes.
    if (bytes[COUNT_BYTE] > MAX_EXCLUDED_TYPES)
        bytes[COUNT_BYTE] = MAX_EXCLUDED_TYPES;
    // The valid numbers are packed in place, which works because kept never overtakes i. With a
    // count of 3 and an invalid middle entry, the third moves to the second place and the count
    // becomes 2.
    int kept = 0;
    for (int i = 0; i < bytes[COUNT_BYTE]; ++i)
        if (const uint8_t t = bytes[FIRST_EXCLUDED_BYTE + i]; isPieceType(t))
            bytes[FIRST_EXCLUDED_BYTE + kept++] = t;
    bytes[COUNT_BYTE] = static_cast<uint8_t>(kept);
    for (int i = 0; i < GAME_OPTIONS_SIZE; ++i)
        if (bytes[i] != before.bytes[i])
            return true;
    return false;
}

int GameOptions::value(int row) const
{
    // Read through the row's range even before a record from outside was checked.
    if (!validRow(row))
        return 0;
    // A stored 9 in the breakable alliances row reads as 1. The byte itself is not corrected here.
    return bytes[row] <= OPTION_TABLE[row].highest ? bytes[row] : OPTION_TABLE[row].highest;
}

int GameOptions::excludedType(int index) const
{
    return index >= 0 && index < excludedCount() && index < MAX_EXCLUDED_TYPES ? bytes[FIRST_EXCLUDED_BYTE + index]
                                                                               : 0;
}

const char* GameOptions::optionName(int row) const
{
    return validRow(row) ? translateText(OPTION_TABLE[row].name) : "";
}

const char* GameOptions::valueName(int row) const
{
    const char* text = storedValue(*this, row);
    return validRow(row) && OPTION_TABLE[row].translatedValues ? translateText(text) : text;
}

void GameOptions::cycle(int row)
{
    if (!validRow(row))
        return;
    // Starting from value() means an out-of-range byte counts as the highest and wraps to 0. The
    // slots row goes 0, 1, 2, 0.
    const int next = value(row) + 1;
    bytes[row] = static_cast<uint8_t>(next > OPTION_TABLE[row].highest ? 0 : next);
}

bool GameOptions::isExcluded(int typeNum) const
{
    for (int i = 0; i < excludedCount() && i < MAX_EXCLUDED_TYPES; ++i)
        if (bytes[FIRST_EXCLUDED_BYTE + i] == typeNum)
            return true;
    return false;
}

bool GameOptions::exclude(int typeNum)
{
    if (!isPieceType(typeNum) || isExcluded(typeNum) || excludedCount() >= MAX_EXCLUDED_TYPES)
        return false;
    // The count is also the index of the first free place: with two types excluded the new one
    // goes to byte 10, then the count becomes 3.
    bytes[FIRST_EXCLUDED_BYTE + excludedCount()] = static_cast<uint8_t>(typeNum);
    ++bytes[COUNT_BYTE];
    return true;
}

bool GameOptions::include(int typeNum)
{
    // The count is capped so that the shift stays inside the record even if it was never checked.
    const int n = excludedCount() < MAX_EXCLUDED_TYPES ? excludedCount() : MAX_EXCLUDED_TYPES;
    for (int i = 0; i < n; ++i)
        if (bytes[FIRST_EXCLUDED_BYTE + i] == typeNum)
        {
            // Removing the second of four moves the third and fourth down one place. The old last
            // byte keeps its number but lies outside the new count.
            for (int j = i; j + 1 < n; ++j)
                bytes[FIRST_EXCLUDED_BYTE + j] = bytes[FIRST_EXCLUDED_BYTE + j + 1];
            bytes[COUNT_BYTE] = static_cast<uint8_t>(n - 1);
            return true;
        }
    return false;
}

void resetGameOptions()
{
    globalBattleOptions.setDefaults();
}

int energyPerGeyser()
{
    // The number is read from the option's text: index 1 is "2000" and gives 2000.
    return std::atoi(storedValue(globalBattleOptions, OPTION_GEYSER_ENERGY));
}

int killBonusPercent()
{
    // atoi stops at the percent sign, so "25%" gives 25.
    return std::atoi(storedValue(globalBattleOptions, OPTION_KILL_BONUS));
}

int geyserCountForGame()
{
    if (!inBattleMode)
        return 0;
    int n = 0;
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        if (getPlayer(id)->subId != INVALID_SUBSCRIBER_ID)
            ++n;
    // The total peaks at 36 for six players: two give 20 and eight give 32, so the share of each
    // player shrinks from 10 to 4.
    return (12 - n) * n;
}
