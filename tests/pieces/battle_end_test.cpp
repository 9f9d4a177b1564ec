/// @file The battle end on a fake clock with the game server's connection open: which
/// tables of living, dead, allied and draw-offering players end a battle in victory,
/// defeat or a draw on a client and on the game server; the grace passes, an open
/// dialog and a lapsed draw offer; the fort template keeping the completed game.
#include "core/state_test_support.h"
#include "net/catalogue_support.h"

#include "core/InputEvent.h"
#include "core/battleLogin.h"
#include "core/clock.h"
#include "core/commands.h"
#include "core/debugFlags.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/playerPackets.h"
#include "pieces/battleEnd.h"
#include "units/priest.h"

#include <initializer_list>
#include <utility>

namespace
{

/// A seat of the table: 'L' a living logged-in player, 'D' a logged-in player whose
/// priest is dead, 'O' a player who logged out with its priest alive, 'X' one who logged
/// out after its priest died, 'N' a human who
/// never logged in, 'A' a computer player that never logged in; '*' after it: a draw.
struct Seat
{
    int id;
    const char* kind;
};

// A test fills the player table with seat(), runs checkBattleEnd() and reads the result with
// outcome(), which also takes the posted event off the queue. Players, priests, battle flags and
// the clock are globals, so SetUp() brings them to a running battle seen by player 1 and
// TearDown() puts them back.
class BattleEndTest : public StateTest
{
protected:
    void SetUp() override
    {
        StateTest::SetUp();
        nettest::useFakeClock();
        initTransceivers();
        initPlayers();
        clearInputEvents();
        resetBattleValues();
        setMyPlayerId(1, 1);
        playerIdKnown = 1;
        leavingBattle = 0;
        // Priest states are reset apart from the player table; a dead priest left by an earlier
        // test would decide the next battle.
        for (int id = 1; id <= 8; ++id)
            setPriestState(id, PRIEST_FREE);
        openLocalPair(nettest::freeTcpPort());
        ASSERT_TRUE(isTransceiverOpen(GAME_SERVER_ID));
        // The check needs both battle mode and the running state, besides the open connection to
        // the game server.
        inBattleMode = 1;
        curState.state = S_BATT_RUNNING;
        // An empty table in a running battle: the grace passes go by, nothing ends.
        for (int i = 0; i < 6; ++i)
            checkBattleEnd();
        // Six passes are one more than the five that go by after an end, so a count left by an
        // earlier test is used up and the first check of a test can decide.
        ASSERT_EQ(pendingInputEvents(), 0);
    }
    void TearDown() override
    {
        closeAllTransceivers();
        closeAllPendingTransceivers();
        clearInputEvents();
        for (int id = 1; id <= 8; ++id)
            setPriestState(id, PRIEST_FREE);
        initPlayers();
        inBattleMode = server = boss = playerIdKnown = leavingBattle = battleResult = 0;
        curState = StateRecord{};
        nettest::useRealClock();
        StateTest::TearDown();
    }

    static void seat(std::initializer_list<Seat> seats)
    {
        for (const Seat& s : seats)
        {
            Player& p = *getPlayer(s.id);
            p.subId = 500 + s.id;
            // Assigned, not added: every seated player starts allied with itself alone (player 3
            // has mask 8), so alliances must be made after seat().
            p.allyMask = 1u << s.id;
            switch (s.kind[0])
            {
            // The priest state is left as it is. A living player relies on the PRIEST_FREE set
            // beforehand, which does not count as dead.
            case 'L': p.flags = PF_LOGGED_IN | PF_EVER_LOGGED_IN; break;
            case 'D': p.flags = PF_LOGGED_IN | PF_EVER_LOGGED_IN; setPriestState(s.id, PRIEST_DEAD); break;
            case 'O': p.flags = PF_EVER_LOGGED_IN; break;
            case 'X': p.flags = PF_EVER_LOGGED_IN; setPriestState(s.id, PRIEST_DEAD); break;
            case 'N': p.flags = 0; break;
            case 'A': p.flags = PF_IS_AI; break;
            }
            // The switch assigns the flags, so the offer can only be added after it. Testing
            // kind[0] first keeps an empty kind from being read past its end.
            if (s.kind[0] && s.kind[1] == '*')
                p.flags |= PF_DRAW_OFFERED;
        }
    }
    /// a counts b as its ally (one way).
    static void ally(int a, int b) { getPlayer(a)->allyMask |= 1u << b; }
    static void allyBoth(int a, int b)
    {
        ally(a, b);
        ally(b, a);
    }
    /// The outcome the check posted with its LeaveBattle (0: none posted).
    static int outcome()
    {
        // battleResult may still hold an earlier result, so without an event it is not consulted.
        if (pendingInputEvents() == 0)
            return 0;
        const InputEvent e = getNextEvent(false);
        EXPECT_EQ(e.code, (cmdLeaveBattle & 0x0100FFFF) | 0x02000000);
        EXPECT_EQ(e.x, 1);
        EXPECT_EQ(e.y, 1);
        EXPECT_EQ(pendingInputEvents(), 0) << "one LeaveBattle";
        // The event carries no outcome, its x and y are 1 whatever the result, so the outcome
        // comes from the global the check has set.
        return battleResult;
    }
};

TEST_F(BattleEndTest, TheLivingPlayersAlliancesAndDrawOffersDecideTheOutcome)
{
    struct Case
    {
        const char* what;
        int onServer;
        std::initializer_list<Seat> seats;
        std::initializer_list<std::pair<int, int>> bothWays, oneWay;
        int outcome; ///< 0 the battle goes on, 1 victory, 2 defeat, 5 draw
    };
    // The first living player is the measure. With 1 allied to 2 and 3, all three alive, everyone
    // is the ally of 1 and the battle is won, though 2 and 3 are not allied. With 1 dead, 2
    // becomes the measure, 3 is not its ally, and the battle goes on. On the game server even a
    // decided battle waits while a client is logged in.
    const Case cases[] = {
        {"two living enemies", 0, {{1, "L"}, {2, "L"}}, {}, {}, 0},
        {"the enemy priest dead", 0, {{1, "L"}, {2, "D"}}, {}, {}, 1},
        {"the own priest dead", 0, {{1, "D"}, {2, "L"}}, {}, {}, 2},
        {"both priests dead: nobody lives", 0, {{1, "D"}, {2, "D"}}, {}, {}, 2},
        {"a battle alone", 0, {{1, "L"}}, {}, {}, 0},
        {"allies both ways", 0, {{1, "L"}, {2, "L"}}, {{1, 2}}, {}, 1},
        {"allied one way only", 0, {{1, "L"}, {2, "L"}}, {}, {{1, 2}}, 0},
        {"allied the other way only", 0, {{1, "L"}, {2, "L"}}, {}, {{2, 1}}, 0},
        {"two allied with the first but not with each other", 0,
         {{1, "L"}, {2, "L"}, {3, "L"}}, {{1, 2}, {1, 3}}, {}, 1},
        {"the first living player is the reference", 0,
         {{1, "D"}, {2, "L"}, {3, "L"}}, {{1, 2}, {1, 3}}, {}, 0},
        {"a human who never logged in counts as dead", 0, {{1, "L"}, {2, "N"}}, {}, {}, 1},
        {"a computer player lives without logging in", 0, {{1, "L"}, {2, "A"}}, {}, {}, 0},
        {"a player who left still lives", 0, {{1, "L"}, {2, "O"}}, {}, {}, 0},
        {"every living player offered a draw", 0, {{1, "L*"}, {2, "L*"}}, {}, {}, 5},
        {"the dead need not offer", 0, {{1, "L*"}, {2, "L*"}, {3, "D"}}, {}, {}, 5},
        {"one offer of two", 0, {{1, "L*"}, {2, "L"}}, {}, {}, 0},
        {"a single logged-in player's offer on a client", 0, {{1, "L*"}, {2, "O"}}, {}, {}, 0},
        {"the game server with a client logged in", 1, {{1, "L"}, {2, "D"}}, {}, {}, 0},
        {"the game server alone logged in", 1, {{1, "L"}, {2, "O"}, {3, "N"}}, {}, {}, 0},
        {"the game server alone after its enemy died and left", 1,
         {{1, "L"}, {2, "X"}}, {}, {}, 1},
        {"the game server with both offers and a client logged in", 1, {{1, "L*"}, {2, "L*"}}, {}, {}, 0},
        {"the game server alone with its offer", 1, {{1, "L*"}, {2, "O"}}, {}, {}, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears flags and alliances of the previous case; the priests need the loop below as
        // well.
        initPlayers();
        for (int id = 1; id <= 8; ++id)
            setPriestState(id, PRIEST_FREE);
        server = boss = c.onServer;
        battleResult = 0;
        seat(c.seats);
        for (auto [a, b] : c.bothWays)
            allyBoth(a, b);
        for (auto [a, b] : c.oneWay)
            ally(a, b);
        checkBattleEnd();
        EXPECT_EQ(outcome(), c.outcome);
        // Only an end starts the grace passes. They must be used up here, or the next case would
        // report 0 whatever its table says.
        if (c.outcome != 0)
        {
            initPlayers(); // the grace passes after an end go by on an empty table
            for (int i = 0; i < 5; ++i)
                checkBattleEnd();
            EXPECT_EQ(pendingInputEvents(), 0);
        }
    }
}

TEST_F(BattleEndTest, TheGameServerEndsADecidedBattleOnceTheLastClientLoggedOut)
{
    server = boss = 1;
    seat({{1, "L"}, {2, "L"}});
    setPriestState(2, PRIEST_DEAD);
    // This offer is there only to show, at the end, that deciding the battle clears it.
    getPlayer(2)->flags |= PF_DRAW_OFFERED;
    checkBattleEnd();
    EXPECT_EQ(outcome(), 0);
    // Dropping just this flag turns the dead player from a logged-in one into one who left, which
    // is what the game server waits for.
    getPlayer(2)->flags &= ~PF_LOGGED_IN;
    checkBattleEnd();
    EXPECT_EQ(outcome(), 1);
    EXPECT_FALSE(getPlayer(2)->flags & PF_DRAW_OFFERED) << "a decided battle clears the offers";
}

TEST_F(BattleEndTest, APlayerStillToLogInIsWaitedForUntilTheLoginWaitEnds)
{
    server = boss = 1;
    seat({{1, "L"}, {2, "N"}});
    // Without a running wait, a human who never logged in counts as dead and player 1 would have
    // won at once.
    startLoginWait();
    ASSERT_TRUE(isLoginWaitRunning());
    EXPECT_FALSE(isBattleDecided()) << "player 2 may still log in";
    checkBattleEnd();
    EXPECT_EQ(outcome(), 0);
    // The wait is ended by hand; the fake clock does not move in this test.
    stopLoginWait();
    checkBattleEnd();
    EXPECT_EQ(outcome(), 1) << "the wait is over and player 2 never came";
}

TEST_F(BattleEndTest, NothingEndsOutsideARunningNetworkBattle)
{
    struct Case
    {
        const char* what;
        // A pointer to the global lets one loop set and restore three different flags.
        int* flag;
        int value;
    } cases[] = {
        {"being left", &leavingBattle, 1},
        {"a single-player mission", &inSingle, 1},
        {"not in battle mode", &inBattleMode, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The table of a plain victory, so an outcome of 0 can only come from the flag under test.
        seat({{1, "L"}, {2, "D"}});
        // Restored after each case, so that the next one differs from a running battle in a single
        // flag.
        const int before = *c.flag;
        *c.flag = c.value;
        checkBattleEnd();
        EXPECT_FALSE(isBattleOver());
        EXPECT_EQ(outcome(), 0);
        *c.flag = before;
    }
    curState.state = S_BATT_REPLY;
    checkBattleEnd();
    EXPECT_EQ(outcome(), 0) << "the battle is not running yet";
    curState.state = S_BATT_RUNNING;
    // Done last, as the connection is not opened again in this test.
    closeAllTransceivers();
    EXPECT_FALSE(isBattleDecided()) << "no connection to the game server";
    checkBattleEnd();
    EXPECT_EQ(outcome(), 0);
}

TEST_F(BattleEndTest, AfterAnEndFivePassesDecideNothing)
{
    seat({{1, "L"}, {2, "D"}});
    checkBattleEnd();
    ASSERT_EQ(outcome(), 1);
    // The table stays decided throughout. Passes 0 to 4 post nothing and the sixth, after the
    // loop, posts a victory again.
    for (int i = 0; i < 5; ++i)
    {
        checkBattleEnd();
        EXPECT_EQ(outcome(), 0) << "pass " << i;
    }
    checkBattleEnd();
    EXPECT_EQ(outcome(), 1);
}

TEST_F(BattleEndTest, AnOpenDialogDelaysTheEndAndTheOutcomeIsTakenWhenItComes)
{
    // With both offers standing this would be a draw (5) if no dialog were open.
    seat({{1, "L*"}, {2, "L*"}});
    Gump* dialog = new Gump(100, 10, 10, 0);
    dialog->setDialog(true);
    checkBattleEnd();
    EXPECT_EQ(outcome(), 0);
    setPriestState(2, PRIEST_DEAD); // meanwhile the enemy priest dies: now a victory
    checkBattleEnd();
    EXPECT_EQ(outcome(), 0);
    // The dialog holds up the end until it is killed and the kill list is flushed; only then is
    // the check repeated.
    dialog->kill();
    flushGumpKillList();
    checkBattleEnd();
    // 1 and not 5: nothing was remembered from the delayed passes, and a victory goes before a
    // draw that everybody offered.
    EXPECT_EQ(outcome(), 1);
    EXPECT_FALSE(getPlayer(1)->flags & PF_DRAW_OFFERED);
}

TEST_F(BattleEndTest, ADrawOfferNotEveryLivingPlayerJoinedLapsesForEverybody)
{
    server = boss = 1;
    seat({{1, "L"}, {2, "L"}, {3, "L"}});
    uint8_t buffer[64] = {};
    // The packet is built in a local buffer and handed straight to the handler as coming from
    // player 2, so no network traffic is involved.
    MxDrawOffer d(buffer, sizeof buffer);
    d.playerId(2);
    d.offer(1);
    handleDrawOffer(2, nullptr, MxPacket::at(buffer));
    ASSERT_TRUE(getPlayer(2)->flags & PF_DRAW_OFFERED);
    ASSERT_GT(drawDeadline(), now());
    // The deadline is in seconds and the clock advances in milliseconds. This stops half a second
    // short: with 20 s left it would advance 19500 ms.
    nettest::advanceMs(static_cast<int>((drawDeadline() - now() - 0.5) * 1000));
    checkBattleEnd();
    EXPECT_TRUE(getPlayer(2)->flags & PF_DRAW_OFFERED) << "before the deadline";
    // From 0.5 s before the deadline to 0.5 s after it.
    nettest::advanceMs(1000);
    checkBattleEnd();
    EXPECT_EQ(outcome(), 0);
    EXPECT_FALSE(getPlayer(2)->flags & PF_DRAW_OFFERED) << "withdrawn at the deadline";
    // Zero means that no draw deadline is pending.
    EXPECT_EQ(drawDeadline(), 0.0);

    // Joined by every living player, the offer stands past its deadline.
    handleDrawOffer(2, nullptr, MxPacket::at(buffer));
    // The other two offers are set as plain flags, so the only deadline is the one from player 2's
    // packet.
    getPlayer(1)->flags |= PF_DRAW_OFFERED;
    getPlayer(3)->flags |= PF_DRAW_OFFERED;
    nettest::advanceMs(30000);
    checkBattleEnd();
    EXPECT_EQ(outcome(), 0) << "the game server waits for the clients to leave";
    EXPECT_TRUE(getPlayer(2)->flags & PF_DRAW_OFFERED);
}

TEST_F(BattleEndTest, ASidWrittenWithoutItsMirrorIsReported)
{
    // Both fields are written directly, past their setters, so the mirrored value no longer
    // agrees.
    getPlayer(4)->firstAltarSid = 77;
    getPlayer(6)->inProcessTempleSid = 12;
    inBattleMode = 0; // checked also outside battles
    // The report counter is global, so only its growth is compared.
    const int before = assertReportCount;
    checkBattleEnd();
    // One report for each of the two players.
    EXPECT_EQ(assertReportCount - before, 2);
    getPlayer(4)->setFirstAltarSid(77);
    getPlayer(6)->setInProcessTempleSid(12);
    checkBattleEnd();
    // Still 2: once the same values went through the setters, the second check added no report.
    EXPECT_EQ(assertReportCount - before, 2);
}

TEST_F(BattleEndTest, TheFortTemplateKeepsTheCompletedGameOfAWonBattle)
{
    ASSERT_TRUE(setCurFort("Won"));
    Template& fort = myTemplate();
    fort.create(curFortSpecName());
    // The starting count is written to the fort file before the battle, so the win has something
    // to add to.
    myCoreData()->completedGames = 6;
    fort.writeCoreData();
    fort.write();
    seat({{1, "L"}, {2, "D"}});
    checkBattleEnd();
    // Read directly, because outcome() would take the LeaveBattle event that processInput() has to
    // handle next.
    ASSERT_EQ(battleResult, 1);
    processInput(); // the posted LeaveBattle
    EXPECT_EQ(nextState.state, S_FORT_META_INIT);
    EXPECT_EQ(battleResult, 1) << "kept for the fort's victory screen";
    fort.close();
    *myCoreData() = CoreData{};
    // The fort was closed and the core data in memory wiped, so the count read now must come from
    // the file: 6 before the battle and 1 for the win make 7.
    ASSERT_TRUE(fort.open(curFortSpecName()));
    fort.readCoreData();
    EXPECT_EQ(myCoreData()->completedGames, 7);
}

} // namespace
