/// @file The terrain builder: island outlines grown from the chunk map with seeded
/// generators, then the isle and fringe squids made with predictable sids, so every peer
/// that builds the same chunk map gets the same squids at the same sids.
#pragma once

#include <cstdint>

#include "core/random.h"

class ChunkMap;

inline constexpr int TERRAIN_SIZE = 256;

/// Land share of an archipelago, in percent, and how many chunks it reaches beyond the
/// battle island's rectangle.
extern int archipelagoMinPercent;
extern int archipelagoMaxPercent;
extern int archipelagoPercent; ///< 0 until the game server drew it
extern int archipelagoMargin;
extern int archipelagoMade; ///< set when an archipelago was built; the game reset clears it

/// The picture of an outline: one byte per tile, row by row; the caller owns the pixels.
struct TerrainImage
{
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

/// Seeds the generator whose values pick the interior tile patterns (the clock is used
/// when nothing seeds it before the first build).
void seedInteriorPatterns(uint32_t seed);
/// Drops the interior patterns so the next build fills them again.
void resetInteriorPatterns();

/// Land tiles a chunk may still grow: draw (0..29) + 50 percent less the share of its 256
/// tiles already filled (whole percent, toward zero), at least 20 percent, as tiles.
int chunkLandBudget(int draw, int filled);

class TerrainBuilder
{
public:
    TerrainBuilder(int player, int islandFilter, int x0, int y0, int x1, int y1, const ChunkMap& map);

    static constexpr uint8_t EMPTY = '.';
    static constexpr uint8_t LAND = 'x';
    static constexpr uint8_t EDGE = '=';

    /// Chunk bounds, clamped to the board's 16 x 16 chunks; tile bounds are 16 times them.
    void setBounds(int x0, int y0, int x1, int y1);
    /// Writes a tile; a tile off the grid changes nothing.
    void setCell(int x, int y, uint8_t code, int id);
    /// Sets a tile inside the tile bounds (upper bounds included) whose code differs and,
    /// unless on the archipelago path, whose chunk-map island is id.
    int trySetCell(int x, int y, uint8_t code, int id);
    /// Sets every tile of the rectangle whose code differs; answers how many changed.
    int fillRect(int x0, int y0, int x1, int y1, uint8_t code, int id);
    /// Grows land of one id from existing land inside the chunk rectangle.
    void growRandom(int id, int cx0, int cy0, int cx1, int cy1, int count, RandomGenerator& rng);
    void growChunk(int id, int cx, int cy, int count, RandomGenerator& rng)
    {
        growRandom(id, cx, cy, cx + 1, cy + 1, count, rng);
    }
    void shapeIslands();
    void scatterAll(const int (&budget)[16][16], int (&counters)[99]);
    void smooth(int passes);
    void fillGap(int x, int y);
    int erodeCell(int x, int y, int limit);
    void erodeAll();
    void markEdges();
    /// Frame of the isle squid of a land tile.
    int frameForCell(int x, int y);
    /// Makes the squids; answers 0 when the predictable sids ran out (the build stops).
    int createSquids();
    /// Edges, squids, then edges back to land; answers createSquids' result.
    int finish();
    int firstSeed() const;
    void scatterSeeds(int n);
    void clearChunkRect(int cx0, int cy0, int cx1, int cy1);
    /// The outline picture of w x h tiles from (0, 0).
    TerrainImage renderImage(int w, int h, RandomGenerator& g);

    uint8_t code(int x, int y) const;
    int id(int x, int y) const;
    /// Whether (x, y) is land of that class and id inside the bounds (upper included).
    bool sameLand(int x, int y, int cls, int islandId) const;

    int player;
    int allocFlags = 1;
    int avoidFlags = 0;
    int islandFilter;
    int archipelago = 0;
    int chunkX0 = 0, chunkY0 = 0, chunkX1 = 0, chunkY1 = 0;
    int tileX0 = 0, tileY0 = 0, tileX1 = 0, tileY1 = 0;

private:
    bool inCellBounds(int x, int y) const;
    int landClass(uint8_t c) const { return landClasses[c]; }
    int sideMasks(int x, int y, int& m2) const;
    int fringeFrame(int k0, int k1) const;

    const ChunkMap& map;
    uint8_t cells[TERRAIN_SIZE * TERRAIN_SIZE];
    uint8_t ids[TERRAIN_SIZE * TERRAIN_SIZE];
    int32_t codeType[256] = {};
    int32_t landClasses[256] = {};
};

/// 1 when the option archipelago is set in a battle outside a mission with exactly one island.
int isArchipelago();
/// Builds the ground squids of a chunk rectangle; answers 0 when the predictable sids ran
/// out before the end (traced).
int buildTerrain(int player, int x0, int y0, int x1, int y1, const ChunkMap& map, int islandFilter);
/// The outline picture of the chunk rectangle, (x1 - x0) x 16 by (y1 - y0) x 16 pixels.
TerrainImage makeTerrainImage(int player, int x0, int y0, int x1, int y1, const ChunkMap& map,
                              int islandFilter);
