/// @file Linked sun fence posts over the generated data set: which posts link, the
/// markers and wall segments of a link, a middle post destroyed, and the shots a link
/// absorbs or lets pass.
#include "piece_board.h"

#include "core/Kernel.h"
#include "core/clock.h"
#include "core/debugFlags.h"
#include "core/state.h"
#include "net/Player.h"
#include "pieces/barrier.h"
#include "pieces/gunSquids.h"
#include "pieces/missile.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <set>
#include <string>
#include <utility>

namespace
{

// Each test places posts, with linking expected as a side effect of place(), and then reads the
// result back from the board. The helpers scan the live squids for markers and wall segments, so a
// test compares what was really laid, not what the fence code reports.
class BarrierTest : public PieceBoardTest
{
protected:
    /// The links the markers record, as pairs of post sids (smaller first).
    static std::set<std::pair<int, int>> links()
    {
        // One link may leave several markers; the set folds them into one entry. Segments or
        // markers laid twice therefore show only in countLive().
        std::set<std::pair<int, int>> out;
        for (int sid = 1; sid < numSquids; ++sid)
        {
            const Squid& s = *getSquid(sid);
            if (s.isFree() || s.isDead() || s.getType() != fencemarkType)
                continue;
            // A marker holds the sids of both its posts. Sorting them makes the direction
            // irrelevant: posts 7 and 5 give {5, 7} whichever of them comes first.
            const int a = fenceMarkLayer(sid), b = fenceMarkOther(sid);
            out.insert({std::min(a, b), std::max(a, b)});
        }
        return out;
    }
    static int countLive(int typeNum)
    {
        int n = 0;
        for (int sid = 1; sid < numSquids; ++sid)
        {
            const Squid& s = *getSquid(sid);
            n += !s.isFree() && !s.isDead() && s.getType() == typeNum;
        }
        return n;
    }
    static std::pair<int, int> pair(const MainSquid* a, const MainSquid* b)
    {
        return {std::min(a->getSid(), b->getSid()), std::max(a->getSid(), b->getSid())};
    }
};

TEST_F(BarrierTest, PostsOfOneOwnerInLineAndInReachLink)
{
    const float range = static_cast<float>(getType(sunFenceType)->range);
    // The enemy post below stands 3 tiles from a. With a longer range it is within reach, so a
    // missing link there is due to the owner, not the distance.
    ASSERT_GT(range, 3.0f);
    MainSquid* a = place(sunFenceType, 40, 40, 1);
    // Exactly the range away, so this also checks that the limit itself still links.
    MainSquid* east = place(sunFenceType, 40 + range, 40, 1);
    MainSquid* south = place(sunFenceType, 40, 40 + range, 1);
    // One tile off the column of east and the row of south, so it shares no line with any post.
    MainSquid* offLine = place(sunFenceType, 41 + range, 41 + range, 1);
    // Beyond an enemy post in line, an own post does not link: the nearest decides.
    MainSquid* enemy = place(sunFenceType, 37, 40, 2);
    MainSquid* beyond = place(sunFenceType, 35, 40, 1);
    // Out of reach.
    MainSquid* far = place(sunFenceType, 40, 40 + 3 * range, 1);

    const auto found = links();
    EXPECT_EQ(found, (std::set<std::pair<int, int>>{pair(a, east), pair(a, south)}));
    for (const MainSquid* p : {offLine, enemy, beyond, far})
        for (const auto& l : found)
            EXPECT_TRUE(l.first != p->getSid() && l.second != p->getSid()) << p->getSid();
    for (int sid = 1; sid < numSquids; ++sid)
    {
        const Squid& s = *getSquid(sid);
        // Dead squids are not skipped here, unlike in links(): whatever was laid must have a
        // client sid and stay out of the save.
        if (s.isFree() || (s.getType() != fencemarkType && s.getType() != fenceShieldType))
            continue;
        EXPECT_TRUE(s.isClientSid()) << "local squids have client sids";
        EXPECT_EQ(const_cast<Squid&>(s).isSaved(), 0);
    }
    EXPECT_GT(countLive(fenceShieldType), 0);
}

TEST_F(BarrierTest, ADestroyedMiddlePostLetsTheOuterOnesLink)
{
    MainSquid* west = place(sunFenceType, 40, 40, 1);
    MainSquid* middle = place(sunFenceType, 43, 40, 1);
    MainSquid* east = place(sunFenceType, 46, 40, 1);
    // West and east are in line too, but the nearer middle post keeps them from linking directly.
    EXPECT_EQ(links(), (std::set<std::pair<int, int>>{pair(west, middle), pair(middle, east)}));

    middle->destroySquid(0);
    EXPECT_EQ(links(), (std::set<std::pair<int, int>>{pair(west, east)}));
    // Taken while the 6-tile link from west to east is the only one, as the reference for the wall
    // laid again at the end.
    const int shields = countLive(fenceShieldType);
    const int marks = countLive(fencemarkType);

    east->destroySquid(0);
    EXPECT_TRUE(links().empty());
    EXPECT_EQ(countLive(fenceShieldType), 0);
    EXPECT_EQ(countLive(fencemarkType), 0);
    // The relinked wall is the one two posts lay at that distance: nothing of the old
    // links was left under it, and nothing twice.
    place(sunFenceType, 46, 40, 1);
    EXPECT_EQ(countLive(fenceShieldType), shields);
    EXPECT_EQ(countLive(fencemarkType), marks);
}

TEST_F(BarrierTest, APostThatChangesHandsUnlinksAndRelinks)
{
    MainSquid* west = place(sunFenceType, 40, 40, 1);
    MainSquid* east = place(sunFenceType, 45, 40, 1);
    // Unlinked while both posts still have one owner. Changing the owner afterwards must not lay a
    // link by itself.
    unlinkFence(east->getSid());
    east->setOwner(2);
    EXPECT_TRUE(links().empty()) << "a post that changes hands keeps no link";
    relinkFence(west->getSid());
    EXPECT_TRUE(links().empty()) << "posts of two owners do not link";
    east->setOwner(1);
    // Relinked from the east post this time, where the attempt above began at the west: either end
    // can start the search.
    relinkFence(east->getSid());
    EXPECT_EQ(links(), (std::set<std::pair<int, int>>{pair(west, east)}));
    // Neither sid names one of the two posts; both calls must leave the existing link alone.
    unlinkFence(0);
    relinkFence(west->getSid() + 1000);
    EXPECT_EQ(links().size(), 1u);
}

TEST_F(BarrierTest, EnemyShotsStopAtALinkAndAlliedOnesPass)
{
    MainSquid* post = place(sunFenceType, 40, 40, 1);
    place(sunFenceType, 46, 40, 1);
    // The link runs between the posts' link points, those of the pictures facing along it.
    const RiftType* t = getType(sunFenceType);
    const float linkY = movedByFrame(post->getPos(), t, t->firstFrameOf[1]).y;
    // Alliances are bit masks by player id and are set in both directions: player 1 gets bit 3,
    // player 3 gets bit 1.
    setAlliances(1, 1u << 3);
    setAlliances(3, 1u << 1);
    struct Case
    {
        const char* what;
        int gunOwner;
        float gunX;
        int friends;
        bool blocked;
    } cases[] = {
        {"an enemy across the link", 2, 43, 0, true},
        {"an enemy beside the link", 2, 60, 0, false},
        {"the owner's own gun", 1, 43, 0, false},
        {"an ally", 3, 43, 0, false},
        {"an ally while friends are shot", 3, 43, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        shootMyFriends = c.friends;
        // The gun at y 52 and the target at y 30 share one x, so the shot runs straight across the
        // fence line. At x 43 it meets the link between 40 and 46; at x 60 it passes well beside
        // it.
        MainSquid* gun = place(thunderArcherType, c.gunX, 52, c.gunOwner);
        MainSquid* target = place(residenceType, c.gunX, 30, 1);
        const BoardCoord hit = shotImpactPoint(gun->getSid(), target->getSid());
        // An invalid point means that nothing stops the shot.
        EXPECT_EQ(hit.isValid(), c.blocked) << hit.x << ", " << hit.y;
        if (c.blocked)
        {
            EXPECT_NEAR(hit.y, linkY, 1e-3);
            // The span of the posts, 40 to 46, with one tile to spare at each end.
            EXPECT_GT(hit.x, 39.0f);
            EXPECT_LT(hit.x, 47.0f);
        }
        // Four cases use x 43, so each must clear its gun and target before the next one places
        // its own.
        gun->destroySquid(0);
        target->destroySquid(0);
    }
    EXPECT_FALSE(shotImpactPoint(0, 5000).isValid());
}

} // namespace
