/// @file The island animator: the camera's projection and zoom, the point mover's
/// steering and height moves in sub-steps, islands flown in and out through the squid
/// words the meta display draws from, their gumps, and the camera's own animation.
#include "display/animator3d.h"

#include "core/Kernel.h"
#include "core/clock.h"
#include "core/state.h"
#include "net/Player.h"
#include "renderer_fixture.h"
#include "ui/Gump.h"
#include "world/RiftTypeNumbers.h"
#include "world/forms.h"

#include <cmath>

namespace
{

// Shorter than a body's sub-step of 1/30 s, so a sub-step falls due only about every 2.5 frames.
constexpr double FRAME = 1.0 / 75; // a frame of the main loop
constexpr float SQRT2 = 1.41421356f;

// Runs the animators without a main loop: run() moves the game clock and the processes on, and the
// tests read the results from the squid's own fields. Camera, clock, processes and gumps are
// globals, so each test starts from a default camera at height 0, tilted by 45 degrees, and a
// clock at 100 s.
class AnimatorTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        openFixtureBoard(0, 0, 0);
        initKernel();
        for (int type : {battleIslandType, playerIslandType})
        {
            rendertest::setShapes(type, islandShape(), 1);
            getType(type)->footX = getType(type)->footY = 1;
        }
        frameGameTime = 100.0;
        metaCamera = Camera3D();
        metaViewChanged = metaRebuild = 0;
        inMetamapMode = 0;
        initGumps();
    }
    void TearDown() override
    {
        shutdownGumps();
        initKernel();
        metaCamera = Camera3D();
        // The camera's animation writes this global, so it is put back for later tests.
        parallaxDivisor = DEFAULT_PARALLAX_DIVISOR;
        closeFixtureBoard();
        RendererFixture::TearDown();
    }

    static const std::vector<uint8_t>& islandShape()
    {
        // Built once and kept until the program ends, so the returned reference stays valid for
        // every test.
        static const std::vector<uint8_t> block = masterBlock(
            {rendertest::frameOf(24, 12, 12, 6, [](int x, int y) { return 40 + (x + y) % 5; })});
        return block;
    }

    /// Frames of the main loop for the seconds: the game clock and every process.
    static void run(double seconds)
    {
        // The small margin absorbs rounding in t: 75 additions of 1/75 may end just below 1, and
        // without it run(1.0) could do a 76th frame. The clock moves before the processes run, so
        // they see the new frame's time.
        for (double t = 0; t < seconds - 1e-9; t += FRAME)
        {
            frameGameTime += FRAME;
            runProcesses();
        }
    }

    MainSquid* island(float x, float y, int type = battleIslandType)
    {
        MainSquid* s = place(type, x, y);
        return s;
    }

    /// The first island animator, or null.
    static IslandAnimator* firstAnimator()
    {
        // Each find call moves the iterator on past its match, and a negative result means that no
        // match is left. animators() counts by repeating the call on one iterator.
        int iterator = 1;
        const int pid = findNextProcessOfType(islandAnimatorProcessType, iterator);
        return pid >= 0 ? static_cast<IslandAnimator*>(getProcess(pid)) : nullptr;
    }

    static int animators()
    {
        int n = 0, iterator = 1;
        while (findNextProcessOfType(islandAnimatorProcessType, iterator) >= 0)
            ++n;
        return n;
    }

    // The scale is a 16.16 fixed-point number split over two words: the low 14 bits of hitPoints
    // are the whole part and r is the fraction. hitPoints 1 with r 0 is scale 1; hitPoints 0 with
    // r 0x8000 is 0.5. The casts to uint16_t stop a negative r from spreading its sign over the
    // whole part. The two top bits of hitPoints are flags, 0x4000 for clipped and 0x8000 for being
    // removed, and are masked off.
    static float scaleOf(const MainSquid& s)
    {
        const int fixed = (int(uint16_t(s.hitPoints)) & 0x3FFF) << 16 | int(uint16_t(s.r));
        return float(fixed) / 65536.0f;
    }

    /// A gump shown over the island, as its name tag is.
    static Gump* tagOn(int sid)
    {
        auto* g = new Gump(100, 40, 10, GF_SHOWN);
        g->place(0, 0, rootGump, 0);
        g->attachToSid(sid);
        return g;
    }

    /// The board point at the centre of the view and of the screen.
    static BoardPoint centre()
    {
        return {theRenderer->getViewCentre().x, theRenderer->getScreenCentreBoard().y};
    }
};

TEST_F(AnimatorTest, TheCameraZoomsWithItsHeight)
{
    // The expected values fit 15 - 0.7 * height as a whole number, held at 1 or more: height 10
    // gives 8, and -12 gives 23.4 and so 23. From 20 upwards the limit of 1 applies.
    const struct
    {
        float height;
        int zoom;
    } cases[] = {{0, 15}, {10, 8}, {19.9f, 1}, {20, 1}, {35, 1}, {-12, 23}};
    for (const auto& c : cases)
    {
        metaCamera.setHeight(c.height);
        EXPECT_EQ(metaCamera.zoomFactor(), c.zoom) << c.height;
    }
}

TEST_F(AnimatorTest, ProjectionShrinksPointsAboveTheCameraTowardsTheCentreAndGrowsThoseBelow)
{
    // With h the height above the camera, k is h times the sine of the tilt and the scale is 1 /
    // (1 + k). The y offset first grows by h times the cosine, then both offsets are scaled. For
    // {2, -1, 1} the scale is 1 / 1.7071 = 0.5858, x becomes 1.1716 and y becomes (-1 + 0.7071) *
    // 0.5858 = -0.1716. A clipped point keeps its shifted but unscaled position and gets scale 0.
    const BoardPoint c = centre();
    struct Case
    {
        float dx, dy, height; ///< from the centre
        float x, y, scale;    ///< projected, from the centre
        bool clipped;
    };
    // One above the camera: k = sin 45 deg, scale 2 - sqrt 2, y moved by cos 45 deg first.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 1, false},
        {0, 0, 1, 0, SQRT2 - 1, 2 - SQRT2, false},
        {2, -1, 1, 2 * (2 - SQRT2), (SQRT2 / 2 - 1) * (2 - SQRT2), 2 - SQRT2, false},
        {1, 0, -0.5f, 1 / (1 - SQRT2 / 4), -(SQRT2 / 4) / (1 - SQRT2 / 4), 1 / (1 - SQRT2 / 4),
         false},
        {3, 2, -2, 3, 2 - SQRT2, 0, true}, // k < -1: behind the camera
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.height);
        const Camera3D::Projection p = metaCamera.project(c.x + k.dx, c.y + k.dy, k.height);
        EXPECT_NEAR(p.x - c.x, k.x, 1e-4f);
        EXPECT_NEAR(p.y - c.y, k.y, 1e-4f);
        EXPECT_NEAR(p.scale, k.scale, 1e-5f);
        EXPECT_EQ(p.clipped, k.clipped);
    }
    // Straight down the camera (sin 1, so k is exactly -1 one below it): clipped.
    metaCamera.setTilt(3.14159265f / 2);
    // The next checks sit right on the limit, so the sine must be exactly 1. At height 4 under a
    // camera at 5, k is -1 and the point is clipped; at 4.01 k is -0.99 and it is not.
    ASSERT_EQ(metaCamera.sinTilt, 1.0f);
    metaCamera.setHeight(5);
    EXPECT_TRUE(metaCamera.project(c.x, c.y, 4).clipped);
    EXPECT_FALSE(metaCamera.project(c.x, c.y, 4.01f).clipped);
}

TEST_F(AnimatorTest, BodiesStepInThirtiethsOfASecondAndCarryTheRest)
{
    Body3D b;
    b.setPosition(10, 10, 0);
    b.moveTo(20, 10, 0, BODY_MOVE_XY);
    const double start = b.last;
    frameGameTime += 1.0 / 60;
    EXPECT_FALSE(b.step()) << "half a sub-step";
    EXPECT_EQ(b.x, 10);
    // The extra microsecond keeps rounding from leaving the two halves just short of a sub-step.
    // It stays in the carried rest, because last moves by exactly 1/30 and not to the current
    // time.
    frameGameTime += 1.0 / 60 + 1e-6;
    EXPECT_TRUE(b.step());
    EXPECT_DOUBLE_EQ(b.last, start + 1.0 / 30) << "the rest carries over";
    frameGameTime += 3.0 / 30;
    EXPECT_TRUE(b.step());
    EXPECT_DOUBLE_EQ(b.last, start + 4.0 / 30);
    // Counts calls of step(), not sub-steps: the three calls include the one that moved nothing
    // and the one that caught up on three sub-steps.
    EXPECT_EQ(b.calls, 3);

    // After n sub-steps at 0.5 a body has covered n (n - 1) / 3600. That is 11.96 for n = 208 and
    // 12.08 for n = 209, so a move of 12 ends on the 209th.
    const struct
    {
        const char* what;
        float from, to; ///< x (the y stays) or height
        int mode;
        int subSteps; ///< until at rest
    } cases[] = {
        {"height to the height it has", 3, 3, BODY_MOVE_HEIGHT, 1},
        {"a point within 2/11 of a tile", 10, 10.15f, BODY_MOVE_XY, 1},
        {"up by 12 at 0.5", 0, 12, BODY_MOVE_HEIGHT, 209},
        {"down by 12 at 0.5", 0, -12, BODY_MOVE_HEIGHT, 209},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Body3D body;
        body.setPosition(c.from, 10, c.mode == BODY_MOVE_HEIGHT ? c.from : 0);
        // The target is passed both as x and as height; the mode decides which of them the move
        // uses.
        body.moveTo(c.to, 10, c.to, c.mode);
        EXPECT_FALSE(body.isAtRest());
        int steps = 0;
        // The limit turns a body that does not come to rest into a failed count instead of an
        // endless loop.
        while (!body.isAtRest() && steps < 1000)
        {
            frameGameTime += 1.0 / 30 + 1e-7;
            body.step();
            ++steps;
        }
        EXPECT_EQ(steps, c.subSteps);
        EXPECT_EQ(c.mode == BODY_MOVE_HEIGHT ? body.height : body.x, c.to) << "it lands exactly";
    }
}

TEST_F(AnimatorTest, APlanarMoveSteersToItsTargetWithinTheSpeedLimit)
{
    Body3D b;
    b.setPosition(40, 60, 0);
    b.moveTo(90, 30, 0, BODY_MOVE_XY);
    float fastest = 0;
    int steps = 0;
    // The way is hypot(50, 30), about 58.3 tiles, which takes at least 7.3 s at the limit of 8.
    // The check below allows 20 s, and the loop gives up after 60.
    for (; !b.isAtRest() && steps < 30 * 60; ++steps)
    {
        frameGameTime += 1.0 / 30 + 1e-7;
        b.step();
        fastest = std::max(fastest, std::hypot(b.vx, b.vy));
    }
    EXPECT_TRUE(b.isAtRest());
    EXPECT_LT(steps, 30 * 20) << "it settles";
    EXPECT_LE(fastest, 8.0f + 1e-4f);
    EXPECT_GT(fastest, 7.0f) << "a long way reaches the speed limit";
    EXPECT_EQ(b.x, 90);
    EXPECT_EQ(b.y, 30);
}

// The words an island dropping in from height 12 shows at fixed times: a golden
// sequence. After n sub-steps it is 12 - n (n - 1) / 3600 above the board (0.5 a
// second squared, one sub-step late), shows at 1 / (1 + height sin 45 deg) of its size
// and lands after 209 sub-steps.
TEST_F(AnimatorTest, AnIslandDroppingInShrinksToItsNaturalSizeAndLands)
{
    const BoardPoint c = centre();
    MainSquid* s = island(c.x + 4, c.y + 2);
    const int sid = s->getSid();
    ASSERT_NE(dropIslandIn(sid, 7), nullptr);
    EXPECT_TRUE(s->isAstral());
    EXPECT_EQ(s->hitPoints, 1) << "scale 1 before the first step";

    struct Golden
    {
        double at;    ///< seconds since the drop began
        float height; ///< of the body
        float scale;
        float dx, dy; ///< projected, from the centre
        int depth;
    };
    // The row for 1.0 s, traced: 30 sub-steps leave the height at 12 - 870 / 3600 = 11.7583, times
    // 0.7071 that is 8.3144, and the scale is 1 / 9.3144 = 0.1074. The offset (4, 2) then shows at
    // 4 * 0.1074 = 0.4294 and (2 + 8.3144) * 0.1074 = 1.1074. The depth is 30 in the air; the 7
    // given to dropIslandIn applies on landing.
    const Golden golden[] = {
        {1.0, 11.7583f, 0.1073f, 0.4294f, 1.1074f, 30},
        {4.0, 8.0333f, 0.1497f, 0.5988f, 1.1497f, 30},
        {6.0, 3.0500f, 0.3168f, 1.2672f, 1.3168f, 30},
        {6.9, 0.1550f, 0.9012f, 3.6049f, 1.9012f, 30},
    };
    double elapsed = 0;
    float lastScale = 0;
    for (const Golden& g : golden)
    {
        SCOPED_TRACE(g.at);
        run(g.at - elapsed);
        elapsed = g.at;
        IslandAnimator* a = firstAnimator();
        ASSERT_NE(a, nullptr);
        EXPECT_NEAR(a->body.height, g.height, 1e-3f);
        EXPECT_NEAR(scaleOf(*s), g.scale, 1e-3f);
        EXPECT_GT(scaleOf(*s), lastScale) << "it grows as it comes down";
        lastScale = scaleOf(*s);
        EXPECT_NEAR(s->x - c.x, g.dx, 1e-3f);
        EXPECT_NEAR(s->y - c.y, g.dy, 1e-3f);
        EXPECT_EQ(s->depth, g.depth);
        EXPECT_TRUE(s->isAstral());
        EXPECT_EQ(s->hitPoints & 0xC000, 0) << "neither clipped nor removed";
    }
    int frames = 0;
    while (animators() > 0 && frames < 75)
    {
        run(FRAME);
        ++frames;
    }
    EXPECT_EQ(animators(), 0) << "the animator ends when it lands";
    // Landing takes 209 / 30 = 6.97 s, which lies between these two bounds.
    EXPECT_GT(elapsed + frames * FRAME, 6.9);
    EXPECT_LT(elapsed + frames * FRAME, 7.0);
    EXPECT_FALSE(s->isAstral());
    EXPECT_EQ(s->depth, 7);
    // On landing both scale words go back to 0, not to scale 1, so scaleOf() means something only
    // while an animator runs.
    EXPECT_EQ(s->hitPoints, 0);
    EXPECT_EQ(s->r, 0);
    EXPECT_FLOAT_EQ(s->x, c.x + 4);
    EXPECT_FLOAT_EQ(s->y, c.y + 2);
}

TEST_F(AnimatorTest, IslandsGoingOutAreDestroyedWhenTheyArrive)
{
    const BoardPoint c = centre();
    struct Case
    {
        const char* what;
        IslandAnimator* (*start)(int);
        bool fallingDepth; ///< while it moves
        bool clippedOnTheWay;
    };
    // An island going up takes depth 30 as soon as it is above the board, while a sinking one
    // keeps its own depth. Only the sinking one is clipped, once it is more than 1 / sin 45 deg =
    // 1.414 below the camera.
    const Case cases[] = {
        {"raised out", raiseIslandOut, true, false},
        {"sunk out", sinkIslandOut, false, true},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        MainSquid* s = island(c.x - 3, c.y + 1);
        const int sid = s->getSid();
        const int depthBefore = s->depth;
        Gump* tag = tagOn(sid);
        // The handle is taken now because the start function removes the gump, after which the
        // pointer must not be used.
        const int tagHandle = tag->uniqueHandle;
        IslandAnimator* a = k.start(sid);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(findGump(tagHandle), nullptr) << "its gumps go at once";
        EXPECT_EQ(s->q, a->formSid) << "the display finds the picture through the animator";
        EXPECT_NE(s->hitPoints & 0x8000, 0);
        bool clipped = false;
        for (int i = 0; i < 9 * 75 && !s->isFree(); ++i)
        {
            run(FRAME);
            // The frame just run may have destroyed the island and ended its animator, so neither
            // a nor the squid's words may be read after that.
            if (s->isFree())
                break;
            clipped = clipped || (s->hitPoints & 0x4000);
            EXPECT_NE(s->hitPoints & 0x8000, 0);
            EXPECT_EQ(s->depth, k.fallingDepth && a->body.height > 0 ? 30 : depthBefore);
        }
        EXPECT_TRUE(s->isFree()) << "destroyed on arrival";
        EXPECT_EQ(clipped, k.clippedOnTheWay);
        EXPECT_EQ(animators(), 0);
        // Clears the killed gumps out before the next case makes its own.
        flushGumpKillList();
    }
}

TEST_F(AnimatorTest, LaterRequestsRetargetTheOneAnimatorAndRemovalSticks)
{
    const BoardPoint c = centre();
    MainSquid* s = island(c.x, c.y, playerIslandType);
    const int sid = s->getSid();
    IslandAnimator* first = raiseIslandOut(sid);
    ASSERT_NE(first, nullptr);
    run(1.0);
    EXPECT_EQ(dropIslandIn(sid, 5), first) << "the same animator";
    // Neither the drop nor the new place makes a second animator. The island follows the new
    // targets but is still destroyed when it arrives.
    EXPECT_EQ(placeIslandAnimator(IslandTarget{sid, c.x + 20, c.y}), first);
    EXPECT_EQ(animators(), 1);
    EXPECT_TRUE(first->isRemoving()) << "a later request cannot take the removal back";
    for (int i = 0; i < 20 * 75 && !s->isFree(); ++i)
        run(FRAME);
    EXPECT_TRUE(s->isFree());
}

TEST_F(AnimatorTest, GumpsShowOnlyWhileTheIslandIsAtItsNaturalSizeAndInView)
{
    const BoardPoint c = centre();
    MainSquid* s = island(c.x + 2, c.y);
    Gump* tag = tagOn(s->getSid());
    ASSERT_NE(dropIslandIn(s->getSid(), 0), nullptr);
    run(FRAME * 2);
    EXPECT_FALSE(tag->flags & GF_SHOWN) << "small, far above";
    bool shownAgain = false;
    for (int i = 0; i < 12 * 75 && animators() > 0; ++i)
    {
        run(FRAME);
        // The animator must still be running, since landing clears the scale words and scaleOf()
        // would then read 0. A scale of 0.9 corresponds to a height of about 0.157, so the tag
        // comes back just before the landing.
        if ((tag->flags & GF_SHOWN) && animators() > 0)
        {
            shownAgain = true;
            EXPECT_GE(scaleOf(*s), 0.9f) << "shown only near its natural size";
        }
    }
    EXPECT_TRUE(shownAgain);
    EXPECT_TRUE(tag->flags & GF_SHOWN);
}

TEST_F(AnimatorTest, TheCameraRisesWithAnIslandThatFollowsIt)
{
    EXPECT_EQ(metaCamera.animating, 0u);
    raiseCamera();
    EXPECT_EQ(countProcesses(), 0) << "no anchor while the player has no squid";
    EXPECT_EQ(metaCamera.animating, 0u);

    // Gives the player a squid, the anchor that the first raiseCamera() lacked.
    getPlayer(myPlayerId())->mySid = createPlayerSquid(myPlayerId());
    ASSERT_NE(getMySid(), 0);
    const BoardPoint c = centre();
    MainSquid* s = island(c.x + 1, c.y + 1);
    animateCamera(-6, 0); // the island starts lower, at -12: it takes the camera's height
    EXPECT_EQ(metaCamera.animating, 1u);
    ASSERT_NE(riseIslandIn(s->getSid(), 3, true), nullptr);
    raiseCamera();
    EXPECT_EQ(metaCamera.animating, 1u) << "the running animation is retargeted";

    // Starts below the camera's -6, so the first comparison holds and later ones check that the
    // camera does not sink.
    float lastCamera = -7;
    int ticks = 0, ridden = 0;
    while (countProcesses() > 0 && ticks < 12 * 75)
    {
        run(FRAME);
        ++ticks;
        // From its first sub-step on (the first frames are shorter than one).
        if (const IslandAnimator* a = firstAnimator(); a && ticks > 3)
        {
            // Exact equality is meant: the island takes over the camera's height instead of
            // working out a matching one by its own motion.
            EXPECT_EQ(a->body.height, metaCamera.height) << "the island rides with the camera";
            ++ridden;
        }
        EXPECT_GE(metaCamera.height, lastCamera);
        lastCamera = metaCamera.height;
    }
    EXPECT_LT(ticks, 12 * 75);
    // A rise of 6 at 0.5 a second squared takes 148 sub-steps, about 4.93 s. The bound of 4.5 s
    // leaves room for the frames skipped at the start.
    EXPECT_GT(ridden, 4.5 * 75) << "the island rode all the way up from -6";
    EXPECT_EQ(metaCamera.height, 0.0f);
    EXPECT_EQ(metaCamera.animating, 0u);
    // The same value as the zoom factor at height 0.
    EXPECT_EQ(parallaxDivisor, 15);
    EXPECT_EQ(metaRebuild, 1);
    EXPECT_GT(metaViewChanged, 4.5 * 30) << "one per frame that took a sub-step";
    EXPECT_EQ(s->depth, 3);
    EXPECT_FALSE(s->isAstral());
}

TEST_F(AnimatorTest, OnlyIslandsAreAnimated)
{
    const int before = assertReportCount;
    MainSquid* unit = place(dudeType, 30, 30);
    EXPECT_EQ(dropIslandIn(unit->getSid(), 0), nullptr);
    EXPECT_EQ(sinkIslandOut(0), nullptr);
    // One report for the squid of another type and one for sid 0. Both requests are refused before
    // a process is started or the squid is changed.
    EXPECT_EQ(assertReportCount - before, 2);
    EXPECT_EQ(countProcesses(), 0);
    EXPECT_FALSE(unit->isAstral());
}

} // namespace
