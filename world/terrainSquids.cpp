/// @file The terrain builder's squids and pictures: tile frames, the isle and fringe
/// squids with predictable sids, the normal and archipelago builds and the outline picture.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "core/options.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "units/mission.h"
#include "core/state.h"
#include "core/trace.h"
#include "display/ShapeTable.h"
#include "display/VFXDraw.h"
#include "world/ChunkMap.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/islandList.h"
#include "world/squidTable.h"
#include "world/terrainBuilder.h"

namespace
{
// The eight neighbours run clockwise from the cell above, so even indices are sides and odd ones
// corners. sideMasks picks its bits by these indices, so reordering the tables would change the
// frame letters.
constexpr int DX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int DY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Indexed by a four-bit mask: 0 (no like neighbour) gives P, 15 (all four) gives A, and 5 (above
// and below) gives J.
constexpr char MASK_LETTERS[] = "PNOILJFBMHKEGDCA";
constexpr int TERRAIN_POP_FLAGS = 0x2000061;
// Four patterns of 3 by 3 cells.
constexpr int INTERIOR_FRAMES = 36;
/// Re-picks of a fringe picture before the first clean candidate is taken.
constexpr int FRINGE_PICKS = 64;

int interiorPatterns[99];
bool patternsFilled = false;
bool patternSeeded = false;
uint32_t patternState = 0;

// A linear congruential step whose state wraps modulo 2^32. Bits 16 to 30 form the answer, so it
// lies in 0 .. 32767; from state 0 the first value is 38.
int nextPatternValue()
{
    patternState = patternState * 214013u + 2531011u;
    return static_cast<int>((patternState >> 16) & 0x7FFF);
}

void fillInteriorPatterns()
{
    if (patternsFilled)
        return;
    // Without a seed the clock decides, so runs started at different times may lay the interior
    // out differently.
    if (!patternSeeded)
        seedInteriorPatterns(static_cast<uint32_t>(std::time(nullptr)));
    for (int i = 0; i < 99; ++i)
    {
        // Adjacent entries must differ modulo 4, the part that selects one of the four patterns.
        // After a 10, a drawn 6 would repeat remainder 2 and becomes 7.
        interiorPatterns[i] = nextPatternValue();
        if (i > 0 && interiorPatterns[i] % 4 == interiorPatterns[i - 1] % 4)
            ++interiorPatterns[i];
    }
    patternsFilled = true;
}

int safeModulo(int value, int n)
{
    return n > 0 ? value % n : 0;
}
} // namespace

// Takes effect at the next fill. A table that is already filled stays as it is until
// resetInteriorPatterns is called.
void seedInteriorPatterns(uint32_t seed)
{
    patternState = seed;
    patternSeeded = true;
}

void resetInteriorPatterns()
{
    // The state and the seeded mark stay, so the next fill continues the number sequence unless a
    // new seed is set first.
    patternsFilled = false;
}

// Answers the side mask (above 1, right 2, below 4, left 8) and puts the corner mask in m2 (upper
// left 1, upper right 2, lower right 4, lower left 8). A bit is set where the neighbour has the
// same land class and island, as sameLand judges it.
int TerrainBuilder::sideMasks(int x, int y, int& m2) const
{
    int cls = landClass(code(x, y));
    int islandId = id(x, y);
    auto same = [&](int d) { return sameLand(x + DX[d], y + DY[d], cls, islandId); };
    int m1 = (same(0) ? 1 : 0) | (same(2) ? 2 : 0) | (same(4) ? 4 : 0) | (same(6) ? 8 : 0);
    m2 = (same(7) ? 1 : 0) | (same(1) ? 2 : 0) | (same(3) ? 4 : 0) | (same(5) ? 8 : 0);
    return m1;
}

int TerrainBuilder::frameForCell(int x, int y)
{
    uint8_t c = code(x, y);
    const RiftType* type = getType(codeType[c]);
    int m2 = 0;
    int k0 = MASK_LETTERS[sideMasks(x, y, m2)];
    // Valid only after the line before, whose sideMasks call fills m2.
    int k1 = MASK_LETTERS[m2];
    fillInteriorPatterns();
    int frame = -1;
    int firstJ = type->firstFrameOf['J' - 'A'];
    // A type without the full interior set after its first J frame picks like an edge.
    if (c == LAND && k0 == 'A' && k1 == 'A' && firstJ >= 0 && firstJ + INTERIOR_FRAMES < type->numFrames)
    {
        const int* P = interiorPatterns;
        // Each 3 by 3 block of cells shares one t, looked up by its block column and row. The
        // remainders keep the indices within 0 .. 98.
        int t = y / 3 + P[(P[(x / 3) % 99] + P[(y / 3) % 99]) % 99];
        // t % 4 chooses the pattern, y % 3 its row and x % 3 its column. With x = 7, y = 5 and t %
        // 4 = 2 the offset is (2 * 3 + 2) * 3 + 1 = 25, so the frame is firstJ + 26. The largest
        // is firstJ + 36, which the bound above requires to exist.
        frame = firstJ + 1 + ((t % 4) * 3 + y % 3) * 3 + x % 3;
    }
    else
        frame = type->pickFrame(k0, k1, -1);
    return frame < 0 ? 0 : frame;
}

// Answers a fringe frame without the avoided flags, or -1 when the letters have none; the caller
// then leaves the fringe out.
int TerrainBuilder::fringeFrame(int k0, int k1) const
{
    const RiftType* fringe = getType(fringeType);
    int h = fringe->pickFrame(k0, k1, -1);
    if (h < 0 || !(fringe->frameKeys[h].flags() & avoidFlags))
        return h;
    // The candidates share the letters of the first pick. Whether a clean one exists is
    // decided from the keys alone, so every peer makes the same fringes and sids.
    const FrameKey& picked = fringe->frameKeys[h];
    int clean = -1;
    for (int i = 0; i < fringe->numFrames && clean < 0; ++i)
    {
        const FrameKey& key = fringe->frameKeys[i];
        if (key.letter() == picked.letter() && key.second() == picked.second() && !(key.flags() & avoidFlags))
            clean = i;
    }
    if (clean < 0)
        return -1;
    // Further picks leave the choice among the clean frames to pickFrame. If 64 picks bring none,
    // the first clean frame found by the scan is used, so a fringe is still made.
    for (int pick = 0; pick < FRINGE_PICKS; ++pick)
    {
        h = fringe->pickFrame(k0, k1, -1);
        if (h >= 0 && !(fringe->frameKeys[h].flags() & avoidFlags))
            return h;
    }
    return clean;
}

// Answers 0 as soon as a squid can't be made; the squids placed before that stay on the board.
// Cells are visited row by row, and a fringe is created right after its isle squid, so this order
// decides the order of the sids.
int TerrainBuilder::createSquids()
{
    for (int y = tileY0; y < tileY1; ++y)
        for (int x = tileX0; x < tileX1; ++x)
        {
            uint8_t c = code(x, y);
            int typeNum = codeType[c];
            // Row and column 0 lie off the board: a squid there would be moved elsewhere.
            if (landClass(c) != LAND || typeNum == 0 || x == 0 || y == 0)
                continue;
            int f = frameForCell(x, y);
            // The signed cast turns an id byte of 255 into -1 before the comparison with
            // ISLAND_NONE.
            int islandId = static_cast<int8_t>(id(x, y));
            Squid* s = createSquid(typeNum, allocFlags);
            MainSquid* m = s ? s->asMainSquid() : nullptr;
            if (!m)
            {
                trace(19, "WARNING: terrain build stopped at tile (%d,%d): no predictable sid left\n", x, y);
                return 0;
            }
            m->setOwner(0);
            m->frame = static_cast<uint8_t>(f);
            m->popTo(static_cast<float>(x), static_cast<float>(y), TERRAIN_POP_FLAGS);
            const RiftType* type = getType(typeNum);
            if (type->genus & gISLAND)
            {
                // A cell without an island id takes that of its chunk, which is 16 cells wide and
                // high.
                if (islandId == ISLAND_NONE)
                    islandId = theChunkMap.getCellIslandId(x / 16, y / 16);
                m->setIslandId(islandId);
            }
            // frameForCell answers 0 when no frame matched, so the size test must come before the
            // key is read.
            if (f >= static_cast<int>(type->frameKeys.size()) || !(type->frameKeys[f].flags() & FRAME_FRINGE))
                continue;
            // A fringe below the last rows would hang off the board.
            if (y + 4 >= TERRAIN_SIZE)
                continue;
            int h = fringeFrame(type->frameKeys[f].letter(), type->frameKeys[f].second());
            if (h < 0)
                continue;
            if (!MX_ASSERT_TEXT(allocFlags != 0, "makePredictable"))
                continue;
            Squid* fs = createSquid(fringeType, allocFlags);
            MainSquid* fm = fs ? fs->asMainSquid() : nullptr;
            if (!fm)
            {
                trace(19, "WARNING: terrain build stopped at fringe (%d,%d): no predictable sid left\n", x, y);
                return 0;
            }
            fm->frame = static_cast<uint8_t>(h);
            // The fringe hangs four rows below its isle cell, hence the check of y + 4 above.
            fm->popTo(static_cast<float>(x), static_cast<float>(y + 4), TERRAIN_POP_FLAGS);
        }
    return 1;
}

int TerrainBuilder::finish()
{
    // Edges must be marked before the squids are made, because frameForCell gives the interior
    // patterns to plain LAND cells only. The loop afterwards turns the marks back into LAND, even
    // when createSquids stopped early.
    markEdges();
    int done = createSquids();
    for (int y = tileY0; y < tileY1; ++y)
        for (int x = tileX0; x < tileX1; ++x)
            if (code(x, y) == EDGE)
                setCell(x, y, LAND, id(x, y));
    return done;
}

// Expects the edges to be marked still, so it can't follow finish, which removes the marks.
// Fringes are drawn first and land second, so land covers fringe pixels that ran onto it.
TerrainImage TerrainBuilder::renderImage(int w, int h, RandomGenerator& g)
{
    TerrainImage image;
    if (w <= 0 || h <= 0)
        return image;
    // The memory comes from calloc, so it has to be released with free. Pixels that are neither
    // land nor fringe keep the value 0.
    image.pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(w) * h, 1));
    image.width = w;
    image.height = h;
    // Draws the first frame of a type into testBuffer; answers false without one.
    auto drawFirstFrame = [](int typeNum, int& fw, int& fh) {
        const RiftType* type = getType(typeNum);
        FrameHeader header;
        fw = fh = 0;
        if (!type->shapes || !type->getFrameHeader(0, header))
            return false;
        fw = header.w;
        fh = header.h;
        drawShapeToTestBuffer(type->shapes, 0, header.hx, header.hy, 0, 0x10000, 0x10000);
        return true;
    };
    auto texel = [](int col, int row, int fw, int fh) {
        // Repeats the picture with a period one less than its size: at a width of 33, column 40
        // reads column 8. The clamp then keeps the index inside the 200 by 200 buffer.
        col = safeModulo(col, fw - 1);
        row = safeModulo(row, fh - 1);
        return testBuffer[std::clamp(row, 0, 199) * 200 + std::clamp(col, 0, 199)];
    };
    int fw = 0, fh = 0;
    bool haveFringe = drawFirstFrame(fringeType, fw, fh);
    for (int x = 0; x < w; ++x)
        for (int y = h - 1; y >= 1; --y)
        {
            // An edge cell under land starts a strip of random length going down, cut off at the
            // bottom of the picture. One under another edge cell starts none, and one under
            // anything else gets a single flat pixel.
            if (code(x, y) != EDGE)
                continue;
            uint8_t above = code(x, y - 1);
            if (above == LAND)
            {
                int n = 3 + g.below(3);
                for (int k = 0; k < n && y + k < h; ++k)
                    image.pixels[(y + k) * w + x] = haveFringe ? texel(x, k + 1, fw, fh) : 120;
            }
            else if (above != EDGE)
                image.pixels[y * w + x] = 120;
        }
    // This overwrites the fringe picture in testBuffer, so the fringe pass must be finished by
    // now.
    bool haveIsle = drawFirstFrame(isleType, fw, fh);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (code(x, y) == LAND)
                image.pixels[y * w + x] = haveIsle ? texel(x, y, fw, fh) : 120;
    return image;
}

int isArchipelago()
{
    return ::archipelago && inBattleMode && !inMission && islandList.getTotal() == 1;
}

int buildTerrain(int player, int x0, int y0, int x1, int y1, const ChunkMap& map, int islandFilter)
{
    // Only the battle's own island (built for no player) scatters into an archipelago: in
    // a battle without a shared island the first home island built would otherwise lose
    // its ground to the scatter and its seat to the clearing.
    int a = isArchipelago() && player == INVALID_PLAYER_ID;
    auto owned = std::make_unique<TerrainBuilder>(player, islandFilter, x0, y0, x1, y1, map);
    TerrainBuilder& builder = *owned;
    if (!a)
    {
        builder.shapeIslands();
        return builder.finish();
    }
    const int M = archipelagoMargin;
    builder.archipelago = 1;
    builder.setBounds(x0 - M + 1, y0 - M + 1, x1 + M, y1 + M);
    builder.scatterSeeds((2 * M + 2) * (2 * M + 2) * 85 / 25);
    // The growth draws its numbers from the first seed, so an equal first seed gives an equal
    // random sequence.
    RandomGenerator g(builder.firstSeed() * 443);
    int area = (builder.chunkX1 - builder.chunkX0) * (builder.chunkY1 - builder.chunkY0) * 256;
    int n = 0;
    if (archipelagoPercent != 0)
        n = archipelagoPercent * area / 100;
    else
    {
        // Each bound is halved because two draws are added, which makes middling amounts likelier
        // than extremes. For an area of 2560 cells and 20 to 40 percent, lo is 256 and hi 512, so
        // n is around 512 to 1024.
        int lo = archipelagoMinPercent * area / 100 / 2;
        int hi = archipelagoMaxPercent * area / 100 / 2;
        n = g.range(lo, hi);
        n += g.range(lo, hi);
    }
    trace(29, "\nArchipelago Percentage: %d\n", area > 0 ? n * 100 / area : 0);
    builder.growRandom(0, builder.chunkX0, builder.chunkY0, builder.chunkX1, builder.chunkY1, n, g);
    // The seats of the slots that belong to a player (a subscriber id) stay clear.
    for (int p = FIRST_REAL_PLAYER; p <= LAST_REAL_PLAYER; ++p)
        if (getPlayer(p)->subId != INVALID_SUBSCRIBER_ID)
        {
            Terr seat;
            seat.setShape(7, 0);
            seat.flags = TERR_IN_USE;
            CellRect r = theChunkMap.getPlayerIslandRect(p, seat);
            builder.clearChunkRect(r.x0, r.y0, r.x1, r.y1);
        }
    // Smoothing and erosion work on the land as the clearing left it, and both must precede
    // finish, which turns the cells into squids.
    builder.smooth(1);
    builder.erodeAll();
    int done = builder.finish();
    archipelagoMade = 1;
    return done;
}

TerrainImage makeTerrainImage(int player, int x0, int y0, int x1, int y1, const ChunkMap& map,
                              int islandFilter)
{
    // Seeding by player number makes the ragged fringe repeatable for the same player and ground.
    RandomGenerator g(player * 4323);
    auto builder = std::make_unique<TerrainBuilder>(player, islandFilter, x0, y0, x1, y1, map);
    builder->shapeIslands();
    // Called directly instead of through finish: the picture needs the edge marks, and no squids
    // may be created for it.
    builder->markEdges();
    return builder->renderImage((x1 - x0) * 16, (y1 - y0) * 16, g);
}
