/// @file Canons: decoding under every quarter turn against an independent rotation of
/// the grid, the single cell of types without a table, the bridge canon draw, the
/// connection test of two pieces, and the frames of the game's own type files.
#include "squid_fixture.h"
#include "typeTestSupport.h"

#include "world/CanonDecoder.h"
#include "world/ChunkMap.h"
#include "world/frameLookup.h"
#include "world/territoryShape.h"

#include <algorithm>
#include <filesystem>
#include <tuple>

using namespace squidtest;

namespace
{

/// One decoded cell: point, letter and variant of its frame.
struct Cell
{
    // The points in these tests are whole numbers, which a float holds exactly, so the defaulted
    // comparison needs no tolerance.
    float x, y;
    int letter, variant;
    bool operator==(const Cell& o) const = default;
};

// Lets a failed comparison print readable cells. The cast is needed because letter is an int and
// would otherwise appear as a number: plain J at (10, 20) prints as (10,20 J1).
std::ostream& operator<<(std::ostream& os, const Cell& c)
{
    return os << "(" << c.x << "," << c.y << " " << static_cast<char>(c.letter) << c.variant << ")";
}

std::vector<Cell> decode(int typeNum, int canon, int rotation, float x, float y)
{
    std::vector<Cell> out;
    // The final false says that the second argument is a canon number and not a frame.
    for (CanonDecoder cd(typeNum, canon, rotation, x, y, false); cd.isValid(); cd.next())
    {
        // at() checks the index, so a frame number outside the type's keys throws instead of
        // reading past the list.
        const FrameKey& k = getType(typeNum)->frameKeys.at(cd.getFrame());
        out.push_back({cd.getPoint().x, cd.getPoint().y, k.letter(), k.variant()});
        EXPECT_EQ(cd.getOrientation(), k.letter());
        // Ends the loop after 21 cells if the decoder never becomes invalid; the vector comparison
        // then fails instead of the test hanging.
        if (out.size() > 20)
            break;
    }
    return out;
}

class CanonTest : public SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        // These types are given their frames before any decoding, because a cell is turned into a
        // frame number by looking up its letter and variant.
        for (int t : {bridgeType, puzzlePieceType, islandType, noIslandType, thunderCannonType, rainCannonType,
                      windArcherType, windBlockerType})
            giveAllFrames(t);
    }
};

TEST_F(CanonTest, KnownCanonsDecodeCellByCell)
{
    struct Case
    {
        const char* name;
        // The rotation counts eighths of a turn: 2 is a quarter, 4 a half and 6 three quarters.
        int typeNum, canon, rotation;
        std::vector<Cell> cells;
    };
    // Cells are listed row by row as they lie after the turn, and (10, 20) is the first column and
    // row of the turned grid. In bridge 1 the upper cell J1 moves to the right on a clockwise
    // quarter turn and J becomes K, so the row reads K2, K1.
    const Case cases[] = {
        {"bridge 1 upright", bridgeType, 1, 0, {{10, 20, 'J', 1}, {10, 21, 'J', 2}}},
        {"bridge 1 a quarter turned", bridgeType, 1, 2, {{10, 20, 'K', 2}, {11, 20, 'K', 1}}},
        {"bridge 4 a half turned", bridgeType, 4, 4, {{11, 20, 'J', 1}, {10, 21, 'K', 1}, {11, 21, 'D', 1}, {11, 22, 'J', 1}}},
        {"the island marker block a half turned",
         noIslandType,
         0,
         4,
         {{10, 20, 'F', 1}, {11, 20, 'C', 1}, {12, 20, 'G', 1}, {10, 21, 'B', 1}, {11, 21, 'A', 1}, {12, 21, 'D', 1},
          {10, 22, 'I', 1}, {11, 22, 'E', 1}, {12, 22, 'H', 1}}},
        {"the weapon canon three quarters turned", windArcherType, 0, 6, {{10, 20, 'O', 0}}},
        {"the second island canon", islandType, 1, 0, {{10, 20, 'P', 3}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.typeNum, c.canon, c.rotation, 10.0f, 20.0f), c.cells);
    }
    EXPECT_EQ(reports(), 0);
}

TEST_F(CanonTest, EveryCanonTurnsAsItsGridTurns)
{
    for (int typeNum : {bridgeType, puzzlePieceType, islandType, noIslandType, rainCannonType})
    {
        int count = 0;
        // The raw table is the input for both sides of the comparison, but the turning is worked
        // out here without the decoder.
        const CanonRecord* table = getCanonTable(typeNum, &count);
        ASSERT_NE(table, nullptr);
        for (int n = 0; n < count; ++n)
            for (int q = 0; q < 4; ++q)
            {
                SCOPED_TRACE(formatString("type %d canon %d quarter turns %d", typeNum, n, q));
                const CanonRecord& r = table[n];
                // Cell (c, row) turned clockwise q times lands on these output columns and rows.
                std::vector<std::tuple<int, int, Cell>> expected;
                for (int row = 0; row < r.height; ++row)
                    for (int c = 0; c < r.width; ++c)
                    {
                        // A cell packs two characters: the letter in the second byte and the
                        // variant as a digit in the lowest one. A dot as the letter marks a gap,
                        // which yields no cell.
                        const uint32_t cell = r.cells[row * r.width + c];
                        const int letter = (cell >> 8) & 0xFF;
                        if (letter == '.')
                            continue;
                        // j is the output column and i the output row. In a canon 3 wide and 1
                        // high, the cell at column 2 turned once gets j = 1 - 1 - 0 = 0 and i = 2,
                        // so the row has become a column.
                        int j = c, i = row;
                        if (q == 1)
                            j = r.height - 1 - row, i = c;
                        else if (q == 2)
                            j = r.width - 1 - c, i = r.height - 1 - row;
                        else if (q == 3)
                            j = row, i = r.width - 1 - c;
                        // The letter has to turn along with the grid, since it names sides. The
                        // variant stays as it is, and subtracting '0' turns its digit into a
                        // number.
                        const Cell out{50.0f + j, 60.0f + i, rotateOrientation(letter, q), static_cast<int>(cell & 0xFF) - '0'};
                        expected.emplace_back(i, j, out);
                    }
                // Turning mixes up the order in which the cells were collected. Sorting by row and
                // then column restores the order in which the decoder visits them, and the
                // comparison leaves out Cell, which has no ordering.
                std::sort(expected.begin(), expected.end(),
                          [](const auto& a, const auto& b) { return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b)); });
                std::vector<Cell> cells;
                for (const auto& e : expected)
                    cells.push_back(std::get<2>(e));
                EXPECT_EQ(decode(typeNum, n, 2 * q, 50.0f, 60.0f), cells);

                CanonDecoder cd(typeNum, n, 2 * q, 50.0f, 60.0f, false);
                // An odd number of quarter turns swaps width and height. Gaps do not matter here,
                // as the size is that of the grid and not of the filled cells.
                EXPECT_EQ(cd.getColumns(), q % 2 ? r.height : r.width);
                EXPECT_EQ(cd.getRows(), q % 2 ? r.width : r.height);
            }
    }
    EXPECT_EQ(reports(), 0);
}

TEST_F(CanonTest, CellGeometry)
{
    // The type is made 1 x 1, so the bounds of a cell shrink to its point.
    defineType(bridgeType, gBRIDGE, TYPE_FLAG_SURFACE, 1, 1);
    CanonDecoder cd(bridgeType, 1, 0, 10.0f, 20.0f, false);
    ASSERT_TRUE(cd.isValid());
    EXPECT_EQ(cd.getTileRect(), (CanonTileRect{9, 18, 10, 20}));
    ASSERT_TRUE(cd.next());
    // next() has moved from (10, 20) to the second cell (10, 21), and the corner lies half a tile
    // before that point on both axes.
    EXPECT_EQ(cd.getCellCorner(), BoardCoord(9.5f, 20.5f));
    const BoardRect b = cd.getBounds();
    EXPECT_EQ(std::make_tuple(b.x0, b.y0, b.x1, b.y1), std::make_tuple(10.0f, 21.0f, 10.0f, 21.0f));
    // The canon has two cells, so this step leaves it. Another call must neither wrap round nor
    // become valid again.
    EXPECT_FALSE(cd.next());
    EXPECT_FALSE(cd.isValid());
    EXPECT_FALSE(cd.next()) << "stays at the end";
}

TEST_F(CanonTest, ATypeWithoutATableIsOneCell)
{
    RiftType& t = *getType(tDude);
    // With five frames the valid numbers are 0 to 4. The default is 3 and not 0, so that falling
    // back to it can be told from simply taking frame 0.
    t.numFrames = 5;
    t.defaultFrame = 3;
    struct Case
    {
        int canonOrFrame;
        bool frameGiven;
        int frame;
        int reports;
    };
    // Canon 0 without a given frame takes the default silently. A given 4 is the last valid frame,
    // while 9 and -1 are out of range: they also end at the default, but with one report each.
    const Case cases[] = {{0, false, 3, 0}, {4, true, 4, 0}, {9, true, 3, 1}, {-1, true, 3, 1}};
    for (const Case& c : cases)
    {
        const int before = assertReportCount;
        // The quarter turn has no effect on a single cell: the frame is not looked up anew and the
        // point stays where it was given.
        CanonDecoder cd(tDude, c.canonOrFrame, 2, 7.0f, 8.0f, c.frameGiven);
        ASSERT_TRUE(cd.isValid());
        EXPECT_EQ(cd.getFrame(), c.frame);
        EXPECT_EQ(cd.getPoint(), BoardCoord(7.0f, 8.0f));
        EXPECT_FALSE(cd.next());
        EXPECT_EQ(assertReportCount - before, c.reports);
    }
    EXPECT_FALSE(hasSpecialCanon(tDude));
    EXPECT_TRUE(hasSpecialCanon(windBlockerType));
}

TEST_F(CanonTest, BadArgumentsAreReported)
{
    CanonDecoder odd(bridgeType, 1, 1, 10.0f, 20.0f, false);
    EXPECT_EQ(reports(), 1) << "an odd rotation";
    // The bridge canons are numbered 0 to 25, so 26 is the first number beyond them. The report
    // count runs on from the odd rotation, hence 2.
    CanonDecoder beyond(bridgeType, 26, 0, 10.0f, 20.0f, false);
    EXPECT_FALSE(beyond.isValid()) << "a canon beyond the table has no cells";
    EXPECT_EQ(reports(), 2);
}

TEST_F(CanonTest, BridgeCanonsAreDrawnByProbability)
{
    int count = 0;
    const CanonRecord* table = getCanonTable(bridgeType, &count);
    // The sum of all probabilities is the length of one round of draws, and larger numbers start
    // over: total + 31 picks the same canon as 31.
    int total = 0;
    for (int n = 0; n < count; ++n)
        total += table[n].probability;
    struct Case
    {
        int r, canon;
    };
    // Canon 0 (probability 0) takes r' = 0; the last canon covers one value fewer.
    const Case cases[] = {{0, 0}, {1, 1}, {30, 1}, {31, 2}, {total - 5, 24}, {total - 4, 25}, {total - 1, 25},
                          {total, 0}, {total + 31, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(pickBridgeCanon(c.r), c.canon) << c.r;
    // One full round counts every outcome. Canon 0 gets one value more than its probability and
    // the last canon one fewer, so the sum still equals the total.
    std::vector<int> hits(count, 0);
    for (int r = 0; r < total; ++r)
        ++hits[pickBridgeCanon(r)];
    for (int n = 0; n + 1 < count; ++n)
        EXPECT_EQ(hits[n], table[n].probability + (n == 0 ? 1 : 0)) << n;
    EXPECT_EQ(hits[count - 1], table[count - 1].probability - 1);
}

TEST_F(CanonTest, PiecesJoinByTheirLettersAcrossTheSharedSide)
{
    // Each type shows frame 0 keyed (letter, second letter).
    auto keyed = [](int typeNum, uint32_t genus, char letter, char second) {
        // Replaces the type's keys with a single one, so that frame 0 has exactly the letters the
        // case needs. The genus matters as well, since some pairs join by kind and not by letter.
        defineType(typeNum, genus, 0, 1, 1);
        FrameKey k;
        k.k[0] = static_cast<uint8_t>(letter);
        k.k[1] = static_cast<uint8_t>(second);
        getType(typeNum)->frameKeys = {k};
        getType(typeNum)->numFrames = 1;
    };
    struct Piece
    {
        int typeNum;
        uint32_t genus;
        char letter, second;
    };
    // The first letter gives the sides and the second the corners. A is open all round and P is
    // closed, while J runs north to south and K east to west.
    const Piece bridgeNS{bridgeType, gBRIDGE, 'J', 'P'};
    const Piece bridgeEW{bridgeConnectorType, gBRIDGE, 'K', 'P'};
    const Piece isleNone{islandType, gISLAND, 'P', 'P'};
    const Piece gunAll{sunCannonType, gEMPLACEMENT, 'A', 'A'};
    const Piece fenceAll{sunFenceType, gFENCE, 'A', 'A'};
    const Piece fenceFlat{rainFenceType, gFENCE, 'A', 'P'};
    const Piece bomb{bombHealType, gBOMB, 'J', 'P'};
    const Piece factory{sunFactoryType, gFACTORY, 'P', 'P'};
    for (const Piece& p : {bridgeNS, bridgeEW, isleNone, gunAll, fenceAll, fenceFlat, bomb, factory})
        keyed(p.typeNum, p.genus, p.letter, p.second);
    struct Case
    {
        const char* name;
        Piece a, b;
        // Where b lies as seen from a: 0 is above, 4 below, 2 beside it, and the odd numbers are
        // diagonals.
        int direction;
        bool joins;
    };
    const Case cases[] = {
        {"two north-south bridges, one above the other", bridgeNS, bridgeNS, 0, true},
        {"two north-south bridges side by side", bridgeNS, bridgeNS, 2, false},
        {"a bridge reaching an island above it", bridgeNS, isleNone, 0, true},
        {"an island with a bridge below it", isleNone, bridgeNS, 4, true},
        {"an east-west bridge under an island", bridgeEW, isleNone, 0, false},
        {"an emplacement has no sides", fenceAll, gunAll, 2, false},
        {"but a bridge joins it", bridgeNS, gunAll, 4, true},
        {"a bomb joins a factory", bomb, factory, 0, true},
        {"diagonals read the second letters", fenceAll, fenceAll, 1, true},
        {"a flat second letter has no corners", fenceAll, fenceFlat, 3, false},
        {"sides still read the first letters", fenceAll, fenceFlat, 2, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canConnect(c.a.typeNum, 0, c.b.typeNum, 0, c.direction), c.joins) << c.name;

    // Neither bridge is put on the board, so the answer comes from their frames and the given
    // direction, not from where they stand.
    MainSquid* lower = make(bridgeType);
    MainSquid* upper = make(bridgeType);
    // A squid counts as connected to itself in any case: direction 2 would be refused for two
    // separate north-south bridges. Sid 0 is connected to nothing.
    EXPECT_TRUE(areConnected(lower->getSid(), lower->getSid(), 2));
    EXPECT_FALSE(areConnected(lower->getSid(), 0, 0));
    EXPECT_TRUE(areConnected(lower->getSid(), upper->getSid(), 0));
    EXPECT_FALSE(areConnected(lower->getSid(), upper->getSid(), 6));
}

TEST_F(CanonTest, TerritoryShapesMeasureTheirTurnedCanon)
{
    struct Case
    {
        int shape, quarterTurns, width, height, cells;
    };
    // Shape 4 is 3 x 1, shape 22 is 2 x 3 with four cells, shape 63 the last one a
    // record can hold.
    const Case cases[] = {{4, 0, 3, 1, 3}, {4, 1, 1, 3, 3}, {22, 0, 2, 3, 4}, {22, 3, 3, 2, 4}, {63, 2, 4, 3, 6}};
    for (const Case& c : cases)
    {
        Terr t;
        t.setShape(c.shape, c.quarterTurns);
        int w = 0, h = 0;
        t.getExtent(w, h);
        EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.width, c.height)) << c.shape << " turned " << c.quarterTurns;
        EXPECT_EQ(t.countCells(), c.cells) << c.shape;
    }

    Terr list[20];
    EXPECT_EQ(findHomeTerr(list), -1);
    EXPECT_EQ(reports(), 1) << "a list without a home territory";
    // A home needs both bits. Entry 9 lacks the one for use and entry 2 the home mark, so 7 is
    // found although 2 comes before it.
    list[7].flags = TERR_IN_USE | TERR_HOME;
    list[9].flags = TERR_HOME;
    list[2].flags = TERR_IN_USE | 0x10; // a bit of the further field is no home mark
    EXPECT_EQ(findHomeTerr(list), 7);
}

TEST(CanonRealData, EveryCanonNamesFramesTheTypesHave)
{
    const auto dir = std::filesystem::path(CIRROVEX_SOURCE_DIR) / "data/types";
    // The test needs the type files in the source tree and is skipped, not failed, where they are
    // absent.
    if (!std::filesystem::exists(dir / "fenceShield.type"))
        GTEST_SKIP() << "no type files in " << dir;
    resetTypeTable();
    MemoryTypeSource source = MemoryTypeSource::fromDirectory(dir);
    ASSERT_EQ(loadTypeFiles(source), 0);
    // Counted after loading, so what is compared is the reports made while decoding.
    const int before = assertReportCount;
    for (int typeNum = firstObjectType; typeNum < numTypes; ++typeNum)
    {
        int count = 0;
        // Types without a table have no canons to check and are passed over.
        if (!getCanonTable(typeNum, &count))
            continue;
        for (int n = 0; n < count; ++n)
            for (int rotation = 0; rotation < 8; rotation += 2)
                for (CanonDecoder cd(typeNum, n, rotation, 100.0f, 100.0f, false); cd.isValid(); cd.next())
                    ASSERT_GE(cd.getFrame(), 0);
    }
    // A frame number of at least 0 is not enough by itself, since a fallback frame would pass that
    // check too. The unchanged report count is what shows that no lookup failed.
    EXPECT_EQ(assertReportCount, before) << "every frame a canon names exists";
}

} // namespace
