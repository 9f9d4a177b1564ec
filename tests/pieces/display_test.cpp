/// @file The mana ring and the range display: how their markers move, hide and end, the
/// sides a cannon or fence shows, the wind archer's arc, and golden 8-bit frames of a
/// mana ring and of the range markers of a cannon and an archer.
#include "display/renderer_fixture.h"

#include "core/Kernel.h"
#include "core/clock.h"
#include "pieces/ManaDisplay.h"
#include "support/trace_capture.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace
{

constexpr int SHADOW_BITS = 0x40;
constexpr int MARKER_COLOUR = 100; ///< frame f of the mana markers: colour 100 + f
constexpr int RANGE_COLOUR = 140;  ///< frame f of the range markers: colour 140 + f
constexpr double START = 1000.0;   ///< a whole second: the ring's turn starts at 0

/// Frames of one colour each, w x h with the hot spot at their centre.
std::vector<uint8_t> plainFrames(int count, int w, int h, int firstColour)
{
    // Integer halves give the hot spot: (1, 1) for the 3 x 3 and 2 x 2 markers, (2, 3) for the 4 x
    // 6 archer. One flat colour per frame lets a golden picture tell which frame was drawn and not
    // just where.
    std::vector<std::pair<FrameHeader, std::vector<uint8_t>>> frames;
    for (int f = 0; f < count; ++f)
        frames.push_back(rendertest::frameOf(w, h, w / 2, h / 2, [=](int, int) { return firstColour + f; }));
    return masterBlock(frames);
}

/// Four 12 x 8 frames of colours firstColour.., each with its muzzle (secondary point)
/// at the offsets given.
std::vector<uint8_t> facingFrames(const int (&wx)[4], const int (&wy)[4], int firstColour)
{
    std::vector<std::pair<FrameHeader, std::vector<uint8_t>>> frames;
    for (int f = 0; f < 4; ++f)
    {
        // The hot spot (6, 7) lies on the frame's bottom row, so the picture stands above its
        // point. The muzzle offsets are pixels from there, and a tile measures 16 x 11 pixels,
        // hence the 16s and 11s the callers pass.
        auto frame = rendertest::frameOf(12, 8, 6, 7, [=](int, int) { return firstColour + f; });
        frame.first.wx = int16_t(wx[f]);
        frame.first.wy = int16_t(wy[f]);
        frames.push_back(frame);
    }
    return masterBlock(frames);
}

// Gives each frame a single orientation letter and rebuilds the two per-letter tables from
// scratch. Letters must be capitals, since letter minus 'A' indexes the tables unchecked, and
// equal letters must be adjacent for first frame plus count to describe one run. Six 'A' and four
// 'B' give A first frame 0 and count 6, B first frame 6 and count 4.
void giveKeys(int typeNum, const std::vector<char>& letters)
{
    RiftType* t = getType(typeNum);
    t->frameKeys.assign(letters.size(), FrameKey{});
    // -1 marks a letter without frames; 0 would not do, as it is a valid first frame.
    for (int& f : t->firstFrameOf)
        f = -1;
    for (int& n : t->frameCountOf)
        n = 0;
    for (size_t i = 0; i < letters.size(); ++i)
    {
        t->frameKeys[i].k[0] = uint8_t(letters[i]);
        const int o = letters[i] - 'A';
        // Only the first frame with a letter sets the entry; later ones just raise the count.
        if (t->firstFrameOf[o] < 0)
            t->firstFrameOf[o] = int(i);
        ++t->frameCountOf[o];
    }
}

// Builds a small board with synthetic pictures whose colours don't overlap, so a pixel names its
// type and frame. The type table, the squid factories and the clock are global: a test may
// overwrite a type's range, but it must do so before creating the display.
class DisplayTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        openFixtureBoard(SHADOW_BITS, 0, 0);
        // Golden pictures depend on this index: a shadow on bare ground is drawn as
        // shadowTable[3].
        backgroundColor = 3;
        // The picture blocks are static, so they are built once by the first test and stay alive
        // for all later ones.
        static const std::vector<uint8_t> mana = plainFrames(22, 3, 3, MARKER_COLOUR);
        static const std::vector<uint8_t> range = plainFrames(10, 2, 2, RANGE_COLOUR);
        // The cannons' facings, each with its muzzle one tile toward its side: north,
        // east, south and west, and for the sun cannon's resting frames south, north,
        // west and east.
        static const std::vector<uint8_t> cannon = facingFrames({0, 16, 0, -16}, {-11, 0, 11, 0}, 60);
        static const std::vector<uint8_t> sunCannon = facingFrames({0, 0, -16, 16}, {11, -11, 0, 0}, 64);
        static const std::vector<uint8_t> archer = plainFrames(1, 4, 6, 70);
        rendertest::setShapes(manaType, mana, 22);
        rendertest::setShapes(rangeType, range, 10);
        // Two orientations: frames 0 to 5 and frames 6 to 9. A bomb's ring uses the second, which
        // is why its test expects frame 6 first.
        giveKeys(rangeType, {'A', 'A', 'A', 'A', 'A', 'A', 'B', 'B', 'B', 'B'});
        for (int t : {int(rainCannonType), int(rainFenceType)})
        {
            rendertest::setShapes(t, cannon, 4);
            // Here frame number and side number agree: 0 north, 1 east, 2 south, 3 west, one
            // letter each. The test cases rely on this when they pass a frame as the facing.
            giveKeys(t, {'L', 'M', 'N', 'O'});
        }
        // The sun cannon's four resting frames face south, north, west and east.
        rendertest::setShapes(sunCannonType, sunCannon, 4);
        // All four frames share one letter, so they count as four frames of a single orientation
        // and not as four facings. Each still carries its own muzzle, which gives the sun cannon
        // four sides to show.
        giveKeys(sunCannonType, {'A', 'A', 'A', 'A'});
        for (int t : {int(rainCannonType), int(rainFenceType), int(sunCannonType)})
            getType(t)->footX = getType(t)->footY = 1;
        getType(rainCannonType)->group = grCANNON;
        getType(rainCannonType)->theme = themeRAIN;
        getType(sunCannonType)->group = grCANNON;
        getType(sunCannonType)->theme = themeSUN;
        getType(rainFenceType)->group = grFENCE;
        for (int t : {int(rainCannonType), int(sunCannonType)})
            setSquidFactory(t, &buildSquidClass<Unit>);
        // The bomb is set up along with the archers for the picture and the range of 4, then its
        // group is replaced below. Those two lines must come after this loop, or the bomb would
        // end up in the archers' group.
        for (int t : {int(sunArcherType), int(windArcherType), int(bombHealType)})
        {
            rendertest::setShapes(t, archer, 1);
            getType(t)->group = grARCHER;
            getType(t)->range = 4.0f;
        }
        getType(bombHealType)->group = NO_GROUP;
        getType(bombHealType)->genus = gBOMB;
        giveKeys(windArcherType, {'L'});
        registerManaDisplayClasses();
        initKernel();
        frameNow = START;
    }
    void TearDown() override
    {
        // The kernel is reset while the factories and the board still exist. The factories are
        // then withdrawn because they sit in global state that the next test would inherit.
        initKernel();
        for (int t : {int(manaType), int(rainCannonType), int(sunCannonType)})
            setSquidFactory(t, nullptr);
        closeFixtureBoard();
        RendererFixture::TearDown();
    }
    /// Frames of the game clock.
    static void run(double seconds, double step = 0.05)
    {
        // The tiny slack absorbs rounding in the summed steps, which could otherwise slip in one
        // frame too many: 1.45 s is exactly 29 frames of 0.05 s. A duration that is no multiple of
        // the step is rounded up to a whole frame.
        for (double t = 0; t < seconds - 1e-9; t += step)
        {
            // The clock moves first, so the processes of this frame already see the new time.
            frameNow += step;
            runProcesses();
        }
    }
    // Collects the markers that still live, hidden ones included, in the order of the display's
    // own list. Dead ones are skipped, so the result can be shorter than count, and an index
    // matches the display's index only while none is missing. Don't use the pointers once the
    // display has ended.
    static std::vector<MainSquid*> markersOf(const int* sids, int count, int typeNum)
    {
        std::vector<MainSquid*> out;
        for (int i = 0; i < count; ++i)
            if (MainSquid* m = liveDisplayMarker(sids[i], typeNum))
                out.push_back(m);
        return out;
    }
    static int inWorld(const std::vector<MainSquid*>& markers)
    {
        int n = 0;
        for (MainSquid* m : markers)
            n += !m->isVoid();
        return n;
    }
    // Searches the whole squid table instead of asking the display, so it still works after the
    // display process has ended and its pointer must not be touched.
    static int liveOfType(int typeNum)
    {
        int n = 0;
        for (int sid = 1; sid < numSquids; ++sid)
            n += !getSquid(sid)->isFree() && getSquid(sid)->getType() == typeNum;
        return n;
    }
};

// Follows one ring through its life: growth to the full radius, turning, hiding and showing, and
// the shrinking end. The steps build on each other's elapsed time, so changing one run() shifts
// the later checks.
TEST_F(DisplayTest, TheManaRingGrowsTurnsShrinksAndTakesItsMarkersAlong)
{
    MainSquid* piece = place(dudeType, 60.0f, 60.0f);
    ManaDisplayProcess* ring = createManaDisplay(piece->getSid(), 0);
    ASSERT_NE(ring, nullptr);
    // Kept for the end of the test, where the process is looked up by number because the pointer
    // may no longer be valid.
    const int pid = ring->getPid();
    ASSERT_NE(pid, 0);
    const std::vector<MainSquid*> markers = markersOf(ring->markers, ring->markerCount, manaType);
    ASSERT_EQ(markers.size(), 8u);
    for (MainSquid* m : markers)
    {
        EXPECT_TRUE(m->isClientSid());
        EXPECT_TRUE(m->isAstral());
        EXPECT_EQ(m->getQ(), 1);
        EXPECT_EQ(m->frame, MANA_MARKER_FRAME);
    }

    run(1.45);
    EXPECT_NEAR(ring->radius, 21.75f, 0.01f) << "15 tiles a second";
    // Unlimited growth would give 1.55 x 15 = 23.25 tiles by now. The exact comparison shows that
    // the radius is clamped to the constant and doesn't merely come near it.
    run(0.1);
    EXPECT_EQ(ring->radius, MANA_RING_RADIUS);
    // The ring is centred on the footprint's origin, which need not be the piece's own x and y.
    const BoardCoord centre = piece->getFootOrigin();
    for (MainSquid* m : markers)
        EXPECT_NEAR(std::hypot(m->x - centre.x, m->y - centre.y), MANA_RING_RADIUS, 0.01f);
    // A quarter of a second turns the ring by 0.39 radians: marker 0 moves on its circle.
    const float before = std::atan2(markers[0]->y - centre.y, markers[0]->x - centre.x);
    run(0.25);
    const float after = std::atan2(markers[0]->y - centre.y, markers[0]->x - centre.x);
    // The angles are subtracted without unwrapping. This holds only while marker 0 doesn't cross
    // the jump of atan2 at plus or minus pi between the two samples, so take care when changing
    // the times.
    EXPECT_NEAR(after - before, 0.25f * 1.57f, 0.01f);

    // Hiding works inside notify itself: the markers are out before any process has run. Showing
    // only lifts the ban, and the next frame puts them back, hence the single step before the
    // count of 8.
    ring->notify(DISPLAY_NOTIFY_HIDE, 1, 0);
    EXPECT_EQ(inWorld(markers), 0);
    run(0.1);
    EXPECT_EQ(inWorld(markers), 0) << "hidden markers stay out";
    ring->notify(DISPLAY_NOTIFY_HIDE, 0, 0);
    run(0.05);
    EXPECT_EQ(inWorld(markers), 8);

    ring->notify(DISPLAY_NOTIFY_END, 0, 0);
    run(0.7);
    EXPECT_NE(getProcess(pid), nullptr) << "still shrinking after 0.7 s";
    run(0.1);
    EXPECT_EQ(liveOfType(manaType), 0) << "ended within 0.8 s, its markers with it";
    EXPECT_TRUE(piece->getHead() == 0) << "the process form is gone from the piece";
}

TEST_F(DisplayTest, AnyOtherNotificationEndsADisplayThreeSecondsLaterAndALostMarkerAtOnce)
{
    MainSquid* piece = place(dudeType, 60.0f, 60.0f);
    ManaDisplayProcess* ring = createManaDisplay(piece->getSid(), 0);
    // 7 is a code other than hide and end. After 3 s the markers must still be there; the second
    // wait is generous, so the test doesn't pin down how long the ending itself takes.
    ring->notify(7, 0, 0);
    run(3.0);
    EXPECT_NE(liveOfType(manaType), 0);
    run(3.0);
    EXPECT_EQ(liveOfType(manaType), 0);

    ring = createManaDisplay(piece->getSid(), 0);
    run(0.1);
    // One frame later the other seven must be gone too. A single 0.05 s step leaves no time for
    // the shrinking seen on a normal end, which takes more than 0.7 s.
    getSquid(ring->markers[3])->destroySquid(0);
    run(0.05);
    EXPECT_EQ(liveOfType(manaType), 0) << "a marker gone ends the ring";
}

TEST_F(DisplayTest, MarkersBeyondTheBoardStayOutOfTheWorld)
{
    TraceCapture trace;
    MainSquid* piece = place(dudeType, 4.0f, 60.0f);
    ManaDisplayProcess* ring = createManaDisplay(piece->getSid(), 0);
    // The ring is full grown by 1.55 s, so the count below is taken at its widest. Markers past
    // the edge stay alive and keep their place in the list; they are just kept void until the turn
    // brings them back over the board.
    run(1.6);
    const std::vector<MainSquid*> markers = markersOf(ring->markers, ring->markerCount, manaType);
    int outside = 0;
    for (MainSquid* m : markers)
    {
        if (m->isVoid())
            ++outside;
        else
            EXPECT_GT(m->x, 0.0f);
    }
    EXPECT_GE(outside, 2) << "the ring reaches 18 tiles past the board's west edge";
    EXPECT_TRUE(trace.linesStartingWith("Error mana popped").empty()) << "none is parked at (10, 10)";
}

// Runs each case on the same tile: create the display, check its sides and marker count, let the
// markers walk, check where they are, then end it and remove the piece so that the next case
// starts on an empty spot.
TEST_F(DisplayTest, CannonsShowTheSidesTheyFireTowardAndFencesAllFour)
{
    struct Case
    {
        const char* what;
        int type, frame;
        float range;
        // Indexed north, east, south, west, like the side computed from a marker's position below.
        bool open[4];
        // Total over the open sides. Markers stand five tiles apart, so range 10 gives two a side:
        // 2 for one side, 8 for four. Range 3 is less than one spacing but still gives one a side,
        // 4 in all, and range 0 gives none although the display itself is created.
        int markers;
    } cases[] = {
        {"a rain cannon facing east", rainCannonType, 1, 10, {false, true, false, false}, 2},
        {"a rain cannon facing south", rainCannonType, 2, 10, {false, false, true, false}, 2},
        {"a sun cannon", sunCannonType, 0, 10, {true, true, true, true}, 8},
        {"a fence", rainFenceType, 3, 10, {true, true, true, true}, 8},
        {"a short range still shows a marker a side", sunCannonType, 0, 3, {true, true, true, true}, 4},
        {"no range, no markers", sunCannonType, 0, 0, {true, true, true, true}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Must be set before the display is created, because the marker count is checked straight
        // after creation.
        getType(c.type)->range = c.range;
        MainSquid* piece = place(c.type, 100.0f, 100.0f, 0, c.frame);
        RangeDisplayProcess* d = createRangeDisplay(piece->getSid(), 0);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->mode, RangeDisplayProcess::SIDES);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(d->sideOpen[k], c.open[k]) << k;
        EXPECT_EQ(d->markerCount, c.markers);
        // Markers walk 5 tiles a second, so 3 s carry them 15 tiles: with range 10 they have
        // passed the end and started again at the muzzle, and the checks cover that wrap.
        run(3.0);
        // Every marker lies on an open side's line out from that side's muzzle.
        for (MainSquid* m : markersOf(d->markers, d->markerCount, rangeType))
        {
            ASSERT_FALSE(m->isVoid());
            const float dx = m->x - 100.0f, dy = m->y - 100.0f;
            // The longer axis decides the side; y grows southward. An offset of (6, 0) gives side
            // 1, east, and (0, -6) gives side 0, north.
            const int side = std::fabs(dx) > std::fabs(dy) ? (dx > 0 ? 1 : 3) : (dy > 0 ? 2 : 0);
            EXPECT_TRUE(c.open[side]) << dx << ", " << dy;
            // The muzzle lies one tile out from the piece and the range is counted from the
            // muzzle, so a marker may be range + 1 tiles away; the 0.01 is tolerance.
            EXPECT_LE(std::hypot(dx, dy), c.range + 1.01f);
            EXPECT_LT(std::fabs(side % 2 ? dy : dx), 0.01f) << "on the side's line";
        }
        d->notify(DISPLAY_NOTIFY_END, 0, 0);
        run(0.05);
        EXPECT_EQ(liveOfType(rangeType), 0) << "a side display ends at once";
        piece->destroySquid(0);
    }
}

TEST_F(DisplayTest, TheWindArchersRingIsPulledInOutsideItsArc)
{
    // Facing east: the arc runs from 60 to 120 degrees.
    MainSquid* archer = place(windArcherType, 100.0f, 100.0f);
    archer->graphNum = 1;
    RangeDisplayProcess* d = createRangeDisplay(archer->getSid(), 0);
    ASSERT_EQ(d->mode, RangeDisplayProcess::RING);
    EXPECT_EQ(d->markerCount, RANGE_RING_MARKERS);
    EXPECT_EQ(d->arcFirst, 60);
    EXPECT_EQ(d->arcSecond, 120);
    // Bearings run clockwise from north, so east is 90 and the arc is 60 degrees wide. The other
    // 300 degrees are split between its two ends, 150 each, and over that span the pull grows from
    // nothing to the full radius.
    EXPECT_EQ(d->arcHalfWidth, 150.0f);
    run(1.0);
    ASSERT_EQ(d->radius, 4.0f);
    // Assigned outright because summed steps of 0.05 s carry rounding error, and the bearings
    // checked below need the turn to be exactly 0.
    frameNow = START + 2.0; // a whole second: the full ring's turn is 0
    runProcesses();
    const BoardCoord centre = archer->getFootOrigin();
    for (MainSquid* m : markersOf(d->markers, d->markerCount, rangeType))
    {
        const float bearing = centre.angleTo(m->getPos());
        const float distance = std::hypot(m->x - centre.x, m->y - centre.y);
        // Three outcomes: full distance is allowed only within the arc; a shorter one must lie on
        // the bearing of an arc end; at about zero the bearing means nothing and isn't checked.
        // The marker at bearing 45, for example, is 15 degrees short of 60 and keeps 1 - 15 / 150
        // = 0.9 of the radius, 3.6 tiles, on bearing 60.
        if (distance > 3.99f)
        {
            EXPECT_TRUE(bearing >= 59.9f && bearing <= 120.1f) << bearing;
        }
        else if (distance > 0.01f)
        {
            EXPECT_TRUE(std::fabs(bearing - 60.0f) < 0.1f || std::fabs(bearing - 120.0f) < 0.1f)
                << "pulled in on the bearing of an arc end: " << bearing;
        }
    }
    // Marker 4 stands at bearing 270, half way round from both ends: pulled to nothing.
    // Marker 6 (south, 60 degrees past the nearer end) keeps 1 - 60 / 150 of the radius;
    // marker 0 (east, inside the arc) the whole of it.
    const auto distanceOf = [&](int i) {
        // Goes through the display's own list, so index i is that very marker even if another one
        // were missing.
        const Squid* m = getSquid(d->markers[i]);
        return std::hypot(m->x - centre.x, m->y - centre.y);
    };
    EXPECT_LT(distanceOf(4), 0.01f);
    EXPECT_NEAR(distanceOf(6), 2.4f, 0.01f);
    // The signed difference proves that marker 0 is east of the archer, which a distance alone
    // would not.
    EXPECT_NEAR(getSquid(d->markers[0])->x - centre.x, 4.0f, 0.01f);
}

TEST_F(DisplayTest, ArchersAviariesAndBombsShowARingThatEndsShrinking)
{
    EXPECT_TRUE(hasRangeDisplay(sunArcherType));
    EXPECT_TRUE(hasRangeDisplay(rainCannonType));
    // The bomb has no group in this fixture, so its genus alone must qualify it.
    EXPECT_TRUE(hasRangeDisplay(bombHealType));
    EXPECT_FALSE(hasRangeDisplay(dudeType));

    MainSquid* bomb = place(bombHealType, 90.0f, 90.0f);
    RangeDisplayProcess* d = createRangeDisplay(bomb->getSid(), 0);
    EXPECT_TRUE(d->bomb);
    const std::vector<MainSquid*> markers = markersOf(d->markers, d->markerCount, rangeType);
    ASSERT_EQ(markers.size(), 8u);
    EXPECT_EQ(markers[0]->frame, 6) << "the first frame of the second orientation";
    run(0.5);
    EXPECT_EQ(d->radius, 4.0f);
    d->notify(DISPLAY_NOTIFY_END, 0, 0);
    // A radius of 4 tiles is gone between 0.1 and 0.2 s after the end notice, while a side display
    // vanishes within one frame.
    run(0.1);
    EXPECT_NE(liveOfType(rangeType), 0) << "a ring shrinks first";
    run(0.1);
    EXPECT_EQ(liveOfType(rangeType), 0);
}

TEST_F(DisplayTest, GoldenManaRing)
{
    MainSquid* piece = place(dudeType, 10.0f, 10.0f);
    createManaDisplay(piece->getSid(), 0);
    run(0.1); // radius 1.5 tiles, turned by 0.157 radians
    const std::vector<uint8_t> frame = fullFrame();
    // Eight "W" markers (frame 4) on a ring 24 pixels wide and 16.5 high round the
    // unit's footprint origin (u is the unit), each with its shadow (s) ten pixels right
    // of and below it, darkening what lies under it.
    const std::string expected =
        ".................................WWW..............................\n"
        ".................................WWW..............................\n"
        ".................................WWW..............................\n"
        "...............WWW................................................\n"
        "...............WWW................................................\n"
        "...............WWW................................................\n"
        "..................................................................\n"
        "................................................WWW...............\n"
        "................................................WWW...............\n"
        "................................................WWW...............\n"
        "...........................................sss....................\n"
        "...........................................sss....................\n"
        "...........................................sss....................\n"
        ".........................sss......................................\n"
        ".....WWW.................sss......................................\n"
        ".....WWW.................sss......................................\n"
        ".....WWW..........................................................\n"
        "..........................................................sss.....\n"
        "..........................................................sss.....\n"
        "....................................uuuuu............WWW..sss.....\n"
        "....................................uuuuu............WWW..........\n"
        "....................................uuuuu............WWW..........\n"
        "....................................uuuuu.........................\n"
        "....................................uuuuu.........................\n"
        "...............sss................................................\n"
        "...............sss................................................\n"
        "..........WWW..sss................................................\n"
        "..........WWW.....................................................\n"
        "..........WWW.....................................................\n"
        "...............................................................sss\n"
        "...........................................WWW.................sss\n"
        "...........................................WWW.................sss\n"
        "...........................................WWW....................\n"
        ".........................WWW......................................\n"
        ".........................WWW......................................\n"
        ".........................WWW......................................\n"
        "....................sss...........................................\n"
        "....................sss...........................................\n"
        "....................sss...........................................\n"
        "..................................................................\n"
        ".....................................................sss..........\n"
        ".....................................................sss..........\n"
        ".....................................................sss..........\n"
        "...................................sss............................\n"
        "...................................sss............................\n"
        "...................................sss............................\n";
    // The shadow's colour is looked up for background index 3, so 's' stands for shadow on bare
    // ground. The unit is drawn in two colours, 90 and 91, both shown as 'u'.
    const std::string got = picture(frame, 122, 87, 66, 46, {{104, 'W'}, {shadowTable[3], 's'}, {90, 'u'}, {91, 'u'}});
    EXPECT_EQ(got, expected);
    // The crop alone would miss a stray marker or shadow elsewhere on the screen.
    EXPECT_EQ(paintedOutside(frame, 122, 87, 66, 46), 0);

}

TEST_F(DisplayTest, DirtyRectanglesShowWhatFullRedrawsShowWhileTheDisplaysMoveAndEnd)
{
    getType(rainCannonType)->range = 10.0f;
    MainSquid* piece = place(dudeType, 12.0f, 12.0f);
    MainSquid* cannon = place(rainCannonType, 30.0f, 8.0f, 0, 1);
    ManaDisplayProcess* ring = createManaDisplay(piece->getSid(), 0);
    RangeDisplayProcess* sides = createRangeDisplay(cannon->getSid(), 0);
    // Gives the partial redraws a complete picture to start from.
    fullFrame();
    for (int i = 0; i < 60; ++i)
    {
        // By now 30 frames, 1.5 s, have passed and the mana ring is at or near full size. The
        // remaining 1.5 s outlast its shrinking, so the loop covers growing, walking, shrinking
        // and the frames after the last marker has gone.
        if (i == 30)
        {
            ring->notify(DISPLAY_NOTIFY_END, 0, 0);
            sides->notify(DISPLAY_NOTIFY_END, 0, 0);
        }
        frameNow += 0.05;
        runProcesses();
        // The partial redraw must come before the full one, which would paint over any leftover.
        // The full redraw also leaves a correct picture for the next round, so a failure belongs
        // to the frame it is reported for.
        const std::vector<uint8_t> shown = nextFrame();
        const std::vector<uint8_t> full = fullFrame();
        ASSERT_EQ(firstDifference(shown, full), "") << "frame " << i;
    }
    EXPECT_EQ(liveOfType(manaType) + liveOfType(rangeType), 0);
}

TEST_F(DisplayTest, GoldenRangeMarkersOfACannonAndAnArcher)
{
    // A rain cannon facing south (range 10: two markers five tiles apart walking out
    // from its muzzle a tile below it) and an archer of range 2 with its ring.
    getType(rainCannonType)->range = 10.0f;
    getType(sunArcherType)->range = 2.0f;
    MainSquid* cannon = place(rainCannonType, 7.0f, 4.0f, 0, 2);
    MainSquid* archer = place(sunArcherType, 11.0f, 8.0f);
    createRangeDisplay(cannon->getSid(), 0);
    createRangeDisplay(archer->getSid(), 0);
    run(1.15);
    // Set exactly to avoid summed rounding error. At 5 tiles a second the two markers, starting at
    // 0 and 5 tiles, have come to 6 and 11; modulo the range of 10 that is 6 and 1 tiles past the
    // muzzle.
    frameNow = START + 1.2; // the markers have walked 6 tiles; the full ring turned 0.2 pi
    runProcesses();
    const std::vector<uint8_t> frame = fullFrame();
    // The four cannon frames share one letter, while each range frame gets its own digit, so the
    // pictures also check the markers' animation frame.
    std::map<int, char> legend{{60, 'C'}, {61, 'C'}, {62, 'C'}, {63, 'C'}, {70, 'A'}};
    for (int f = 0; f < 10; ++f)
        legend[RANGE_COLOUR + f] = char('0' + f);
    // The cannon (C) and its markers 1 and 6 tiles past the muzzle (y 66 and 121),
    // showing frames 2 and 0: twice the distance, modulo the six frames of their
    // orientation.
    const std::string cannonAndNearMarker =
        "................\n"
        "..CCCCCCCCCCCC..\n"
        "..CCCCCCCCCCCC..\n"
        "..CCCCCCCCCCCC..\n"
        "..CCCCCCCCCCCC..\n"
        "..CCCCCCCCCCCC..\n"
        "..CCCCCCCCCCCC..\n"
        "..CCCCCCCCCCCC..\n"
        "..CCCCCCCCCCCC..\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        ".......22.......\n"
        ".......22.......\n"
        "................\n";
    const std::string farMarker =
        "......\n"
        "......\n"
        "..00..\n"
        "..00..\n"
        "......\n"
        "......\n";
    // The cannon at tile (7, 4) has its hot spot at pixel (112, 44), with the muzzle 11 below at y
    // 55. One tile further is y 66, six tiles further y 121. A 2 x 2 marker with hot spot (1, 1)
    // therefore covers x 111 to 112 and y 65 to 66, or 120 to 121.
    EXPECT_EQ(picture(frame, 104, 36, 16, 32, legend), cannonAndNearMarker);
    EXPECT_EQ(picture(frame, 109, 118, 6, 6, legend), farMarker);
    // The archer (A) and its eight markers on a ring 32 pixels wide and 22 high.
    const std::string archerRing =
        "......................................................................\n"
        "......................................................................\n"
        "......................................00..............................\n"
        "......................................00..............................\n"
        "......................................................................\n"
        "......................................................................\n"
        "..............00......................................................\n"
        "..............00......................................................\n"
        "......................................................................\n"
        "......................................................................\n"
        "......................................................................\n"
        "...........................................................00.........\n"
        "...........................................................00.........\n"
        "......................................................................\n"
        "......................................................................\n"
        "......................................................................\n"
        "......................................................................\n"
        "......................................................................\n"
        "......................................................................\n"
        "......................................................................\n"
        ".00...................................................................\n"
        ".00...................................................................\n"
        "......................................................................\n"
        "......................................................................\n"
        "......................................................................\n"
        "......................................................................\n"
        "......................................................................\n"
        "........................................AAAA.....................00...\n"
        "........................................AAAA.....................00...\n"
        "........................................AAAA..........................\n"
        "........................................AAAA..........................\n"
        "........................................AAAA..........................\n"
        "........................................AAAA..........................\n"
        "......................................................................\n"
        "......................................................................\n"
        "......................................................................\n"
        ".......00.............................................................\n"
        ".......00.............................................................\n"
        "......................................................................\n"
        "......................................................................\n"
        "......................................................................\n"
        "....................................................00................\n"
        "....................................................00................\n"
        "......................................................................\n"
        "......................................................................\n"
        "............................00........................................\n"
        "............................00........................................\n"
        "......................................................................\n"
        "......................................................................\n"
        "......................................................................\n";
    // The archer's own point is pixel (176, 88), but the ring is centred about half a tile up and
    // to the left of it, near (168, 82), because it goes round the footprint's origin.
    EXPECT_EQ(picture(frame, 134, 58, 70, 50, legend), archerRing);
    // Nothing else is drawn: the two crops hold every painted pixel.
    int elsewhere = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
        {
            const bool inColumn = x >= 104 && x < 120 && y >= 36 && y < 124;
            const bool inRing = x >= 134 && x < 204 && y >= 58 && y < 108;
            elsewhere += !inColumn && !inRing && pixelAt(frame, x, y) != backgroundColor;
        }
    // This also shows that range markers cast no shadow. One offset by ten pixels like the mana
    // markers' would put the near marker's shadow at about (121, 75), right of the column, and be
    // counted.
    EXPECT_EQ(elsewhere, 0);
}

} // namespace
