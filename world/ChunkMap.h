/// @file The chunk map: which island and which territory piece stands on each 16 x 16
/// tile cell of the board, the territory record, and the players' battle seats.
#pragma once

#include <cstdint>

#include "world/BoardCoord.h"

inline constexpr int ISLAND_NONE = 127;
inline constexpr int CHUNK_MAP_MAX = 16;
inline constexpr int CHUNK_SIZE_IN_TILES = 16;

/// Flag bits of `Terr::flags` (byte 1) as the island builder reads them.
inline constexpr uint8_t TERR_IN_USE = 0x1;
inline constexpr uint8_t TERR_SKIPPED = 0x2;
inline constexpr uint8_t TERR_HOME = 0x4;
inline constexpr uint8_t TERR_FINISHED = 0x8;
/// The same bits as the fort's territory list uses them: the player's own territory,
/// one taken into a battle or the challenge world, and the mark a new tag clears.
inline constexpr uint8_t TERR_OWN = 0x2;
inline constexpr uint8_t TERR_AWAY = 0x4;
inline constexpr uint8_t TERR_FRESH = 0x8;

/// A cell rectangle x0, y0, x1, y1 (x1 and y1 exclusive).
struct CellRect
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const CellRect& o) const = default;
};

/// The 6-byte territory record: the fort's territory list in templates, the chunk map's
/// cells, the battle's territory and the packets that carry one.
struct Terr
{
    uint8_t shapeBits = 0;   ///< bits 0-5 the puzzle-piece shape, 6-7 quarter turns
    uint8_t flags = 0;       ///< TERR_... bits 0-3, a further field in bits 4-7
    uint8_t chunkCoords = 0; ///< bits 0-3 xChunkCoord, bits 4-7 yChunkCoord
    uint8_t tag[3] = {};     ///< byte 3 is the seed of the island's random growth

    int shape() const { return shapeBits & 0x3F; }
    int quarterTurns() const { return shapeBits >> 6; }
    void setShape(int shape, int quarterTurns)
    {
        shapeBits = static_cast<uint8_t>((shape & 0x3F) | ((quarterTurns & 3) << 6));
    }
    int xChunkCoord() const { return chunkCoords & 0xF; }
    int yChunkCoord() const { return chunkCoords >> 4; }
    void setChunkCoords(int x, int y) { chunkCoords = static_cast<uint8_t>((x & 0xF) | ((y & 0xF) << 4)); }
    /// Byte 3: the random tag, which seeds the island's random growth.
    int seed() const { return tag[0]; }
    bool isInUse() const { return flags & TERR_IN_USE; }
    bool isHome() const { return flags & TERR_HOME; }
    bool isOwn() const { return flags & TERR_OWN; }
    bool isAway() const { return flags & TERR_AWAY; }
    void setFlag(uint8_t bit, bool on) { flags = static_cast<uint8_t>(on ? flags | bit : flags & ~bit); }

    /// Width and height in cells of the shape under its rotation.
    void getExtent(int& width, int& height) const;
    /// Number of non-empty cells of the shape.
    int countCells() const;

    /// The default battle territory of single-player play: shape 4 unturned, no centre
    /// island, byte 3 130; every other bit stays.
    Terr& setSinglePlayerDefault()
    {
        setShape(4, 0);
        flags = static_cast<uint8_t>(flags & ~TERR_IN_USE);
        tag[0] = 130;
        return *this;
    }

    bool operator==(const Terr& o) const = default;
};
static_assert(sizeof(Terr) == 6);

/// One cell of the chunk map.
struct ChunkMapCell
{
    uint8_t islandId = ISLAND_NONE;
    uint8_t letter = 0; ///< orientation letter of the territory piece's frame here
    Terr terr;
    int32_t cellNumber = 0; ///< 0 for the piece's first cell in decoding order
};

class ChunkMap
{
public:
    ChunkMap(int width = CHUNK_MAP_MAX, int height = CHUNK_MAP_MAX);

    /// Every cell reset: island id 127, everything else 0.
    void clear();

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    bool isValid() const { return valid; }
    void setValid(bool on) { valid = on; }

    /// The cell, with x clamped to 0..width-1 and y to 0..height-1.
    ChunkMapCell& getCell(int x, int y);
    const ChunkMapCell& getCell(int x, int y) const;
    int getCellIslandId(int x, int y) const { return getCell(x, y).islandId; }
    bool isCellUsed(int x, int y) const { return getCellIslandId(x, y) != ISLAND_NONE; }
    /// Whether the cell's piece continues toward octant direction (0 up, clockwise).
    bool cellOpensToward(int x, int y, int direction) const;

    /// The cell rectangle of every cell holding the id; (0, 0, 0, 0) when none does.
    CellRect getIslandBounds(int islandId) const;
    /// The territory record of the first cell holding the id (row by row); all zero when none.
    Terr getIslandInfo(int islandId) const;
    /// Every cell holding the id takes the record; the meta display is told.
    void setIslandInfo(int islandId, const Terr& terr);

    /// The player's island block: from the piece's chunk coordinates in a mission, else
    /// the 2 x 2 block of the player's battle seat.
    CellRect getPlayerIslandRect(int playerId, const Terr& terr) const;

private:
    bool valid = false;
    int width = CHUNK_MAP_MAX;
    int height = CHUNK_MAP_MAX;
    ChunkMapCell cells[CHUNK_MAP_MAX * CHUNK_MAP_MAX]; ///< column by column: x * 16 + y
};

/// The board's chunk map (16 x 16 cells).
extern ChunkMap theChunkMap;

/// Battle seat of players 1..8 (index 0 unused).
inline constexpr int BATTLE_SEAT[9] = {0, 4, 0, 6, 2, 7, 3, 5, 1};

/// (1, 1, 15, 15).
CellRect wholeMapRect();
/// (6, 6) plus the extent of the territory's shape.
CellRect fortTerritoryRect(const Terr& terr);
/// The 2 x 2 cell block of a battle seat 0..7.
CellRect battleSeatRect(int seat);
