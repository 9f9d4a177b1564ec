/// @file World squids on the board: pop, move and depop keep the spot grid, the sid grid
/// and the hash exact; footprints at the edges; hash levels and frame changes.
#include "squid_fixture.h"

#include "core/random.h"

using namespace squidtest;

namespace
{

class SquidWorld : public SquidTest
{
};

TEST_F(SquidWorld, RandomPopsMovesAndDepopsKeepEveryIndexExact)
{
    // Each squid owns one 16 x 16 region of the board, so that footprints that touch the
    // spot grid never overlap; positions run right up to the board's edges and corners.
    const int types[] = {tIsle, tBridge, tResidence, tDais, tFactory, tDude, tBlocker};
    // By the limits tested in HashLevelFollowsTheFrameExtent, 3 x 2 falls in hash level 2 and 8 x
    // 8 in level 3, so the walk uses several levels.
    extents()[{tDude, 0}] = {3.0f, 2.0f};
    extents()[{tFactory, 0}] = {8.0f, 8.0f};
    struct Placed
    {
        MainSquid* squid;
        float ox, oy;
    };
    std::vector<Placed> placed;
    RandomGenerator rng(4711);
    for (int region = 0; region < 256; ++region)
    {
        MainSquid* m = make(types[region % 7]);
        ASSERT_NE(m, nullptr);
        placed.push_back({m, static_cast<float>((region % 16) * 16), static_cast<float>((region / 16) * 16)});
    }
    auto spotInRegion = [&](const Placed& p) {
        // Footprints reach up to 7 tiles left and up: inner regions keep that margin,
        // the regions at the board's edges go right up to it.
        auto coordinate = [&](float origin) {
            // A region that starts at 16 gives 23.0 to just under 31.99; one that starts at 0
            // gives 0.5 upwards, so footprints there run past the board's edge.
            float low = origin == 0 ? 0.5f : origin + 7.0f;
            float high = origin + 15.99f;
            return low + (high - low) * static_cast<float>(rng.below(1000)) / 1000.0f;
        };
        // C++ leaves the order of argument evaluation open, so x is drawn in a statement of its
        // own to keep the walk the same with each compiler.
        float fx = coordinate(p.ox);
        return BoardCoord(fx, coordinate(p.oy));
    };
    for (int step = 0; step < 1500; ++step)
    {
        Placed& p = placed[rng.below(static_cast<int>(placed.size()))];
        MainSquid& m = *p.squid;
        int action = rng.below(3);
        if (m.isVoid())
        {
            BoardCoord at = spotInRegion(p);
            m.popTo(at.x, at.y, 0);
        }
        else if (action == 0)
        {
            m.depop(0);
        }
        else
        {
            BoardCoord at = spotInRegion(p);
            m.depop(0);
            m.popTo(at.x, at.y, 0);
        }
        ASSERT_TRUE(indexesMatchRecount()) << "after step " << step;
    }
    // The corners of the board with the largest footprint.
    for (const BoardCoord& corner : {BoardCoord(0.5f, 0.5f), BoardCoord(255.5f, 0.5f), BoardCoord(0.5f, 255.5f),
                                     BoardCoord(255.9f, 255.9f)})
    {
        for (Placed& p : placed)
            if (!p.squid->isVoid())
                p.squid->depop(0);
        MainSquid* big = placed[4].squid;
        big->popTo(corner.x, corner.y, 0);
        ASSERT_TRUE(indexesMatchRecount()) << corner.x << "," << corner.y;
        big->depop(0);
    }
    ASSERT_TRUE(indexesMatchRecount());
    // With no squid left in the world, a nonzero spot is a bit that some depop failed to clear.
    for (uint8_t b : Spot::grid)
        ASSERT_EQ(b, 0);
}

TEST_F(SquidWorld, DestroyingSquidsLeavesTheIndexesExact)
{
    std::vector<MainSquid*> squids;
    for (int i = 0; i < 40; ++i)
        squids.push_back(popNew(i % 2 ? tIsle : tDude, 3.5f + i, 7.5f + (i % 3)));
    for (size_t i = 0; i < squids.size(); i += 3)
    {
        // No depop comes first, so the destroy itself has to take the squid out of the spot grid,
        // the sid grid and the hash.
        squids[i]->destroySquid(0);
        ASSERT_TRUE(indexesMatchRecount(false));
    }
}

TEST_F(SquidWorld, StructureAndDaisSpotBits)
{
    MainSquid* r = popNew(tResidence, 20.5f, 20.5f);
    // The loop goes one tile past the footprint on each side, to catch bits written outside it. A
    // 3 x 3 squid popped in tile 20 covers 18 to 20, so the pop position is its lower right tile.
    for (int b = 17; b <= 21; ++b)
        for (int a = 17; a <= 21; ++a)
        {
            bool inside = a >= 18 && a <= 20 && b >= 18 && b <= 20;
            int expected = inside ? (a == 19 && b == 19 ? 0x08 : 0) | (gRESIDENCE & 0xFF) : 0;
            EXPECT_EQ(Spot::get(a, b), expected) << a << "," << b;
        }
    r->depop(0);

    getType(tDais)->genus = gDAIS | gDROP_BLOCKING;
    popNew(tDais, 20.5f, 20.5f); // columns 18..20, rows 16..20
    struct Case
    {
        int a, b, expected;
    };
    // Bit 0x08 again falls at (19, 19), one tile up and left of the pop tile, and not in the
    // dais's middle row 18.
    const Case cases[] = {{19, 17, 0x10}, {19, 18, 0x10}, {19, 19, 0x18}, {18, 17, 0x10}, {19, 16, 0x10}, {19, 20, 0x10}};
    for (const Case& c : cases)
        EXPECT_EQ(Spot::get(c.a, c.b), c.expected) << c.a << "," << c.b;
}

TEST_F(SquidWorld, FootprintRectangleAndDistance)
{
    MainSquid* r = popNew(tResidence, 20.5f, 20.5f);
    BoardRect foot = r->getFootRect(0);
    EXPECT_EQ(foot.first(), BoardCoord(18.5f, 18.5f));
    EXPECT_EQ(foot.second(), BoardCoord(20.5f, 20.5f));
    EXPECT_EQ(r->getFootOrigin(), BoardCoord(19.0f, 19.0f));
    struct Case
    {
        BoardCoord p;
        float distance;
    };
    // Each distance is the larger of the two axis distances, negative inside: (25.5, 19.5) is 5
    // right of 20.5; (19.5, 19.5) lies 1 inside the edges; (10.5, 30.5) is 8 left and 10 below,
    // which gives 10.
    for (const Case& c : {Case{{25.5f, 19.5f}, 5.0f}, Case{{19.5f, 19.5f}, -1.0f}, Case{{10.5f, 30.5f}, 10.0f}})
        EXPECT_FLOAT_EQ(distanceToFootprint(c.p, r->getSid()), c.distance) << c.p.x << "," << c.p.y;
}

TEST_F(SquidWorld, AStructureClearsTheMarkersOfTheGroundBesideIt)
{
    // Ground under the residence's side columns (18 and 20) in its middle row, and one
    // under a corner, which keeps its markers.
    MainSquid* left = popNew(tIsle, 18.5f, 19.5f);
    MainSquid* right = popNew(tIsle, 20.5f, 19.5f);
    MainSquid* corner = popNew(tIsle, 18.5f, 18.5f);
    // 0x6 are the markers; 0x100 is a bit outside them that must survive the clearing.
    for (MainSquid* m : {left, right, corner})
        m->q = 0x6 | 0x100;
    MainSquid* r = popNew(tResidence, 20.5f, 20.5f);
    EXPECT_EQ(left->q, 0x100);
    EXPECT_EQ(right->q, 0x100);
    EXPECT_EQ(corner->q, 0x106);
    // Set again while the residence stands, as the depop has to clear the side columns too.
    left->q = 0x6;
    r->depop(0);
    EXPECT_EQ(left->q, 0);
}

TEST_F(SquidWorld, ATakeOfASquidInTheWorldTakesItOutFirst)
{
    server = 0;
    Squid* s = takeServerSid(tResidence, 7000);
    s->asMainSquid()->popTo(30.5f, 30.5f, pfSERVER_POP);
    ASSERT_NE(Spot::get(29, 29), 0);
    // A take of the same type keeps the object, but its place in the world must go, so that the
    // next pop can put it elsewhere.
    Squid* again = takeServerSid(tResidence, 7000);
    EXPECT_TRUE(again->isVoid());
    EXPECT_EQ(Spot::get(29, 29), 0);
    EXPECT_TRUE(indexesMatchRecount());
    again->asMainSquid()->popTo(31.5f, 30.5f, pfSERVER_POP);
    EXPECT_TRUE(indexesMatchRecount());
}

TEST_F(SquidWorld, TwoIslandPiecesOnOneTile)
{
    MainSquid* first = popNew(tIsle, 30.5f, 30.5f);
    MainSquid* second = popNew(tIsle, 30.5f, 30.5f);
    // The later pop heads the tile's chain; its depop must bring the first piece back, not empty
    // the tile.
    EXPECT_EQ(getGridSid(30, 30), second->getSid());
    second->depop(0);
    EXPECT_EQ(getGridSid(30, 30), first->getSid());
    EXPECT_TRUE(indexesMatchRecount(false));
}

TEST_F(SquidWorld, TheSidGridCheckRaisesItsMarkAndEveryHeadThatShouldNotBeThere)
{
    MainSquid* sound = popNew(tIsle, 20.5f, 20.5f);
    MainSquid* ghost = popNew(tIsle, 22.5f, 20.5f);
    MainSquid* dying = popNew(tBridge, 24.5f, 20.5f);
    struct Case
    {
        const char* what;
        MainSquid* squid;
        uint8_t listFlags, stateFlags;
        int reports; ///< the mark "0" and one per failed check
    } cases[] = {
        {"every head sound", nullptr, 0, 0, 1},
        {"an abstract head", ghost, 0, sfABSTRACT, 2},
        {"a dead head", dying, lfDEAD, 0, 2},
        {"a free, dead head", sound, lfFREE | lfDEAD, 0, 3},
    };
    for (const Case& c : cases)
    {
        MainSquid* m = c.squid;
        // The flags are set directly and the squids stay in the grid, so each case has to restore
        // them, or the next would count its reports too.
        const uint8_t list = m ? m->listFlags : 0, state = m ? m->stateFlags : 0;
        if (m)
        {
            m->listFlags |= c.listFlags;
            m->stateFlags |= c.stateFlags;
        }
        const int before = assertReportCount;
        validateSidGrid();
        EXPECT_EQ(assertReportCount - before, c.reports) << c.what;
        if (m)
        {
            m->listFlags = list;
            m->stateFlags = state;
        }
    }
}

TEST_F(SquidWorld, OffBoardPopsGoToTenTen)
{
    struct Case
    {
        float x, y, ex, ey;
    };
    // The board takes 0.5 and 255.5 but not 0.0 or 256.0, and one bad coordinate replaces both:
    // (0.0, 5.0) goes to (10, 10).
    const Case cases[] = {{0.0f, 5.0f, 10.0f, 10.0f}, {256.0f, 5.0f, 10.0f, 10.0f}, {-3.0f, -3.0f, 10.0f, 10.0f},
                          {0.5f, 255.5f, 0.5f, 255.5f}, {5.0f, 256.0f, 10.0f, 10.0f}};
    for (const Case& c : cases)
    {
        MainSquid* m = popNew(tDude, c.x, c.y);
        EXPECT_EQ(m->x, c.ex) << c.x << "," << c.y;
        EXPECT_EQ(m->y, c.ey) << c.x << "," << c.y;
        // A tile is 16 pixels wide and 11 high, rounded by the added half: y 255.5 gives 2810.5
        // and so 2811.
        EXPECT_EQ(m->pixelX, static_cast<uint16_t>(c.ex * 16 + 0.5f));
        EXPECT_EQ(m->pixelY, static_cast<uint16_t>(c.ey * 11 + 0.5f));
    }
    EXPECT_TRUE(indexesMatchRecount());
}

TEST_F(SquidWorld, PoppingTwiceOrWhileContainedChainsNothingTwice)
{
    MainSquid* m = popNew(tDude, 40.5f, 40.5f);
    int before = reports();
    m->popTo(41.5f, 41.5f, 0);
    EXPECT_GT(reports(), before);
    EXPECT_EQ(m->x, 40.5f);
    EXPECT_TRUE(indexesMatchRecount());
}

TEST_F(SquidWorld, HashLevelFollowsTheFrameExtent)
{
    struct Case
    {
        float w, h;
        int level;
    };
    // The limits belong to the lower level: 2.0 stays in 1 and 4.0 in 2. Width alone is enough to
    // raise it, as 4.5 x 1.0 goes to 3.
    const Case cases[] = {{2.0f, 1.0f, 1}, {2.5f, 4.0f, 2}, {4.5f, 1.0f, 3}, {0.5f, 0.5f, 1}, {4.0f, 4.0f, 2}, {16.0f, 2.0f, 3}};
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        extents()[{tDude, i}] = {cases[i].w, cases[i].h};
    MainSquid* m = popNew(tDude, 50.5f, 60.5f);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
    {
        // The squid is already hashed, so a new frame that changes the level must move it to the
        // other level; the recount finds one left behind.
        m->setFrame(i, 0);
        EXPECT_EQ(m->hashLevel, cases[i].level) << cases[i].w << " x " << cases[i].h;
        ASSERT_TRUE(indexesMatchRecount());
    }
    MainSquid* isle = popNew(tIsle, 50.5f, 60.5f);
    EXPECT_EQ(isle->hashLevel, 0);
    EXPECT_EQ(isle->getIslandId(), 127);
}

TEST_F(SquidWorld, DirectionFromTheOrientationLetterAndDrawFlags)
{
    RiftType* t = getType(tDude);
    // L to O give twice their distance from L, so N gives 4; letters on either side of that span,
    // such as A and P, give 0.
    const char letters[] = {'L', 'M', 'N', 'O', 'A', 'P'};
    const int directions[] = {0, 2, 4, 6, 0, 0};
    t->numFrames = 6;
    t->frameKeys.assign(6, FrameKey());
    for (int f = 0; f < 6; ++f)
        t->frameKeys[f].k[0] = static_cast<uint8_t>(letters[f]);
    MainSquid* m = make(tDude);
    for (int f = 0; f < 6; ++f)
    {
        m->setFrame(f, 0);
        EXPECT_EQ(m->getDirection(), directions[f]) << letters[f];
    }
    m->stateFlags = sfABSTRACT | sfINWORLD;
    // Of all the bits offered just the two draw flags get through; the state bits set above must
    // neither be lost nor joined by others.
    m->setDrawFlags(0xFF);
    EXPECT_EQ(m->stateFlags, sfABSTRACT | sfINWORLD | sfOVDRAW | sfSELECTED);
    m->setDrawFlags(0);
    EXPECT_EQ(m->stateFlags, sfABSTRACT | sfINWORLD);
}

TEST_F(SquidWorld, StepFrameWrapsWithinTheOrientation)
{
    RiftType* t = getType(tDude);
    t->numFrames = 8;
    t->frameKeys.assign(8, FrameKey());
    for (int f = 4; f < 8; ++f)
        t->frameKeys[f].k[0] = 'B';
    t->firstFrameOf[0] = 0;
    t->frameCountOf[0] = 4;
    t->firstFrameOf[1] = 4;
    t->frameCountOf[1] = 4;
    MainSquid* m = popNew(tDude, 10.5f, 10.5f);
    m->setFrame(7, 0);
    struct Case
    {
        int delta, frame, wrapped;
    };
    // The cases run on from each other, starting at frame 7: 7 + 1 wraps to 4, then 5, then 5 - 2
    // wraps to 7, then 4. From 4, a step of 9 leaves 9 % 4 = 1 past the first frame, so 5, and
    // returns 1 though it passes the end twice.
    const Case cases[] = {{1, 4, 1}, {1, 5, 0}, {-2, 7, 1}, {-3, 4, 0}, {9, 5, 1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(m->stepFrame(c.delta, 0), c.wrapped) << c.delta;
        EXPECT_EQ(m->frame, c.frame) << c.delta;
    }
}

} // namespace
