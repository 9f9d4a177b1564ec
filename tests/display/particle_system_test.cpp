/// @file The particle system base: ids handed out lowest first in a registry that grows
/// by forty, the throttle by id, collection for the renderer by box, the boxes that are
/// repainted, the ways a system ends and frees its slot, and placeholder systems.
#include "effects_fixture.h"

#include "display/particlePool.h"
#include "world/SquidFinder.h"
#include "world/forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{

/// A system that counts its steps.
class Counter : public ParticleSystem
{
public:
    // A sid of 0 gives a system without a squid, which takes a slot in the registry but does not
    // run as a process.
    explicit Counter(int sid) : ParticleSystem(sid, smokeSystemProcessType) {}
    void step() override { ++steps; }
    int steps = 0;
};

class ParticleSystemTest : public EffectsFixture
{
protected:
    // The tests expect exact ids, and ids are the lowest free slots, so one system left over from
    // before would shift them all.
    void SetUp() override
    {
        EffectsFixture::SetUp();
        for (int i = 0; i < particleSystemSlots(); ++i)
            ASSERT_EQ(particleSystemAt(i), nullptr) << "a system of an earlier test is left in slot " << i;
    }
    void TearDown() override
    {
        // The systems must go before the base fixture is torn down, because deleting one still has
        // to free its slot in the registry.
        loose.clear();
        EffectsFixture::TearDown();
    }
    /// A registered system that is not a process, deleted with the fixture.
    Counter* looseSystem()
    {
        // The vector holds pointers, so the address handed out stays good when later calls make
        // the vector grow.
        loose.push_back(std::make_unique<Counter>(0));
        return loose.back().get();
    }
    std::vector<std::unique_ptr<Counter>> loose;
};

TEST_F(ParticleSystemTest, IdsAreTheLowestFreeSlotsOfARegistryThatGrowsByForty)
{
    // The registry is as large as the most systems an earlier test had at once.
    const int slots = std::max(particleSystemSlots(), SYSTEM_REGISTRY_STEP);
    // The loop runs one past the slots. With 40 slots it hands out ids 0 to 40, and the last one
    // makes the registry grow to 80.
    for (int i = 0; i <= slots; ++i)
        ASSERT_EQ(looseSystem()->getId(), i);
    EXPECT_EQ(particleSystemSlots(), slots + SYSTEM_REGISTRY_STEP) << "one system more than the slots grows it once";

    // Entry i holds id i only until something is erased. Taking out entry 3 first would move id 11
    // to index 10, and the wrong slot would be freed.
    loose.erase(loose.begin() + 10);
    loose.erase(loose.begin() + 3);
    EXPECT_EQ(particleSystemAt(3), nullptr);
    EXPECT_EQ(looseSystem()->getId(), 3);
    EXPECT_EQ(looseSystem()->getId(), 10);
    // Both gaps are filled again and ids 0 to slots are taken, so the next id is the one after
    // them.
    EXPECT_EQ(looseSystem()->getId(), slots + 1);
    EXPECT_EQ(particleSystemAt(slots + 1), loose.back().get());
}

TEST_F(ParticleSystemTest, SystemsFromTheSeventhIdOnStepOnOneFrameOfFour)
{
    // The registry starts empty, so the index in this list is also the id.
    std::vector<Counter*> byId;
    for (int i = 0; i < 11; ++i)
        byId.push_back(looseSystem());
    const struct
    {
        int id;
        // From id 7 on a system steps when frameCount and its id leave the same remainder by 4: id
        // 7 on frames 3 and 7, id 10 on frames 2 and 6. Successive ids thus fall on different
        // frames.
        const char* frames; ///< the frames 0..7 on which it steps
    } cases[] = {
        {0, "xxxxxxxx"}, {6, "xxxxxxxx"}, {7, "...x...x"}, {8, "x...x..."}, {9, ".x...x.."}, {10, "..x...x."},
    };
    for (const auto& c : cases)
    {
        Counter* s = byId[size_t(c.id)];
        std::string stepped;
        for (frameCount = 0; frameCount < 8; ++frameCount)
        {
            // tick decides whether step is called, so a frame counts as stepped only when the
            // counter moved.
            const int before = s->steps;
            s->tick();
            stepped += s->steps > before ? 'x' : '.';
        }
        EXPECT_EQ(stepped, c.frames) << "id " << c.id;
    }
}

TEST_F(ParticleSystemTest, TheRendererCollectsSystemsWhoseBoxesOverlapItsRectangle)
{
    // With nothing to collect the output is not touched, so a null array is accepted even with a
    // room of 10.
    EXPECT_EQ(collectVisibleSystems(0, 0, 40, 40, nullptr, 10), 0) << "no systems";

    MainSquid* anchor = unitAt(5.5f, 7.25f);
    Counter* a = keepIfRunning(new Counter(anchor->getSid()));
    ASSERT_NE(a, nullptr);
    a->depth = -25;
    // Board pixels of tiles 2..4 across and 1..3 down.
    a->setBounds(32, 11, 64, 33);
    // The rectangles are in tiles and the box is in pixels, at 16 x 11 pixels to a tile: 32 / 16 =
    // 2 and 64 / 16 = 4 across, 11 / 11 = 1 and 33 / 11 = 3 down. The overlap must be real: a
    // rectangle that starts at 4 or ends at 1 only shares an edge and is left out.
    const struct
    {
        const char* what;
        float left, top, right, bottom;
        bool collected;
    } cases[] = {
        {"overlapping", 3, 2, 10, 10, true},
        {"inside it", 2.5f, 1.5f, 3, 2, true},
        {"touching its right edge", 4, 0, 6, 10, false},
        {"touching its top edge", 0, 0, 10, 1, false},
        {"left of it", 0, 0, 1.9f, 10, false},
        {"a reversed rectangle", 10, 10, 0, 0, false},
    };
    for (const auto& c : cases)
    {
        DrawRecord out[2];
        const int n = collectVisibleSystems(c.left, c.top, c.right, c.bottom, out, 2);
        EXPECT_EQ(n, c.collected ? 1 : 0) << c.what;
        if (n == 1)
        {
            EXPECT_EQ(out[0].item, a);
            EXPECT_EQ(out[0].kind, DK_SYSTEM);
            // The order is the system's depth, and the position is that of its anchor squid, not
            // of the box: x is 5.5 although the box covers tiles 2 to 4.
            EXPECT_EQ(out[0].order, -25);
            EXPECT_EQ(out[0].x, 5.5f);
            EXPECT_FLOAT_EQ(out[0].y, 7.251f) << "just behind its squid, so that it is drawn over it";
        }
    }

    Counter* reversed = keepIfRunning(new Counter(anchor->getSid()));
    reversed->setBounds(64, 11, 32, 33);
    Counter* b = keepIfRunning(new Counter(anchor->getSid()));
    // This box covers tiles 2.5 to 3.125 across, well inside the rectangle, so of the two new
    // systems only the reversed one is missing from the result.
    b->setBounds(40, 20, 50, 30);
    DrawRecord out[3];
    ASSERT_EQ(collectVisibleSystems(0, 0, 40, 40, out, 3), 2) << "a box with right < left is never collected";
    EXPECT_EQ(out[0].item, a) << "registry order";
    EXPECT_EQ(out[1].item, b);
    // Two systems match but the array is said to hold one, so collection stops there and the count
    // is what was written, not what was found.
    EXPECT_EQ(collectVisibleSystems(0, 0, 40, 40, out, 1), 1) << "the room given";

    // No kernel pass comes between the kill and the collection, so an ended system has to drop out
    // of the picture at once.
    a->kill(0);
    ASSERT_EQ(collectVisibleSystems(0, 0, 40, 40, out, 3), 1) << "an ended system";
    EXPECT_EQ(out[0].item, b);
}

TEST_F(ParticleSystemTest, OldAndNewBoxesAreRepaintedWidenedByAPixelAndScrolled)
{
    // The scroll offset is taken off the boxes when they become dirty rectangles, so it has to be
    // published before the first box is set.
    r->setViewPixels(32, 22);
    r->publish();
    // The rectangles below overlap, and two are even equal. Merging would join them, and they
    // could not be checked one by one.
    noMergeDirtyRects = 1;
    MainSquid* anchor = unitAt(10, 10);
    Counter* s = keepIfRunning(new Counter(anchor->getSid()));
    ASSERT_NE(s, nullptr);
    s->setBounds(100, 50, 140, 70);
    s->setBounds(120.7f, 60.2f, 150.9f, 80);
    // Drops what the first two boxes queued, so that only the move to the third box and the end of
    // the system are seen.
    r->dirtyCount = 0;
    s->setBounds(130, 70, 160, 90);
    s->kill(0);
    noMergeDirtyRects = 0;
    const std::vector<DirtyRect> rects = live();
    ASSERT_EQ(rects.size(), 3u);
    auto is = [](const DirtyRect& d, int l, int t, int rt, int b) {
        return d.left == l && d.top == t && d.right == rt && d.bottom == b;
    };
    // The fractions are cut first, then the scroll comes off and a pixel is added on each side:
    // left 120 - 32 - 1 = 87, top 60 - 22 - 1 = 37, right 150 - 32 + 1 = 119, bottom 80 - 22 + 1 =
    // 59.
    EXPECT_TRUE(is(rects[0], 87, 37, 119, 59)) << "the old box, truncated";
    EXPECT_TRUE(is(rects[1], 97, 47, 129, 69)) << "the new box";
    EXPECT_TRUE(is(rects[2], 97, 47, 129, 69)) << "the last box when the system ends";
}

TEST_F(ParticleSystemTest, EndedSystemsFreeTheirSlotsAndForms)
{
    const struct
    {
        const char* how;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // system and its anchor and uses the one it needs.
        void (*end)(Counter& s, MainSquid& anchor);
    } ways[] = {
        {"it kills itself", [](Counter& s, MainSquid&) { s.kill(0); }},
        {"its squid is destroyed", [](Counter&, MainSquid& anchor) { anchor.destroySquid(0); }},
        {"the mode is left", [](Counter&, MainSquid&) { killAllProcesses(); }},
    };
    for (const auto& w : ways)
    {
        MainSquid* anchor = unitAt(8, 8);
        Counter* s = keepIfRunning(new Counter(anchor->getSid()));
        ASSERT_NE(s, nullptr) << w.how;
        // Both numbers are read now because the system may be deleted by the time the checks run,
        // and s must not be used after that.
        const int id = s->getId(), form = s->formSid;
        EXPECT_EQ(getSquid(form)->getParentSid(), anchor->getSid());
        EXPECT_TRUE(getSquid(form)->isClientSid()) << "effects are local";
        w.end(*s, *anchor);
        // The kernel pass clears away the ended process; the slot and the process count are looked
        // at only after it.
        runProcesses();
        EXPECT_EQ(particleSystemAt(id), nullptr) << w.how;
        EXPECT_EQ(countProcesses(), 0) << w.how;
        // One of the ways has destroyed the anchor already, and a squid must not be destroyed
        // twice.
        if (!anchor->isFree())
            anchor->destroySquid(0);
    }

    // A squid that is going cannot hold the system: it ends before it ran.
    MainSquid* gone = unitAt(8, 8);
    // The sid is read while the squid still exists; the system is then made on a sid whose squid
    // is going.
    const int sid = gone->getSid();
    gone->destroySquid(0);
    const int before = assertReportCount;
    EXPECT_EQ(keepIfRunning(new Counter(sid)), nullptr);
    EXPECT_GT(assertReportCount, before);
    runProcesses();
    // No id is known for the system that failed to start, so the whole registry is searched for a
    // slot it kept.
    for (int i = 0; i < particleSystemSlots(); ++i)
        EXPECT_EQ(particleSystemAt(i), nullptr) << "slot " << i;
}

TEST_F(ParticleSystemTest, ASystemWithoutASquidRunsOnlyOnceItIsMadeAProcess)
{
    Counter* s = looseSystem();
    runProcesses();
    EXPECT_EQ(s->steps, 0);
    MainSquid* anchor = unitAt(8, 8);
    ASSERT_NE(s->initProcess(smokeSystemProcessType, anchor->getSid(), 0, pfCLIENT_POP), 0);
    // Without the release both the list and the kernel would delete the system. The empty pointer
    // left in the list does no harm when it is cleared.
    loose.back().release(); // the kernel owns it now
    runProcesses();
    // Its id is 0, below the throttled ones, so a single pass is sure to step it.
    EXPECT_EQ(s->steps, 1);
}

TEST_F(ParticleSystemTest, PlaceholderSystemsStandOnASquidOfTheirOwnThatGoesWithThem)
{
    MainSquid* other = unitAt(9.5f, 4.0f);
    // The two constructors take a point or a squid; for a squid only its position is used, as the
    // checks below show.
    auto* atPoint = keepIfRunning(new PlaceHolderParticleSystem(20.25f, 14.5f, dissolveSystemProcessType));
    auto* atSquid = keepIfRunning(new PlaceHolderParticleSystem(other->getSid(), flyingShrapnelSystemProcessType));
    ASSERT_NE(atPoint, nullptr);
    ASSERT_NE(atSquid, nullptr);
    const struct
    {
        PlaceHolderParticleSystem* s;
        float x, y;
    } cases[] = {{atPoint, 20.25f, 14.5f}, {atSquid, 9.5f, 4.0f}};
    for (const auto& c : cases)
    {
        // attachToSid names the placeholder made for the system, not the squid passed in, even for
        // the second case.
        const Squid& holder = *getSquid(c.s->attachToSid);
        EXPECT_EQ(holder.getType(), particlePlaceHolderType);
        EXPECT_TRUE(holder.isClientSid());
        EXPECT_TRUE(holder.isInWorld());
        EXPECT_EQ(holder.x, c.x);
        EXPECT_EQ(holder.y, c.y);
        EXPECT_TRUE(c.s->placeHolderAlive());
        EXPECT_EQ(c.s->depth, getSquid(0)->depth) << "until the effect sets its own";
    }
    // The sid is kept because atPoint may no longer exist after the kernel pass.
    const int holderSid = atPoint->attachToSid;
    atPoint->kill(0);
    runProcesses();
    EXPECT_TRUE(getSquid(holderSid)->isFree()) << "the placeholder goes with the process";
    // The squid that lent its position is not the holder, so it outlives the systems placed on it.
    EXPECT_FALSE(other->isFree());
}

TEST_F(ParticleSystemTest, WorldBoxesAreVisibleWhenTheyMeetTheViewShrunkByTheMargin)
{
    r->setViewPixels(160, 110);
    r->publish();
    // The view starts at board pixel (160, 110). A box ending at 160 only touches it, and one
    // ending at 161 reaches in by a pixel. A margin of 100 moves the left edge in to 260, which
    // puts that same box outside again.
    const struct
    {
        const char* what;
        float left, top, right, bottom;
        int margin;
        bool visible;
    } cases[] = {
        {"in the middle", 400, 300, 420, 320, 0, true},
        {"left of the view", 100, 300, 160, 320, 0, false},
        {"over the left edge", 100, 300, 161, 320, 0, true},
        {"over the left edge, with a margin", 100, 300, 161, 320, 100, false},
        {"reversed", 420, 300, 400, 320, 0, false},
        {"a margin that leaves no view", 400, 300, 420, 320, 240, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isWorldBoxVisible(c.left, c.top, c.right, c.bottom, c.margin), c.visible) << c.what;
}

} // namespace
