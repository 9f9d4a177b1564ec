/// @file The connection finder around a piece, by area search and by the border walk of
/// the sid grid, with its flags, and the connection count of a bridge piece.
#include "squid_fixture.h"

#include "core/IntList.h"
#include "world/CanonDecoder.h"
#include "world/connection.h"

#include <algorithm>

using namespace squidtest;

namespace
{

/// Frames of the test types: 0 keyed J (north and south), 1 keyed K (east and west),
/// 2 keyed A (every side); second letters 'P', variant 1 (as the bridge canons name them).
void giveJKAFrames(int typeNum)
{
    RiftType& t = *getType(typeNum);
    t.frameKeys.clear();
    for (char letter : {'J', 'K', 'A'})
    {
        FrameKey k;
        k.k[0] = static_cast<uint8_t>(letter);
        k.k[1] = 'P';
        k.k[2] = 1;
        t.frameKeys.push_back(k);
    }
    t.numFrames = 3;
}

constexpr int FRAME_J = 0, frameK = 1, frameA = 2;

class ConnectionTest : public SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        giveJKAFrames(tBridge);
        giveJKAFrames(tIsle);
    }

    MainSquid* piece(int typeNum, float x, float y, int frame, int allocFlags = allocSERVER)
    {
        MainSquid* m = make(typeNum, allocFlags);
        m->frame = static_cast<uint8_t>(frame);
        m->popTo(x, y, pfDONT_TRANSMIT);
        return m;
    }

    static std::vector<int> found(ConnectionFinder& f, int first)
    {
        std::vector<int> out;
        for (int ok = first; ok; ok = f.next())
            out.push_back(f.current);
        std::sort(out.begin(), out.end());
        return out;
    }

    std::vector<int> around(int sid, int flags)
    {
        ConnectionFinder f;
        return found(f, f.initForSquid(sid, flags));
    }
};

TEST_F(ConnectionTest, APieceFindsTheNeighboursItJoinsAcrossASide)
{
    // A north-south bridge with a neighbour on each side and one on a corner.
    MainSquid* bridge = piece(tBridge, 20.5f, 20.5f, FRAME_J);
    const int north = piece(tIsle, 20.5f, 19.5f, frameA)->getSid();
    const int south = piece(tBridge, 20.5f, 21.5f, FRAME_J)->getSid();
    const int east = piece(tIsle, 21.5f, 20.5f, frameA)->getSid();
    const int west = piece(tBridge, 19.5f, 20.5f, frameK)->getSid();
    piece(tIsle, 21.5f, 21.5f, frameA); // a corner never touches a side
    const int dude = piece(tDude, 20.5f, 19.5f, 0)->getSid(); // not a surface
    MainSquid* ghost = piece(tBridge, 20.5f, 18.5f, FRAME_J);   // not adjacent
    (void)ghost;

    struct Case
    {
        const char* name;
        int flags;
        std::vector<int> sids;
    };
    const std::vector<int> joined = {north, south};
    const std::vector<int> sides = {north, south, east, west};
    std::vector<int> sidesAndDude = sides;
    sidesAndDude.push_back(dude);
    std::sort(sidesAndDude.begin(), sidesAndDude.end());
    const Case cases[] = {
        {"area search", 0, joined},
        {"border walk", cfBORDER_WALK, joined},
        {"without the connection test", cfNO_CONNECTION_TEST, sides},
        {"border walk without the connection test", cfNO_CONNECTION_TEST | cfBORDER_WALK, sides},
        {"any squid, no connection test", cfNO_CONNECTION_TEST | cfANY_SQUID, sidesAndDude},
        {"the sid grid knows only island and bridge pieces", cfNO_CONNECTION_TEST | cfANY_SQUID | cfBORDER_WALK, sides},
    };
    for (const Case& c : cases)
        EXPECT_EQ(around(bridge->getSid(), c.flags), c.sids) << c.name;

    // The same piece described by its type at the point, or by a canon cell.
    ConnectionFinder byType;
    EXPECT_EQ(found(byType, byType.initForType(BoardCoord(20.5f, 20.5f), 0, tBridge, FRAME_J, 0)), joined);
    bridge->depop(0);
    CanonDecoder cd(tBridge, 0, 0, 20.5f, 20.5f, false); // canon 0: one cell keyed J
    ASSERT_TRUE(cd.isValid());
    ConnectionFinder byCanon;
    const int hits = byCanon.initForCanon(cd, cfNO_CONNECTION_TEST);
    EXPECT_EQ(found(byCanon, hits), sides);
    EXPECT_EQ(reports(), 0);
}

TEST_F(ConnectionTest, AbstractDeadAndStructureInteriorsAreLeftOut)
{
    MainSquid* bridge = piece(tBridge, 20.5f, 20.5f, FRAME_J);
    MainSquid* north = piece(tIsle, 20.5f, 19.5f, frameA);
    north->stateFlags |= sfABSTRACT;
    const int south = piece(tIsle, 20.5f, 21.5f, frameA)->getSid();
    EXPECT_EQ(around(bridge->getSid(), cfSKIP_ABSTRACT), std::vector<int>{south});
    EXPECT_EQ(around(bridge->getSid(), 0), (std::vector<int>{north->getSid(), south}));

    // A dais leaves its approach open: its interior bit sits on (59, 69) only among
    // these tiles, so a squid whose tile rounded up is (59, 69) is left out, one at
    // the transposed tile (69, 59) is not.
    piece(tDais, 60.5f, 70.5f, 0);
    ASSERT_TRUE(Spot::get(59, 69) & spotSTRUCTURE_INNER);
    ASSERT_FALSE(Spot::get(69, 59) & spotSTRUCTURE_INNER);
    MainSquid* top = piece(tBridge, 58.5f, 67.5f, FRAME_J);
    piece(tIsle, 58.5f, 68.5f, frameA);
    EXPECT_EQ(around(top->getSid(), 0), std::vector<int>{});
    MainSquid* across = piece(tBridge, 68.5f, 57.5f, FRAME_J);
    const int open = piece(tIsle, 68.5f, 58.5f, frameA)->getSid();
    EXPECT_EQ(around(across->getSid(), 0), std::vector<int>{open});
    EXPECT_EQ(reports(), 0);
}

TEST_F(ConnectionTest, APieceWhoseTilesAreAllStructureInteriorFindsNothing)
{
    piece(tResidence, 41.5f, 41.5f, 0); // interior tile (40, 40)
    ASSERT_TRUE(Spot::get(40, 40) & spotSTRUCTURE_INNER);
    piece(tIsle, 40.5f, 39.5f, frameA);
    piece(tIsle, 40.5f, 41.5f, frameA);
    for (int flags : {0, cfBORDER_WALK, cfNO_CONNECTION_TEST | cfANY_SQUID})
    {
        ConnectionFinder f;
        EXPECT_EQ(f.initForType(BoardCoord(40.5f, 40.5f), 0, tBridge, FRAME_J, flags), 0) << flags;
        EXPECT_EQ(f.current, 0);
        EXPECT_EQ(f.next(), 0);
    }
}

TEST_F(ConnectionTest, ABridgeCountsItsConnectionsOnce)
{
    defineType(tBridge, gBRIDGE, TYPE_FLAG_SURFACE, 1, 1);
    MainSquid* bridge = piece(tBridge, 30.5f, 30.5f, frameA);
    std::vector<int> expected;
    for (auto [x, y] : {std::pair{30.5f, 29.5f}, {31.5f, 30.5f}, {30.5f, 31.5f}, {29.5f, 30.5f}})
        expected.push_back(piece(tIsle, x, y, frameA)->getSid());
    // A second squid popped on a tile hides the first from the sid grid.
    expected.back() = piece(tIsle, 29.5f, 30.5f, frameA)->getSid();
    std::sort(expected.begin(), expected.end());

    IntList list(3);
    EXPECT_EQ(countBridgeConnections(bridge->getSid(), &list), 4);
    EXPECT_EQ(list.count, 3) << "the list takes what fits";
    std::vector<int> listed(list.items, list.items + list.count);
    for (int sid : listed)
        EXPECT_TRUE(std::binary_search(expected.begin(), expected.end(), sid));
    EXPECT_EQ(countBridgeConnections(bridge->getSid(), nullptr), 4);
    EXPECT_EQ(countBridgeConnections(expected.front(), nullptr), 0) << "only bridge pieces";
}

} // namespace
