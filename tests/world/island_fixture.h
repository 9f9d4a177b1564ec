/// @file Boards of isle and bridge squids for the island, graph, path and placement
/// tests: types with one frame per orientation letter, and squids laid by letter.
#pragma once

#include "squid_fixture.h"

#include "core/random.h"
#include "world/ChunkMap.h"
#include "world/frameLookup.h"
#include "world/islandList.h"
#include "world/terrainBuilder.h"
#include "core/state.h"
#include "units/mission.h"

#include <string>
#include <vector>

namespace islandtest
{

using squidtest::defineType;

constexpr int tIsle = isleType;
constexpr int tBridge = bridgeType;

/// Gives the type sixteen frames, frame i keyed with letter 'A' + i and the second
/// letter (the corners; 'P' none).
inline void giveLetterFrames(int typeNum, uint8_t flags = 0, char second = 'P')
{
    RiftType* t = getType(typeNum);
    t->frameKeys.clear();
    for (int i = 0; i < 16; ++i)
    {
        FrameKey k;
        k.k[0] = static_cast<uint8_t>('A' + i);
        k.k[1] = static_cast<uint8_t>(second);
        k.k[2] = 1;
        k.k[3] = flags;
        t->frameKeys.push_back(k);
    }
    t->numFrames = 16;
    t->defaultFrame = 'P' - 'A';
    t->buildOrientationTables();
}

class IslandBoardTest : public squidtest::SquidTest
{
protected:
    void SetUp() override
    {
        squidtest::SquidTest::SetUp();
        defineType(tIsle, gISLAND, TYPE_FLAG_SURFACE, 1, 1);
        defineType(tBridge, gBRIDGE, TYPE_FLAG_SURFACE, 1, 1);
        giveLetterFrames(tIsle);
        giveLetterFrames(tBridge);
        islandList.clear();
        theChunkMap = ChunkMap();
        archipelagoMade = 0;
        inEditMode = 0;
        inSingle = 0;
        inMission = 0;
    }

    void TearDown() override
    {
        inEditMode = 0;
        inSingle = 0;
        inMission = 0;
        squidtest::SquidTest::TearDown();
    }

    /// A squid of the type on tile (x, y) showing the letter's frame; island pieces get
    /// island id `islandId` after the pop.
    MainSquid* lay(int typeNum, int x, int y, char letter, int islandId = 0, int allocFlags = allocPREDICTABLE)
    {
        MainSquid* m = make(typeNum, allocFlags);
        if (!m)
            return nullptr;
        m->frame = static_cast<uint8_t>(letter - 'A');
        m->popTo(static_cast<float>(x), static_cast<float>(y), popFlags);
        m->setIslandId(islandId);
        return m;
    }

    /// Lays rows of letters from (x0, y0): '.' leaves a tile empty, an upper-case letter
    /// lays an isle, a lower-case one a bridge of that letter.
    void layRows(int x0, int y0, const std::vector<std::string>& rows)
    {
        for (int j = 0; j < static_cast<int>(rows.size()); ++j)
            for (int i = 0; i < static_cast<int>(rows[j].size()); ++i)
            {
                char c = rows[j][i];
                if (c >= 'A' && c <= 'P')
                    lay(tIsle, x0 + i, y0 + j, c);
                else if (c >= 'a' && c <= 'p')
                    lay(tBridge, x0 + i, y0 + j, static_cast<char>(c - 'a' + 'A'));
            }
    }

    /// Lays a one-tile-wide run of squids through the tiles in order, each keyed with
    /// the sides toward its predecessor and successor.
    void layPath(int typeNum, const std::vector<std::pair<int, int>>& tiles)
    {
        std::vector<int> sides(tiles.size(), 0);
        for (size_t k = 0; k + 1 < tiles.size(); ++k)
        {
            const int ddx = tiles[k + 1].first - tiles[k].first, ddy = tiles[k + 1].second - tiles[k].second;
            const int toward = ddx > 0 ? 2 : ddx < 0 ? 8 : ddy > 0 ? 4 : 1;
            sides[k] |= toward;
            sides[k + 1] |= ((toward << 2) | (toward >> 2)) & 15;
        }
        for (size_t k = 0; k < tiles.size(); ++k)
            lay(typeNum, tiles[k].first, tiles[k].second, sidesLetter(sides[k]));
    }

    /// Pop flags of `lay` (0: a first pop, which joins the graphs).
    int popFlags = 0;
};

/// A random letter, weighted toward the open ones so that groups form.
inline char randomLetter(RandomGenerator& rng)
{
    static const char letters[] = "AAAABCDEFGHIJKLMNOP";
    return letters[rng.range(0, static_cast<int>(sizeof(letters)) - 1)];
}

} // namespace islandtest
