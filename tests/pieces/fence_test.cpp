/// @file Rain and thunder fences over the generated data set: which fence partners
/// which, what a rain wall dissolves and what it spares, the thunder fence's strikes and
/// their damage on the fake clock, and the dissolve record taken only from the game server.
#include "piece_board.h"

#include "net/MxPacket.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/fence.h"
#include "world/SquidFinder.h"
#include "world/RiftTypeNumbers.h"

#include <string>
#include <vector>

namespace
{

// Places fences and other pieces on a small board and checks what walls and strikes do to them.
// Each test lays its posts with place, lets time pass with run and then asks live, hp or
// findFencePartner for the outcome. Posts stand five tiles apart wherever a wall is wanted, since
// that is inside the reach. The globals server and boss decide which side is being played: a test
// that clears them to act as a client sets them back at its end.
class FenceTest : public PieceBoardTest
{
protected:
    /// Makes players a and b allies in the alliance table, each way as asked.
    static void ally(int a, int b, bool back = true)
    {
        // The new bit is added to the mask the player already has, so ally(1, 3) followed by
        // ally(1, 4, false) leaves player 1 with both allies and player 4 with none.
        setAlliances(a, getPlayer(a)->allyMask | (1u << b));
        if (back)
            setAlliances(b, getPlayer(b)->allyMask | (1u << a));
    }
    static int hp(const MainSquid* m) { return m->getHitPoints(); }
};

TEST_F(FenceTest, APartnerStandsEastOrSouthInReachAlliedBothWaysAndReady)
{
    // The range comes from the data set, so it is pinned first. With 6, a post 5 tiles away is a
    // partner and one 6 away is not: the reach ends short of the range itself.
    const int range = static_cast<int>(getType(rainFenceType)->range);
    ASSERT_EQ(range, 6) << "the cases below measure reach against a range of 6";
    ally(1, 3);
    ally(1, 4, false); // 1 counts 4 an ally, 4 does not return it
    struct Case
    {
        const char* what;
        int type, dx, dy, owner;
        bool paralysed;
        // Added to x only, so the half-tile case puts the other post at 100 + 5 + 0.5 = 105.5.
        float shift; // off the whole tile
        int east, south; // 1: the placed fence is the partner that way
    } cases[] = {
        {"own fence 5 east", rainFenceType, 5, 0, 1, false, 0, 1, 0},
        {"own fence 5 south", rainFenceType, 0, 5, 1, false, 0, 0, 1},
        {"own fence 1 east", rainFenceType, 1, 0, 1, false, 0, 1, 0},
        {"own fence 6 east, past the reach", rainFenceType, 6, 0, 1, false, 0, 0, 0},
        {"own fence 5 west", rainFenceType, -5, 0, 1, false, 0, 0, 0},
        {"own fence 5 north", rainFenceType, 0, -5, 1, false, 0, 0, 0},
        {"ally's fence 5 east", rainFenceType, 5, 0, 3, false, 0, 1, 0},
        {"enemy fence 5 east", rainFenceType, 5, 0, 2, false, 0, 0, 0},
        {"fence of a one-way ally", rainFenceType, 5, 0, 4, false, 0, 0, 0},
        {"paralysed own fence", rainFenceType, 5, 0, 1, true, 0, 0, 0},
        {"own fence half a tile off", rainFenceType, 5, 0, 1, false, 0.5f, 0, 0},
        {"own thunder fence beside a rain fence", thunderFenceType, 5, 0, 1, false, 0, 0, 0},
        {"own fence east and one step off the row", rainFenceType, 5, 1, 1, false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Both posts are made anew for each case and destroyed at its end, otherwise a post of an
        // earlier case could answer as the partner.
        MainSquid* fence = place(rainFenceType, 100, 100, 1);
        MainSquid* other = place(c.type, 100.0f + static_cast<float>(c.dx) + c.shift, 100.0f + static_cast<float>(c.dy), c.owner);
        if (c.paralysed)
            other->stateFlags |= sfPARALYZED;
        // The flag true asks eastwards and false southwards, and 0 means no partner. Both ways are
        // asked in each case, so a post 5 south must be found by the second call and missed by the
        // first.
        EXPECT_EQ(findFencePartner(fence->getSid(), true), c.east ? other->getSid() : 0) << c.what;
        EXPECT_EQ(findFencePartner(fence->getSid(), false), c.south ? other->getSid() : 0) << c.what;
        fence->destroySquid(pfDONT_TRANSMIT);
        other->destroySquid(pfDONT_TRANSMIT);
    }
}

TEST_F(FenceTest, ARainWallDissolvesEnemiesInItsGapAndSparesTheImmune)
{
    ally(1, 3);
    // A horizontal wall: the gap is the rows three and four above the posts' row.
    MainSquid* west = place(rainFenceType, 40, 40, 1);
    // The posts are 5 apart, inside the range of 6, so they form one wall. Its gap is rows 36 and
    // 37, which is why the walker on row 39 and the one at x 47 are spared.
    MainSquid* east = place(rainFenceType, 45, 40, 1);
    struct Case
    {
        const char* what;
        int type;
        float x, y;
        int owner;
        bool dissolved;
    } cases[] = {
        {"an enemy walker", sunWalkerType, 42, 37, 2, true},
        {"an enemy balloon", sunBalloonType, 43, 36, 2, true},
        {"an enemy flyer", windFlyerType, 41, 37, 2, true},
        {"an enemy bomb", bombHealType, 44, 37, 2, true},
        {"an ally's walker", sunWalkerType, 40, 36, 3, false},
        {"an own walker", sunWalkerType, 44, 36, 1, false},
        {"an enemy walker outside the gap", sunWalkerType, 42, 39, 2, false},
        {"an enemy walker past the east post", sunWalkerType, 47, 37, 2, false},
        {"an enemy nugget", nuggetType, 41, 36, 2, false},
    };
    // Kept in the order of the cases, since the check below pairs the two by index.
    std::vector<MainSquid*> squids;
    for (const Case& c : cases)
        squids.push_back(place(c.type, c.x, c.y, c.owner));
    // A growing rain blocker is collected (an emplacement) but never dissolves.
    MainSquid* growing = place(growingRainBlockerType, 60, 37, 2);
    // A second wall of the same owner is put round the blocker: its posts run from x 57 to 62 on
    // row 40, and the blocker on row 37 is three rows above them.
    MainSquid* west2 = place(rainFenceType, 57, 40, 1);
    MainSquid* east2 = place(rainFenceType, 62, 40, 1);

    run(0.5);
    for (size_t i = 0; i < squids.size(); ++i)
        EXPECT_EQ(!live(squids[i]->getSid()), cases[i].dissolved) << cases[i].what;
    EXPECT_TRUE(live(growing->getSid()));
    for (const MainSquid* f : {west, east, west2, east2})
    {
        EXPECT_TRUE(live(f->getSid()));
        // The animation is looked up on all four posts, so both ends of a wall must carry it and
        // not just the one that found its partner.
        EXPECT_NE(f->findRegularProcess(FENCE_ANIM_EVENT), nullptr) << "a fence of a wall animates";
    }
}

TEST_F(FenceTest, APriestInARainWallIsHurtAndAParalysedFenceHoldsNoWall)
{
    // A vertical wall: the gap is the column left of the posts.
    place(rainFenceType, 40, 40, 1);
    // Five tiles south of the first post, so the gap is column 39 between the two rows. The priest
    // and the later walker are both put there.
    MainSquid* south = place(rainFenceType, 40, 45, 1);
    MainSquid* priest = place(priestType, 39, 42, 2);
    const int before = hp(priest);
    run(0.2);
    // An assertion, because the hit points read next mean something only while the priest is on
    // the board.
    ASSERT_TRUE(live(priest->getSid())) << "a priest is never dissolved";
    EXPECT_LT(hp(priest), before);

    MainSquid* walker = place(sunWalkerType, 39, 43, 2);
    // Paralysing one post is enough to take the wall down. The walker then stands in the gap for a
    // full second, longer than the half second that dissolves it once the flag is cleared.
    south->stateFlags |= sfPARALYZED;
    run(1.0);
    EXPECT_TRUE(live(walker->getSid())) << "no partner while it is paralysed";
    // The complement is computed as an int, so it is cast back to the width of the flags. Only
    // this one bit is cleared.
    south->stateFlags &= static_cast<uint8_t>(~sfPARALYZED);
    run(0.5);
    EXPECT_FALSE(live(walker->getSid()));
}

TEST_F(FenceTest, AClientsWallDissolvesNothingOfItsOwnAccord)
{
    place(rainFenceType, 40, 40, 1);
    place(rainFenceType, 40, 45, 1);
    MainSquid* walker = place(sunWalkerType, 39, 42, 2);
    // From here on the board behaves as a client's. The check below is an EXPECT, which does not
    // leave the test, so the line that restores both globals is reached even when it fails.
    server = boss = 0;
    run(1.0);
    EXPECT_TRUE(live(walker->getSid())) << "only the game server decides";
    server = boss = 1;
}

TEST_F(FenceTest, ThunderFencesStrikeTheFirstAndLastEnemyFromBothEnds)
{
    // The product is cut to a whole number. It must be at least 2, or half of it would be 0 and
    // the cases with two and three walkers could not tell a strike from none.
    const int perSecond = static_cast<int>(getType(thunderFenceType)->getHpPerSec() * THUNDER_FENCE_INTERVAL);
    ASSERT_GE(perSecond, 2);
    struct Case
    {
        const char* what;
        int walkers;
        int each; // damage each of the first and last takes per strike
    } cases[] = {
        {"one walker takes the whole damage once", 1, perSecond},
        {"two walkers take half each", 2, perSecond / 2},
        {"the one between the first and the last is untouched", 3, perSecond / 2},
    };
    for (const Case& c : cases)
    {
        MainSquid* a = place(thunderFenceType, 40, 40, 1);
        MainSquid* b = place(thunderFenceType, 40, 45, 1);
        std::vector<MainSquid*> walkers;
        // The walkers stand in column 39 on rows 41, 42 and 43, in order from the first post to
        // the second, so the index in the vector is also the order along the fence.
        for (int i = 0; i < c.walkers; ++i)
            walkers.push_back(place(sunWalkerType, 39, 41.0f + static_cast<float>(i), 2));
        // Placed beyond the last enemy. If own pieces counted, this one would be the last and take
        // the damage meant for the enemy before it.
        MainSquid* own = place(sunWalkerType, 39, 44, 1);
        const int full = hp(walkers[0]);

        // The strike falls between 0.6 and 1.2 seconds: the hit points are still full after this
        // run and lowered by exactly one strike after the next.
        run(0.6);
        for (const MainSquid* w : walkers)
            EXPECT_EQ(hp(w), full) << c.what << ": the first call does not strike";
        run(0.6);
        for (size_t i = 0; i < walkers.size(); ++i)
        {
            // A single walker is first and last at once and is expected to lose the whole amount
            // once, not twice. With three, only index 1 is no end.
            const bool end = i == 0 || i + 1 == walkers.size();
            EXPECT_EQ(hp(walkers[i]), end ? full - c.each : full) << c.what << ", walker " << i;
        }
        EXPECT_EQ(hp(own), getType(sunWalkerType)->getMaxHitPoints()) << c.what;
        for (MainSquid* m : walkers)
            m->destroySquid(pfDONT_TRANSMIT);
        for (MainSquid* m : {a, b, own})
            m->destroySquid(pfDONT_TRANSMIT);
    }
}

TEST_F(FenceTest, TheDissolveRecordIsTakenOnlyFromTheGameServerForARainWall)
{
    MainSquid* a = place(rainFenceType, 40, 40, 1);
    MainSquid* b = place(rainFenceType, 45, 40, 1);
    MainSquid* thunder = place(thunderFenceType, 60, 60, 1);
    // Far away from every fence, so nothing but an accepted record can dissolve it.
    MainSquid* walker = place(sunWalkerType, 80, 80, 2);
    MainSquid* priest = place(priestType, 82, 80, 2);
    server = boss = 0;
    // One byte more than a record needs, so the case that is too long still lies inside the
    // buffer.
    uint8_t buffer[MxPacket97::FIXED_SIZE + 1] = {};
    auto send = [&](int from, int length, int victim, int fence, int partner, int horizontal) {
        MxPacket97 p(buffer, sizeof buffer);
        p.victimSid(static_cast<uint16_t>(victim));
        p.fenceSid(static_cast<uint16_t>(fence));
        p.partnerSid(static_cast<uint16_t>(partner));
        p.horizontal(static_cast<uint8_t>(horizontal));
        // Sets the length by hand, after the fields are written, which lets a case claim one byte
        // too few or too many.
        p.packet()->setLength(length);
        handleFenceDissolve(from, nullptr, p.packet());
    };
    const int v = walker->getSid(), f = a->getSid(), q = b->getSid();
    const int full = MxPacket97::FIXED_SIZE;
    struct Case
    {
        const char* what;
        // Each case differs from the good record in one value, so a refusal can be laid to that
        // value alone.
        int from, length, victim, fence, partner, horizontal;
    } cases[] = {
        {"from a player", 3, full, v, f, q, 1},
        {"cut short", GAME_SERVER_ID, full - 1, v, f, q, 1},
        {"too long", GAME_SERVER_ID, full + 1, v, f, q, 1},
        {"a victim outside the table", GAME_SERVER_ID, full, 65535, f, q, 1},
        {"a fence that is none", GAME_SERVER_ID, full, v, 0, q, 1},
        {"a fence that is no rain fence", GAME_SERVER_ID, full, v, thunder->getSid(), q, 1},
        {"a partner that is none", GAME_SERVER_ID, full, v, f, 65535, 1},
        {"a flag that is neither way", GAME_SERVER_ID, full, v, f, q, 7},
        {"a priest", GAME_SERVER_ID, full, priest->getSid(), f, q, 1},
    };
    for (const Case& c : cases)
    {
        send(c.from, c.length, c.victim, c.fence, c.partner, c.horizontal);
        EXPECT_TRUE(live(walker->getSid())) << c.what;
        EXPECT_TRUE(live(priest->getSid())) << c.what;
    }
    EXPECT_NE(traced().find("fence dissolve record from connection 3 refused"), std::string::npos);
    // The same record with nothing altered dissolves the walker, which shows that the refusals
    // above were not caused by the setup.
    send(GAME_SERVER_ID, full, v, f, q, 1);
    EXPECT_FALSE(live(walker->getSid()));
    server = boss = 1;
}

} // namespace
