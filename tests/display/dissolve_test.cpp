/// @file Dissolving pictures: every opaque pixel flies to the attachment point of the
/// nearer post, along either axis, the slowest at the middle; pictures that have no
/// pixel to send or posts on the wrong sides end at once.
#include "display/dissolve.h"
#include "display/effects.h"
#include "effect_types.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace effecttest;

constexpr int VICTIM = sunWalkerType, POST = rainFenceType;

class DissolveTest : public EffectsFixture
{
protected:
    void SetUp() override
    {
        EffectsFixture::SetUp();
        pictureType(POST, 4, 20, 2, 19, [](int, int) { return 50; });
    }

    /// A victim with a w x h picture at (20, 20) between posts at the points given.
    DissolveProcess* dissolve(int w, int h, float ax, float ay, float bx, float by, bool horizontal,
                              const std::function<int(int, int)>& colour = [](int, int) { return 40; })
    {
        pictureType(VICTIM, w, h, w / 2, h - 1, colour);
        victim = place(VICTIM, 20, 20);
        a = place(POST, ax, ay);
        b = place(POST, bx, by);
        DissolveProcess* d = startDissolve(victim->getSid(), a->getSid(), b->getSid(), horizontal);
        victim->destroySquid(0);
        return d;
    }
    static PixelPoint attachment(const MainSquid* post)
    {
        const PixelPoint p = squidPixelPoint(post->getSid());
        return {p.x + DissolveProcess::ATTACH_X, p.y + DissolveProcess::ATTACH_Y};
    }
    /// Where a particle is when its life runs out.
    static PixelPoint arrival(const ParticleRecord& p) { return {p.x + p.vx * p.life, p.y + p.vy * p.life}; }

    MainSquid *victim = nullptr, *a = nullptr, *b = nullptr;
};

TEST_F(DissolveTest, EachHalfStreamsIntoTheNearerPostsAttachmentPoint)
{
    struct Case
    {
        const char* what;
        int w, h;
        float ax, ay, bx, by;
        bool horizontal;
    } cases[] = {
        {"side by side", 30, 12, 16, 22, 26, 22, true},
        {"one above the other", 10, 34, 22, 15, 22, 27, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DissolveProcess* d = dissolve(c.w, c.h, c.ax, c.ay, c.bx, c.by, c.horizontal,
                                      [](int x, int y) { return (x + y) % 4 ? 40 + x : 0; });
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->pool.totalParticles, d->opaque);
        const PixelPoint pa = attachment(a), pb = attachment(b);
        const int along = c.horizontal ? c.w : c.h, middle = along / 2, jitter = std::max(along / 4, 1);
        float slowest = 1e9f, fastest = 0;
        for (int i = 0; i < d->pool.totalParticles; ++i)
        {
            const ParticleRecord& p = *d->pool.at(i);
            const int k = c.horizontal ? p.link % d->width : p.link / d->width;
            const float run = c.horizontal ? p.vx : p.vy;
            // Beyond the ragged border a pixel goes to its side's post.
            if (k + jitter < middle)
            {
                EXPECT_LT(run, 0) << k;
            }
            if (k - jitter >= middle)
            {
                EXPECT_GT(run, 0) << k;
            }
            const PixelPoint to = arrival(p), post = run < 0 ? pa : pb;
            // Along the axis to the post; across it to post A's height (or column) within
            // the pixel the offset is truncated to.
            if (c.horizontal)
            {
                EXPECT_NEAR(to.x, post.x, 0.01) << k;
                EXPECT_NEAR(to.y, pa.y, 1.0) << k;
            }
            else
            {
                EXPECT_NEAR(to.y, post.y, 0.01) << k;
                EXPECT_NEAR(to.x, pa.x, 1.0) << k;
            }
            const float speed = std::fabs(run);
            if (std::abs(k - middle) <= 1)
                slowest = std::min(slowest, speed);
            if (k == 0 || k == along - 1)
                fastest = std::max(fastest, speed);
        }
        EXPECT_LT(slowest, 14.0f) << "the middle is slowest";
        EXPECT_GT(fastest, 19.0f) << "the ends are fastest";
        // It lasts as long as the slowest pixel's way, then ends with its placeholder.
        int frames = 0;
        while (countProcesses() && frames < 500)
        {
            gameFrame(0.02);
            ++frames;
        }
        EXPECT_EQ(countProcesses(), 0);
        a->destroySquid(0);
        b->destroySquid(0);
        gameFrame(0.02);
    }
}

TEST_F(DissolveTest, NothingToSendOrNowhereToGoEndsOnTheFirstTick)
{
    // Posts on the wrong sides: every pixel is past its post from the start.
    DissolveProcess* d = dissolve(20, 10, 26, 22, 14, 22, true);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pool.totalParticles, 200);
    EXPECT_EQ(liveCount(d->pool), 0);
    gameFrame(0.02);
    EXPECT_EQ(countProcesses(), 0);
    // A squid with no picture to break (its type has no shapes): nothing to send.
    MainSquid* ghost = place(windWalkerType, 20, 20);
    d = startDissolve(ghost->getSid(), a->getSid(), b->getSid(), 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->opaque, 0);
    gameFrame(0.02);
    EXPECT_EQ(countProcesses(), 0);
}

TEST_F(DissolveTest, PicturesWithoutHalvesStillReachTheirPostsAndEnd)
{
    struct Case
    {
        int w, h;
        bool horizontal;
    } cases[] = {{1, 12, true}, {12, 1, false}, {1, 1, true}};
    for (const Case& c : cases)
    {
        DissolveProcess* d = dissolve(c.w, c.h, 17, 22, 23, 22, c.horizontal);
        ASSERT_NE(d, nullptr);
        for (int i = 0; i < d->pool.totalParticles; ++i)
        {
            EXPECT_TRUE(std::isfinite(d->pool.at(i)->life));
            EXPECT_TRUE(std::isfinite(d->pool.at(i)->vx) && std::isfinite(d->pool.at(i)->vy));
        }
        int frames = 0;
        while (countProcesses() && frames < 500)
        {
            gameFrame(0.02);
            ++frames;
        }
        EXPECT_EQ(countProcesses(), 0) << c.w << " x " << c.h;
        a->destroySquid(0);
        b->destroySquid(0);
    }
    EXPECT_EQ(startDissolve(0, 0, 0, 1), nullptr) << "no squid to dissolve";
}

} // namespace
