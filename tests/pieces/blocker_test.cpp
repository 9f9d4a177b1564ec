/// @file Weather blockers over the generated data set: the rain blocker's regrowth on the
/// fake clock, the salvaged one that stays gone, the wind blocker's guarded side, the
/// thunder blocker that flyers cannot hurt, and the side test of the computer players.
#include "piece_board.h"

#include "core/Kernel.h"
#include "core/clock.h"
#include "core/state.h"
#include "net/Player.h"
#include "pieces/blocker.h"
#include "pieces/gunSquids.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <string>

namespace
{

// These tests kill or damage a piece and then look at the board. A piece that regrows comes back
// as another squid with its own sid, so the fixture adds a lookup by type and place.
class BlockerTest : public PieceBoardTest
{
protected:
    // Walks the squid table from sid 1, because 0 is the answer for "none", and returns the lowest
    // match. Coordinates are compared exactly, so pass a position read from a squid, not one
    // worked out by hand.
    static int liveOf(int typeNum, const BoardCoord& at)
    {
        for (int sid = 1; sid < numSquids; ++sid)
        {
            MainSquid* m = getMainSquid(sid);
            if (m && !m->isFree() && !m->isDead() && m->getType() == typeNum && m->x == at.x && m->y == at.y)
                return sid;
        }
        return 0;
    }
};

TEST_F(BlockerTest, AKilledRainBlockerGrowsBackOnItsSchedule)
{
    const int n = getType(growingRainBlockerType)->numFrames;
    // Growth ends on frame n - 2, so with fewer than three frames there would be no step to watch.
    ASSERT_GE(n, 3);
    const float interval = growInterval(n);
    EXPECT_EQ(interval, 40.0f / static_cast<float>(n));
    MainSquid* blocker = place(rainBlockerType, 50, 50, 2);
    // An arbitrary value, checked below to show that the growing piece inherits it along with the
    // owner.
    blocker->setQ(77);
    const BoardCoord at = blocker->getPos();
    blocker->destroySquid(pfKILLED);

    const int grow = liveOf(growingRainBlockerType, at);
    ASSERT_NE(grow, 0) << "a growing blocker takes its place at once";
    MainSquid* g = getMainSquid(grow);
    EXPECT_EQ(g->getOwner(), 2);
    EXPECT_EQ(g->getQ(), 77);
    EXPECT_EQ(g->getFrame(), 0);

    // Frames 1 .. n - 2 at 0, I, 2I ...; the rain blocker at (n - 2) x I.
    const double start = frameGameTime;
    // With 8 frames the interval is 40 / 8 = 5 s and the blocker is due after 6 x 5 = 30 s.
    const double due = static_cast<double>(n - 2) * static_cast<double>(interval);
    double grown = 0;
    int lastFrame = 0;
    // 4000 steps of 1/50 s make 80 s. The due time is below 40 s for every frame count, so the
    // limit only stops a growth that never ends.
    for (int i = 0; i < 4000 && !grown; ++i)
    {
        advance(1.0 / 50);
        runProcesses();
        if (!liveOf(growingRainBlockerType, at))
            grown = frameGameTime - start;
        else
        {
            // The frame may stand still between steps but not fall back. It is read only while the
            // growing piece is still found on the board.
            EXPECT_GE(g->getFrame(), lastFrame);
            EXPECT_LE(g->getFrame(), n - 2);
            lastFrame = g->getFrame();
        }
    }
    // The change is noticed at the end of a 0.02 s step, so the measured time can run slightly
    // past the due time.
    EXPECT_NEAR(grown, due, 0.05);
    const int back = liveOf(rainBlockerType, at);
    ASSERT_NE(back, 0);
    EXPECT_EQ(getMainSquid(back)->getOwner(), 2);
}

TEST_F(BlockerTest, ASalvagedRainBlockerAndTheOtherBlockersStayGone)
{
    MainSquid* rain = place(rainBlockerType, 50, 50, 2);
    const BoardCoord at = rain->getPos();
    rain->destroySquid(pfSALVAGE);
    EXPECT_EQ(liveOf(growingRainBlockerType, at), 0);
    // Killed with the same flag that makes a rain blocker regrow, so here the type alone makes the
    // difference.
    MainSquid* sun = place(sunBlockerType, 60, 60, 2);
    const BoardCoord sunAt = sun->getPos();
    sun->destroySquid(pfKILLED);
    EXPECT_EQ(liveOf(growingRainBlockerType, sunAt), 0);
}

TEST_F(BlockerTest, APausedGrowthStaysAtItsFrame)
{
    MainSquid* g = place(growingRainBlockerType, 50, 50, 2, 0);
    // Paralysed before the first process run; otherwise frame 1, due at time 0, would already be
    // showing.
    g->stateFlags |= sfPARALYZED;
    for (int i = 0; i < 200; ++i)
    {
        advance(0.1);
        runProcesses();
    }
    EXPECT_EQ(g->getFrame(), 0);
    EXPECT_FALSE(g->isFree());
}

TEST_F(BlockerTest, TheWindBlockerGuardsTheSideItFacesAndTheThunderBlockerFlyers)
{
    const RiftType* t = getType(windBlockerType);
    // M guards the side of larger x, L smaller y, N larger y and O smaller x. A small offset on
    // the other axis, such as (8, 1), does not change the side, and a flyer is not ignored even
    // from the guarded one.
    struct Case
    {
        char facing;
        float dx, dy; ///< the attacker's place from the blocker's
        int attackerType;
        bool ignored;
    } cases[] = {
        {'M', 8, 1, sunWalkerType, true},   {'M', -8, 0, sunWalkerType, false}, {'M', 1, -8, sunWalkerType, false},
        {'M', 0, 8, sunWalkerType, false},  {'M', 8, 0, windFlyerType, false},  {'L', 0, -8, sunWalkerType, true},
        {'N', 1, 8, sunWalkerType, true},   {'O', -8, 2, sunWalkerType, true},  {'O', 8, 2, sunWalkerType, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("facing ") + c.facing + " attacker at " + std::to_string(c.dx) + ", " +
                     std::to_string(c.dy));
        // The table is indexed by letter from A, so M reads entry 12.
        const int frame = t->firstFrameOf[c.facing - 'A'];
        ASSERT_GE(frame, 0);
        MainSquid* w = place(windBlockerType, 60, 60, 1, frame);
        MainSquid* a = place(c.attackerType, 60 + c.dx, 60 + c.dy, 2);
        EXPECT_EQ(w->ignoresDamageFrom(a->getSid()) != 0, c.ignored);
        EXPECT_EQ(w->ignoresDamageFrom(0), 0) << "a hit from nobody comes from no side";
        // Both pieces go before the next row, which places its blocker on the same spot.
        w->destroySquid(0);
        a->destroySquid(0);
    }
    MainSquid* thunder = place(thunderBlockerType, 60, 60, 1);
    MainSquid* flyer = place(windFlyerType, 64, 60, 2);
    MainSquid* walker = place(sunWalkerType, 56, 60, 2);
    const int full = thunder->getHitPoints();
    // The flyer's hit must return 0 and leave the hit points alone; the walker's then takes off
    // exactly 10.
    EXPECT_EQ(thunder->takeDamage(10, 2, flyer->getSid()), 0);
    EXPECT_EQ(thunder->getHitPoints(), full);
    thunder->takeDamage(10, 2, walker->getSid());
    EXPECT_EQ(thunder->getHitPoints(), full - 10);
}

TEST_F(BlockerTest, TheSideTestOfTheComputerPlayers)
{
    MainSquid* walker = place(sunWalkerType, 60, 50, 2);
    MainSquid* flyer = place(windFlyerType, 60, 50, 2);
    // Offsets are taken from the foot origin, not from the position given to place().
    const BoardCoord o = walker->getFootOrigin();
    // The point lies 5 below the walker, so the walker is north of it, which is side 0. Side 4 is
    // south and side 2 east.
    EXPECT_TRUE(isOnSideOf(o.x, o.y + 5, 0, walker->getSid()));
    EXPECT_FALSE(isOnSideOf(o.x, o.y + 5, 4, walker->getSid()));
    EXPECT_TRUE(isOnSideOf(o.x - 5, o.y, 2, walker->getSid()));
    EXPECT_FALSE(isOnSideOf(o.x, o.y + 5, 1, walker->getSid()));
    // Same point and side as the first check, but a flyer gets no for an answer.
    EXPECT_FALSE(isOnSideOf(o.x, o.y + 5, 0, flyer->getSid()));
    // Exactly diagonal counts as north above the point, south below it.
    EXPECT_TRUE(isOnSideOf(o.x - 3, o.y + 3, 0, walker->getSid()));
    EXPECT_TRUE(isOnSideOf(o.x - 3, o.y - 3, 4, walker->getSid()));
}

} // namespace
