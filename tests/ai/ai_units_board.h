/// @file The computer players' board with what their economy needs: a vortex on each
/// island, priests, carriers and balloons that walk, geysers and nuggets, factories a
/// priest may build, and island edges whose letters leave the sky sides open.
#pragma once

#include "ai_board.h"

#include "pieces/Mana.h"
#include "units/carrier.h"
#include "units/nugget.h"
#include "units/pathprocess.h"
#include "units/priest.h"
#include "world/islandInfo.h"

namespace aitest
{

// Adds walking units, mana sources and factories to the two-island board, and offers helpers that
// put pieces on it and let it run. SetUp defines the types first, then opens the island edges and
// places the vortices last. The lists of geysers, mana producers and priests are shared by the
// whole program, so both SetUp and TearDown empty them. A test places its pieces, makes a brain
// with brainKnowing and then moves time with play.
class AiUnitsTest : public AiBoardTest
{
protected:
    void SetUp() override
    {
        AiBoardTest::SetUp();
        geyserList.clear();
        clearManaProducers();
        priestList.clear();
        defineType(sunWalkerType, gWALKER, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
        defineType(windBalloonType, gBALLOON, TYPE_FLAG_HAS_HIT_POINTS | TYPE_FLAG_MAY_DROP_ON_ISLE, 1, 1);
        defineType(priestType, gPRIEST | gWALKER, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
        defineType(geyserType, gGEYSER, 0, 3, 3);
        defineType(nuggetType, gNUGGET, 0, 1, 1);
        defineType(windVortexType, gVORTEX, 0, 2, 2);
        defineType(emptyGeyserType, 0, 0, 1, 1);
        for (int t : {sunWalkerType, windBalloonType, priestType})
        {
            getType(t)->speed = 4.0f;
            getType(t)->turningSpeed = 360.0f;
            getType(t)->maxHitPoints = 40;
            getType(t)->cost = 200.0f;
        }
        getType(sunWalkerType)->typeFlags |= TYPE_FLAG_MAY_DROP_ON_ISLE;
        getType(sunWalkerType)->theme = themeSUN;
        getType(windBalloonType)->theme = themeWIND;
        getType(nuggetType)->cost = 250.0f;
        for (int t : {sunArcherType, sunCannonType, sunBlockerType, sunBalloonType})
            getType(t)->theme = themeSUN;
        getType(windArcherType)->theme = themeWIND;
        for (int t : {sunCannonType, sunBlockerType})
            defineType(t, gEMPLACEMENT, TYPE_FLAG_MAY_DROP_ON_ISLE, 1, 1);
        defineType(sunBalloonType, gBALLOON, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
        for (int th = 0; th < 4; ++th)
        {
            const int f = getThemeFactoryType(th);
            // As the data set defines them: a workshop is an emplacement too.
            defineType(f, gFACTORY | gEMPLACEMENT, TYPE_FLAG_MAY_DROP_ON_ISLE | TYPE_FLAG_HAS_HIT_POINTS, 2, 2);
            getType(f)->theme = th;
            getType(f)->cost = 900.0f;
            getType(f)->maxHitPoints = 200;
        }
        registerCarrierClasses();
        registerPathProcessTypes();
        for (int id : {ME, ENEMY})
            getPlayer(id)->flags |= PF_EVER_LOGGED_IN;
        giveBridgeVariants();
        openIslandEdges();
        // Placed after openIslandEdges, which writes an island letter into the frame of whatever
        // main squid it finds on a tile; a vortex standing there earlier could have its own frame
        // overwritten. The two stand at (22, 25) and (52, 25).
        myVortex = vortex(MY_X0 + 2, ROW0 + 5, ME, myIsland);
        enemyVortex = vortex(ENEMY_X1 - 1, ROW0 + 5, ENEMY, enemyIsland);
    }
    void TearDown() override
    {
        // Takes the factories of these types away again; left registered, they would go on
        // deciding which class later tests get for them.
        for (int t : {sunWalkerType, windWalkerType, rainWalkerType, bulfType, sunBalloonType, windBalloonType,
                      rainBalloonType})
            setSquidFactory(t, nullptr);
        geyserList.clear();
        clearManaProducers();
        priestList.clear();
        for (int id = 1; id <= 8; ++id)
            clearPriestState(id);
        AiBoardTest::TearDown();
    }

    MainSquid* put(int type, float x, float y, int owner)
    {
        MainSquid* m = make(type, allocSERVER);
        // Owner and hit points are set before popTo, so the piece is already complete when it
        // appears on the board.
        m->setOwner(owner);
        m->setHitPoints(getType(type)->maxHitPoints);
        m->popTo(x, y, 0);
        return m;
    }
    MainSquid* vortex(int x, int y, int owner, int island)
    {
        MainSquid* v = put(windVortexType, float(x), float(y), owner);
        // A vortex has to be entered twice, among the mana producers and as the vortex of its
        // island; a piece made by put alone is in neither.
        addManaProducer(v->getSid());
        islandList.setVortexSid(island, v->getSid());
        return v;
    }
    MainSquid* priest(float x, float y, int owner)
    {
        MainSquid* p = put(priestType, x, y, owner);
        // For a priest Q holds the owner's number, while geyser below keeps its amount in the same
        // field.
        p->setQ(owner);
        priestList.add(p->getSid());
        return p;
    }
    MainSquid* geyser(float x, float y, int amount)
    {
        MainSquid* g = put(geyserType, x, y, 0);
        g->setQ(amount);
        geyserList.add(g->getSid());
        return g;
    }
    /// A brain that knows the technologies; its plan is made from them.
    Ai& brainKnowing(const std::vector<int>& types, AiSettings settings = AiSettings())
    {
        Ai& brain = makeBrain(settings);
        Squid* mine = getSquid(getPlayerSid(ME));
        for (int type : types)
            mine->addContainedType(type, 0, CFF_TECHNOLOGY, addCLIENT, 0);
        // Comes after the loop because the plan is built from the technologies the player's squid
        // contains at this moment.
        brain.scanProductionPlan();
        return brain;
    }
    /// Turns of every brain with the processes, for the game seconds given.
    static void play(double seconds, double step = 1.0 / 30)
    {
        // The clock moves first, so brains and processes see the same new time within a turn.
        // advance rounds to whole milliseconds: a step of 1/30 second adds 33, so 30 turns move
        // the clock 990 ms, a little less than the seconds asked for.
        for (double t = 0; t < seconds; t += step)
        {
            advance(step);
            runComputerPlayers();
            runProcesses();
        }
    }
    static std::vector<MainSquid*> piecesOf(int owner, int type)
    {
        std::vector<MainSquid*> out;
        // Sid 0 means no squid, so the search starts at 1. Free, dead and void entries can still
        // sit in the table and are passed over.
        for (int sid = 1; sid < numSquids; ++sid)
        {
            MainSquid* m = getMainSquid(sid);
            if (m && !m->isFree() && !m->isDead() && !m->isVoid() && m->getType() == type && m->getOwner() == owner)
                out.push_back(m);
        }
        return out;
    }

    MainSquid* myVortex = nullptr;
    MainSquid* enemyVortex = nullptr;
};

} // namespace aitest
