/// @file A board of islands on the game server for the carrier tests: the carrier,
/// geyser, nugget, receiver and priest types with speeds, and helpers that place them
/// and run the game clock.
#pragma once

#include "world/island_fixture.h"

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

namespace carriertest
{

using namespace islandtest;

// Extends the island board with everything a shuttle needs: unit types with speeds, geysers,
// vortices as receivers, money and path processes. A test lays isles, places squids with the
// helpers, may send a move through the real packet handler, and then steps game time with
// frames(). The geyser list and the mana producer list are globals that the helpers fill by hand,
// so both setup and teardown empty them.
class CarrierBoardTest : public IslandBoardTest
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
        defineType(rainWalkerType, gWALKER, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
        defineType(priestType, gPRIEST | gWALKER, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
        defineType(geyserType, gGEYSER, 0, 3, 3);
        defineType(nuggetType, gNUGGET, 0, 1, 1);
        defineType(windVortexType, gVORTEX, 0, 2, 2);
        defineType(outpostType, 0, 0, 2, 2);
        defineType(emptyGeyserType, 0, 0, 1, 1);
        for (int t : {sunWalkerType, windBalloonType, priestType, rainWalkerType})
        {
            // Four tiles a second is what the tests' times rest on: twelve tiles take three
            // seconds.
            getType(t)->speed = 4.0f;
            getType(t)->turningSpeed = 360.0f;
            getType(t)->maxHitPoints = 40;
        }
        // The price is both what a delivery pays and what a visit takes from the geyser.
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
        // The factories are global too, so they are unhooked before the base fixture takes its
        // board down.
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
        // The owner is set before the squid enters the board, so popTo already sees whose it is.
        MainSquid* m = make(type, allocSERVER);
        m->setOwner(owner);
        m->popTo(x, y, 0);
        return m;
    }

    MainSquid* geyser(float x, float y, int amount)
    {
        MainSquid* g = put(geyserType, x, y, 0);
        // The amount is in money, not nuggets: 1000 at a cost of 250 makes four loads.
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
        // Time moves before the processes run, so one that falls due at the new time runs in the
        // same step. A span is cut into steps of 0.05: frames(0.05) is one pass, frames(0.1) two.
        for (double t = 0.0; t < seconds; t += 0.05)
        {
            frameGameTime += 0.05;
            runProcesses();
        }
    }
};

} // namespace carriertest
