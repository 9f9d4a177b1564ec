/// @file Bombs over the generated data set: the fuse on the fake clock, the effect table
/// of every kind, the effects and their timers, the carrier left alone, and forged bomb
/// records refused.
#include "piece_board.h"

#include "core/Kernel.h"
#include "core/clock.h"
#include "core/state.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/barrier.h"
#include "pieces/bombTimer.h"
#include "pieces/bombs.h"
#include "pieces/gunSquids.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"
#include "world/unit.h"

#include <string>
#include <vector>

namespace
{

// A blast is tested in its two halves: collectBlast lists the sids in reach, and applyBombHits
// filters that list, applies the effect and ends the bomb. Tests may also hand applyBombHits a
// list of their own.
class BombTest : public PieceBoardTest
{
protected:
    // The carrier's sid travels in the bomb's Q value, with 0 for no carrier. The cast gives null
    // if the type was not created as a BombSquid.
    static BombSquid* bomb(int typeNum, float x, float y, int owner, int carrier = 0)
    {
        MainSquid* m = place(typeNum, x, y, owner);
        m->setQ(carrier);
        return dynamic_cast<BombSquid*>(m);
    }
};

// The count passed in starts at 0, so the 51st call passes 50. The interval is about a tenth of a
// second: 49 of them make 4.9 s, and 50 in double precision come out just above 5.
TEST(BombFuse, TheFuseBurnsOutOnTheFiftyFirstCall)
{
    EXPECT_FALSE(fuseBurnt(0, BOMB_FUSE_INTERVAL));
    EXPECT_FALSE(fuseBurnt(49, BOMB_FUSE_INTERVAL));
    EXPECT_TRUE(fuseBurnt(50, BOMB_FUSE_INTERVAL));
    // Taken in single precision the product is exactly 5 and would not pass it.
    volatile float n = 50.0f;
    EXPECT_EQ(n * BOMB_FUSE_INTERVAL, 5.0f);
}

TEST_F(BombTest, AnArmedBombDetonatesAboutFiveSecondsLaterOnTheGameServer)
{
    MainSquid* walker = place(sunWalkerType, 60, 60, 2);
    BombSquid* b = bomb(bombExplodeSmallType, 60, 60, 1);
    ASSERT_NE(b, nullptr);
    // Kept apart from the pointer, since the loop below asks by sid whether the bomb still exists.
    const int sid = b->getSid();
    armBomb(sid);
    const double armed = frameNow;
    double gone = 0;
    // 400 steps of 1/60 s are about 6.7 s, well past the latest time accepted below.
    for (int i = 0; i < 400 && !gone; ++i)
    {
        advance(1.0 / 60);
        runProcesses();
        if (!live(sid))
            gone = frameNow;
    }
    ASSERT_GT(gone, 0.0) << "the bomb went off";
    EXPECT_GT(gone - armed, 5.0);
    EXPECT_LT(gone - armed, 5.25);
    // The walker may have died or only lost hit points; either passes. Its hit points are read
    // only if it is still live.
    EXPECT_FALSE(live(walker->getSid()) && walker->getHitPoints() == walker->getMaxHitPoints())
        << "the walker in the blast was hurt";
}

TEST_F(BombTest, AClientsFuseNeverDetonates)
{
    BombSquid* b = bomb(bombHealType, 60, 60, 1);
    // From here the program acts as a client. Its fuse may run, but the bomb must outlast the 7 s,
    // which is longer than a server's fuse takes.
    server = boss = 0;
    armBomb(b->getSid());
    run(7.0);
    EXPECT_TRUE(live(b->getSid())) << "only the game server's list of hits ends a bomb";
    // These flags are global, so they are set back before the fixture takes the board down.
    server = boss = 1;
}

TEST_F(BombTest, EachKindActsOnWhatItsFilterNames)
{
    // The two bridges share type and owner and differ only in the hard frame set below, so the
    // differing explode results come from that flag.
    const MainSquid* hardBridge = place(bridgeType, 30, 30, 2);
    MainSquid* plainBridge = place(bridgeType, 32, 30, 2);
    const int hard = getType(bridgeType)->pickFrame('B', 'P', FRAME_HARD);
    ASSERT_GE(hard, 0);
    const_cast<MainSquid*>(hardBridge)->setFrame(hard, 0);
    ASSERT_FALSE(plainBridge->getFrameFlags() & FRAME_HARD);
    // The columns of affected follow the order of the kinds array below; change both together.
    struct Case
    {
        const char* what;
        const MainSquid* target;
        // explode, heal, invisible, paralyse, harden, treason (bomber 1)
        bool affected[6];
    };
    // All targets stand on the board at once, hence the spread of places. Rows are best read
    // against the first one: an own walker and an enemy priest differ from it only in escaping
    // treason, and a flyer only in escaping the explosion.
    const Case cases[] = {
        {"an enemy walker", place(sunWalkerType, 40, 40, 2), {true, true, true, true, false, true}},
        {"an own walker", place(sunWalkerType, 42, 40, 1), {true, true, true, true, false, false}},
        {"an enemy priest", place(priestType, 44, 40, 2), {true, true, true, true, false, false}},
        {"an enemy cannon", place(sunCannonType, 46, 46, 2), {true, true, true, true, false, true}},
        {"an enemy flyer", place(windFlyerType, 50, 40, 2), {false, true, true, true, false, true}},
        {"an enemy geyser", place(geyserType, 54, 40, 2), {false, false, false, false, false, true}},
        {"an enemy altar", place(altarType, 58, 46, 2), {true, true, true, false, false, false}},
        {"an enemy outpost", place(outpostType, 62, 46, 2), {true, true, true, true, false, true}},
        {"an enemy residence", place(residenceType, 66, 46, 2), {false, false, false, false, false, false}},
        {"an enemy sun fence post", place(sunFenceType, 70, 46, 2), {true, true, true, true, false, true}},
        {"a bridge of plain frames", plainBridge, {true, true, true, false, true, true}},
        {"a hardened bridge", hardBridge, {false, true, true, false, true, true}},
    };
    const BombKind kinds[] = {BOMB_EXPLODE, BOMB_HEAL, BOMB_INVISIBLE, BOMB_PARALYSE, BOMB_HARDEN, BOMB_TREASON};
    for (const Case& c : cases)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(bombAffects(kinds[k], *c.target, 1), c.affected[k]) << c.what << ", kind " << k;
    // A special bomb type shares the explode kind, and a type that is no bomb maps to BOMB_NONE.
    EXPECT_EQ(bombKindOf(bombSpecialOneType), BOMB_EXPLODE);
    EXPECT_EQ(bombKindOf(sunWalkerType), BOMB_NONE);
}

TEST_F(BombTest, ParalysisLastsUntilItsTimerOrAHeal)
{
    // The effect's timer depends on a residence of the bomb's owner; the next test shows the
    // effect ending when that residence goes.
    place(residenceType, 20, 20, 1);
    MainSquid* a = place(sunWalkerType, 60, 60, 2);
    MainSquid* healed = place(sunWalkerType, 61, 60, 2);
    MainSquid* carrier = place(sunWalkerType, 60, 61, 1);
    BombSquid* p = bomb(bombParalyzeType, 60, 60, 1, carrier->getSid());
    uint16_t hits[BOMB_MAX_HITS];
    // The three hits are the walkers. The bomb does not count itself, and the carrier is dropped
    // only later, in applyBombHits.
    const int n = collectBlast(p->blastCentre(), p->getBlastRadius(), p, hits, BOMB_MAX_HITS);
    EXPECT_EQ(n, 3) << "the carrier is found, and left alone";
    applyBombHits(p->getSid(), hits, n);
    EXPECT_FALSE(live(p->getSid()));
    EXPECT_TRUE(a->stateFlags & sfPARALYZED);
    EXPECT_TRUE(healed->stateFlags & sfPARALYZED);
    EXPECT_FALSE(carrier->stateFlags & sfPARALYZED);

    healed->setHitPoints(10);
    BombSquid* h = bomb(bombHealType, 61, 60, 1);
    // A list written by hand, so the heal reaches this walker and not the other paralysed one a
    // single unit away.
    const uint16_t one[] = {static_cast<uint16_t>(healed->getSid())};
    applyBombHits(h->getSid(), one, 1);
    EXPECT_FALSE(healed->stateFlags & sfPARALYZED);
    // Healing closes half the gap to the maximum: from 10 with a maximum of 100 it gives (10 +
    // 100) / 2 = 55, in whole numbers.
    EXPECT_EQ(healed->getHitPoints(), (10 + healed->getMaxHitPoints()) / 2);

    // Stops a second short of the deadline; the next run of 2 s passes it.
    run(BOMB_PARALYSE_SECONDS - 1.0, 0.5);
    EXPECT_TRUE(a->stateFlags & sfPARALYZED) << "not before the deadline";
    run(2.0, 0.5);
    EXPECT_FALSE(a->stateFlags & sfPARALYZED);
    EXPECT_FALSE(healed->stateFlags & sfPARALYZED);
}

TEST_F(BombTest, ATimerWhoseResidenceGoesLiftsTheEffectAtOnce)
{
    MainSquid* home = place(residenceType, 20, 20, 1);
    MainSquid* a = place(sunWalkerType, 60, 60, 2);
    BombSquid* b = bomb(bombInvisibleType, 60, 60, 1);
    const uint16_t one[] = {static_cast<uint16_t>(a->getSid())};
    applyBombHits(b->getSid(), one, 1);
    EXPECT_TRUE(a->stateFlags & sfINVISIBLE);
    // No clock step follows before the check, so the effect must be lifted within this very call.
    home->destroySquid(0);
    EXPECT_FALSE(a->stateFlags & sfINVISIBLE) << "the timer's end lifts it";
}

TEST_F(BombTest, TreasonTurnsEnemiesButNeverPriests)
{
    MainSquid* cannon = place(sunCannonType, 60, 60, 2);
    MainSquid* priest = place(priestType, 61, 60, 2);
    // Remembered and compared afterwards, so the test does not depend on which owner a priest
    // reports.
    const int priestOwner = priest->getOwner();
    // Player 3 owns neither target, so a turned piece cannot be mistaken for an untouched one.
    BombSquid* b = bomb(bombTreasonType, 60, 60, 3);
    uint16_t hits[BOMB_MAX_HITS];
    const int n = collectBlast(b->blastCentre(), b->getBlastRadius(), b, hits, BOMB_MAX_HITS);
    applyBombHits(b->getSid(), hits, n);
    EXPECT_EQ(cannon->getOwner(), 3);
    EXPECT_EQ(priest->getOwner(), priestOwner);
}

TEST_F(BombTest, BombsReachFencePostsAndTheirLinksFollow)
{
    // Close enough for the smallest of the blasts below to take both.
    MainSquid* a = place(sunFenceType, 61, 60, 2);
    MainSquid* b = place(sunFenceType, 63, 60, 2);
    // Looks the fence mark up afresh on each call, at the midpoint between the posts at x 61 and
    // 63, because links come and go during the test.
    auto linked = [&] { return fenceMarkLayer(findSquidOfTypeNear(BoardCoord(62, 60), 2, fencemarkType)) != 0; };
    ASSERT_TRUE(linked());
    auto blast = [&](int typeNum, int owner) {
        // The local variable hides the fixture's helper of the same name, hence this->.
        BombSquid* bomb = this->bomb(typeNum, 62, 60, owner);
        uint16_t hits[BOMB_MAX_HITS];
        const int n = collectBlast(bomb->blastCentre(), bomb->getBlastRadius(), bomb, hits, BOMB_MAX_HITS);
        applyBombHits(bomb->getSid(), hits, n);
    };
    // Needed before the paralysing blast, whose timer depends on a residence of player 1. The
    // treason blast of player 3 works without one.
    place(residenceType, 20, 20, 1);
    blast(bombParalyzeType, 1);
    EXPECT_TRUE((a->stateFlags & sfPARALYZED) && (b->stateFlags & sfPARALYZED));
    EXPECT_FALSE(linked()) << "paralysed posts unlink";
    blast(bombHealType, 1);
    EXPECT_TRUE(linked()) << "healed posts link again";
    blast(bombTreasonType, 3);
    EXPECT_EQ(a->getOwner(), 3);
    EXPECT_EQ(b->getOwner(), 3);
    EXPECT_TRUE(linked()) << "turned together, they stay linked";
}

TEST_F(BombTest, ForgedBombRecordsAreRefused)
{
    MainSquid* walker = place(sunWalkerType, 60, 60, 2);
    BombSquid* b = bomb(bombExplodeSmallType, 60, 60, 1);
    const int sid = b->getSid();
    // Hit lists are sent by the game server, so the receiving side is tested as a client.
    server = boss = 0;
    // Two bytes for each sid, with room for more than BOMB_MAX_HITS so that the oversized list can
    // really be built.
    uint8_t buffer[MxBombHits::FIXED_SIZE + 2 * (BOMB_MAX_HITS + 2)] = {};
    // The count and the number of sids listed are separate arguments, so a record can claim 5 hits
    // while holding 1.
    auto hits = [&](int count, int listed, int from, int victim) {
        MxBombHits h(buffer, sizeof buffer);
        h.bombSid(static_cast<uint16_t>(sid));
        h.sidsResize(listed);
        for (int i = 0; i < listed; ++i)
            h.sids(i, static_cast<uint16_t>(victim));
        h.count(count);
        handleBombHitsPacket(from, nullptr, h.packet());
    };
    // Each row breaks one rule and keeps the rest valid, so a refusal can be traced to that rule.
    struct Case
    {
        const char* what;
        int count, listed, from, victim;
    } cases[] = {
        {"from a player", 1, 1, 3, walker->getSid()},
        {"a count past the length", 5, 1, GAME_SERVER_ID, walker->getSid()},
        {"a negative count", -1, 1, GAME_SERVER_ID, walker->getSid()},
        {"more than a blast can hit", BOMB_MAX_HITS + 1, BOMB_MAX_HITS + 1, GAME_SERVER_ID, walker->getSid()},
        {"a sid outside the table", 1, 1, GAME_SERVER_ID, 65535},
    };
    for (const Case& c : cases)
    {
        hits(c.count, c.listed, c.from, c.victim);
        // Refusal is complete: the bomb does not end and nothing in the list is hurt.
        EXPECT_TRUE(live(sid)) << c.what;
        EXPECT_EQ(walker->getHitPoints(), walker->getMaxHitPoints()) << c.what;
    }
    // Armed only from the game server, and only a bomb.
    uint8_t armed[MxPacket92::FIXED_SIZE];
    // The walker is named by the right sender and the bomb by a wrong one, player 4, so neither
    // may end up with a fuse process.
    for (int target : {walker->getSid(), sid})
    {
        MxPacket92 p(armed, sizeof armed);
        p.bombSid(static_cast<uint16_t>(target));
        handleBombArmedPacket(target == sid ? 4 : GAME_SERVER_ID, nullptr, p.packet());
    }
    EXPECT_EQ(b->findRegularProcess(BOMB_FUSE_EVENT), nullptr);
    EXPECT_EQ(walker->findRegularProcess(BOMB_FUSE_EVENT), nullptr);

    // A timer record: only for a free server form, a live holder, a known mode.
    uint8_t record[MxPacket125::FIXED_SIZE + 2 * (BOMB_TIMER_MAX_SIDS + 1)];
    // The deadline lies 10 s ahead, so a past deadline is never the reason for a refusal.
    auto timer = [&](int formSid, int mode, int listed, int from) {
        MxPacket125 r(record, sizeof record);
        r.formSid(static_cast<uint16_t>(formSid));
        r.attachSid(0);
        r.deadline(frameNow + 10);
        r.mode(mode);
        r.sidsResize(listed);
        for (int i = 0; i < listed; ++i)
            r.sids(i, static_cast<uint16_t>(walker->getSid()));
        handleBombEffectTimerRecord(from, nullptr, r.packet());
    };
    // A sid well beyond the pieces placed here; the check after the four records confirms that it
    // is still free.
    const int freeForm = sid + 50;
    // In turn: a wrong sender, a form sid already taken by the walker, an unknown mode, and one
    // sid more than a timer may hold.
    timer(freeForm, BOMB_TIMER_LIFT_INVISIBLE, 1, 2);
    timer(walker->getSid(), BOMB_TIMER_LIFT_INVISIBLE, 1, GAME_SERVER_ID);
    timer(freeForm, 7, 1, GAME_SERVER_ID);
    timer(freeForm, BOMB_TIMER_LIFT_INVISIBLE, BOMB_TIMER_MAX_SIDS + 1, GAME_SERVER_ID);
    EXPECT_TRUE(getSquid(freeForm)->isFree());

    // The same helper with every field right. This shows that the earlier records failed by their
    // faults and not because the helper builds bad packets.
    hits(1, 1, GAME_SERVER_ID, walker->getSid());
    EXPECT_FALSE(live(sid)) << "the game server's list ends the bomb";
    server = boss = 1;
}

} // namespace
