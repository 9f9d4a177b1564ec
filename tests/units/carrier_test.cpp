/// @file Carriers on a board of islands on the game clock: the shuttle between a geyser
/// and the best receiver, the choice of receivers and geysers, and the surface search
/// of a step aside.
#include "world/island_fixture.h"
#include "support/trace_capture.h"

#include "core/Kernel.h"
#include "core/clock.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/Mana.h"
#include "pieces/money.h"
#include "units/carrier.h"
#include "units/nugget.h"
#include "units/pathprocess.h"
#include "units/priest.h"
#include "world/graph.h"

#include <string>
#include <vector>

namespace
{

using namespace islandtest;

class CarrierTest : public IslandBoardTest
{
protected:
    void SetUp() override
    {
        IslandBoardTest::SetUp();
        graphsInUse = 1;
        initGraphs();
        initKernel();
        geyserList.clear();
        clearManaProducers();
        defineType(sunWalkerType, gWALKER, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
        defineType(windBalloonType, gBALLOON, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
        defineType(priestType, gPRIEST | gWALKER, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
        defineType(geyserType, gGEYSER, 0, 3, 3);
        defineType(nuggetType, gNUGGET, 0, 1, 1);
        defineType(windVortexType, gVORTEX, 0, 2, 2);
        defineType(outpostType, 0, 0, 2, 2);
        defineType(emptyGeyserType, 0, 0, 1, 1);
        for (int t : {sunWalkerType, windBalloonType, priestType})
        {
            getType(t)->speed = 4.0f;
            getType(t)->turningSpeed = 360.0f;
            getType(t)->maxHitPoints = 40;
        }
        getType(nuggetType)->cost = 250.0f;
        registerCarrierClasses();
        registerPathProcessTypes();
        for (int id = 1; id <= 2; ++id)
            getPlayer(id)->flags |= PF_EVER_LOGGED_IN;
        setMyPlayerId(1, 1);
        setMoney(1000.0f);
        frameGameTime = 100.0;
    }

    void TearDown() override
    {
        initKernel();
        for (int t : {sunWalkerType, windWalkerType, rainWalkerType, bulfType, sunBalloonType, windBalloonType,
                      rainBalloonType})
            setSquidFactory(t, nullptr);
        geyserList.clear();
        clearManaProducers();
        frameGameTime = 0.0;
        IslandBoardTest::TearDown();
    }

    /// A rectangle of open isles.
    void island(int x0, int y0, int w, int h)
    {
        for (int y = y0; y < y0 + h; ++y)
            layRows(x0, y, {std::string(static_cast<size_t>(w), 'A')});
    }

    MainSquid* put(int type, float x, float y, int owner)
    {
        MainSquid* m = make(type, allocSERVER);
        m->setOwner(owner);
        m->popTo(x, y, 0);
        return m;
    }

    MainSquid* geyser(float x, float y, int amount)
    {
        MainSquid* g = put(geyserType, x, y, 0);
        g->setQ(amount);
        geyserList.add(g->getSid());
        return g;
    }

    MainSquid* vortex(float x, float y, int owner)
    {
        MainSquid* v = put(windVortexType, x, y, owner);
        addManaProducer(v->getSid());
        return v;
    }

    /// The order a player's click sends, taken by the game server from that connection.
    void order(int from, int sid, float x, float y)
    {
        uint8_t buffer[32];
        MxMoveSquid out(buffer, sizeof buffer);
        out.sid(static_cast<uint16_t>(sid));
        out.x(x);
        out.y(y);
        out.flag(0);
        handleMoveOrderPacket(from, nullptr, out.packet());
    }

    void frames(double seconds)
    {
        for (double t = 0.0; t < seconds; t += 0.05)
        {
            frameGameTime += 0.05;
            runProcesses();
        }
    }
};

TEST_F(CarrierTest, ACarrierSentToAGeyserShuttlesBetweenItAndTheNearestReceiver)
{
    island(10, 10, 40, 8);
    MainSquid* temple = vortex(12.0f, 13.0f, 1);
    getPlayer(1)->firstTempleSid = temple->getSid();
    MainSquid* nearer = vortex(28.0f, 13.0f, 1); // nearer to the geyser than the temple
    vortex(30.0f, 16.0f, 2);                     // another player's takes nothing
    MainSquid* well = geyser(42.0f, 13.0f, 1000); // four nuggets
    MainSquid* unit = put(sunWalkerType, 20.0f, 14.0f, 1);
    const int sid = unit->getSid();

    order(1, sid, 41.0f, 12.0f);
    int geyserTarget = 0, receiverTarget = 0;
    getPathTargets(sid, geyserTarget, receiverTarget);
    ASSERT_EQ(geyserTarget, well->getSid()) << "the order names the geyser as the goal";
    EXPECT_EQ(receiverTarget, 0);

    // Record every change of what the unit holds, where it walks, and the money.
    struct Event
    {
        std::string what;
        double at;
    };
    std::vector<Event> events;
    bool holding = false;
    int walkForm = findPathProcess(sid);
    float money = getMoney();
    for (int frame = 0; frame < 2000 && events.size() < 10; ++frame)
    {
        frames(0.05);
        ASSERT_FALSE(unit->isFree());
        if ((heldNugget(sid) != 0) != holding)
        {
            holding = !holding;
            events.push_back({holding ? "mined" : "delivered", frameGameTime});
        }
        if (getMoney() != money)
        {
            events.push_back({"paid " + std::to_string(static_cast<int>(getMoney() - money)), frameGameTime});
            money = getMoney();
        }
        if (findPathProcess(sid) != walkForm)
        {
            walkForm = findPathProcess(sid);
            getPathTargets(sid, geyserTarget, receiverTarget);
            std::string to = !walkForm ? "stop"
                             : receiverTarget == nearer->getSid() && heldNugget(sid) ? "to the receiver"
                             : geyserTarget == well->getSid() && !heldNugget(sid) ? "to the geyser"
                                                                                 : "elsewhere";
            events.push_back({to, frameGameTime});

        }
    }
    std::vector<std::string> seen;
    for (const Event& e : events)
        seen.push_back(e.what);
    const std::vector<std::string> want = {"mined", "to the receiver", "delivered", "paid 250", "to the geyser",
                                           "mined", "to the receiver", "delivered", "paid 250", "to the geyser"};
    EXPECT_EQ(seen, want);
    ASSERT_EQ(events.size(), want.size());
    // Twelve tiles each way at four tiles a second, turns included.
    EXPECT_NEAR(events[2].at - events[1].at, 3.0, 0.1);
    EXPECT_NEAR(events[5].at - events[4].at, 3.0, 0.1);
    EXPECT_EQ(well->getQ(), 500) << "a nugget's worth per visit";
    EXPECT_EQ(getMoney(), 1500.0f);
}

TEST_F(CarrierTest, TheReceiverIsTheOneReachedSoonestAndTheGeyserTheOneNearestToIt)
{
    // A wall of sky at x = 25 down to y = 27: east of it is near as the crow flies but
    // a long walk round its foot.
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 40; ++x)
            if (x != 25 || y >= 28)
                lay(tIsle, x, y, 'A');
    MainSquid* beyondWall = vortex(27.0f, 13.0f, 1);
    MainSquid* openWay = vortex(15.0f, 21.0f, 1);
    MainSquid* enemys = vortex(22.0f, 15.0f, 2);
    MainSquid* nearOpenWay = geyser(15.0f, 26.0f, 1000);
    MainSquid* nearUnit = geyser(32.0f, 14.0f, 1000);
    struct Case
    {
        const char* name;
        int unitType;
        bool computer;
        int receiver, geyser;
    } cases[] = {
        {"a player's walker times the walks", sunWalkerType, false, openWay->getSid(), nearOpenWay->getSid()},
        {"a computer player's goes by the distance", sunWalkerType, true, beyondWall->getSid(),
         nearUnit->getSid()},
        {"a balloon flies straight", windBalloonType, false, beyondWall->getSid(), nearUnit->getSid()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        getPlayer(1)->flags = c.computer ? (PF_EVER_LOGGED_IN | PF_IS_AI) : PF_EVER_LOGGED_IN;
        MainSquid* unit = put(c.unitType, 22.0f, 12.0f, 1);
        EXPECT_EQ(findBestReceiver(unit->getSid()), c.receiver);
        EXPECT_EQ(findBestGeyser(unit->getSid()), c.geyser) << "chosen from the receiver, not the unit";
        unit->destroySquid(0);
    }
    getPlayer(1)->flags = PF_EVER_LOGGED_IN;
    EXPECT_FALSE(isNuggetReceiverFor(enemys->getSid(), *put(sunWalkerType, 22.0f, 16.0f, 1)));

    // Without a receiver of its own a unit has no geyser to go to either.
    MainSquid* stranger = put(sunWalkerType, 30.0f, 20.0f, 2);
    enemys->destroySquid(0);
    EXPECT_EQ(findBestReceiver(stranger->getSid()), 0);
    EXPECT_EQ(findBestGeyser(stranger->getSid()), 0);
    // A computer player's unit is never walked to its goals here.
    getPlayer(1)->flags |= PF_IS_AI;
    MainSquid* brainUnit = put(sunWalkerType, 20.0f, 20.0f, 1);
    EXPECT_EQ(walkToGeyser(brainUnit->getSid(), nearOpenWay->getSid()), nullptr);
    EXPECT_EQ(walkToReceiver(brainUnit->getSid(), openWay->getSid()), nullptr);
}

} // namespace
