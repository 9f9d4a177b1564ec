/// @file Shrapnel and explosions: every opaque pixel but those of the first row and
/// column becomes one particle, the styles' speeds, gravity and depths, the end of the
/// effect with its placeholder, and the explosions and shatters the game starts.
#include "display/effectSquids.h"
#include "display/shrapnel.h"
#include "effect_types.h"
#include "units/Dude.h"
#include "world/SquidFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

using namespace effecttest;

constexpr int PIECE = sunCannonType;

class ShrapnelTest : public EffectsFixture
{
protected:
    void SetUp() override
    {
        EffectsFixture::SetUp();
        installEffectTypes();
        shrapnelRandom = RandomGenerator(7);
        getType(PIECE)->footX = getType(PIECE)->footY = 2;
        getType(PIECE)->depth = 4;
    }

    /// A piece whose picture is w x h of colour(x, y), at a board point.
    MainSquid* piece(int w, int h, const std::function<int(int, int)>& colour, float x = 20, float y = 20)
    {
        pictureType(PIECE, w, h, w / 2, h - 1, colour);
        return place(PIECE, x, y);
    }

    /// Anim squids in the world, by orientation of their frame.
    static std::vector<MainSquid*> anims()
    {
        std::vector<MainSquid*> out;
        for (int sid = 1; sid < FIRST_SERVER_SID; ++sid)
            if (MainSquid* m = getMainSquid(sid); m && !m->isFree() && m->getType() == animType)
                out.push_back(m);
        return out;
    }
};

TEST_F(ShrapnelTest, EveryOpaquePixelButTheFirstRowAndColumnBecomesOneParticleOfItsColour)
{
    // A ragged picture: holes, and colours by place so that each particle's source shows.
    MainSquid* p = piece(14, 11, [](int x, int y) { return (x * 7 + y * 3) % 5 == 0 ? 0 : 30 + x + 16 * (y % 8); });
    int inside = 0, opaque = 0;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 14; ++x)
        {
            const bool on = (x * 7 + y * 3) % 5 != 0;
            opaque += on;
            inside += on && x > 0 && y > 0;
        }
    for (int style = 0; style < 3; ++style)
    {
        SCOPED_TRACE(style);
        ShrapnelProcess* s = createShrapnel(p->getSid(), style);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->pool.maxParticles, opaque);
        EXPECT_EQ(s->pool.totalParticles, inside) << "each pixel once, none of row 0 or column 0";
        // Each particle stands on its own pixel, in that pixel's colour.
        const PixelPoint at = squidPixelPoint(p->getSid());
        std::vector<int> seen;
        for (int i = 0; i < s->pool.totalParticles; ++i)
        {
            const ParticleRecord& r = *s->pool.at(i);
            const int px = int(r.x - (at.x - s->hotX)), py = int(r.y - (at.y - s->hotY));
            ASSERT_EQ(r.link, py * s->width + px);
            EXPECT_NE(s->picture.get()[r.link], 255);
            seen.push_back(r.link);
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
        s->kill(0);
        gameFrame(0.02);
    }
}

TEST_F(ShrapnelTest, StylesFlyFallAndSitAtTheirDepths)
{
    struct Case
    {
        int style;
        float gravity;
        int depthStep; ///< from the source's depth
        bool rises;    ///< the picture's middle first moves up
        bool drifts;   ///< everything moves right, the lower rows faster
    } cases[] = {{0, 6.0f, 0, true, false}, {1, 0.24f, 0, false, false}, {2, 1.2f, 1, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style);
        MainSquid* p = piece(10, 12, [](int, int) { return 40; }, 20, 20);
        ShrapnelProcess* s = createShrapnel(p->getSid(), c.style);
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->gravity, c.gravity);
        EXPECT_EQ(s->depth, p->depth + c.depthStep);
        float vy = 0, vxLeast = 0, vxMost = 0;
        for (int i = 0; i < s->pool.totalParticles; ++i)
        {
            const ParticleRecord& r = *s->pool.at(i);
            vy = std::min(vy, r.vy);
            vxLeast = std::min(vxLeast, r.vx);
            vxMost = std::max(vxMost, r.vx);
        }
        EXPECT_EQ(vy < -10, c.rises);
        EXPECT_EQ(vxLeast >= 0 && vxMost > 0.5f, c.drifts);
        p->destroySquid(0);
        // Each style is over within its few seconds, placeholder and all.
        for (int i = 0; i < 200 && countProcesses(); ++i)
            gameFrame(0.02);
        EXPECT_EQ(countProcesses(), 0);
    }
    EXPECT_EQ(anims().size(), 0u);
}

TEST_F(ShrapnelTest, StylesOutsideTheThreeAreReportedAndMakeNothing)
{
    MainSquid* p = piece(6, 6, [](int, int) { return 40; });
    for (int style : {-1, 3, 7})
    {
        const int before = reports();
        EXPECT_EQ(createShrapnel(p->getSid(), style), nullptr) << style;
        EXPECT_EQ(reports(), before + 1) << style;
    }
    EXPECT_EQ(countProcesses(), 0);
}

TEST_F(ShrapnelTest, APictureWithNothingToFlyEndsOnItsFirstTick)
{
    struct Case
    {
        const char* what;
        int x, y; ///< the only opaque pixel
    } cases[] = {{"first column", 0, 3}, {"first row", 3, 0}, {"corner", 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MainSquid* p = piece(6, 6, [&](int x, int y) { return x == c.x && y == c.y ? 40 : 0; });
        ShrapnelProcess* s = createShrapnel(p->getSid(), 0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->pool.maxParticles, 1);
        EXPECT_EQ(liveCount(s->pool), 0);
        gameFrame(0.02);
        EXPECT_EQ(countProcesses(), 0);
        p->destroySquid(0);
    }
    // A squid without a picture (free) gets nothing at all.
    EXPECT_EQ(createShrapnel(0, 0), nullptr);
}

TEST_F(ShrapnelTest, ShrapnelWhosePlaceholderWentEarlyWaitsWithoutMoving)
{
    MainSquid* p = piece(8, 8, [](int, int) { return 40; });
    ShrapnelProcess* s = createShrapnel(p->getSid(), 0);
    ASSERT_NE(s, nullptr);
    gameFrame(0.02);
    const ParticleRecord before = *s->pool.at(0);
    // The placeholder goes out of the world, as a board reset takes it.
    MainSquid* holder = getMainSquid(s->attachToSid);
    holder->listFlags |= lfDEAD;
    gameFrame(0.05);
    EXPECT_EQ(s->pool.at(0)->y, before.y);
    EXPECT_EQ(s->pool.at(0)->life, before.life);
    holder->listFlags &= uint8_t(~lfDEAD);
}

TEST_F(ShrapnelTest, ExplosionsClampToTheBoardScareTheDwellersAndPlayOnce)
{
    setSquidFactory(dudeType, &buildSquidClass<Dude>);
    struct Case
    {
        float x, y;
        float atX, atY;
        BoardCoord near, far; ///< a dweller within 4 tiles of the explosion, one beyond
    } cases[] = {
        {30.5f, 40.25f, 30.5f, 40.25f, {33.5f, 43.5f}, {35.5f, 40.5f}},
        {-4.0f, 300.0f, 1.0f, 255.0f, {3.5f, 251.5f}, {5.5f, 252.5f}},
        {0.2f, 255.9f, 1.0f, 255.0f, {1.5f, 250.5f}, {1.5f, 249.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const int near = spawnDude(c.near.x, c.near.y, 1), far = spawnDude(c.far.x, c.far.y, 1);
        const int bleeding = spawnDude(c.near.x, c.near.y, 1);
        setDudeTask(bleeding, BLEED, 1.0f);
        kaboomAt(c.x, c.y);
        EXPECT_EQ(getSquid(near)->getQ(), SCARED);
        EXPECT_NE(findChildOfType(near, burningSystemProcessType, 0, false), 0) << "it burns";
        EXPECT_EQ(getSquid(far)->getQ(), TEND_MANA_PRODUCERS);
        EXPECT_EQ(getSquid(bleeding)->getQ(), BLEED);
        EXPECT_EQ(findChildOfType(bleeding, burningSystemProcessType, 0, false), 0);
        for (int sid : {near, far, bleeding})
            getSquid(sid)->destroySquid(0);
        const std::vector<MainSquid*> a = anims();
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(a[0]->x, c.atX);
        EXPECT_EQ(a[0]->y, c.atY);
        EXPECT_EQ(a[0]->getFrame(), getType(animType)->firstFrameOf[ANIM_EXPLOSION]);
        // Its frames at 0.02 s, then it goes.
        for (int i = 0; i < 12; ++i)
            gameFrame(0.02);
        EXPECT_EQ(anims().size(), 0u);
        EXPECT_EQ(countProcesses(), 0);
    }
    setSquidFactory(dudeType, nullptr);
}

TEST_F(ShrapnelTest, AShatterBurstsThePictureAndPlaysTheShatterAnimationAtTheFootprintsEdge)
{
    MainSquid* p = piece(12, 10, [](int, int) { return 40; }, 25.0f, 30.0f);
    shatterSquid(p->getSid());
    const std::vector<MainSquid*> a = anims();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_FLOAT_EQ(a[0]->x, 25.0f - 2 * 0.5f);
    EXPECT_FLOAT_EQ(a[0]->y, 30.0f);
    EXPECT_EQ(a[0]->getFrame(), getType(animType)->firstFrameOf[ANIM_SHATTER]);
    ASSERT_EQ(countProcesses(), 2) << "the anim's and the shrapnel's";
    p->destroySquid(0);
    // The burst lasts at most its chunks' lives (0.5 to 6.5 tenths).
    int frames = 0;
    while (countProcesses() && frames < 100)
    {
        gameFrame(0.02);
        ++frames;
    }
    EXPECT_EQ(countProcesses(), 0);
    EXPECT_LE(frames, 34);
}

} // namespace
