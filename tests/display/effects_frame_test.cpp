/// @file Effects as the renderer draws them: golden 8-bit frames of a bolt, a fiery
/// tail and a cloud of particles drifting in the wind with a fixed seed, and frames of
/// only the dirty rectangles that equal full redraws while the effects move and end.
#include "display/evilRay.h"
#include "display/lightning.h"
#include "display/particleColors.h"
#include "display/trail.h"
#include "effects_fixture.h"
#include "world/SquidFinder.h"
#include "world/forms.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

/// A cloud of particles blown by the wind, rising slowly and fading through a list of
/// palette entries, as a drifting effect of the base classes would be.
class DriftCloud : public PooledParticleSystem
{
public:
    explicit DriftCloud(int sid) : PooledParticleSystem(sid, smokeSystemProcessType)
    {
        pool.allocate(40);
        colours.setRange(110, 117);
    }
    void step() override
    {
        const PixelPoint at = squidPixelPoint(attachToSid);
        if (!started)
        {
            timer.reset();
            started = 1;
            for (int i = 0; i < 40; ++i)
                if (ParticleRecord* p = pool.add())
                    *p = ParticleRecord{at.x + randomFloat(-6, 6), at.y + randomFloat(-4, 4), 0, -2.0f,
                                        randomFloat(10, 20), 0};
        }
        timer.update();
        PixelBox box{at.x, at.y, at.x, at.y};
        bool alive = false;
        for (int i = 0; i < pool.totalParticles; ++i)
        {
            ParticleRecord& p = pool.particles[size_t(i)];
            if (!isAlive(p))
                continue;
            alive = true;
            p.life -= timer.delta;
            p.vx += windX * 4;
            p.x += p.vx * timer.delta;
            p.y += p.vy * timer.delta;
            box.left = std::min(box.left, p.x), box.top = std::min(box.top, p.y);
            box.right = std::max(box.right, p.x + 1), box.bottom = std::max(box.bottom, p.y + 1);
        }
        if (!alive)
        {
            kill(0);
            return;
        }
        setBounds(box);
    }
    void draw(int, int) override
    {
        const float sx = publishedView.scrollPixXf, sy = publishedView.scrollPixYf;
        for (int i = 0; i < pool.totalParticles; ++i)
        {
            const ParticleRecord& p = pool.particles[size_t(i)];
            if (isAlive(p))
                setPixel(truncPixel(p.x - sx), truncPixel(p.y - sy), colours.pick(p.life, 20));
        }
    }
    ParticleColors colours;
};

class EffectFrameTest : public EffectsFixture
{
protected:
    /// The legend of a colour list: its entries as '0', '1', ... from the oldest.
    static std::map<int, char> legendOf(const ParticleColors& c, std::map<int, char> more = {})
    {
        for (int i = c.totalColors() - 1; i >= 0; --i)
            more[c.color(i)] = char(i < 10 ? '0' + i : 'a' + i - 10);
        return more;
    }
};

TEST_F(EffectFrameTest, GoldenBolt)
{
    MainSquid* anchor = unitAt(3.0f, 4.5f);
    ASSERT_NE(anchor, nullptr);
    createLightningBolt(anchor->getSid(), 14, 44, 90, 50, 20.0);
    for (int i = 0; i < 8; ++i)
        gameFrame(0.02);
    const std::vector<uint8_t> frame = fullFrame();
    // The trunk's core (#) mostly lies under its glow (+), which is drawn one pixel to
    // the right and one up; the unit (u) is under the bolt.
    const std::string expected =
        "........................................................................................\n"
        "........................................................................................\n"
        "........................................................................................\n"
        "..+++...................................................................................\n"
        "..#+++++++..............................................................................\n"
        ".....#++++++++..........................................................................\n"
        "..........#+#++++.................uuuuu.......+++++++++++++.....#++++...................\n"
        ".............##+++++++......++++++++++++++++++#++#+++++#+++++++++#+#++++................\n"
        "...............#+##+++++++++#+#+++++#+++++#++++###.........#++#+++##.#+++++++.+.........\n"
        ".................#++###+#++++#+#..u#+uu.....#+#+.#......................##++++#+........\n"
        ".......................#......#...uuuuu......................................#+#+.......\n"
        "................................................................................#++##...\n"
        "..................................................................................#+.#..\n"
        "........................................................................................\n";
    EXPECT_EQ(picture(frame, 12, 40, 88, 14, {{195, '#'}, {85, '+'}, {90, 'u'}, {91, 'u'}}), expected);
    EXPECT_EQ(paintedOutside(frame, 12, 40, 88, 14), 0);
}

TEST_F(EffectFrameTest, GoldenFieryTail)
{
    MainSquid* missile = unitAt(10.0f, 6.0f);
    ASSERT_NE(missile, nullptr);
    ASSERT_NE(getType(fieryTailSystemProcessType)->processFactory, nullptr);
    getType(fieryTailSystemProcessType)->processFactory(missile->getSid(), 0);
    for (int i = 0; i < 12; ++i)
    {
        missile->depop(0);
        missile->popTo(missile->x + 0.1f, missile->y - 0.05f, 0);
        gameFrame(0.02);
    }
    const std::vector<uint8_t> frame = fullFrame();
    // Lines from the points behind the unit to its position, each in the colour of its
    // point's age: pale (a) for the newest, deeper red for lower digits.
    const std::string expected =
        "...................uuuuu..........\n"
        "...................uuuuu..........\n"
        "...................uuuuu..........\n"
        "...................uuuua..........\n"
        "..............777779aaau..........\n"
        "...........7777799aa79............\n"
        "........46677777677..9............\n"
        ".....444555546677....9............\n"
        "...444554446667...................\n"
        "4444444444664.....................\n"
        ".44444444444......................\n"
        "4444.44444........................\n"
        "......44..........................\n"
        ".....4............................\n";
    EXPECT_EQ(picture(frame, 158, 55, 34, 14, legendOf(fieryTailColors(), {{90, 'u'}, {91, 'u'}})), expected);
    EXPECT_EQ(paintedOutside(frame, 158, 55, 34, 14), 0);
}

TEST_F(EffectFrameTest, GoldenCloudDriftingInTheWind)
{
    MainSquid* chimney = unitAt(20.0f, 20.0f);
    ASSERT_NE(chimney, nullptr);
    DriftCloud* cloud = keepIfRunning(new DriftCloud(chimney->getSid()));
    ASSERT_NE(cloud, nullptr);
    windX = 0.3f;
    for (int i = 0; i < 10; ++i)
        gameFrame(0.05);
    const std::vector<uint8_t> frame = fullFrame();
    // Risen above the chimney and blown to the right.
    const std::string expected =
        "..................2........4................\n"
        ".........................2.3................\n"
        "..................4......5.5................\n"
        ".....................3.3235..2..............\n"
        "...................55.......35..............\n"
        "....................2.64.....5..............\n"
        "...................2...2.533..5.............\n"
        "....................4..4...2................\n"
        "............................................\n"
        "uuuuu.......................................\n"
        "uuuuu.......................................\n"
        "uuuuu.......................................\n"
        "uuuuu.......................................\n"
        "uuuuu.......................................\n"
        "............................................\n";
    EXPECT_EQ(picture(frame, 318, 207, 44, 15, legendOf(cloud->colours, {{90, 'u'}, {91, 'u'}})), expected);
    EXPECT_EQ(paintedOutside(frame, 318, 207, 44, 15), 0);
}

/// How each effect is started on a squid; the squid moves as a missile would when the
/// case says so.
struct Effect
{
    const char* what;
    void (*start)(int sid);
    float dx, dy;  ///< tiles per frame
    int frames;    ///< frames until the case stops the effect or its squid
};

const Effect effects[] = {
    {"bolt", [](int sid) { createLightningBolt(sid, 30, 20, 200, 90, 6.0); }, 0, 0, 40},
    {"zap", [](int sid) { zapSquid(sid, sid + 1); }, 0, 0, 20},
    {"fiery tail", [](int sid) { getType(fieryTailSystemProcessType)->processFactory(sid, 0); }, 0.15f, 0.05f, 30},
    {"streak", [](int sid) { getType(streakSystemProcessType)->processFactory(sid, 0); }, -0.1f, 0.12f, 30},
    {"evil ray", [](int sid) { getType(evilRaySystemProcessType)->processFactory(sid, 0); }, 0, 0, 60},
    {"drifting cloud", [](int sid) { keepIfRunning(new DriftCloud(sid)); }, 0.05f, 0, 40},
};

TEST_F(EffectFrameTest, DirtyRectanglesShowWhatFullRedrawsShowUntilTheEffectIsGone)
{
    for (const Effect& e : effects)
    {
        SCOPED_TRACE(e.what);
        const std::vector<uint8_t> empty = fullFrame();
        MainSquid* carrier = unitAt(12.0f, 12.0f);
        MainSquid* target = unitAt(20.0f, 18.0f);
        ASSERT_NE(carrier, nullptr);
        ASSERT_EQ(target->getSid(), carrier->getSid() + 1);
        const std::vector<uint8_t> before = fullFrame();
        e.start(carrier->getSid());
        bool drawn = false;
        for (int i = 0; i < e.frames; ++i)
        {
            if (e.dx != 0 || e.dy != 0)
            {
                carrier->depop(0);
                carrier->popTo(carrier->x + e.dx, carrier->y + e.dy, 0);
            }
            gameFrame(0.03);
            const std::vector<uint8_t> shown = nextFrame();
            const std::vector<uint8_t> full = fullFrame();
            ASSERT_EQ(firstDifference(shown, full), "") << "frame " << i;
            drawn = drawn || full != before;
        }
        EXPECT_TRUE(drawn);
        // The effect ends: by itself, by its stop, or with its squid.
        if (ProcessForm* ray = getProcessForm(findChildOfType(carrier->getSid(), evilRaySystemProcessType, 0, false)))
            ray->getProcess()->notify(EvilRayProcess::NOTIFY_STOP, 0, 0);
        carrier->depop(0);
        carrier->popTo(12.0f, 12.0f, 0);
        for (int i = 0; i < 80; ++i)
        {
            gameFrame(0.03);
            nextFrame();
        }
        carrier->destroySquid(0);
        target->destroySquid(0);
        gameFrame(0.03);
        EXPECT_EQ(firstDifference(nextFrame(), empty), "") << "left behind";
        EXPECT_EQ(countProcesses(), 0);
    }
}

} // namespace
