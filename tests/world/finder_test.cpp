/// @file Squid finders: area searches against a brute-force scan of random boards, the
/// point lookups, and the walks of a squid's contained list.
#include "squid_fixture.h"

#include "core/Kernel.h"
#include "core/RegularProcess.h"
#include "core/random.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"

#include <algorithm>
#include <set>

using namespace squidtest;

namespace
{

// Adds a kernel to the squid world of the base fixture, since some tests attach processes to
// squids and count them.
class FinderTest : public SquidTest
{
protected:
    // The world comes first and the kernel second; TearDown goes the other way, resetting the
    // kernel while the squids that hold process forms still exist.
    void SetUp() override
    {
        SquidTest::SetUp();
        initKernel();
    }
    void TearDown() override
    {
        initKernel();
        SquidTest::TearDown();
    }
};

/// Every sid an area search hands out, in order.
std::vector<int> search(int x1, int y1, int x2, int y2, int footFlags = 0, bool skipLevel0 = false)
{
    SquidFinder f;
    // The options are set before init, because init already performs the first step of the search
    // and returns whether it found something.
    f.footFlags = footFlags;
    f.skipLevel0 = skipLevel0;
    std::vector<int> out;
    // Results go into a vector and not a set, so a squid handed out twice stays visible to the
    // caller.
    for (int found = f.init(x1, y1, x2, y2); found; found = f.next())
        out.push_back(f.current);
    // Once the search is exhausted, current must be back at 0, whether or not anything had been
    // found.
    EXPECT_EQ(f.current, 0);
    return out;
}

/// The squids in the world, not Astral, whose footprints meet the tile rectangle.
std::set<int> bruteForce(int x1, int y1, int x2, int y2, int footFlags)
{
    // -1 stands for the last tile, 255. This has to be resolved before the limits are applied,
    // because min would leave -1 as it is and the rectangle would be empty.
    if (x2 == -1)
        x2 = 255;
    if (y2 == -1)
        y2 = 255;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, 255);
    y2 = std::min(y2, 255);
    std::set<int> out;
    for (MainSquid* m : squidsInWorld())
    {
        if (m->isAstral())
            continue;
        int w = 0, h = 0;
        m->getRiftType()->getFoot(footFlags, w, h);
        const int tx = static_cast<int>(m->x), ty = static_cast<int>(m->y);
        // The position is the right and lower corner of the footprint, which extends towards
        // smaller coordinates. A width of 3 at tile 21 covers 19 to 21, so it meets a rectangle
        // that begins at 21 or ends at 19.
        if (tx >= x1 && tx - w + 1 <= x2 && ty >= y1 && ty - h + 1 <= y2)
            out.insert(m->getSid());
    }
    return out;
}

TEST_F(FinderTest, AreaSearchesFindExactlyTheFootprintsThatMeetTheRectangle)
{
    // Types from 1 x 1 to 8 x 8, drawn at least as large as their footprints (so that
    // they hash at a level whose cells bound them), some with a height.
    struct Shape
    {
        int typeNum, footX, footY, height;
        uint32_t genus;
    };
    const Shape shapes[] = {
        {tIsle, 1, 1, 0, gISLAND},   {tBridge, 1, 1, 0, gBRIDGE},   {tDude, 1, 1, 1, gGUY},
        {tBlocker, 2, 2, 0, 0},      {tResidence, 3, 3, 1, gRESIDENCE}, {tDais, 3, 5, 0, gDAIS},
        {sunCannonType, 4, 2, 2, gGUN}, {tFactory, 8, 8, 0, gFACTORY},
    };
    for (const Shape& s : shapes)
    {
        defineType(s.typeNum, s.genus, 0, s.footX, s.footY);
        getType(s.typeNum)->height = s.height;
        // The height is added to the depth. The residence, 3 by 3 with height 1, gets an extent of
        // 4, and the 4 by 2 cannon with height 2 also gets 4.
        const float extent = static_cast<float>(std::max(s.footX, s.footY + s.height));
        extents()[{s.typeNum, 0}] = {extent, extent};
    }
    // A fixed seed gives the same board and the same queries in every run, so a failure can be
    // repeated.
    RandomGenerator rng(20240611);
    for (int n = 0; n < 1200; ++n)
    {
        const Shape& s = shapes[rng.below(static_cast<int>(std::size(shapes)))];
        MainSquid* m = make(s.typeNum);
        ASSERT_NE(m, nullptr);
        // About one squid in ten becomes astral. The flag is set before popTo, so the squid enters
        // the world with it.
        if (rng.below(10) == 0)
            m->stateFlags |= sfASTRAL;
        // Footprints on the board, clustered at the edges and corners as well as spread.
        auto coordinate = [&rng](int foot, bool high) {
            // A third of the coordinates fall within ten tiles of an edge and the rest spread over
            // the board. The smallest value is the foot size itself, so a foot of 8 at tile 8
            // covers 1 to 8 and never leaves the board.
            int t = rng.below(3) == 0 ? (high ? 255 - rng.below(10) : foot + rng.below(10))
                                      : foot + rng.below(256 - foot);
            return static_cast<float>(t) + 0.5f;
        };
        // The two remainders combine so that x and y are drawn to high and low ends independently,
        // which reaches all four corners.
        m->popTo(coordinate(s.footX, n % 2 == 0), coordinate(s.footY, n % 3 == 0), pfDONT_TRANSMIT);
    }
    for (int q = 0; q < 400; ++q)
    {
        // Starts up to three tiles outside the board on either side, so the finder's clipping is
        // compared with that of the plain scan.
        int x1 = rng.range(-3, 258), y1 = rng.range(-3, 258);
        // Every fourth query has both offsets 0 and covers a single tile. The others are 1 to 24
        // tiles long on each side.
        int x2 = x1 + rng.below(q % 4 == 0 ? 1 : 24), y2 = y1 + rng.below(q % 4 == 0 ? 1 : 24);
        if (q % 37 == 0)
            x2 = y2 = -1;
        const int footFlags = q & 1;
        SCOPED_TRACE(formatString("(%d,%d)-(%d,%d) flags %d", x1, y1, x2, y2, footFlags));
        std::vector<int> got = search(x1, y1, x2, y2, footFlags);
        // The set drops repeats, so equal sizes show that no squid came twice. The set is then
        // compared with the plain scan, which knows no order.
        std::set<int> unique(got.begin(), got.end());
        EXPECT_EQ(unique.size(), got.size()) << "each squid once";
        EXPECT_EQ(unique, bruteForce(x1, y1, x2, y2, footFlags));
    }
    EXPECT_EQ(reports(), 0);
}

TEST_F(FinderTest, TheWholeBoardAndASingleTile)
{
    // At tile 21 with a foot of 3 it covers tiles 19 to 21 on both axes, so the single tile 20
    // below lies inside it.
    MainSquid* residence = popNew(tResidence, 21.5f, 21.5f);
    MainSquid* isle = popNew(tIsle, 100.5f, 100.5f);
    MainSquid* hidden = make(tDude);
    hidden->stateFlags |= sfASTRAL;
    hidden->popTo(20.5f, 20.5f, 0);

    EXPECT_EQ(search(20, 20, 20, 20), std::vector<int>{residence->getSid()})
        << "a 3 x 3 structure one tile right of and below the tile reaches it; astral squids never";
    std::vector<int> all = search(0, 0, -1, -1);
    // The order of an area search is not part of what is tested. After sorting, the expected list
    // relies on the residence, made first, having the lower sid.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{residence->getSid(), isle->getSid()}));
    EXPECT_EQ(search(100, 100, 100, 100, 0, true), std::vector<int>{}) << "island pieces live at level 0";
    EXPECT_EQ(search(30, 30, 20, 20), std::vector<int>{}) << "a rectangle without tiles";
}

TEST_F(FinderTest, SquidsAlreadyHandedOutMayBeDestroyed)
{
    RandomGenerator rng(7);
    std::set<int> popped;
    // The positions fall on tiles 0 to 39, well inside the rectangle that is searched, so every
    // squid should be handed out.
    for (int n = 0; n < 200; ++n)
        popped.insert(popNew(n % 2 ? tDude : tIsle, 0.5f + rng.below(40), 0.5f + rng.below(40))->getSid());
    SquidFinder f;
    std::set<int> seen;
    for (int found = f.init(0, 0, 60, 60); found; found = f.next())
    {
        EXPECT_TRUE(seen.insert(f.current).second);
        // The current squid is gone before next is called, so the finder must not need it to find
        // its way onward.
        getSquid(f.current)->destroySquid(0);
    }
    EXPECT_EQ(seen, popped);
    EXPECT_TRUE(squidsInWorld().empty());
}

TEST_F(FinderTest, PointLookupsByTypeAndGenus)
{
    MainSquid* isle = popNew(tIsle, 10.5f, 10.5f);
    MainSquid* dude = popNew(tDude, 10.5f, 10.5f);
    MainSquid* residence = popNew(tResidence, 14.5f, 14.5f);
    const BoardCoord here(10.5f, 10.5f);
    EXPECT_EQ(findSquid(here, tIsle), isle->getSid());
    EXPECT_EQ(findSquid(here, tDude), dude->getSid());
    EXPECT_EQ(findSquid(here, tBridge), 0);
    // Both the isle and the dude match the combined genus, so the test asks for a hit and leaves
    // open which one it is.
    EXPECT_EQ(findSquidByGenus(here, gISLAND | gGUY) != 0, true);
    EXPECT_EQ(findSquidByGenus(here, gRESIDENCE), 0);
    EXPECT_EQ(findSquid(BoardCoord(-1.5f, 10.5f), tIsle), 0) << "off the board";
    // Near: the square from the point rounded up, within the radius.
    // The residence covers tiles 12..14; (10.2, 10.2) rounds up to tile 11.
    EXPECT_EQ(findSquidOfTypeNear(BoardCoord(10.2f, 10.2f), 0, tResidence), 0);
    // With radius 1 the square around tile 11 covers 10 to 12 and touches the residence at 12;
    // with radius 0 it was tile 11 alone.
    EXPECT_EQ(findSquidOfTypeNear(BoardCoord(10.2f, 10.2f), 1, tResidence), residence->getSid());
    // The square covers 15 to 17 and misses the residence, whose last tile is 14. From (15, 15) it
    // covers 14 to 16 and reaches it.
    EXPECT_EQ(findSquidByGenusNear(BoardCoord(16.0f, 16.0f), 1, gRESIDENCE), 0) << "its position is tile 14";
    EXPECT_EQ(findSquidByGenusNear(BoardCoord(15.0f, 15.0f), 1, gRESIDENCE), residence->getSid());
    EXPECT_EQ(findSquidByGenusNear(BoardCoord(8.2f, 8.2f), 0, gISLAND), 0);
    // 8.2 rounds up to 9, so radius 1 covers 8 to 10 and includes the isle's tile, while radius 0
    // stops at 9.
    EXPECT_EQ(findSquidByGenusNear(BoardCoord(8.2f, 8.2f), 1, gISLAND), isle->getSid());
}

TEST_F(FinderTest, TheAltarAndTheDaisOfATileFindEachOther)
{
    defineType(altarType, gALTAR, 0, 1, 1);
    MainSquid* dais = popNew(tDais, 20.5f, 20.5f);
    MainSquid* altar = popNew(altarType, 20.5f, 20.5f);
    MainSquid* loneDais = popNew(tDais, 40.5f, 40.5f);
    MainSquid* loneAltar = popNew(altarType, 60.5f, 60.5f);
    // The lookups run while the table is being filled, and the loop afterwards compares plain
    // sids. The lone pieces stand 20 tiles from any partner, so they must answer 0.
    struct Case
    {
        const char* what;
        int found, expected;
    } cases[] = {
        {"the altar on the dais", dais->findAltarHere(), altar->getSid()},
        {"the dais under the altar", altar->findDaisHere(), dais->getSid()},
        {"a dais without an altar", loneDais->findAltarHere(), 0},
        {"an altar without a dais", loneAltar->findDaisHere(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, c.expected) << c.what;
}

TEST_F(FinderTest, ContainedWalksHandOutTheirKindInListOrder)
{
    MainSquid* holder = popNew(tDude, 20.5f, 20.5f);
    MainSquid* other = popNew(tDude, 22.5f, 20.5f);
    const int h = holder->getSid();
    // Four forms of three kinds go into one list, with the two content forms separated by others,
    // so a walk for one kind has to skip some.
    const int contentA = holder->addContainedType(tIsle, 0, CFF_CARGO, 0, 0);
    addDepend(h, other->getSid()); // a depend form in the holder
    auto* process = new RegularProcess(4, h, 1.0f);
    const int contentB = holder->addContainedType(tBridge, 0, CFF_CARGO, 0, 0);

    std::vector<int> list;
    // Follows the raw links from head through next, which gives the order that the finders are
    // measured against.
    for (int c = holder->head; c; c = getSquid(c)->next)
        list.push_back(c);
    ASSERT_EQ(list.size(), 4u);

    ContainedFinder walk;
    std::vector<int> contents, forms;
    for (int ok = walk.firstContent(h); ok; ok = walk.nextContent())
        contents.push_back(walk.current);
    for (int ok = walk.firstForm(h); ok; ok = walk.nextForm())
        forms.push_back(walk.current);
    EXPECT_EQ(contents, (std::vector<int>{contentA, contentB}));
    EXPECT_EQ(forms, list);

    DependFinder depends;
    // The holder has a single depend form, so the first step succeeds and the next one must find
    // nothing.
    ASSERT_TRUE(depends.firstForm(h));
    EXPECT_TRUE(depends.isDepend());
    EXPECT_NE(depends.getDependForm(), nullptr);
    EXPECT_FALSE(depends.nextForm());

    ASSERT_TRUE(walk.firstForm(h));
    // The process form stands at the head of the list although it was created third.
    EXPECT_EQ(walk.current, process->formSid);
    EXPECT_TRUE(walk.isProcess());
    EXPECT_EQ(walk.getProcessForm()->getProcess(), process);
    EXPECT_EQ(reports(), 0);
    // Asking a process form for its depend form answers null and also makes one report, which is
    // why the count is checked for 0 just before and for 1 after.
    EXPECT_EQ(walk.getDependForm(), nullptr) << "a process form is no depend form";
    EXPECT_EQ(reports(), 1);
}

TEST_F(FinderTest, NthContentsAndChildrenAreFoundOrDestroyed)
{
    MainSquid* holder = popNew(tDude, 20.5f, 20.5f);
    const int h = holder->getSid();
    const int a = holder->addContainedType(tIsle, 0, CFF_CARGO, 0, 0);
    const int b = holder->addContainedType(tBridge, 0, CFF_CARGO, 0, 0);
    const int c = holder->addContainedType(tIsle, 0, CFF_CARGO, addCLIENT, 0);
    EXPECT_EQ(findContentOfType(h, tIsle, 0, false), a);
    // The index counts from 0 among forms of the wanted type, so isle number 1 is c, with the
    // bridge left out. findChildOfType counts all content forms and reaches c at index 2.
    EXPECT_EQ(findContentOfType(h, tIsle, 1, false), c);
    EXPECT_EQ(findContentOfType(h, tIsle, 2, false), 0);
    EXPECT_EQ(findContentOfType(h, tBridge, 0, false), b);
    EXPECT_EQ(findChildOfType(h, contentFormType, 2, false), c);

    // A client destroys only its own content forms.
    server = 0;
    boss = 0;
    // With the last argument true the answer is 0 whether or not a form was destroyed, so each of
    // these calls is followed by a look at the squid itself.
    EXPECT_EQ(findContentOfType(h, tIsle, 0, true), 0);
    EXPECT_FALSE(getSquid(a)->isFree());
    // This form was added with addCLIENT, so the client may destroy it, while the one before it
    // was left alone.
    EXPECT_EQ(findContentOfType(h, tIsle, 1, true), 0);
    EXPECT_TRUE(getSquid(c)->isFree());
    // Back in the server's role, the form that was not added with addCLIENT can go too. With c
    // gone, index 1 is b.
    server = 1;
    boss = 1;
    EXPECT_EQ(findChildOfType(h, contentFormType, 1, true), 0);
    EXPECT_TRUE(getSquid(b)->isFree());
    EXPECT_EQ(findChildOfType(h, contentFormType, 0, false), a);
}

TEST_F(FinderTest, AttachedProcessesAreKilledAllOrByType)
{
    MainSquid* holder = popNew(tDude, 20.5f, 20.5f);
    const int h = holder->getSid();
    new RegularProcess(1, h, 1.0f);
    new SharedRegularProcess(2, h, 1.0f);
    new RegularProcess(3, h, 1.0f);
    EXPECT_EQ(countProcesses(), 3);
    // Matches the exact type: processes 1 and 3 end, while the shared one stays.
    killAttachedProcesses(h, regularProcessType);
    EXPECT_EQ(countProcesses(), 1);
    EXPECT_NE(holder->findRegularProcess(2), nullptr);
    // Type 0 selects processes of every type.
    killAttachedProcesses(h, 0);
    EXPECT_EQ(countProcesses(), 0);
    // An empty list shows that the process forms left the holder together with their processes.
    EXPECT_EQ(holder->head, 0);
}

} // namespace
