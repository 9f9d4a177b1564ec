/// @file Two computer players against each other on the game server, each one's client
/// reached over the loopback: from a fixed seed the battle runs until a priest falls or
/// the game-time limit, and a second run from the same seed ends the same way.
#include "ai_units_board.h"
#include "lay_records.h"

#include "core/random.h"
#include "net/MuxletListener.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/socket.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace aitest;

/// Game seconds after which an undecided battle ends.
constexpr double TIME_LIMIT = 240.0;
constexpr double FRAME = 1.0 / 30;
constexpr uint32_t SEED = 20261219;

struct Outcome
{
    int loser = 0;       ///< the player whose priest fell, 0 at the time limit
    double ended = 0.0;  ///< game seconds played
    std::string board;   ///< every live squid of the game server, and the brains' money
    int lays[3] = {};    ///< lay records each player's client received
    int bridges[3] = {}; ///< bridge pieces of each player standing at the end
    int guns[3] = {};
    bool joined = false; ///< both vortexes on one graph
};

class AiDuelTest : public AiUnitsTest
{
protected:
    void SetUp() override
    {
        AiUnitsTest::SetUp();
        // The game server is a third peer: both battling players are computer players.
        setMyPlayerId(3, 3);
        listener = std::make_unique<MuxletListener>("mxlocal,*:7742,s", 65536);
        for (int id : {ENEMY, ME})
        {
            getPlayer(id)->flags |= PF_LOGGED_IN;
            clients[id].openSocket(SocketAddress("mxlocal,*:7742,c"));
            listener->accept();
            setTransceiver(id, getPendingStream(-1));
            removePending(-1);
        }
    }
    void TearDown() override
    {
        for (int id : {ENEMY, ME})
        {
            closeTransceiver(id);
            clients[id].close();
        }
        listener.reset();
        AiUnitsTest::TearDown();
    }

    /// Both sides set up alike, mirrored: island, vortex, priest, a geyser, the same
    /// technologies; then the battle from the seed.
    Outcome battle(uint32_t seed)
    {
        randomState = seed;
        AiSettings settings;
        settings.techList[0] = '\0';
        settings.timeBetweenMoves = 2.0f;
        settings.bridgeDrawRate = 2.0f;
        settings.collectors = 1;
        settings.geyserAttachments = 1;
        getType(tArcher)->range = 12.0f;
        for (int id : {ENEMY, ME})
        {
            settings.enemy = id == ME ? ENEMY : ME;
            createAi(id, settings);
            Squid* mine = getSquid(getPlayerSid(id));
            mine->addContainedType(sunWalkerType, 0, CFF_TECHNOLOGY, addCLIENT, 0);
            mine->addContainedType(tArcher, 0, CFF_TELEPORT, addCLIENT, 0);
            getAi(id)->scanProductionPlan();
        }
        getPlayer(ME)->setFirstTempleSid(myVortex->getSid());
        getPlayer(ENEMY)->setFirstTempleSid(enemyVortex->getSid());
        priest(float(MY_X0 + 5), float(ROW0 + 2), ME);
        priest(float(ENEMY_X1 - 3), float(ROW0 + 2), ENEMY);
        geyser(float(MY_X0 + 8), float(ROW1 - 1), 20);
        geyser(float(ENEMY_X0 + 4), float(ROW1 - 1), 20);

        Outcome out;
        double t = 0.0;
        for (; t < TIME_LIMIT && !out.loser; t += FRAME)
        {
            advance(FRAME);
            runComputerPlayers();
            runProcesses();
            flushTransceivers();
            for (int id : {ENEMY, ME})
            {
                out.lays[id] += readLayRecords(clients[id], received[id]);
                if (!findPriest(id))
                    out.loser = id;
            }
        }
        out.ended = t;
        out.joined = getSidGraphNum(myVortex->getSid()) == getSidGraphNum(enemyVortex->getSid());
        char line[160];
        for (int sid = 1; sid < numSquids; ++sid)
        {
            const MainSquid* m = getMainSquid(sid);
            if (!m || m->isFree() || m->isDead())
                continue;
            std::snprintf(line, sizeof line, "%d %d %d %.3f %.3f %d %d\n", sid, m->getType(), m->getOwner(),
                          double(m->x), double(m->y), m->getHitPoints(), m->getFrame());
            out.board += line;
            if (m->getOwner() == ME || m->getOwner() == ENEMY)
            {
                out.bridges[m->getOwner()] += m->getType() == tBridge;
                out.guns[m->getOwner()] += m->getType() == tArcher;
            }
        }
        for (int id : {ENEMY, ME})
            out.board += "money " + std::to_string(aiMoney(id)) + "\n";
        return out;
    }

    std::unique_ptr<MuxletListener> listener;
    Socket clients[3];
    std::vector<uint8_t> received[3];
};

TEST_F(AiDuelTest, TwoComputerPlayersPlayToTheEndTheSameWayTwiceFromOneSeed)
{
    const Outcome first = battle(SEED);
    EXPECT_TRUE(first.loser != 0 || first.ended >= TIME_LIMIT) << "it ends";
    for (int id : {ENEMY, ME})
    {
        SCOPED_TRACE(id);
        EXPECT_GT(first.guns[id], 0) << "each side laid guns";
        EXPECT_GT(first.lays[id], first.guns[id]) << "its client heard of its lays";
    }

    EXPECT_GT(first.bridges[ENEMY] + first.bridges[ME], 0);
    EXPECT_TRUE(first.joined) << "a bridge joins the two islands";

    TearDown();
    SetUp();
    const Outcome second = battle(SEED);
    EXPECT_EQ(second.loser, first.loser);
    EXPECT_DOUBLE_EQ(second.ended, first.ended);
    EXPECT_EQ(second.board, first.board) << "the same board at the end";
    for (int id : {ENEMY, ME})
        EXPECT_EQ(second.lays[id], first.lays[id]);
}

} // namespace
