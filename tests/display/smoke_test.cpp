/// @file Smoke emitters: a burst of puffs one a step that drift up and left, split while
/// young and end; timed emitters; the emitter point of a frame; and the smoke colours.
#include "display/effects.h"
#include "display/smoke.h"
#include "effect_types.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace effecttest;

// Drives smoke emitters through gameFrame by hand, so how far puffs age and move follows from the
// seconds passed in. Each test places a squid, attaches an emitter and runs one frame to start the
// emitter's clock; only later frames emit, age or move puffs. Puff lives, speeds and emitter
// intervals count in tenths of a second, so a frame of 0.05 is half a unit. An emitter goes away
// once its squid is destroyed and a frame has run, which the tests use to clear up between cases.
constexpr int PIECE = rainCannonType;

class SmokeTest : public EffectsFixture
{
protected:
    void SetUp() override
    {
        EffectsFixture::SetUp();
        pictureType(PIECE, 12, 10, 6, 9, [](int, int) { return 40; });
    }
    MainSquid* chimney(float x = 20, float y = 20) { return place(PIECE, x, y); }
};

TEST_F(SmokeTest, EightPuffsOnEightStepsDriftUpAndLeftThenTheEmitterEnds)
{
    MainSquid* c = chimney();
    ParticleEmitter* e = startParticleEmitterAt(c->getSid(), 0, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->depth, c->depth - 1);
    gameFrame(0.02);
    EXPECT_EQ(liveCount(e->pool), 0) << "the first tick only starts the clock";
    for (int k = 1; k <= 8; ++k)
    {
        gameFrame(0.02);
        EXPECT_EQ(e->bursts, 8 - k);
    }
    const PixelPoint at = squidPixelPoint(c->getSid());
    for (int i = 0; i < 100; ++i)
        gameFrame(0.02);
    // Offsets are summed over the living puffs, so single puffs may stray as long as the cloud as
    // a whole lies left of and above its source.
    double dx = 0, dy = 0;
    for (int i = 0; i < e->pool.totalParticles; ++i)
        if (isAlive(*e->pool.at(i)))
            dx += e->pool.at(i)->x - at.x, dy += e->pool.at(i)->y - at.y;
    EXPECT_LT(dx, 0);
    EXPECT_LT(dy, 0);
    // The slot is read now because the emitter is gone after the loop and e must not be used then.
    const int slot = e->getId();
    int frames = 0;
    while (countProcesses() && frames < 1000)
    {
        gameFrame(0.02);
        ++frames;
    }
    EXPECT_EQ(countProcesses(), 0) << "the emitter ends when its last puff has died";
    EXPECT_LT(frames * 0.02, 10.0);
    EXPECT_EQ(particleSystemAt(slot), nullptr);
    EXPECT_FALSE(c->isFree());
}

TEST_F(SmokeTest, OnlyPuffsWithMoreThanTwoTenthsLeftSplit)
{
    struct Case
    {
        float life;
        bool splits;
    } cases[] = {{2.0f, false}, {1.2f, false}, {60.0f, true}};
    for (const Case& c : cases)
    {
        MainSquid* s = chimney();
        // With 0 bursts the emitter makes no puffs of its own, so a pool that grows past the 20
        // added by hand can only have grown by splitting. Thirty steps over twenty puffs give 600
        // chances for it.
        ParticleEmitter* e = startParticleEmitterBursts(s->getSid(), 0, 0, 0, 5.0f);
        ASSERT_NE(e, nullptr);
        gameFrame(0.02);
        for (int i = 0; i < 20; ++i)
            *e->pool.add() = ParticleRecord{320, 200, 0, 0, c.life, 0};
        // Each step ages them by half a tenth; their lives are set back before it.
        for (int i = 0; i < 30; ++i)
        {
            for (int k = 0; k < 20; ++k)
                e->pool.at(k)->life = c.life;
            gameFrame(0.05);
        }
        EXPECT_EQ(e->pool.totalParticles > 20, c.splits) << c.life;
        s->destroySquid(0);
        gameFrame(0.02);
    }
}

TEST_F(SmokeTest, APuffThatDiesStillMovesInItsLastStep)
{
    MainSquid* s = chimney();
    ParticleEmitter* e = startParticleEmitterBursts(s->getSid(), 0, 0, 0, 5.0f);
    e->driftX = 1.0f;
    gameFrame(0.02);
    ParticleRecord* p = e->pool.add();
    *p = ParticleRecord{300, 200, 2.0f, -1.0f, 0.1f, 0};
    // This second puff outlives the step and keeps the emitter, and with it the pool that p points
    // into, from ending when the first one dies.
    ParticleRecord* q = e->pool.add();
    *q = ParticleRecord{310, 200, 0, 0, 50.0f, 0};
    gameFrame(0.03);
    EXPECT_FALSE(isAlive(*p));
    // The step is 0.3 tenths and the puff has 0.1 left, yet it moves for the whole step: x goes
    // from 300 to 300.9, its own speed and the emitter's drift added.
    EXPECT_FLOAT_EQ(p->x, 300 + (2.0f + 1.0f) * 0.3f);
    EXPECT_FLOAT_EQ(p->y, 200 - 1.0f * 0.3f);
}

TEST_F(SmokeTest, GunsSmokeFromTheEmitterPointOfTheirFrame)
{
    struct Case
    {
        int wx, wy;
    } cases[] = {{5, -12}, {0, 0}, {-3, 4}};
    for (const Case& c : cases)
    {
        auto frame = rendertest::frameOf(12, 10, 6, 9, [](int, int) { return 40; });
        frame.first.wx = int16_t(c.wx);
        frame.first.wy = int16_t(c.wy);
        setFrames(PIECE, {{'A', frame}});
        MainSquid* gun = chimney();
        ParticleEmitter* e = startEmitterOnSquid(gun->getSid());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->bursts, 10);
        EXPECT_FLOAT_EQ(e->interval, 3.0f);
        gameFrame(0.02);
        // A millisecond is enough to emit the first puff and too short for it to drift, so its
        // place still shows where it was born.
        gameFrame(0.001);
        const PixelPoint at = squidPixelPoint(gun->getSid());
        const ParticleRecord& first = *e->pool.at(0);
        EXPECT_NEAR(first.x, at.x + c.wx, 4.6) << c.wx;
        EXPECT_NEAR(first.y, at.y + c.wy, 4.6) << c.wy;
        gun->destroySquid(0);
        gameFrame(0.02);
    }
    EXPECT_EQ(countProcesses(), 0);
    EXPECT_EQ(startEmitterOnSquid(0), nullptr);
    EXPECT_EQ(startParticleEmitterAt(0, 0, 0), nullptr);
}

TEST_F(SmokeTest, ATimedEmitterPuffsEveryFewTenthsUntilItsSquidGoes)
{
    MainSquid* s = chimney();
    ParticleEmitter* e = startParticleEmitterBursts(s->getSid(), 0, 0, ParticleEmitter::FOREVER, 5.0f);
    ASSERT_NE(e, nullptr);
    gameFrame(0.02);
    int puffs = 0;
    // Each puff sets a new nextTime, so a change marks one puff. A step of half a tenth is far
    // shorter than the shortest wait and cannot hide two.
    float last = e->nextTime;
    for (int i = 0; i < 200; ++i)
    {
        gameFrame(0.05);
        puffs += e->nextTime != last;
        last = e->nextTime;
    }
    // 100 tenths at one puff each 3.75 to 5 tenths.
    EXPECT_GE(puffs, 20);
    EXPECT_LE(puffs, 27);
    EXPECT_EQ(countProcesses(), 1);
    s->destroySquid(0);
    gameFrame(0.02);
    EXPECT_EQ(countProcesses(), 0);
}

} // namespace
