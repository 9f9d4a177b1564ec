/// @file A computer player on the game server over many frames: it scans, lays archers
/// through the server's own lay test at spots that reach the enemy, pays for each,
/// waits between moves, and is never refused; its player's client, reached over the
/// loopback, receives every lay record.
#include "ai_board.h"
#include "lay_records.h"

#include "net/MuxletListener.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/socket.h"
#include "support/trace_capture.h"
#include "world/squidTable.h"

#include <memory>
#include <vector>

namespace
{

using namespace aitest;

// Runs a brain against the real lay path of the server and compares four records of the same lays:
// the trace, the board, the brain's money and what its client received. SetUp joins the client
// socket far to player 2 over a local connection, so the server's records can be read back in the
// same process. Each test then repeats one frame in a fixed order: clock, brains, processes.
// Nothing sleeps, since the time is the fixture's own clock.
class AiBattleTest : public AiBoardTest
{
protected:
    void SetUp() override
    {
        AiBoardTest::SetUp();
        for (int id : {ME, ENEMY})
            getPlayer(id)->flags |= PF_LOGGED_IN;
        listener = std::make_unique<MuxletListener>("mxlocal,*:7741,s", 65536);
        far.openSocket(SocketAddress("mxlocal,*:7741,c"));
        listener->accept();
        // accept leaves the new connection pending; it becomes player 2's transceiver here and is
        // then taken off the pending list. The client side must have been opened before accept, or
        // there would be nothing to take.
        setTransceiver(ME, getPendingStream(-1));
        removePending(-1);
    }
    void TearDown() override
    {
        closeTransceiver(ME);
        far.close();
        listener.reset();
        AiBoardTest::TearDown();
    }

    /// The lay records the brain's client received since the last call.
    int layRecordsReceived()
    {
        // Records may still wait in the server's send buffers, so they are pushed out before the
        // client's end is read.
        flushTransceivers();
        return readLayRecords(far, waiting);
    }
    static std::vector<MainSquid*> archersOf(int owner)
    {
        std::vector<MainSquid*> out;
        for (int sid = 1; sid < numSquids; ++sid)
        {
            MainSquid* m = getMainSquid(sid);
            if (m && !m->isFree() && !m->isDead() && !m->isVoid() && m->getType() == tArcher && m->getOwner() == owner)
                out.push_back(m);
        }
        return out;
    }

    std::unique_ptr<MuxletListener> listener;
    Socket far;
    std::vector<uint8_t> waiting;
};

TEST_F(AiBattleTest, ABrainLaysOnlyLegalPiecesThroughTheServersOwnTestOverManyFrames)
{
    TraceCapture trace;
    AiSettings settings;
    settings.timeBetweenMoves = 2.0f;
    settings.stuffRefreshRate = 1.0f;
    Ai& brain = makeBrain(settings);
    brain.reporting = 1;
    target(tStrong, 44.0f, 21.0f);
    target(tWeak, 44.0f, 28.0f);

    int received = 0;
    int turns = 0;
    // About 3600 frames of 33 ms each, close to 119 seconds of game time. With 2 seconds between
    // moves that leaves ample room for the five lays asked for below.
    for (double t = 0; t < 120.0; t += 1.0 / 30, ++turns)
    {
        advance(1.0 / 30);
        runComputerPlayers();
        runProcesses();
        received += layRecordsReceived();
    }
    ASSERT_TRUE(brain.initialised);
    const std::vector<MainSquid*> laid = archersOf(ME);
    const int lays = static_cast<int>(trace.linesStartingWith("AI2: Laying sunArcher at").size());
    EXPECT_GE(lays, 5) << trace.text().substr(0, 4000);
    EXPECT_EQ(static_cast<int>(laid.size()), lays) << "every lay the brain made stands on the board";
    EXPECT_EQ(trace.linesStartingWith("AI2: the lay of").size(), 0u) << "the server refused none";
    EXPECT_EQ(received, lays) << "its client heard of each";
    // The 300 is the archer's cost from the board's SetUp, so this breaks if that cost changes.
    EXPECT_EQ(brain.money, settings.startMoney - 300 * lays) << "each was paid";
    for (const MainSquid* m : laid)
    {
        EXPECT_GE(m->x, float(MY_X0));
        EXPECT_LE(m->x, float(MY_X1)) << "on its own island";
        // The enemy's first column is 44 and the archer reaches 6 tiles; one more tile of slack
        // gives 37 as the lowest column allowed.
        EXPECT_GE(m->x, float(ENEMY_X0) - 7.0f) << "within reach of the enemy";
        EXPECT_TRUE(m->isAbstract() || m->getHitPoints() > 0) << "built or being built";
    }
    EXPECT_EQ(reports(), 0);
}

TEST_F(AiBattleTest, ABrainKeepsItsReserveOfMoney)
{
    AiSettings settings;
    settings.startMoney = 1700;
    settings.timeBetweenMoves = 1.0f;
    Ai& brain = makeBrain(settings);
    target(tStrong, 44.0f, 21.0f);
    // Nearly a minute of game time at one move a second leaves time for many more than two lays,
    // so it is the money that stops the brain. It pays 300 at 1700 and again at 1400, then holds
    // at 1100.
    for (int i = 0; i < 30 * 60; ++i)
    {
        advance(1.0 / 30);
        runComputerPlayers();
        runProcesses();
    }
    EXPECT_EQ(archersOf(ME).size(), 2u) << "1700 and 1400 lay, 1100 does not";
    EXPECT_EQ(brain.money, 1100);
}

TEST_F(AiBattleTest, ABrainWithoutAnEnemyWaitsAndLaysNothing)
{
    TraceCapture trace;
    AiSettings settings;
    Ai& brain = makeBrain(settings);
    // Has to follow makeBrain, which writes ENEMY into the settings it hands over; a 0 set
    // beforehand would be lost.
    brain.settings.enemy = 0; // the enemy has no priest, so none is chosen
    for (int i = 0; i < 300; ++i)
    {
        advance(1.0 / 30);
        runComputerPlayers();
        runProcesses();
    }
    EXPECT_FALSE(brain.initialised);
    EXPECT_TRUE(archersOf(ME).empty());
    EXPECT_EQ(brain.money, settings.startMoney);
}

} // namespace

namespace
{

using namespace aitest;

TEST_F(AiBattleTest, ALayTheServerRefusesCostsTheBrainNothing)
{
    TraceCapture trace;
    // A unit piece needs a workshop on the island to deliver it: none stands here.
    getType(tArcher)->typeFlags |= TYPE_FLAG_MOBILE_PIECE;
    // With no workshop to deliver the archer, every attempt ends in a refusal. The trace must show
    // at least one, as an unchanged purse alone would also fit a brain that never tried.
    AiSettings settings;
    settings.timeBetweenMoves = 1.0f;
    Ai& brain = makeBrain(settings);
    brain.reporting = 1;
    target(tStrong, 44.0f, 21.0f);
    for (int i = 0; i < 30 * 20; ++i)
    {
        advance(1.0 / 30);
        runComputerPlayers();
        runProcesses();
    }
    EXPECT_GE(trace.linesStartingWith("AI2: the lay of sunArcher").size(), 1u);
    EXPECT_TRUE(archersOf(ME).empty());
    EXPECT_EQ(brain.money, settings.startMoney) << "each refused lay was paid back";
}

} // namespace
