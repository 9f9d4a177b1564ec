/// @file A fresh squid table, board indexes and a small set of test types for the squid
/// tests, with a brute-force check of the grids and the hash.
#pragma once

#include "core/mxassert.h"
#include "core/state.h"
#include "net/Player.h"
#include "world/MainSquid.h"
#include "world/RiftTypeTable.h"
#include "world/SquidHash.h"
#include "world/forms.h"
#include "world/spot.h"
#include "world/squidTable.h"
#include "world/typeCounts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace squidtest
{

/// Frame extents by (type, frame); frames not listed measure 1 x 1 tile.
inline std::map<std::pair<int, int>, std::pair<float, float>>& extents()
{
    static std::map<std::pair<int, int>, std::pair<float, float>> table;
    return table;
}

inline bool testExtent(const RiftType& type, int frame, float& w, float& h)
{
    auto it = extents().find({type.getTypeNum(), frame});
    w = it == extents().end() ? 1.0f : it->second.first;
    h = it == extents().end() ? 1.0f : it->second.second;
    return true;
}

inline void defineType(int typeNum, uint32_t genus, uint32_t typeFlags, int footX, int footY)
{
    RiftType* t = getType(typeNum);
    t->genus = genus;
    t->typeFlags = typeFlags;
    t->footX = footX;
    t->footY = footY;
}

/// Type numbers the tests use, with the shapes they are given.
constexpr int tIsle = islandType;         ///< 1 x 1 island piece, surface
constexpr int tBridge = bridgeType;       ///< 1 x 1 bridge piece, surface
constexpr int tResidence = residenceType; ///< 3 x 3 structure
constexpr int tDais = daisType;           ///< 3 x 5 structure with an open approach
constexpr int tFactory = sunFactoryType;  ///< 8 x 8 structure
constexpr int tDude = dudeType;           ///< 1 x 1 unit: no spot bits
constexpr int tBlocker = sunBlockerType;  ///< 2 x 2 drop and shot blocking, not a structure

class SquidTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Ranks, alliances and flags that earlier tests gave the players change damage.
        for (int id = 0; id < MAX_PLAYERS; ++id)
            *getPlayer(id) = Player{};
        setMyPlayerId(1, 1);
        resetTypeTable();
        defineType(tIsle, gISLAND, TYPE_FLAG_SURFACE, 1, 1);
        defineType(tBridge, gBRIDGE, TYPE_FLAG_SURFACE, 1, 1);
        defineType(tResidence, gRESIDENCE, TYPE_FLAG_HAS_HIT_POINTS, 3, 3);
        defineType(tDais, gDAIS, 0, 3, 5);
        defineType(tFactory, gFACTORY, 0, 8, 8);
        defineType(tDude, gGUY, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
        defineType(tBlocker, gDROP_BLOCKING | gSHOT_BLOCKING, 0, 2, 2);
        getType(tResidence)->maxHitPoints = 100;
        getType(tDude)->maxHitPoints = 20;
        getType(tResidence)->group = grMISC;
        getType(tDude)->group = grWALKER;
        extents().clear();
        savedExtent = frameTileExtent;
        frameTileExtent = testExtent;
        server = 1;
        boss = 1;
        inMetamapMode = 0;
        inBattleMode = 0;
        inFortMode = 0;
        inEditMode = 0;
        inSingle = 0;
        initSquids(NUM_SQUIDS);
        SquidHash::init();
        Spot::init();
        clearTypeCounts();
        excludeAllTypes(1);
        reportsAtStart = assertReportCount;
    }

    void TearDown() override
    {
        frameTileExtent = savedExtent;
        server = 0;
        boss = 0;
    }

    int reports() const { return assertReportCount - reportsAtStart; }

    MainSquid* make(int typeNum, int allocFlags = allocSERVER)
    {
        Squid* s = createSquid(typeNum, allocFlags);
        return s ? s->asMainSquid() : nullptr;
    }

    MainSquid* popNew(int typeNum, float x, float y, int allocFlags = allocSERVER)
    {
        MainSquid* m = make(typeNum, allocFlags);
        if (m)
            m->popTo(x, y, 0);
        return m;
    }

    bool (*savedExtent)(const RiftType&, int, float&, float&) = nullptr;
    int reportsAtStart = 0;
};

/// The squids that are in the world: valid, not free, not void, world class, not contained.
/// Frames keyed by every letter and variant 0..10, with the second letter 'P' (enough
/// for the canon decoder to find a frame for every cell of a puzzle piece).
inline void giveAllFrames(int typeNum)
{
    RiftType& t = *getType(typeNum);
    t.frameKeys.clear();
    for (int letter = 'A'; letter <= 'P'; ++letter)
        for (int variant = 0; variant <= 10; ++variant)
        {
            FrameKey k;
            k.k[0] = static_cast<uint8_t>(letter);
            k.k[1] = 'P';
            k.k[2] = static_cast<uint8_t>(variant);
            t.frameKeys.push_back(k);
        }
    t.numFrames = static_cast<int>(t.frameKeys.size());
}

inline std::vector<MainSquid*> squidsInWorld()
{
    std::vector<MainSquid*> out;
    for (int sid = 1; sid < numSquids; ++sid)
    {
        MainSquid* m = getMainSquid(sid);
        if (m && !m->isFree() && !m->isVoid() && !m->isContained() && !m->isForm())
            out.push_back(m);
    }
    return out;
}

/// Checks the hash against a recount: every squid in the world sits in exactly one
/// chain, the one of its cell at its level, and the chains hold nothing else. Checks
/// the spot grid against the OR of the footprints (valid when footprints that touch
/// the spot grid do not overlap).
inline ::testing::AssertionResult indexesMatchRecount(bool checkSpots = true)
{
    std::vector<int> chainOf(numSquids, -1);
    for (int level = 0; level < HASH_LEVEL_COUNT; ++level)
    {
        int n = SquidHash::cellsPerRow(level);
        for (int cy = 0; cy < n; ++cy)
            for (int cx = 0; cx < n; ++cx)
            {
                int steps = 0;
                for (int s = SquidHash::getCell(cx, cy, level); s != 0; s = getSquid(s)->next)
                {
                    if (++steps > numSquids)
                        return ::testing::AssertionFailure() << "chain loops at level " << level;
                    if (chainOf[s] != -1)
                        return ::testing::AssertionFailure() << "sid " << s << " in two chains";
                    chainOf[s] = (level << 16) | (cy * n + cx);
                }
            }
    }
    std::vector<uint8_t> spots(65536, 0);
    for (MainSquid* m : squidsInWorld())
    {
        int sid = m->getSid();
        int level = m->hashLevel;
        int size = SquidHash::cellSize(level);
        int n = SquidHash::cellsPerRow(level);
        int expected = (level << 16) | ((static_cast<int>(m->y) / size) * n + static_cast<int>(m->x) / size);
        if (chainOf[sid] != expected)
            return ::testing::AssertionFailure() << "sid " << sid << " not in the chain of its cell";
        chainOf[sid] = -2;
        if (m->touchesSpotGrid())
        {
            FootTiles f = m->getFootTiles();
            for (int b = std::max(0, f.r0); b <= std::min(255, f.r1); ++b)
                for (int a = std::max(0, f.c0); a <= std::min(255, f.c1); ++a)
                    spots[b * 256 + a] |= m->spotBitsAt(f, a, b);
        }
    }
    for (int sid = 0; sid < numSquids; ++sid)
        if (chainOf[sid] >= 0)
            return ::testing::AssertionFailure() << "sid " << sid << " chained but not in the world";
    if (checkSpots)
        for (int i = 0; i < 65536; ++i)
            if (Spot::grid[i] != spots[i])
                return ::testing::AssertionFailure()
                       << "spot (" << i % 256 << "," << i / 256 << ") is " << int(Spot::grid[i]) << ", recount "
                       << int(spots[i]);
    return ::testing::AssertionSuccess();
}

} // namespace squidtest
