/// @file Player colours: the colour slot of each player, the translation rows that
/// repaint a piece in its owner's colours, and the nine general translation tables.
#pragma once

#include <cstdint>

/// The player-colour range of the pictures (and the cloud range of the sky).
inline constexpr int PLAYER_COLOR_LOW = 228;
inline constexpr int PLAYER_COLOR_HIGH = 245;
inline constexpr int NUM_COLOR_SLOTS = 9;

/// True for 229..245 (228 is not a ramp index).
inline bool isRampIndex(int i)
{
    return i >= 229 && i <= 245;
}

/// The colour slot (0..8) of each player id 0..8.
extern int colorSlots[NUM_COLOR_SLOTS];
/// Palette index of the selection marks of each colour slot.
extern const uint8_t selectionColors[NUM_COLOR_SLOTS];
/// Eight palette indices per colour slot 1..8, entry 0 the slot's main colour.
extern const uint8_t slotRamps[NUM_COLOR_SLOTS][8];

/// Whether a palette entry shows a player: it is in a slot's ramp or a selection colour.
bool isPlayerColorIndex(int index);

/// Nine rows of 256 bytes: row 0 the identity, row s the translation for colour slot s.
struct PlayerColorBlock
{
    uint8_t rows[NUM_COLOR_SLOTS][256];
};
/// The block of a type number, or null when the type is drawn in its own colours.
const PlayerColorBlock* playerColorTables(int typeNum);
/// The translation row for an owner's colour slot, or null when the type has no
/// tables or the owner is 0.
const uint8_t* ownerColorRow(int typeNum, int owner);

extern bool tablesBuilt;
/// Whether islands show their owner by a banner (1) instead of by colour (0).
extern int bannerMode;

extern uint8_t redBoostTable[256];
extern uint8_t shadowTable[256];
extern uint8_t abstractTable[256];
extern uint8_t ghostTable[256];
extern uint8_t identityTable[256];
extern uint8_t blackTable[256];
extern uint8_t redTable[256];
extern uint8_t brightTable[256];
extern uint8_t darkTable[256];

// The tables the interface draws pictures through, by what they do to a picture: the
// colour one and a half times as bright, at 60 %, every colour black (a drop shadow),
// and the red made 2.1 times as strong.
inline const uint8_t* const BRIGHTENING_TABLE = ghostTable;
inline const uint8_t* const DARKENING_TABLE = shadowTable;
inline const uint8_t* const DROP_SHADOW_TABLE = blackTable;
inline const uint8_t* const HIGHLIGHT_TABLE = redBoostTable;
/// The shade of pictures in styled text: each colour to the entry nearest 60 % of it,
/// which is what the darkening table holds.
inline const uint8_t* const SHADE_TABLE = shadowTable;

/// The colour data file: the nine tables in the order above, no header.
inline constexpr const char* COLOR_DATA_FILE = "!color.dat";
inline constexpr int COLOR_DATA_SIZE = 9 * 256;

/// Player n gets slot n.
void resetPlayerColorSlots();
/// Records the slot (0..8) and re-frames the island tiles of every owner; an id or
/// slot outside 0..8 is reported and changes nothing.
void setPlayerColorSlot(int player, int slot);
/// Banners on: isle and island lose their tables; off: they are re-tinted by
/// lightness. Nothing before the tables are built or when the mode is unchanged.
void setBannerMode(int on);

/// A fresh block (every row the identity) for the type, replacing any old one.
PlayerColorBlock* newPlayerTables(int typeNum);
void freePlayerTables(int typeNum);
/// Rows for the range 228..245: 228..237 the slot's main colour, 238..245 its ramp.
void makeRampTables(int typeNum);
/// Rows in which each listed index (the list ends with 255) takes the slot ramp entry
/// whose lightness is nearest its own plus offset.
void remapByLightness(int typeNum, double offset, const uint8_t* list);
/// The player colour rows of every type that has them.
void buildPlayerTables();

/// Computes the nine general tables from colorInfoTable and colorRed; answers 1.
int buildColorTables();
/// The "init renderer" step: the player tables, then the general tables from the
/// colour data file, computed and written again when it is missing or damaged.
void initColorTables();
/// Reads the nine tables from the colour data file; false (tables untouched) when it
/// is missing or not exactly COLOR_DATA_SIZE bytes.
bool readColorData();
/// Writes the nine tables to the colour data file; answers success.
bool writeColorData();
