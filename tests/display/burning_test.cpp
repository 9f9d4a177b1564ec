/// @file Burning squids: the bands their hit points ask for, sources set alight and put
/// out a band a step, pictures too small for bands, the freeze out of view, the wind's
/// drift and the end with the squid.
#include "core/options.h"
#include "display/burning.h"
#include "effect_types.h"
#include "world/SquidFinder.h"
#include "world/forms.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace effecttest;

constexpr int PIECE = residenceType;

class BurningTest : public EffectsFixture
{
protected:
    void SetUp() override
    {
        EffectsFixture::SetUp();
        RiftType* t = getType(PIECE);
        t->typeFlags = TYPE_FLAG_HAS_HIT_POINTS;
        t->maxHitPoints = 100;
        t->footX = t->footY = 3;
        showFrozenParticles = 0;
    }
    void TearDown() override
    {
        showFrozenParticles = 0;
        EffectsFixture::TearDown();
    }

    /// A burning piece with a w x h picture of colour(x, y) at hit points hp, after the
    /// two steps that take its picture and its place.
    BurningProcess* burning(int w, int h, int hp, const std::function<int(int, int)>& colour, float x = 20,
                            float y = 20)
    {
        pictureType(PIECE, w, h, w / 2, h - 1, colour);
        MainSquid* p = place(PIECE, x, y);
        p->setHitPoints(hp);
        piece = p;
        const int form = startBurning(p->getSid());
        ProcessForm* f = getProcessForm(form);
        if (!f)
            return nullptr;
        auto* b = static_cast<BurningProcess*>(f->getProcess());
        gameFrame(0.02);
        gameFrame(0.02);
        return b;
    }
    BurningProcess* solid(int w, int h, int hp) { return burning(w, h, hp, [](int, int) { return 40; }); }

    /// Live flames of the effect.
    static int flames(const BurningProcess& b) { return liveCount(b.pool) - b.sourceCount(); }

    MainSquid* piece = nullptr;
};

TEST_F(BurningTest, HitPointsSetTheBandsAPictureCanHold)
{
    struct Case
    {
        const char* what;
        int w, h, hp, most;
        uint32_t genus;
        int bands;
    } cases[] = {
        {"no hit points", 40, 30, 0, 100, 0, 6},
        {"a quarter", 40, 30, 25, 100, 0, 4},
        {"half", 40, 30, 50, 100, 0, 1},
        {"full, still one", 40, 30, 100, 100, 0, 1},
        {"a dweller, always one", 40, 30, 0, 100, gGUY, 1},
        {"a type without a maximum", 40, 30, 0, 0, 0, 1},
        {"a small picture holds two", 6, 5, 0, 100, 0, 2},
    };
    for (const Case& c : cases)
    {
        getType(PIECE)->genus = c.genus;
        getType(PIECE)->maxHitPoints = c.most;
        BurningProcess* b = solid(c.w, c.h, c.hp);
        ASSERT_NE(b, nullptr) << c.what;
        EXPECT_EQ(b->wantedBands(), c.bands) << c.what;
        piece->destroySquid(0);
        gameFrame(0.02);
    }
    EXPECT_EQ(countProcesses(), 0);
    EXPECT_EQ(reports(), 0);
}

TEST_F(BurningTest, SourcesBurnInTheirBandsAndHealingPutsOutOneBandAStep)
{
    BurningProcess* b = solid(40, 30, 10);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->stage, 2);
    EXPECT_EQ(flames(*b), 0) << "no flame before the third step";
    gameFrame(0.02);
    EXPECT_EQ(b->bands, b->wantedBands());
    ASSERT_EQ(b->bands, 5);
    // Every source stands on an opaque pixel of a marked band.
    for (int i = 0; i < b->pool.totalParticles; ++i)
    {
        const ParticleRecord& p = *b->pool.at(i);
        if (!isAlive(p) || p.link != BurningProcess::SOURCE_MARK)
            continue;
        const int band = (int(p.x) + int(p.y)) / 5;
        ASSERT_LT(band, b->bandSlots);
        EXPECT_EQ(b->rowTaken[size_t(band)], 1);
    }
    // Healed to 60 %: the bands go one a step until one is left.
    piece->setHitPoints(60);
    for (int want : {4, 3, 2, 1, 1})
    {
        gameFrame(0.02);
        EXPECT_EQ(b->bands, want);
    }
    EXPECT_GT(b->sourceCount(), 0);
    EXPECT_EQ(reports(), 0);
    // Hurt again: the bands come back at once, up to what the picture holds.
    piece->setHitPoints(0);
    gameFrame(0.02);
    EXPECT_EQ(b->bands, 6);
}

TEST_F(BurningTest, PicturesTooSmallForBandsBurnWithoutReportsOrStrayIndices)
{
    struct Case
    {
        int w, h;
        bool sources;
    } cases[] = {
        {40, 2, false}, // too low for sources
        {1, 3, false},  // no point to try: the ranges are empty
        {9, 5, true},   // a band index equal to (w + h) / 5
        {8, 6, true},   // (w + h) mod 5 = 4
        {3, 6, true},
        {12, 3, true},  // no band can be tried: the first pixels burn
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        BurningProcess* b = solid(c.w, c.h, 0);
        ASSERT_NE(b, nullptr);
        for (int i = 0; i < 30; ++i)
            gameFrame(0.03);
        EXPECT_EQ(b->sourceCount() > 0, c.sources);
        piece->destroySquid(0);
        gameFrame(0.02);
    }
    EXPECT_EQ(reports(), 0);
}

TEST_F(BurningTest, APictureWhoseBandsCannotBeLitBurnsOnItsFirstPixelsOnce)
{
    // Opaque only in the top two rows: no band can be lit from row 2 down.
    BurningProcess* b = burning(30, 20, 0, [](int, int y) { return y < 2 ? 40 : 0; });
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 60; ++i)
        gameFrame(0.03);
    EXPECT_EQ(b->bands, 0);
    EXPECT_EQ(b->sourceCount(), 7) << "later steps add no sources on the same pixels";
    EXPECT_GT(flames(*b), 0) << "the pool keeps room for flames";
}

TEST_F(BurningTest, OutOfViewTheFireStopsAndComesBackWhereItWasWithoutCatchingUp)
{
    BurningProcess* b = solid(40, 30, 0);
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 10; ++i)
        gameFrame(0.03);
    ASSERT_GT(flames(*b), 0);
    // The view moves far away: nothing moves or ages.
    r->setViewPixels(2000, 2000);
    nextFrame();
    gameFrame(0.03);
    std::vector<ParticleRecord> before(b->pool.particles.get(), b->pool.particles.get() + b->pool.maxParticles);
    for (int i = 0; i < 40; ++i)
        gameFrame(0.05);
    for (int i = 0; i < b->pool.maxParticles; ++i)
    {
        ASSERT_EQ(b->pool.at(i)->life, before[size_t(i)].life) << i;
        ASSERT_EQ(b->pool.at(i)->y, before[size_t(i)].y) << i;
    }
    EXPECT_EQ(b->frozen, 1);
    // Back in view: the first step restarts the clock, so no flame ages by the 2 s away.
    r->setViewPixels(0, 0);
    nextFrame();
    gameFrame(0.03);
    EXPECT_EQ(b->frozen, 0);
    for (int i = 0; i < b->pool.maxParticles; ++i)
        if (isAlive(before[size_t(i)]) && before[size_t(i)].link != BurningProcess::SOURCE_MARK)
        {
            EXPECT_GT(b->pool.at(i)->life, before[size_t(i)].life - 0.31f) << i;
        }
}

TEST_F(BurningTest, WithFrozenParticlesShownTheFireFreezesWithinAHundredPixelsOfTheEdge)
{
    struct Case
    {
        int option;
        bool frozen;
    } cases[] = {{0, false}, {1, true}};
    for (const Case& c : cases)
    {
        showFrozenParticles = c.option;
        // Just beyond the right edge, its picture reaching ten pixels into the view.
        BurningProcess* b = burning(40, 30, 0, [](int, int) { return 40; }, (640 + 10) / 16.0f, 20);
        ASSERT_NE(b, nullptr);
        gameFrame(0.03);
        EXPECT_EQ(b->frozen, c.frozen ? 1 : 0) << c.option;
        piece->destroySquid(0);
        gameFrame(0.02);
    }
}

TEST_F(BurningTest, FlamesDriftWithTheWindAndTheFireEndsWithItsSquid)
{
    BurningProcess* b = solid(40, 30, 0);
    ASSERT_NE(b, nullptr);
    windX = 0.5f;
    double drift = 0;
    int counted = 0;
    for (int i = 0; i < 20; ++i)
    {
        windX = 0.5f;
        gameFrame(0.03);
        for (int k = 0; k < b->pool.maxParticles; ++k)
        {
            const ParticleRecord& p = *b->pool.at(k);
            if (isAlive(p) && p.link != BurningProcess::SOURCE_MARK)
            {
                drift += p.vx;
                ++counted;
            }
        }
    }
    ASSERT_GT(counted, 0);
    EXPECT_GT(drift / counted, 0.4);
    const int slot = b->getId();
    piece->destroySquid(0);
    gameFrame(0.02);
    EXPECT_EQ(countProcesses(), 0);
    EXPECT_EQ(particleSystemAt(slot), nullptr);
    EXPECT_EQ(startBurning(0), 0) << "nothing to burn";
}

} // namespace
