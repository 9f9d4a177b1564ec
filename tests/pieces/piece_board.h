/// @file A fixture of the pieces' tests: an empty board of the generated data set on
/// the game server in battle, pieces placed as every peer creates them from the game
/// server's record, and frames of the main loop on the fake clock.
#pragma once

#include "ui/dataset_harness.h"

#include "core/Kernel.h"
#include "core/clock.h"
#include "core/debugFlags.h"
#include "core/state.h"
#include "net/Player.h"
#include "pieces/barrier.h"
#include "pieces/blocker.h"
#include "pieces/bombs.h"
#include "pieces/fence.h"
#include "pieces/gunSquids.h"
#include "world/RiftType.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"
#include "world/unit.h"

class PieceBoardTest : public uitest::DataSetHarness
{
protected:
    void SetUp() override
    {
        DataSetHarness::SetUp();
        registerWorldSquidClasses();
        registerGunClasses();
        registerBarrierClasses();
        registerFenceClasses();
        registerBombClasses();
        registerBlockerClasses();
        initKernel();
        initPlayers();
        initSquids(0);
        SquidHash::init();
        Spot::init();
        initSidGrid();
        initResidenceList();
        server = boss = 1;
        inBattleMode = 1;
        shootMyFriends = 0;
        advance(100.0);
    }
    void TearDown() override
    {
        EXPECT_EQ(reports(), 0) << traced();
        initKernel();
        initPlayers();
        server = boss = 0;
        inBattleMode = 0;
        shootMyFriends = 0;
        DataSetHarness::TearDown();
    }

    /// A piece with a server sid, full hit points and its creation pop.
    static MainSquid* place(int typeNum, float x, float y, int owner, int frame = -1)
    {
        MainSquid* m = createSquid(typeNum, allocSERVER)->asMainSquid();
        m->setOwner(owner);
        m->setHitPoints(getType(typeNum)->getMaxHitPoints());
        m->frame = static_cast<uint8_t>(frame >= 0 ? frame : getType(typeNum)->defaultFrame);
        m->popTo(x, y, pfCREATE);
        return m;
    }
    /// Frames of the main loop, each step seconds long.
    static void run(double seconds, double step = 1.0 / 30)
    {
        for (double t = 0; t < seconds; t += step)
        {
            advance(step);
            runProcesses();
        }
    }
    static bool live(int sid)
    {
        const Squid& s = *getSquid(sid);
        return !s.isFree() && !s.isDead();
    }
};
