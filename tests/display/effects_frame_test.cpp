/// @file Effects as the renderer draws them: golden 8-bit frames of a bolt, a fiery
/// tail and a cloud of particles drifting in the wind with a fixed seed, and frames of
/// only the dirty rectangles that equal full redraws while the effects move and end.
#include "core/RegularProcess.h"
#include "display/burning.h"
#include "display/dissolve.h"
#include "display/effectSquids.h"
#include "display/evilRay.h"
#include "display/lightning.h"
#include "display/shrapnel.h"
#include "display/smoke.h"
#include "display/particleColors.h"
#include "display/trail.h"
#include "effect_types.h"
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
    // The forty records are allocated here but stay unused until the first step, because the
    // starting positions depend on where the squid is when the process first runs. The colour
    // range is set up front, so a test can read the list as soon as the cloud exists.
    explicit DriftCloud(int sid) : PooledParticleSystem(sid, smokeSystemProcessType)
    {
        pool.allocate(40);
        colours.setRange(110, 117);
    }
    // The first call seeds the cloud around the attached squid. That call and each later one then
    // age and move the live particles, and gather the box that encloses them. Once seeded, the
    // particles keep board positions of their own and do not follow the squid. A step that finds
    // no live particle ends the process.
    void step() override
    {
        const PixelPoint at = squidPixelPoint(attachToSid);
        if (!started)
        {
            // The timer restarts together with the seeding, so ageing counts from the first step
            // and not from the construction of the cloud.
            timer.reset();
            started = 1;
            // A null from the pool skips that particle. The values in the braces are evaluated
            // from left to right, so each particle draws its x offset, y offset and life from the
            // random sequence in that order. Reordering them would change the golden picture even
            // with the same seed. The vertical speed is negative because y grows downwards on the
            // screen.
            for (int i = 0; i < 40; ++i)
                if (ParticleRecord* p = pool.add())
                    *p = ParticleRecord{at.x + randomFloat(-6, 6), at.y + randomFloat(-4, 4), 0, -2.0f,
                                        randomFloat(10, 20), 0};
        }
        timer.update();
        // The box starts as the squid's own point and grows to take in the particles, so it
        // contains that point even after the cloud has drifted away. With the squid at (100, 50)
        // and one particle at (103, 48) it ends as 100, 48, 104, 50.
        PixelBox box{at.x, at.y, at.x, at.y};
        bool alive = false;
        for (int i = 0; i < pool.totalParticles; ++i)
        {
            ParticleRecord& p = pool.particles[size_t(i)];
            if (!isAlive(p))
                continue;
            alive = true;
            // Life is reduced after the check above, so a particle that runs out in this step is
            // still moved and still widens the box. The cloud therefore ends on a later step, the
            // first that finds nothing alive.
            p.life -= timer.delta;
            // The wind is added once per step and is not scaled by the elapsed time, while the
            // movement below is. A wind of 0.3 adds 1.2 to the speed each step, so ten short steps
            // push the cloud differently from five steps of twice the length, and the golden
            // picture depends on the number of frames.
            p.vx += windX * 4;
            p.x += p.vx * timer.delta;
            p.y += p.vy * timer.delta;
            box.left = std::min(box.left, p.x), box.top = std::min(box.top, p.y);
            // One is added on the right and at the bottom because a particle covers a whole pixel
            // and these edges lie past the last one. Without it the outermost pixel would fall
            // outside the bounds.
            box.right = std::max(box.right, p.x + 1), box.bottom = std::max(box.bottom, p.y + 1);
        }
        if (!alive)
        {
            // The return keeps a cloud that has just ended from publishing new bounds.
            kill(0);
            return;
        }
        setBounds(box);
    }
    void draw(int, int) override
    {
        // Particles are stored in board pixels, so the scroll of the published view is taken off
        // before the result is cut to a whole screen pixel.
        const float sx = publishedView.scrollPixXf, sy = publishedView.scrollPixYf;
        for (int i = 0; i < pool.totalParticles; ++i)
        {
            const ParticleRecord& p = pool.particles[size_t(i)];
            // The 20 is the upper end of the random starting life, so the colour follows the life
            // that remains and not the share of its own life a particle has used. One that starts
            // at 10 enters about halfway along the list, which is why a cloud of equal age shows
            // several colours.
            if (isAlive(p))
                setPixel(truncPixel(p.x - sx), truncPixel(p.y - sy), colours.pick(p.life, 20));
        }
    }
    ParticleColors colours;
};

// Two random sources feed the effects: the base fixture seeds one and this class the other. Both
// have to be reset for each test, or the golden pictures would depend on which tests ran before.
class EffectFrameTest : public EffectsFixture
{
protected:
    // The base set-up comes first because it opens the board and registers the process factories.
    // The effect types are installed on top of that, and the change to the unit's type comes last.
    void SetUp() override
    {
        EffectsFixture::SetUp();
        effecttest::installEffectTypes();
        // This generator keeps its own state, which the seed of 1234 in the base fixture does not
        // touch.
        shrapnelRandom = RandomGenerator(5);
        // The fixture's unit burns: it has hit points, and as a dweller one band.
        getType(dudeType)->typeFlags |= TYPE_FLAG_HAS_HIT_POINTS;
        getType(dudeType)->maxHitPoints = 20;
    }
    /// The legend of a colour list: its entries as '0', '1', ... from the oldest.
    static std::map<int, char> legendOf(const ParticleColors& c, std::map<int, char> more = {})
    {
        // The walk goes from newest to oldest, so when a palette entry occurs twice in the list
        // the older position is written last and wins: an entry at positions 5 and 6 is shown as
        // '5'. Position 10 becomes 'a', the newest entry of an eleven-colour list. A colour passed
        // in through the second argument is likewise overwritten if the list contains it.
        for (int i = c.totalColors() - 1; i >= 0; --i)
            more[c.color(i)] = char(i < 10 ? '0' + i : 'a' + i - 10);
        return more;
    }
};

TEST_F(EffectFrameTest, GoldenBolt)
{
    MainSquid* anchor = unitAt(3.0f, 4.5f);
    ASSERT_NE(anchor, nullptr);
    // The bolt hangs on the unit as its process parent, but its path is given in pixels of its
    // own. The picture below starts at pixel (12, 40), so the first point (14, 44) is column 2,
    // row 4, where the trunk begins.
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
    // The numbers are the left and top pixel, then the width and height of the cut-out, which must
    // match the text: 88 characters in each of 14 lines. The unit has two legend entries because
    // two palette indices can show it.
    EXPECT_EQ(picture(frame, 12, 40, 88, 14, {{195, '#'}, {85, '+'}, {90, 'u'}, {91, 'u'}}), expected);
    // The picture shows just its own window, so this second check makes the pair cover the whole
    // frame: one stray pixel elsewhere fails the test.
    EXPECT_EQ(paintedOutside(frame, 12, 40, 88, 14), 0);
}

TEST_F(EffectFrameTest, GoldenFieryTail)
{
    MainSquid* missile = unitAt(10.0f, 6.0f);
    ASSERT_NE(missile, nullptr);
    ASSERT_NE(getType(fieryTailSystemProcessType)->processFactory, nullptr);
    // The factory is called through the type record, which is filled in by the set-up; the check
    // above stops the test before a null call.
    getType(fieryTailSystemProcessType)->processFactory(missile->getSid(), 0);
    for (int i = 0; i < 12; ++i)
    {
        // The unit is taken off the board before it is put back at its new place, and the new
        // place is computed from the position it still holds after the depop. Moving before the
        // frame runs gives the tail a fresh point each time.
        missile->depop(0);
        // Twelve moves carry the unit from (10, 6) to (11.2, 5.4). At 16 by 11 pixels a tile that
        // is from pixel (160, 66) to about (179, 59), or from column 2, row 11 of the picture to
        // column 21, row 4, which is where the newest colour ends.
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
    // A tail point left at a wrong position would mostly show here, away from the short path of
    // the unit.
    EXPECT_EQ(paintedOutside(frame, 158, 55, 34, 14), 0);
}

TEST_F(EffectFrameTest, GoldenCloudDriftingInTheWind)
{
    MainSquid* chimney = unitAt(20.0f, 20.0f);
    ASSERT_NE(chimney, nullptr);
    // The pointer is kept because the legend is read from the running cloud at the end. The frames
    // below must therefore stay well short of the cloud's life, or that read would touch a process
    // that has ended.
    DriftCloud* cloud = keepIfRunning(new DriftCloud(chimney->getSid()));
    ASSERT_NE(cloud, nullptr);
    // The set-up clears the wind, so it has to be set after that and before the first frame. Each
    // frame also stirs it, so 0.3 is a starting value and not a constant.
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
    // The squid's point (320, 220) is column 2, row 13 of this window. The particles began within
    // 6 columns and 4 rows of it and now lie in columns 18 to 30 and rows 0 to 7.
    EXPECT_EQ(picture(frame, 318, 207, 44, 15, legendOf(cloud->colours, {{90, 'u'}, {91, 'u'}})), expected);
    EXPECT_EQ(paintedOutside(frame, 318, 207, 44, 15), 0);
}

TEST_F(EffectFrameTest, GoldenShatter)
{
    // A 12 x 10 piece of two colours, left (a) and right (b), bursting.
    effecttest::pictureType(sunCannonType, 12, 10, 6, 9, [](int x, int) { return x < 6 ? 60 : 61; });
    // At 16 by 11 pixels a tile, (10, 8) is pixel (160, 88). With the pivot at (6, 9) the whole
    // piece covered columns 6 to 17 and rows 23 to 32 of the picture below, so the chunks in rows
    // 1 to 15 have all left its outline.
    MainSquid* piece = place(sunCannonType, 10.0f, 8.0f);
    shatterSquid(piece->getSid());
    // The piece is destroyed before the first frame runs, so the chunks in the picture can come
    // only from what the effect took over when it was started.
    piece->destroySquid(0);
    for (int i = 0; i < 5; ++i)
        gameFrame(0.02);
    const std::vector<uint8_t> frame = fullFrame();
    // A tenth of a second on: the left half (a) flies up and to the left, the right (b)
    // up and to the right, in ragged chunks; the burst animation (x, its last frame)
    // plays below at the footprint's left edge.
    const std::string expected =
        "............................\n"
        "................bb..........\n"
        "................bb..........\n"
        "............bbb..b..........\n"
        "...........bbbb.............\n"
        ".......aa.abbbbb............\n"
        ".....aaaa.ab..bbbb..........\n"
        ".....aaa..a...bbbb..........\n"
        ".....aaa..a..bbbb...........\n"
        "..............b.b...........\n"
        ".....a.aa....b....b.........\n"
        ".....aa.aaab.b....b.........\n"
        ".........aab.b....b.........\n"
        ".........aab...b.b..........\n"
        "..........ab..bb............\n"
        ".......a...b................\n"
        "............................\n"
        "............................\n"
        "............................\n"
        "............................\n"
        "............................\n"
        "............................\n"
        "............................\n"
        "............................\n"
        "............................\n"
        "............................\n"
        "............................\n"
        "............................\n"
        "............................\n"
        "..xxxxx.....................\n"
        "..xxxxx.....................\n"
        "..xxxxx.....................\n"
        "..xxxxx.....................\n"
        "............................\n";
    // The two halves have separate palette entries so that the picture tells which side a chunk
    // came from. The burst uses the entry of its third frame, so a change in the animation's
    // timing shows as a missing 'x'.
    EXPECT_EQ(picture(frame, 148, 56, 28, 34, {{60, 'a'}, {61, 'b'}, {effecttest::ANIM_B + 2, 'x'}}), expected);
    EXPECT_EQ(paintedOutside(frame, 148, 56, 28, 34), 0);
}

TEST_F(EffectFrameTest, GoldenBurn)
{
    // A 24 x 16 piece (p) at a third of its hit points: flames rise from four bands.
    getType(residenceType)->typeFlags = TYPE_FLAG_HAS_HIT_POINTS;
    // The type record is changed before the piece is placed and its hit points are set, so both
    // work from the new limit. The flags above are assigned and not added to, which drops whatever
    // the type had before.
    getType(residenceType)->maxHitPoints = 90;
    effecttest::pictureType(residenceType, 24, 16, 12, 15, [](int, int) { return 60; });
    MainSquid* piece = place(residenceType, 10.0f, 8.0f);
    piece->setHitPoints(20);
    // The hit points have to be lowered before this call, since the picture was taken with the
    // damage already in place when the burning starts.
    startBurning(piece->getSid());
    for (int i = 0; i < 14; ++i)
        gameFrame(0.03);
    const std::vector<uint8_t> frame = fullFrame();
    // Flames of five pixels in the fire colours by age (7 the youngest, 0 the oldest)
    // rise from their sources in the picture and over its top.
    const std::string expected =
        "............................\n"
        "............3...............\n"
        "..........1.33........4.....\n"
        "....3.....5133.......444....\n"
        "....16...213.........144....\n"
        "..34436..2137......3.31.....\n"
        "..54433..21577.....5333.....\n"
        "..54633..4.577....44535.....\n"
        "..56533..3455.....242345....\n"
        "..3655ppp33ppppppp252244pp..\n"
        "..3655ppp331pppppp652244pp..\n"
        "..3655ppppp11ppppp335ppppp..\n"
        "..pppppppp031ppppp333ppppp..\n"
        "..pppppppp043ppppp333ppppp..\n"
        "..ppppppp5064ppppppppppppp..\n"
        "..ppppppp2566ppppppppppppp..\n"
        "..ppppppp2466ppppppppppppp..\n"
        "..ppppppp444pppppppppppppp..\n"
        "..ppppppp444pppppppppppppp..\n"
        "..ppppppp44ppppppppppppppp..\n"
        "..ppppppp44ppppppppppppppp..\n"
        "..pppppppppppppppppppppppp..\n"
        "..pppppppppppppppppppppppp..\n"
        "..pppppppppppppppppppppppp..\n"
        "..pppppppppppppppppppppppp..\n"
        "............................\n";
    // The piece stands at pixel (160, 88) with its pivot at (12, 15), so its top left corner is
    // (148, 73): column 2, row 9 of a window that starts at (146, 64). The nine rows above it are
    // room for flames that leave the outline.
    EXPECT_EQ(picture(frame, 146, 64, 28, 26, legendOf(fireColors(), {{60, 'p'}})), expected);
    EXPECT_EQ(paintedOutside(frame, 146, 64, 28, 26), 0);
}

TEST_F(EffectFrameTest, GoldenDissolve)
{
    // A 20 x 8 squid of two colours (a left, b right) between posts (|) side by side.
    effecttest::pictureType(rainFenceType, 2, 12, 1, 11, [](int, int) { return 62; });
    effecttest::pictureType(sunWalkerType, 20, 8, 10, 7, [](int x, int) { return x < 10 ? 60 : 61; });
    MainSquid* left = place(rainFenceType, 9.0f, 10.0f);
    MainSquid* right = place(rainFenceType, 14.0f, 10.0f);
    // The victim stands midway between the posts, 2.5 tiles or 40 pixels from each, so a
    // difference between the two streams does not come from unequal distances.
    MainSquid* victim = place(sunWalkerType, 11.5f, 10.0f);
    startDissolve(victim->getSid(), left->getSid(), right->getSid(), 1);
    // As with the shatter, the squid is gone before the first frame and the effect has to draw
    // from its own copy of the picture.
    victim->destroySquid(0);
    for (int i = 0; i < 4; ++i)
        gameFrame(0.02);
    const std::vector<uint8_t> frame = fullFrame();
    // The halves stream out along ragged lines toward their posts' attachment points,
    // above and to the left of each post: the left half (a) ahead of the slower middle.
    const std::string expected =
        "..........................................................................................\n"
        "..........................................................................................\n"
        "..............................................................bb..........................\n"
        "..............................................................b...........................\n"
        "..............................................................b...........................\n"
        "..........................................................................................\n"
        ".............................................................b............................\n"
        ".............................................................b............................\n"
        "............................................................b.............................\n"
        "...........................................................bb.............................\n"
        "...........................................................b..............................\n"
        "..........................................................bb..............................\n"
        "..........................................................bb..............................\n"
        ".........................................................bb...............................\n"
        "........................................................b.................................\n"
        ".......................................................b..................................\n"
        "......................................................b.b.................................\n"
        ".......................................................bb.................................\n"
        ".....................................................b....................................\n"
        ".................................................a...bbb..................................\n"
        "..................................................abbbb...................................\n"
        ".................................................a........................................\n"
        ".................................................a.bb.....................................\n"
        "......................a..........................abb......................................\n"
        "....................aa.a.........................a........................................\n"
        "......................aa..aa..............................................................\n"
        "....................aaa.a.a.aaa...........................................................\n"
        "...||................aaa.aaaaa.a..a.b..............................................||.....\n"
        "...||...............aaa.a...a.a.aa..ab.............................................||.....\n"
        "...||..................aa.a.a.a..a.abbb............................................||.....\n"
        "...||.....................aaaaa..a....b............................................||.....\n"
        "...||.......................a.a..aa.bbb............................................||.....\n"
        "...||...........................a.aa..b............................................||.....\n"
        "...||............................a...b.............................................||.....\n"
        "...||................................b.............................................||.....\n"
        "...||..............................................................................||.....\n"
        "...||..............................................................................||.....\n"
        "...||..............................................................................||.....\n"
        "...||..............................................................................||.....\n"
        "..........................................................................................\n";
    // The posts' pivots put them at columns 3 and 83 from row 27 down, and the whole victim would
    // have covered columns 34 to 53 and rows 31 to 38. Pixels above row 27 are therefore already
    // on their way.
    EXPECT_EQ(picture(frame, 140, 72, 90, 40, {{60, 'a'}, {61, 'b'}, {62, '|'}}), expected);
    EXPECT_EQ(paintedOutside(frame, 140, 72, 90, 40), 0);
}

/// An influence icon of the squid's owner on the squid's tile.
int iconOn(int sid)
{
    // The id is used without a null check, so it must belong to a live squid.
    const Squid& piece = *getSquid(sid);
    MainSquid* icon = createSquid(manaboltType, allocCLIENT)->asMainSquid();
    icon->owner = piece.owner;
    // The offset of a tenth of a tile is small enough to stay on the same tile when the piece
    // stands at whole coordinates, as it does in the case that uses this.
    icon->popTo(piece.x + 0.1f, piece.y + 0.1f, 0);
    return icon->getSid();
}

/// How each effect is started on a squid; the squid moves as a missile would when the
/// case says so.
struct Effect
{
    // The name labels a failure, since one test runs through the whole table.
    const char* what;
    // A plain function pointer, so the lambdas in the table can capture nothing. What they need
    // comes from the id of the carrier, and the id after it is the second unit, which the test
    // checks before it starts a case.
    void (*start)(int sid);
    float dx, dy;  ///< tiles per frame
    int frames;    ///< frames until the case stops the effect or its squid
};

// A case with no movement leaves the carrier where it was placed. The frame counts are in steps of
// 0.03 seconds, so 40 frames are 1.2 seconds. Cases that need a second squid, such as the zap and
// the dissolve, take it as the id plus one.
const Effect effects[] = {
    {"bolt", [](int sid) { createLightningBolt(sid, 30, 20, 200, 90, 6.0); }, 0, 0, 40},
    {"zap", [](int sid) { zapSquid(sid, sid + 1); }, 0, 0, 20},
    {"fiery tail", [](int sid) { getType(fieryTailSystemProcessType)->processFactory(sid, 0); }, 0.15f, 0.05f, 30},
    {"streak", [](int sid) { getType(streakSystemProcessType)->processFactory(sid, 0); }, -0.1f, 0.12f, 30},
    {"evil ray", [](int sid) { getType(evilRaySystemProcessType)->processFactory(sid, 0); }, 0, 0, 60},
    {"drifting cloud", [](int sid) { keepIfRunning(new DriftCloud(sid)); }, 0.05f, 0, 40},
    {"shatter", [](int sid) { shatterSquid(sid); }, 0, 0, 40},
    {"collapse", [](int sid) { shatterSquidOutward(sid); }, 0, 0, 40},
    {"crumble", [](int sid) { crumbleSquid(sid); }, 0, 0, 40},
    {"explosion", [](int sid) { kaboomAt(getSquid(sid)->x + 0.3f, getSquid(sid)->y); }, 0, 0, 20},
    {"burning", [](int sid) { startBurning(sid); }, 0, 0, 60},
    {"smoke", [](int sid) { startParticleEmitterAt(sid, 0, -6); }, 0, 0, 60},
    {"timed smoke", [](int sid) { startParticleEmitterBursts(sid, 2, 0, ParticleEmitter::FOREVER, 3.0f); }, 0.04f,
     0, 60},
    {"dissolve", [](int sid) { startDissolve(sid, sid + 1, sid + 1, 1); }, 0, 0, 40},
    {"flares", [](int sid) { spawnFlares(sid, 6, 3, flareType, 1); }, 0, 0, 40},
    {"influence icon",
     [](int sid) {
         // The target is prepared before the icon is made, because the icon copies the owner at
         // that moment. The icon's id is an argument of the process, so the icon is on the board
         // before the process exists.
         getMainSquid(sid + 1)->stateFlags |= sfABSTRACT;
         getMainSquid(sid + 1)->owner = 0;
         new RegularProcess(InfluenceIcon::KIND_ON_PIECE, iconOn(sid + 1), 0.05f);
     },
     0, 0, 30},
};

// The cases share one board and one kernel, so each has to leave both as it found them. Every case
// goes through the same stages: place two units, start the effect, compare frames while it runs,
// end it, and look for anything left over.
TEST_F(EffectFrameTest, DirtyRectanglesShowWhatFullRedrawsShowUntilTheEffectIsGone)
{
    for (const Effect& e : effects)
    {
        SCOPED_TRACE(e.what);
        // Taken before the units are placed, this is what the board must look like again at the
        // end of the case.
        const std::vector<uint8_t> empty = fullFrame();
        MainSquid* carrier = unitAt(12.0f, 12.0f);
        MainSquid* target = unitAt(20.0f, 18.0f);
        ASSERT_NE(carrier, nullptr);
        // The table reaches the target as the carrier's id plus one, so the two ids have to be
        // consecutive. A case started without this would act on some other squid or on none.
        ASSERT_EQ(target->getSid(), carrier->getSid() + 1);
        // This frame has both units but no effect yet, which lets the loop below tell whether the
        // effect painted anything.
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
            // The partial frame has to come before the full one. A full redraw first would repair
            // the screen and hide a rectangle that was never marked as dirty.
            const std::vector<uint8_t> shown = nextFrame();
            const std::vector<uint8_t> full = fullFrame();
            ASSERT_EQ(firstDifference(shown, full), "") << "frame " << i;
            // One differing frame is enough. In the cases that stand still, nothing but the effect
            // can bring about that difference.
            drawn = drawn || full != before;
        }
        EXPECT_TRUE(drawn);
        // The effect ends: by itself, by its stop, or with its squid.
        if (ProcessForm* ray = getProcessForm(findChildOfType(carrier->getSid(), evilRaySystemProcessType, 0, false)))
            ray->getProcess()->notify(EvilRayProcess::NOTIFY_STOP, 0, 0);
        carrier->depop(0);
        carrier->popTo(12.0f, 12.0f, 0);
        // Eighty frames of 0.03 seconds give the effects 2.4 seconds to run out. No full redraw is
        // made in this loop, so pixels that an ending effect fails to clean up stay on the screen
        // for the check below.
        for (int i = 0; i < 80; ++i)
        {
            gameFrame(0.03);
            nextFrame();
        }
        // Effects still attached to a unit lose it here, and the one frame that follows gives them
        // the chance to end.
        carrier->destroySquid(0);
        target->destroySquid(0);
        gameFrame(0.03);
        EXPECT_EQ(firstDifference(nextFrame(), empty), "") << "left behind";
        // A process that survived would run on into the next case and spoil its frames.
        EXPECT_EQ(countProcesses(), 0);
    }
}

} // namespace
