/// @file A battery's meltdown and a bomb's menu over the generated data set: what the
/// blast of radius 4 hits, the explosion record taken only from the game server, the
/// menu entries by mode and fuse, the request that lights a player's own bomb, and a
/// rain blocker bombed on an island block.
#include "piece_board.h"

#include "core/InputEvent.h"
#include "core/commands.h"
#include "net/MxPacket.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/blocker.h"
#include "pieces/bombs.h"
#include "ui/MenuGump.h"
#include "ui/menu.h"
#include "world/RiftTypeNumbers.h"
#include "world/unit.h"

#include <string>
#include <utility>
#include <vector>

namespace
{

// Sends detonate and explosion packets straight to their handlers, with no network between, and
// reads the outcome from hit points, live squids and bomb fuses. Each test lays its pieces with
// place, and request then plays the part of the player asking for a detonation. The globals server
// and boss decide which side of the game the process plays, so a test that clears them to act as a
// client sets them back to 1 at its end. The last two tests leave packets aside and work through a
// bomb's menu and through direct damage.
class MeltdownTest : public PieceBoardTest
{
protected:
    // Builds the packet in a local buffer and hands it over as if it had arrived from player
    // "from", so a case can ask for a squid that player does not own.
    static void request(int from, int sid)
    {
        uint8_t bytes[MxDetonate::FIXED_SIZE];
        MxDetonate r(bytes, sizeof bytes);
        r.sid(static_cast<uint16_t>(sid));
        handleDetonatePacket(from, nullptr, r.packet());
    }
    // The live test comes first, so a destroyed squid counts as hurt without its hit points being
    // compared.
    static bool hurt(const MainSquid* m) { return !live(m->getSid()) || m->getHitPoints() < m->getMaxHitPoints(); }
};

TEST_F(MeltdownTest, AMeltdownHitsWhatAnExplosionHitsWithinFourTiles)
{
    MainSquid* battery = place(windBatteryType, 60, 60, 1);
    // The pieces are placed while the array is initialised, so all of them stand before the
    // request is sent. Two walkers share the point 59, 62 under different owners, which shows that
    // ownership gives no protection. The flyer is only 3 tiles away, so it is spared for its kind
    // and not for its distance.
    struct Case
    {
        const char* what;
        MainSquid* squid;
        bool hit;
    } cases[] = {
        {"an enemy cannon beside it", place(sunCannonType, 63, 60, 2), true},
        {"its owner's own walker", place(sunWalkerType, 59, 62, 1), true},
        {"an enemy walker three tiles off", place(sunWalkerType, 59, 62, 2), true},
        {"an enemy walker seven tiles off", place(sunWalkerType, 66, 62, 2), false},
        {"an enemy flyer", place(windFlyerType, 60, 57, 2), false},
        {"a geyser", place(geyserType, 56, 58, 2), false},
    };
    request(1, battery->getSid());
    EXPECT_FALSE(live(battery->getSid())) << "the battery goes";
    for (const Case& c : cases)
        EXPECT_EQ(hurt(c.squid), c.hit) << c.what;
}

TEST_F(MeltdownTest, OnlyTheOwnerMeltsABatteryDownAndOnlyItsOwnBombIsLitByRequest)
{
    MainSquid* battery = place(windBatteryType, 60, 60, 1);
    // Stands 3 tiles from the battery as a witness: a meltdown that wrongly went through would
    // damage it.
    MainSquid* near = place(sunCannonType, 63, 60, 2);
    BombSquid* bomb = dynamic_cast<BombSquid*>(place(bombHealType, 80, 80, 1));
    BombSquid* enemyBomb = dynamic_cast<BombSquid*>(place(bombHealType, 90, 80, 2));
    // The casts give null for a piece that is no BombSquid, so the test must stop here before
    // either pointer is used.
    ASSERT_TRUE(bomb && enemyBomb);
    // Four requests that must change nothing: three name a piece of the other player, in both
    // directions, and the last names an enemy cannon.
    request(2, battery->getSid());
    request(2, bomb->getSid());
    request(1, enemyBomb->getSid());
    request(1, near->getSid());
    EXPECT_TRUE(live(battery->getSid()));
    EXPECT_FALSE(hurt(near));
    EXPECT_FALSE(bomb->isArmed());
    EXPECT_FALSE(enemyBomb->isArmed());
    request(1, bomb->getSid());
    EXPECT_TRUE(bomb->isArmed()) << "the owner's request lights the fuse";
    // The request only arms the bomb, so time has to pass before the detonation can be seen.
    run(6.0, 1.0 / 100);
    EXPECT_FALSE(live(bomb->getSid())) << "and it goes off";
}

TEST_F(MeltdownTest, TheExplosionRecordIsTakenOnlyFromTheGameServerAndOnlyWhenItAddsUp)
{
    MainSquid* cannon = place(sunCannonType, 60, 60, 2);
    const int victim = cannon->getSid();
    server = boss = 0;
    // Two bytes for each sid, with room for one more than the longest list a case sends, which is
    // BOMB_MAX_HITS + 1.
    uint8_t buffer[MxExplosion::FIXED_SIZE + 2 * (BOMB_MAX_HITS + 2)] = {};
    // Takes the claimed count and the number of sids really listed as separate arguments, so that
    // a record can contradict itself.
    auto send = [&](int from, int count, int listed, int sid, float x, int radius, int owner) {
        MxExplosion e(buffer, sizeof buffer);
        e.x(x);
        e.y(60.0f);
        e.radius(static_cast<uint8_t>(radius));
        e.attackerOwner(static_cast<uint8_t>(owner));
        e.attackerSid(0);
        e.sidsResize(listed);
        for (int i = 0; i < listed; ++i)
            e.sids(i, static_cast<uint16_t>(sid));
        // Written after the list has been sized, so the claim stands: the second case lists one
        // sid and claims four.
        e.count(count);
        handleExplosionPacket(from, nullptr, e.packet());
    };
    struct Case
    {
        const char* what;
        int from, count, listed, sid;
        float x;
        int radius, owner;
    } cases[] = {
        {"from a player", 3, 1, 1, victim, 60.0f, 4, 1},
        {"a count past the length", GAME_SERVER_ID, 4, 1, victim, 60.0f, 4, 1},
        {"a negative count", GAME_SERVER_ID, -1, 1, victim, 60.0f, 4, 1},
        {"more than a blast hits", GAME_SERVER_ID, BOMB_MAX_HITS + 1, BOMB_MAX_HITS + 1, victim, 60.0f, 4, 1},
        {"a sid outside the table", GAME_SERVER_ID, 1, 1, 65535, 60.0f, 4, 1},
        {"a point that is no number", GAME_SERVER_ID, 1, 1, victim, std::nanf(""), 4, 1},
        {"a point off the board", GAME_SERVER_ID, 1, 1, victim, 1e9f, 4, 1},
        {"a radius no blast has", GAME_SERVER_ID, 1, 1, victim, 60.0f, 200, 1},
        {"an owner who is no player", GAME_SERVER_ID, 1, 1, victim, 60.0f, 4, 9},
    };
    for (const Case& c : cases)
    {
        send(c.from, c.count, c.listed, c.sid, c.x, c.radius, c.owner);
        EXPECT_FALSE(hurt(cannon)) << c.what;
    }
    send(GAME_SERVER_ID, 1, 1, victim, 60.0f, 4, 1);
    // The expected value has a floor of 1: where the damage equals or exceeds the full hit points,
    // the cannon is still left with one.
    EXPECT_EQ(cannon->getHitPoints(), std::max(1, cannon->getMaxHitPoints() - MELTDOWN_DAMAGE));
    server = boss = 1;
}

TEST_F(MeltdownTest, ABombsMenuOffersWhatItsModeAllowsWhileNoFuseBurns)
{
    setMyPlayerId(1, 1);
    BombSquid* own = dynamic_cast<BombSquid*>(place(bombExplodeSmallType, 80, 80, 1));
    BombSquid* enemy = dynamic_cast<BombSquid*>(place(bombExplodeSmallType, 84, 80, 2));
    BombSquid* armed = dynamic_cast<BombSquid*>(place(bombExplodeSmallType, 88, 80, 1));
    armBomb(armed->getSid());
    server = boss = 0; // a client's fuse never detonates
    struct Case
    {
        const char* what;
        BombSquid* bomb;
        int edit;
        int command; // 0: no entry of the bomb's own
        bool enabled;
    } cases[] = {
        {"the local player's bomb", own, 0, cmdDetonateBomb, true},
        {"an enemy's bomb", enemy, 0, 0, false},
        {"a burning fuse", armed, 0, cmdDetonateBomb, false},
        {"in the editor", enemy, 1, cmdTurnToObelisk, true},
        {"in the editor, a burning fuse", armed, 1, cmdTurnToObelisk, false},
    };
    for (const Case& c : cases)
    {
        inEditMode = c.edit;
        // A fresh menu for each case, which buildMenu then fills. It is popped and killed at the
        // end of the round so that no entries carry over.
        MenuGump* m = pushMenu(0);
        c.bomb->buildMenu();
        int command = 0;
        bool enabled = false;
        // Picks out the bomb's own two commands and passes over other entries. With neither
        // present, command stays 0, as the enemy's bomb expects.
        for (int i = 0; i < m->numItems; ++i)
            if (m->items[i].command == cmdDetonateBomb || m->items[i].command == cmdTurnToObelisk)
            {
                command = m->items[i].command;
                enabled = !(m->items[i].flags & MF_DISABLED);
                EXPECT_EQ(m->items[i].value, c.bomb->getSid()) << c.what;
            }
        EXPECT_EQ(command, c.command) << c.what;
        EXPECT_EQ(enabled, c.enabled) << c.what;
        popMenu()->kill();
    }
    inEditMode = 0;

    // The editor's entry turns the bomb into a buried item that keeps its type.
    const int sid = own->getSid();
    own->doMenuCommand(InputEvent{cmdTurnToObelisk, sid, 0});
    EXPECT_EQ(getSquid(sid)->getType(), buriedType);
    // The squid is looked up again by its sid, which survives the change of type, and its q now
    // holds the bomb's former type.
    EXPECT_EQ(getMainSquid(sid)->getQ(), bombExplodeSmallType);
    server = boss = 1;
    setMyPlayerId(0, 0);
}

TEST_F(MeltdownTest, ARainBlockerBombedOnAnIslandBlockFallsWithItAndGunsLetItGrowBack)
{
    for (bool bombed : {true, false})
    {
        SCOPED_TRACE(bombed ? "bombed" : "shot");
        // The two rounds stand 20 tiles apart, so the first cannot disturb the second.
        const float at = bombed ? 50.0f : 70.0f;
        // An island block in the sky: its nine ground cells by their letters; the top
        // left one lays the island tile, which hangs its stalactite under itself.
        const char* letters = "FCGBADIEH";
        std::vector<int> cells;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                cells.push_back(place(noIslandType, at - 2.0f + static_cast<float>(column), at - 2.0f + static_cast<float>(row), 2,
                                      getType(noIslandType)->firstFrameOf[letters[3 * row + column] - 'A'])
                                    ->getSid());
        // The last cell, at row 2 and column 2, is the one laid at the blocker's own point.
        const MainSquid* block = getMainSquid(cells[8]);
        MainSquid* blocker = place(rainBlockerType, at, at, 2);
        MainSquid* attacker = bombed ? place(bombExplodeLargeType, at + 3, at, 1) : place(sunCannonType, at + 4, at, 1);
        // Both rounds deal the same damage for the same player, so the sid of the attacker is what
        // tells a bomb from a gun.
        blocker->takeDamage(10000, 1, attacker->getSid());
        EXPECT_FALSE(live(blocker->getSid()));
        bool growing = false;
        // The growing piece may have any sid, so the whole table is searched. Comparing the
        // coordinates with == works because 50 and 70 are exact as floats.
        for (int sid = 1; sid < numSquids; ++sid)
        {
            const MainSquid* m = getMainSquid(sid);
            growing = growing || (m && !m->isFree() && !m->isDead() && m->getType() == growingRainBlockerType &&
                                  m->x == at && m->y == at);
        }
        EXPECT_EQ(growing, !bombed);
        EXPECT_EQ(live(block->getSid()), !bombed) << "the island block falls only under a bombed blocker";
    }
}

} // namespace
