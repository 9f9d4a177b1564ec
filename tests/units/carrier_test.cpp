/// @file Carriers on a board of islands on the game clock: the shuttle between a geyser
/// and the best receiver, the choice of receivers and geysers, and the surface search
/// of a step aside.
#include "carrier_fixture.h"
#include "support/trace_capture.h"

#include <string>
#include <vector>

namespace
{

using namespace carriertest;
using CarrierTest = CarrierBoardTest;

// Puts units on small boards and checks what they decide by asking for their path process, held
// nugget, cargo picture or shadow. The first test sends a real move order and logs two full rounds
// of the shuttle; the others call the choosing and stepping functions directly or let the
// processes run. Client cases clear the globals boss and server for a moment and must set both
// back, because later steps act as the game server.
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

    // The click lands a tile off the geyser's position on both axes, and the goal must still be
    // the geyser itself.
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
    // Read after the order, so the first walk to the geyser is not logged and the first event is
    // the mining.
    int walkForm = findPathProcess(sid);
    float money = getMoney();
    // Ends at ten events, or after 2000 steps (100 game seconds) if the shuttle stalls.
    for (int frame = 0; frame < 2000 && events.size() < 10; ++frame)
    {
        // A single step per look, so an event's time is known to 0.05 seconds; the tolerance of
        // 0.1 below is two steps.
        frames(0.05);
        ASSERT_FALSE(unit->isFree());
        // The three checks run in a fixed order: load, money, walk. Changes that fall in the same
        // step are therefore logged in that order, which the expected list relies on.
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
        // A new walk shows as a new process id, and 0 means the unit stands still.
        if (findPathProcess(sid) != walkForm)
        {
            walkForm = findPathProcess(sid);
            getPathTargets(sid, geyserTarget, receiverTarget);
            // The target counts only together with the load: full to the nearer vortex, empty to
            // the geyser. A walk to the temple would be logged as "elsewhere".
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
    // Event 4 starts the walk back and event 5 is the second mining, so this is the return leg.
    EXPECT_NEAR(events[5].at - events[4].at, 3.0, 0.1);
    // Two visits at 250 each: the geyser falls from 1000 to 500 and the money rises from 1000 to
    // 1500.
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
    // From the unit at (22, 12) this vortex is about 5 tiles off in a straight line and the open
    // one about 11. On foot the only way past the wall is through rows 28 and 29, over 30 tiles,
    // so the open one wins for a walker.
    MainSquid* beyondWall = vortex(27.0f, 13.0f, 1);
    MainSquid* openWay = vortex(15.0f, 21.0f, 1);
    // The closest vortex of all, 3 tiles from the unit; it would win each case if the owner were
    // ignored.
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
        // Assigns the whole flag word, so the computer flag of one case does not reach the next.
        getPlayer(1)->flags = c.computer ? (PF_EVER_LOGGED_IN | PF_IS_AI) : PF_EVER_LOGGED_IN;
        MainSquid* unit = put(c.unitType, 22.0f, 12.0f, 1);
        EXPECT_EQ(findBestReceiver(unit->getSid()), c.receiver);
        // The first case tells the two rules apart: the unit is about 10 tiles from the eastern
        // geyser and 16 from the southern, but the southern is 5 from the chosen receiver.
        EXPECT_EQ(findBestGeyser(unit->getSid()), c.geyser) << "chosen from the receiver, not the unit";
        unit->destroySquid(0);
    }
    getPlayer(1)->flags = PF_EVER_LOGGED_IN;
    EXPECT_FALSE(isNuggetReceiverFor(enemys->getSid(), *put(sunWalkerType, 22.0f, 16.0f, 1)));

    // Without a receiver of its own a unit has no geyser to go to either.
    MainSquid* stranger = put(sunWalkerType, 30.0f, 20.0f, 2);
    // This was player 2's only receiver, so the stranger is left with none while both geysers
    // still stand.
    enemys->destroySquid(0);
    EXPECT_EQ(findBestReceiver(stranger->getSid()), 0);
    EXPECT_EQ(findBestGeyser(stranger->getSid()), 0);
    // A computer player's unit is never walked to its goals here.
    getPlayer(1)->flags |= PF_IS_AI;
    MainSquid* brainUnit = put(sunWalkerType, 20.0f, 20.0f, 1);
    EXPECT_EQ(walkToGeyser(brainUnit->getSid(), nearOpenWay->getSid()), nullptr);
    EXPECT_EQ(walkToReceiver(brainUnit->getSid(), openWay->getSid()), nullptr);
}

TEST_F(CarrierTest, ARainWalkerStepsOffABridgeItStandsIdleOn)
{
    // Capital letters are island and small ones bridge: x 10 to 14 is island, 15 to 19 bridge, 20
    // to 24 island.
    layRows(10, 10, {"AAAAAaaaaaAAAAA"});
    struct Case
    {
        const char* name;
        float x;
        bool walking, server, steps;
    } cases[] = {
        {"idle on a bridge", 17.0f, false, true, true},
        {"idle on an island", 12.0f, false, true, false},
        {"walking over a bridge", 17.0f, true, true, false},
        {"a client's copy", 17.0f, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MainSquid* walker = put(rainWalkerType, c.x, 10.0f, 1);
        const int sid = walker->getSid();
        if (c.walking)
            startPathProcess(sid, c.x + 5.0f, 10.0f, 1, 0, 0, 0);
        // Kept for comparison, since a walk already under way must not pass for a step aside.
        const int walk = findPathProcess(sid);
        boss = server = c.server ? 1 : 0;
        // Shorter than the walking case needs: five tiles at four a second take 1.25 seconds, so
        // its first walk is still running when looked up.
        frames(1.1);
        boss = server = 1;
        const int now = findPathProcess(sid);
        EXPECT_EQ(now != 0 && now != walk, c.steps);
        if (c.steps)
            EXPECT_EQ(getStepAsideCount(sid), 1);
        walker->destroySquid(0);
    }
}

TEST_F(CarrierTest, AUnitWhoseGroundGoesWalksToTheNearestSurfaceOfItsGraph)
{
    // Its own tile is a surface too, but the walk goes at least a tile.
    layRows(10, 10, {"AAA.AAA"});
    // The unit stands at the gap's edge: x = 11 is one tile away on its own side, x = 14 two tiles
    // away on the other.
    MainSquid* unit = put(sunWalkerType, 12.0f, 10.0f, 1);
    returnToSurface(unit->getSid());
    PathProcess* p = getPathProcess(unit->getSid());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->path.vertices[p->path.nVert - 1][0], 11.0f) << "the nearest of its graph, not across the gap";
    EXPECT_EQ(p->path.vertices[p->path.nVert - 1][1], 10.0f);
    // Ends this walk so that the last check, which expects none after the client's call, does not
    // find it.
    p->kill(0);
    // Over the sky there is no graph to go back to, and a client leaves it to the game server.
    MainSquid* adrift = put(sunWalkerType, 40.0f, 40.0f, 1);
    returnToSurface(adrift->getSid());
    EXPECT_EQ(findPathProcess(adrift->getSid()), 0);
    boss = server = 0;
    returnToSurface(unit->getSid());
    boss = server = 1;
    EXPECT_EQ(findPathProcess(unit->getSid()), 0);
}

TEST_F(CarrierTest, AUnitShowsWhatItCarriesAboveItByTurnsForASecondAndAHalf)
{
    defineType(bombExplodeSmallType, gBOMB, 0, 1, 1);
    MainSquid* unit = put(sunWalkerType, 20.0f, 20.0f, 1);
    const int sid = unit->getSid();
    unit->addContainedType(nuggetType, 0, CFF_WHOLE, 0, 0);
    unit->addContainedType(bombExplodeSmallType, 0, CFF_CARGO, 0, 0);
    runProcesses(); // the display the contents started has begun
    // What shows at each tick: the type and how far above the unit.
    std::vector<std::pair<int, float>> shown;
    int lastCopy = -1;
    for (int frame = 0; frame < 60; ++frame)
    {
        // A tick is recognised by the copy's sid changing, so each tick must make a new squid. The
        // look comes before the step, because the first picture is already up.
        const int copy = cargoDisplayCopy(sid);
        if (copy != lastCopy && copy)
        {
            const MainSquid& c = *getMainSquid(copy);
            // Board y grows downwards, so a positive difference means above the unit.
            shown.push_back({c.getType(), unit->y - c.y});
            EXPECT_TRUE(c.isAstral() && isClientSid(copy)) << "a picture of this peer only";
            EXPECT_EQ(c.getOwner(), 1);
            EXPECT_EQ(c.depth, unit->depth - 1) << "in front of the unit";
        }
        lastCopy = copy;
        frames(0.05);
    }
    // The bomb was added second but shows first, and each type keeps its own height.
    const std::vector<std::pair<int, float>> want = {
        {bombExplodeSmallType, 1.2f}, {nuggetType, 0.8f}, {bombExplodeSmallType, 1.2f}, {nuggetType, 0.8f},
        {bombExplodeSmallType, 1.2f}, {nuggetType, 0.8f}, {bombExplodeSmallType, 1.2f}, {nuggetType, 0.8f}};
    // Stops here on a wrong count, as the loop below indexes both lists.
    ASSERT_EQ(shown.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_EQ(shown[i].first, want[i].first) << "tick " << i;
        EXPECT_NEAR(shown[i].second, want[i].second, 1e-4) << "tick " << i;
    }
    EXPECT_EQ(cargoDisplayCopy(sid), 0) << "over after its eighth tick";
    EXPECT_EQ(unit->findRegularProcess(CARGO_DISPLAY_EVENT), nullptr);

    // Nothing to show, a unit still to be built, or a hand-over: no display.
    MainSquid* empty = put(sunWalkerType, 24.0f, 20.0f, 1);
    startCargoDisplay(empty->getSid());
    frames(0.1);
    EXPECT_EQ(empty->findRegularProcess(CARGO_DISPLAY_EVENT), nullptr);
    unit->stateFlags |= sfABSTRACT;
    startCargoDisplay(sid);
    EXPECT_EQ(unit->findRegularProcess(CARGO_DISPLAY_EVENT), nullptr);
    // Cleared again because the last part needs this same unit to show its cargo.
    unit->stateFlags &= static_cast<uint8_t>(~sfABSTRACT);
    ++handOverCount;
    startCargoDisplay(sid);
    --handOverCount;
    EXPECT_EQ(unit->findRegularProcess(CARGO_DISPLAY_EVENT), nullptr);
    // A unit destroyed while it shows takes its picture along.
    startCargoDisplay(sid);
    frames(0.05);
    // The sid is taken while the unit lives, to look the picture up after it is gone.
    const int copy = cargoDisplayCopy(sid);
    ASSERT_NE(copy, 0);
    unit->destroySquid(0);
    EXPECT_TRUE(getSquid(copy)->isFree() || getSquid(copy)->isDead());
}

TEST_F(CarrierTest, ABalloonsShadowFallsByItsAltitudeAndGoesWithIt)
{
    RiftType& type = *getType(windBalloonType);
    // The flag and the frame count are set before the balloon is made; with four frames, pictures
    // 4 to 7 are the shadows.
    type.typeFlags |= TYPE_FLAG_SHADOW;
    type.numFrames = 4;
    MainSquid* balloon = put(windBalloonType, 20.0f, 20.0f, 1);
    auto* b = dynamic_cast<Balloon*>(balloon);
    ASSERT_NE(b, nullptr);
    struct Case
    {
        // The shadow starts at (+0.1, -0.3) from the balloon and moves 1 right and 2 down for
        // every 22 of altitude: at 22 it lies at (21.1, 21.7), at 44 at (22.1, 23.7). The depths
        // differ between landed and flying but not between the two altitudes.
        const char* name;
        int altitude, frame;
        bool invisible;
        float sx, sy;
        int depth, shadowDepth;
    } cases[] = {
        {"landed", 0, 1, false, 20.1f, 19.7f, -20, -20},
        {"up in the air", 22, 2, false, 21.1f, 21.7f, -30, -26},
        {"invisible", 44, 0, true, 22.1f, 23.7f, -30, -26},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Taken off the board first, so that the new altitude, frame and visibility are in place
        // when popTo sets the shadow.
        balloon->depop(0);
        // For a balloon graphNum carries the altitude.
        balloon->graphNum = static_cast<uint8_t>(c.altitude);
        balloon->frame = static_cast<uint8_t>(c.frame);
        balloon->stateFlags = static_cast<uint8_t>(c.invisible ? balloon->stateFlags | sfINVISIBLE
                                                               : balloon->stateFlags & ~sfINVISIBLE);
        balloon->popTo(20.0f, 20.0f, pfCLIENT_POP);
        ASSERT_NE(b->shadow(), 0);
        const MainSquid& s = *getMainSquid(b->shadow());
        EXPECT_NEAR(s.x, c.sx, 1e-4);
        EXPECT_NEAR(s.y, c.sy, 1e-4);
        EXPECT_EQ(s.frame, 4 + c.frame) << "the shadow picture after the frames";
        EXPECT_EQ(balloon->depth, c.depth);
        EXPECT_EQ(s.depth, c.shadowDepth);
        EXPECT_EQ((s.stateFlags & sfINVISIBLE) != 0, c.invisible);
        EXPECT_TRUE(s.isAstral() && isClientSid(b->shadow()));
    }
    EXPECT_EQ(balloon->isSaved(), 1);
    // Frame 5 is past the type's four, which marks the squid as a shadow.
    balloon->frame = 5; // a shadow picture of its own: never saved
    EXPECT_EQ(balloon->isSaved(), 0);
    // Read before the balloon is destroyed, since b points into it.
    const int shadow = b->shadow();
    balloon->destroySquid(0);
    EXPECT_TRUE(getSquid(shadow)->isFree() || getSquid(shadow)->isDead()) << "the shadow goes with it";
}

} // namespace
