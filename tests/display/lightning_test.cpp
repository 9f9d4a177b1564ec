/// @file Lightning: which bolts are made, where they leave and strike, how they grow in
/// a tenth of a second, tremble, fade on the game clock and end.
#include "display/lightning.h"
#include "effects_fixture.h"
#include "world/SquidFinder.h"
#include "world/forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{

// The tests reach a bolt's fields in two ways: boltOn finds a bolt that zapSquid or
// createLightningBolt made, while other tests construct a LightningProcess themselves and pass it
// through keepIfRunning.
class LightningTest : public EffectsFixture
{
protected:
    /// The bolt on a squid, or null.
    static LightningProcess* boltOn(int sid)
    {
        // The lookup goes from the squid to its child process form and then to the process. The
        // dynamic_cast turns a process of another class into null, so callers have to check the
        // result before using it.
        ProcessForm* f = getProcessForm(findChildOfType(sid, lightningSystemProcessType, 0, false));
        return f ? dynamic_cast<LightningProcess*>(f->getProcess()) : nullptr;
    }
};

TEST_F(LightningTest, BoltsAreMadeOnlyBetweenLiveSquids)
{
    MainSquid* a = unitAt(5, 5);
    MainSquid* b = unitAt(9, 7);
    MainSquid* dying = unitAt(12, 7);
    MainSquid* gone = unitAt(14, 7);
    // The id is read before destroySquid, so the cases below can name the freed entry without
    // touching the destroyed squid.
    const int goneSid = gone->getSid();
    gone->destroySquid(0);
    dying->listFlags |= lfDEAD;
    const struct
    {
        const char* what;
        int from, to;
        bool made;
    } cases[] = {
        {"between two squids", a->getSid(), b->getSid(), true},
        {"to a dead squid", a->getSid(), dying->getSid(), false},
        {"to a free entry", a->getSid(), goneSid, false},
        {"to no squid", a->getSid(), 0, false},
        {"from no squid", 0, b->getSid(), false},
        {"from a free entry", goneSid, b->getSid(), false},
    };
    for (const auto& c : cases)
    {
        // Each case starts with no processes, so a bolt made by an earlier case is not counted in
        // this one.
        initKernel();
        zapSquid(c.from, c.to);
        EXPECT_EQ(countProcesses(), c.made ? 1 : 0) << c.what;
    }
    dying->listFlags &= ~lfDEAD;

    initKernel();
    const int reports = assertReportCount;
    // Source 0 has to be refused quietly: no process is made and the assert count does not move.
    // The same command with a living squid makes one bolt.
    createLightningBolt(0, 0, 60, 640, 60, 20.0);
    EXPECT_EQ(countProcesses(), 0) << "the command without a squid of the player";
    EXPECT_EQ(assertReportCount, reports);
    createLightningBolt(a->getSid(), 0, 60, 640, 60, 20.0);
    EXPECT_EQ(countProcesses(), 1);
}

TEST_F(LightningTest, BoltsLeaveAndStrikeWherePicturesSendAndTakeThem)
{
    // The offsets are board pixels added to the foot origins. Leaving and striking are looked up
    // separately: thunderArcherType sends its bolt from 76 pixels up but is struck at 16, like
    // dudeType. Only rainFlyerType also shifts the start sideways.
    const struct
    {
        int source, target;
        float startDx, startDy, endDy;
    } cases[] = {
        {dudeType, dudeType, 0, 0, -16},
        {thunderArcherType, dudeType, 0, -76, -16},
        {thunderFenceType, thunderFenceType, 0, -48, -48},
        {rainFlyerType, rainFlyerType, -5, -48, -48},
        {dudeType, thunderArcherType, 0, 0, -16},
    };
    for (const auto& c : cases)
    {
        MainSquid* from = place(c.source, 6, 8);
        MainSquid* to = place(c.target, 16, 9);
        ASSERT_TRUE(from && to);
        zapSquid(from->getSid(), to->getSid());
        LightningProcess* bolt = boltOn(from->getSid());
        ASSERT_NE(bolt, nullptr);
        const BoardCoord o0 = from->getFootOrigin(), o1 = to->getFootOrigin();
        // Board units become pixels at 16 across and 11 down. A foot origin x of 6 gives 96, or 91
        // for a bolt leaving rainFlyerType.
        EXPECT_FLOAT_EQ(bolt->bolt.x0, o0.x * 16 + c.startDx) << getType(c.source)->name;
        EXPECT_FLOAT_EQ(bolt->bolt.y0, o0.y * 11 + c.startDy) << getType(c.source)->name;
        EXPECT_FLOAT_EQ(bolt->bolt.x1, o1.x * 16) << getType(c.target)->name;
        EXPECT_FLOAT_EQ(bolt->bolt.y1, o1.y * 11 + c.endDy) << getType(c.target)->name;
        EXPECT_EQ(bolt->sound, "shortZap.wav");
        EXPECT_EQ(bolt->depth, zoMISSILES);
        // The next case places its squids on the same two squares, so both are removed first.
        from->destroySquid(0);
        to->destroySquid(0);
    }

    // Screen points become board pixels through the scroll.
    r->setViewPixels(48, 33);
    r->publish();
    MainSquid* a = unitAt(6, 6);
    createLightningBolt(a->getSid(), 10, 60, 640, 62, 0);
    LightningProcess* bolt = boltOn(a->getSid());
    ASSERT_NE(bolt, nullptr);
    // The scroll of (48, 33) is added to both ends: (10, 60) becomes (58, 93) and (640, 62)
    // becomes (688, 95).
    EXPECT_EQ(bolt->bolt.x0, 58);
    EXPECT_EQ(bolt->bolt.y0, 93);
    EXPECT_EQ(bolt->bolt.x1, 688);
    EXPECT_EQ(bolt->bolt.y1, 95);
    EXPECT_EQ(bolt->bolt.life, 2.0f) << "life 0 keeps the default";
}

TEST_F(LightningTest, TheTrunkReachesTheEndInATenthOfASecondWithBranchesOfAtMostFour)
{
    MainSquid* a = unitAt(6, 6);
    auto* bolt = keepIfRunning(new LightningProcess(a->getSid(), 100, 100, 400, 180, 20, nullptr));
    ASSERT_NE(bolt, nullptr);
    gameFrame(0.02);
    ASSERT_EQ(bolt->pool.totalParticles, 1) << "the first tick only starts the bolt";
    int passes = 0;
    // The check for done comes before each step, so the loop proves that the bolt was unfinished
    // on every pass before the last. The timer counts tenths of a second: five frames of 0.02 s
    // bring it to 1.0, and the tolerance of one pass allows for rounding.
    do
    {
        EXPECT_FALSE(bolt->bolt.done) << "pass " << passes;
        gameFrame(0.02);
        ++passes;
    } while (bolt->timer.accumulated < 1.0);
    ASSERT_TRUE(bolt->bolt.done) << "grown on the pass that reaches a tenth of a second";
    EXPECT_NEAR(passes, 5, 1);
    EXPECT_LE(bolt->pool.totalParticles, 62);

    // Every particle hangs from an earlier one; the trunk runs from the end back to
    // the start, and no branch chain is longer than four.
    const ParticlePool& pool = bolt->pool;
    // The end of the bolt is the last particle added, so its index gives the place from which to
    // walk the trunk back.
    const int last = pool.totalParticles - 1;
    EXPECT_EQ(pool.at(0)->link, NO_LINK);
    EXPECT_NEAR(pool.at(last)->x, 400, bolt->amplitude * 0.2f) << "the end, trembled once";
    EXPECT_NEAR(pool.at(last)->y, 180, bolt->amplitude * 0.2f);
    // Following link from the last particle gathers the trunk. The walk stops at NO_LINK, which
    // belongs to particle 0, so 0 has to be in the set.
    std::set<int> trunk;
    for (int i = last; i != NO_LINK; i = pool.at(i)->link)
    {
        EXPECT_EQ(boltThickness(*const_cast<ParticleRecord*>(pool.at(i))), 1.0f);
        trunk.insert(i);
    }
    EXPECT_TRUE(trunk.count(0));
    for (int i = 1; i <= last; ++i)
    {
        // These two checks must come before the walk below. Links that always point to a lower
        // index, never below 0, are what bring that walk down to the trunk and make it end.
        ASSERT_LT(pool.at(i)->link, i);
        ASSERT_GE(pool.at(i)->link, 0);
        // The depth counts steps from a particle to the trunk: 0 for a trunk particle, 1 for one
        // linked straight to it.
        int depth = 0;
        for (int j = i; !trunk.count(j); j = pool.at(j)->link)
            ++depth;
        EXPECT_LE(depth, 4) << "particle " << i;
    }
    const int count = pool.totalParticles;
    gameFrame(0.02);
    EXPECT_EQ(bolt->pool.totalParticles, count) << "a finished bolt grows no more";
}

TEST_F(LightningTest, TheStartStaysTheRestTremblesAndEverythingFadesOnTheGameClock)
{
    MainSquid* a = unitAt(6, 6);
    auto* bolt = keepIfRunning(new LightningProcess(a->getSid(), 100, 100, 300, 100, 20, nullptr));
    ASSERT_NE(bolt, nullptr);
    EXPECT_FLOAT_EQ(bolt->amplitude, 5.0f);
    // Eight frames make 0.16 s, which covers the starting tick and the tenth of a second of
    // growth, so the copies below are taken from a complete bolt.
    for (int i = 0; i < 8; ++i)
        gameFrame(0.02);
    // Both records are copied by value because the pool changes them in place during the next
    // frames.
    const ParticleRecord start = *bolt->pool.at(0);
    const ParticleRecord end = *bolt->pool.at(bolt->pool.totalParticles - 1);
    const float lifeAfter = end.life;
    for (int i = 0; i < 5; ++i)
        gameFrame(0.02);
    EXPECT_EQ(bolt->pool.at(0)->x, start.x);
    EXPECT_EQ(bolt->pool.at(0)->y, start.y);
    const ParticleRecord& moved = *bolt->pool.at(bolt->pool.totalParticles - 1);
    EXPECT_TRUE(moved.x != end.x || moved.y != end.y) << "the end trembles";
    // One tremble moves a coordinate by at most amplitude * 0.2, here 1 pixel, so five frames can
    // shift it by no more than 5. The small extra term is for float rounding.
    EXPECT_LT(std::fabs(moved.x - end.x), 5 * 0.2f * 5 + 0.001f);
    // Life is counted in tenths of a second: 5 * 0.02 s is 0.1 s, which takes off 1.0.
    EXPECT_NEAR(moved.life, lifeAfter - 1.0f, 1e-4f) << "five frames of 0.02 s";

    // A pause holds the game clock: nothing fades or moves.
    const ParticleRecord held = moved;
    // moved is a reference into the pool, so held had to be a copy, or the comparison after these
    // zero-length frames would prove nothing.
    for (int i = 0; i < 20; ++i)
        gameFrame(0);
    EXPECT_EQ(bolt->pool.at(bolt->pool.totalParticles - 1)->life, held.life);
    EXPECT_EQ(bolt->pool.at(bolt->pool.totalParticles - 1)->x, held.x);

    // The bolt ends on the pass in which its last particle dies.
    const int id = bolt->getId();
    int frames = 0;
    // The process count is tested first, so bolt->pool is read only while the bolt still runs. The
    // limit of 200 keeps a bolt that never ends from hanging the test.
    while (countProcesses() > 0 && frames < 200)
    {
        EXPECT_GT(liveCount(bolt->pool), 0);
        gameFrame(0.05);
        ++frames;
    }
    EXPECT_EQ(countProcesses(), 0);
    // A frame of 0.05 s takes half a tenth, so a life of 20 lasts about 40 frames; 38 to 42 are
    // accepted.
    EXPECT_NEAR(frames, 20 / 0.5, 2) << "twenty tenths of a second";
    EXPECT_EQ(particleSystemAt(id), nullptr);
}

TEST_F(LightningTest, ABoltBetweenOnePointAndItselfIsCompleteWithoutTrembling)
{
    MainSquid* a = unitAt(6, 6);
    auto* bolt = keepIfRunning(new LightningProcess(a->getSid(), 120, 80, 120, 80, 0, nullptr));
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->bolt.length, 0);
    EXPECT_EQ(bolt->amplitude, 0);
    EXPECT_EQ(bolt->bolt.life, 2.0f);
    // Both conditions are needed, because the first tick only starts the bolt and growth comes on
    // later ones.
    while (bolt->timer.accumulated < 1.0 || !bolt->started)
        gameFrame(0.02);
    ASSERT_TRUE(bolt->bolt.done);
    for (int i = 0; i < bolt->pool.totalParticles; ++i)
    {
        EXPECT_EQ(bolt->pool.at(i)->x, 120) << i;
        EXPECT_EQ(bolt->pool.at(i)->y, 80) << i;
    }
}

TEST_F(LightningTest, AFullPoolIsReportedAndAddsNothing)
{
    ParticlePool pool;
    // The start takes one of the three places, so growth over 200 pixels runs out after two more
    // particles.
    pool.allocate(3);
    ParticleRecord* start = pool.add();
    *start = ParticleRecord{0, 0, 1, 0, 2, NO_LINK};
    LightningBolt bolt;
    bolt.setEnds(0, 0, 200, 0);
    // Growth continues from the particle at tip, so it must already name the start that was added
    // by hand.
    bolt.tip = 0;
    const int reports = assertReportCount;
    bolt.grow(pool, 1.0f, 0);
    EXPECT_GT(assertReportCount, reports);
    EXPECT_EQ(pool.totalParticles, 3);
    EXPECT_TRUE(bolt.done);
    // Even after a refused add, tip has to remain a valid index into the pool, here 0 to 2.
    EXPECT_GE(bolt.tip, 0);
    EXPECT_LT(bolt.tip, 3);
}

} // namespace
