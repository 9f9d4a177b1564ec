/// @file Trails and the evil ray: the effects the type table starts on flying squids,
/// where their points and balls go, how long they live, how they end, and that the ray
/// draws its rings inside the renderer's clip.
#include "display/evilRay.h"
#include "display/trail.h"
#include "effects_fixture.h"
#include "world/SquidFinder.h"
#include "world/forms.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Starts the trail and ray processes through the type table on squids placed by unitAt, steps them
// with gameFrame and checks their particle pools and the pixels they draw. An effect has a form
// squid of its own, whose parent is the squid it was started on, and destroying that parent ends
// the effect. The ray can also take its balls from a source squid, which is global state and
// therefore reset after each test. Particle lives and speeds count in tenths of a second, while
// gameFrame takes seconds.
class TrailRayTest : public EffectsFixture
{
protected:
    void TearDown() override
    {
        // Zero means no source. A sid left behind here would make the rays of later tests drop
        // their balls from a squid that no longer belongs to them.
        setEvilRaySource(0);
        EffectsFixture::TearDown();
    }
    static BaseProcess* start(int processType, int sid, int arg = 0)
    {
        return getType(processType)->processFactory(sid, arg);
    }
};

TEST_F(TrailRayTest, TheTypeTableStartsEachEffectOnTheSquidItIsGiven)
{
    const struct
    {
        int processType;
        int arg;
        // The form can differ from the type asked for: thunderArcherSystemProcessType yields a
        // fieryTailSystemProcessType form.
        int formType; ///< 0: nothing is started
        bool reported;
    } cases[] = {
        {fieryTailSystemProcessType, 0, fieryTailSystemProcessType, false},
        {thunderArcherSystemProcessType, 0, fieryTailSystemProcessType, false},
        {streakSystemProcessType, 0, streakSystemProcessType, false},
        {evilRaySystemProcessType, 0, evilRaySystemProcessType, false},
        {evilRaySystemProcessType, 1, evilRaySystemProcessType, true},
        {ropeSystemProcessType, 0, 0, true},
        {fountainSystemProcessType, 0, 0, true},
    };
    for (const auto& c : cases)
    {
        const char* name = getType(c.processType)->name.c_str();
        MainSquid* missile = unitAt(10, 10);
        // The report counter is a running total, so each case compares it with its value just
        // before the start.
        const int reports = assertReportCount;
        BaseProcess* p = start(c.processType, missile->getSid(), c.arg);
        EXPECT_EQ(assertReportCount > reports, c.reported) << name;
        if (c.formType == 0)
        {
            EXPECT_EQ(p, nullptr) << name;
            EXPECT_EQ(countProcesses(), 0) << name;
        }
        else
        {
            ASSERT_NE(p, nullptr) << name;
            EXPECT_EQ(getSquid(p->formSid)->getType(), c.formType) << name;
            EXPECT_EQ(getSquid(p->formSid)->getParentSid(), missile->getSid()) << name;
        }
        // Besides testing the end of the effect, this clears the field, since the next case counts
        // processes from zero.
        missile->destroySquid(0);
        EXPECT_EQ(countProcesses(), 0) << name << " ends with its squid";
    }
}

TEST_F(TrailRayTest, TrailsDropTenPointsAtTheSquidThenTwoPerPassAtTheirOffset)
{
    const struct
    {
        int processType;
        // Life is in tenths of a second: 4 means 0.4 s. Offset is in pixels and applies to x and y
        // alike.
        int life, offset, depth;
    } kinds[] = {
        {fieryTailSystemProcessType, 4, 0, -25},
        {streakSystemProcessType, 2, -8, -20},
    };
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(getType(k.processType)->name);
        MainSquid* missile = unitAt(10, 10);
        auto* trail = dynamic_cast<TrailProcess*>(start(k.processType, missile->getSid()));
        ASSERT_NE(trail, nullptr);
        EXPECT_EQ(trail->life, k.life);
        EXPECT_EQ(trail->offset, k.offset);
        EXPECT_EQ(trail->depth, k.depth);
        // Points scatter around their target, so a position is accepted within three pixels on
        // each axis.
        auto near = [](const ParticleRecord& p, float x, float y) {
            return std::fabs(p.x - x) <= 3 && std::fabs(p.y - y) <= 3;
        };
        gameFrame(0.02);
        ASSERT_EQ(trail->pool.totalParticles, TrailProcess::FIRST_POINTS);
        for (int i = 0; i < TrailProcess::FIRST_POINTS; ++i)
        {
            // The squid on cell (10, 10) stands at pixel (160, 110), as a cell is 16 pixels wide
            // and 11 high.
            EXPECT_TRUE(near(*trail->pool.at(i), 160, 110)) << "first point " << i << " has no offset";
            EXPECT_EQ(trail->pool.at(i)->life, float(k.life));
        }
        gameFrame(0.02);
        ASSERT_EQ(trail->pool.totalParticles, TrailProcess::FIRST_POINTS + TrailProcess::POINTS_PER_PASS);
        // From the second pass on the offset counts: a streak's points gather around (152, 102),
        // those of the fiery tail stay around (160, 110).
        for (int i = TrailProcess::FIRST_POINTS; i < trail->pool.totalParticles; ++i)
            EXPECT_TRUE(near(*trail->pool.at(i), 160.0f + k.offset, 110.0f + k.offset)) << "point " << i;

        // A squid that stands still keeps a cloud of live points around it, and the
        // trail lives until its squid goes.
        for (int i = 0; i < 300; ++i)
            gameFrame(0.02);
        EXPECT_EQ(trail->pool.totalParticles, TrailProcess::POOL_SIZE);
        // A pass of 0.02 s takes 0.2 off a life, so a fiery point lasts 4 / 0.2 = 20 passes and
        // two per pass keep about 40 alive; a streak keeps about 20. The 6 s run above is many
        // lifetimes, so the count has settled.
        EXPECT_NEAR(liveCount(trail->pool), 2 * k.life / 0.2, 3) << "two points per pass of 0.02 s, each living its life";
        const PixelBox box = trail->getBounds();
        // The limit allows for the scatter on both sides and for the offset: 27 pixels for the
        // fiery tail, 35 for the streak.
        EXPECT_LE(box.right - box.left, 2 * 3 + 21 + std::abs(k.offset));
        EXPECT_EQ(countProcesses(), 1);
        missile->destroySquid(0);
        EXPECT_EQ(countProcesses(), 0);
    }
}

TEST_F(TrailRayTest, WithoutASourceTheRayDropsBallsFromItsOwnSquidEveryOneAndAHalfSeconds)
{
    MainSquid* flyer = unitAt(10, 10);
    auto* ray = dynamic_cast<EvilRayProcess*>(start(evilRaySystemProcessType, flyer->getSid()));
    ASSERT_NE(ray, nullptr);
    // No source is set in this test, so the ray falls back to the squid it was started on.
    EXPECT_EQ(ray->source, flyer->getSid());
    const int reports = assertReportCount;
    gameFrame(0.02);
    ASSERT_EQ(ray->pool.totalParticles, 1);
    const ParticleRecord& first = *ray->pool.at(0);
    // The integer division gives 2, so the ball starts at x = 158.
    EXPECT_EQ(first.x, 160 - 5 / 2) << "half the frame's width to the left of the squid";
    EXPECT_EQ(first.y, 110);
    // Three pixels per tenth of a second, which is 30 pixels a second.
    EXPECT_EQ(first.vy, 3.0f);
    EXPECT_EQ(first.life, 13.0f) << "the first pass has no time yet";
    gameFrame(0.1);
    EXPECT_NEAR(ray->pool.at(0)->y, 113, 1e-3) << "three pixels a tenth";
    EXPECT_NEAR(ray->pool.at(0)->life, 12, 1e-3);

    int frames = 0;
    while (ray->pool.totalParticles < 3)
    {
        gameFrame(0.05);
        ++frames;
    }
    // The first ball came at time zero, so the third is due after two gaps of 1.5 s. The 0.1 s is
    // the frame already run before the loop, and the tolerance leaves room for one frame of 0.05
    // s.
    EXPECT_NEAR(frames * 0.05 + 0.1, 3.0, 0.06) << "a ball every 1.5 s";
    // The second ball was dropped at 1.5 s and died at 2.8 s, leaving only the third.
    EXPECT_EQ(liveCount(ray->pool), 1) << "a ball lives 1.3 s, less than the time to the next";
    EXPECT_EQ(assertReportCount, reports);
}

TEST_F(TrailRayTest, TheRayEmitsFiftyBallsInAllAndEndsAfterItsStopWhenTheLastHasDied)
{
    MainSquid* flyer = unitAt(10, 10);
    auto* ray = dynamic_cast<EvilRayProcess*>(start(evilRaySystemProcessType, flyer->getSid()));
    ASSERT_NE(ray, nullptr);
    // This runs 100 s. Fifty balls 1.5 s apart need 73.5 s, and the last is dead 1.3 s later, so
    // the ray has long been idle when it is checked.
    for (int i = 0; i < 2000; ++i)
        gameFrame(0.05);
    EXPECT_EQ(ray->pool.totalParticles, EvilRayProcess::POOL_SIZE) << "the pool is never reused";
    EXPECT_EQ(liveCount(ray->pool), 0);
    EXPECT_EQ(countProcesses(), 1) << "a ray runs until it is stopped";

    // The first ray is still running, so two processes mean the second is alive and one means it
    // has ended.
    MainSquid* other = unitAt(14, 10);
    auto* second = dynamic_cast<EvilRayProcess*>(start(evilRaySystemProcessType, other->getSid()));
    // The first pass drops the ball without ageing it; the second takes 0.05 s off its 1.3 s.
    gameFrame(0.05);
    gameFrame(0.05);
    ASSERT_EQ(liveCount(second->pool), 1);
    second->notify(EvilRayProcess::NOTIFY_STOP, 0, 0);
    // Read after the first stop, so that only the repeated one is counted.
    const int reports = assertReportCount;
    second->notify(EvilRayProcess::NOTIFY_STOP, 0, 0);
    EXPECT_EQ(assertReportCount, reports + 1) << "stopped twice";
    second->notify(2, 0, 0);
    EXPECT_EQ(assertReportCount, reports + 2) << "a notice the ray has no use for";
    int frames = 0;
    // The frame limit keeps a ray that fails to end from hanging the test.
    while (countProcesses() == 2 && frames < 100)
    {
        EXPECT_EQ(second->pool.totalParticles, 1) << "no ball after the stop";
        gameFrame(0.05);
        ++frames;
    }
    // 1.25 s at 0.05 s a frame is 25 passes, and one more finds the pool empty.
    EXPECT_NEAR(frames, 26, 1) << "the ball lives out its 1.25 s left, then a pass finds none";
    EXPECT_EQ(countProcesses(), 1);
}

TEST_F(TrailRayTest, ASourceSquidDropsTheBallsUntilItGoes)
{
    MainSquid* flyer = unitAt(10, 10);
    MainSquid* cloud = unitAt(20, 5);
    setEvilRaySource(cloud->getSid());
    EXPECT_EQ(getEvilRaySource(), cloud->getSid());
    auto* ray = dynamic_cast<EvilRayProcess*>(start(evilRaySystemProcessType, flyer->getSid()));
    ASSERT_NE(ray, nullptr);
    gameFrame(0.05);
    ASSERT_EQ(ray->pool.totalParticles, 1);
    // The cloud on cell (20, 5) stands at (320, 55), so the balls fall from there and not from the
    // flyer that carries the ray.
    EXPECT_EQ(ray->pool.at(0)->x, 320 - 2);
    EXPECT_EQ(ray->pool.at(0)->y, 55);

    cloud->destroySquid(0);
    const int reports = assertReportCount;
    const float y = ray->pool.at(0)->y;
    // Five seconds would be time for three more balls if the ray still had a source. The flyer is
    // alive, so the ray itself keeps running.
    for (int i = 0; i < 100; ++i)
        gameFrame(0.05);
    EXPECT_GT(ray->pool.at(0)->y, y) << "a falling ball goes on";
    EXPECT_EQ(ray->pool.totalParticles, 1) << "no source, no new balls";
    EXPECT_EQ(assertReportCount, reports) << "and no report on every tick";
}

TEST_F(TrailRayTest, RingsGrowFromOnePixelAndStayInsideTheRenderersClip)
{
    MainSquid* flyer = unitAt(10, 10);
    auto* ray = dynamic_cast<EvilRayProcess*>(start(evilRaySystemProcessType, flyer->getSid()));
    ASSERT_NE(ray, nullptr);
    gameFrame(0.02);
    const ParticleColors& c = evilRayColors();
    ASSERT_EQ(c.totalColors(), 3);
    // Colours 90 and 91 both belong to the squid's picture and share one letter.
    std::map<int, char> legend{{c.color(0), 'o'}, {c.color(1), '1'}, {c.color(2), '2'}, {90, 'u'}, {91, 'u'}};

    // A young ball is one ring of radius 1 (rings of radius 0 or less are left out),
    // drawn over its squid (u); a second later it has fallen 30 pixels and shows three
    // rings of radii 6, 5 and 4, outermost in the list's first colour.
    const std::string young = picture(fullFrame(), 153, 105, 10, 7, legend);
    EXPECT_EQ(young,
              "..........\n"
              ".....uuuuu\n"
              ".....uuuuu\n"
              ".....uuuuu\n"
              ".....uuuuu\n"
              "....ooouuu\n"
              "..........\n");
    // One second is less than the 1.5 s between balls, so the picture holds one ball, now centred
    // at (158, 140), column 8 and row 8. Its outer ring reaches 6 pixels across but 5 up and down.
    for (int i = 0; i < 5; ++i)
        gameFrame(0.2);
    const std::string older = picture(fullFrame(), 150, 132, 17, 17, legend);
    EXPECT_EQ(older,
              ".................\n"
              ".................\n"
              ".................\n"
              "......ooooo......\n"
              "....oo11111oo....\n"
              "...o.1222221.o...\n"
              "...o12.....21o...\n"
              "..o12.......21o..\n"
              "..o12.......21o..\n"
              "..o12.......21o..\n"
              "...o12.....21o...\n"
              "...o.1222221.o...\n"
              "....oo11111oo....\n"
              "......ooooo......\n"
              ".................\n"
              ".................\n"
              ".................\n");

    // Drawn into a rectangle that holds half the ball, the ray leaves the clip as it
    // was and paints nothing outside it.
    lockDrawSurface();
    // Colour 7 marks untouched pixels in the count below.
    fillRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 7);
    // The right edge is exclusive and runs through the ball's centre column, 158, so the left half
    // of the rings is visible and the right half must be cut.
    setClipRect(100, 100, 158, 200);
    drawSystemRecord(ray);
    EXPECT_EQ(clipRect.left, 100);
    EXPECT_EQ(clipRect.right, 158);
    EXPECT_EQ(clipRect.bottom, 200);
    // The full clip is put back before the surface is released, so the narrow one does not affect
    // later drawing.
    setClipRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    unlockDrawSurface();
    const std::vector<uint8_t> drawn = pixels();
    // The conditional expression below selects which of the two counters is incremented.
    int inside = 0, outside = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (pixelAt(drawn, x, y) != 7)
                ++(x >= 100 && x < 158 && y >= 100 && y < 200 ? inside : outside);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

} // namespace
