/// @file Path processes: the path record's bytes and the client's checks of it, the
/// pose along timed vertices, and processes that end inside their own unit's callbacks.
#include "world/squid_fixture.h"
#include "support/trace_capture.h"

#include "core/Kernel.h"
#include "core/clock.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "units/pathprocess.h"
#include "world/forms.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

using namespace squidtest;

/// A path of (x, y, heading) vertices.
std::unique_ptr<Path> makePath(const std::vector<std::array<int, 3>>& vertices)
{
    auto p = std::make_unique<Path>();
    for (const auto& v : vertices)
        p->append(static_cast<float>(v[0]), static_cast<float>(v[1]), v[2]);
    return p;
}

// A negative count from the encoder becomes an empty vector, so a refused path fails the
// comparison with any case that expects nodes.
std::vector<uint8_t> nodesOf(const Path& path)
{
    std::vector<uint8_t> out(MAX_PATH_RECORD_NODES);
    const int n = encodePathNodes(path, out.data(), static_cast<int>(out.size()));
    out.resize(n < 0 ? 0 : n);
    return out;
}

// A node byte holds the run's length in its upper five bits and its heading in the lower three, so
// one run covers at most 31 tiles. 40 tiles east split into 31 and 9: (31 << 3) | 2 is 250 and (9
// << 3) | 2 is 74. Headings count clockwise from 0 for north, with y growing southwards.
TEST(PathNodes, RunsAreEncodedAsTheRecordCarriesThem)
{
    struct Case
    {
        const char* name;
        std::vector<std::array<int, 3>> path;
        std::vector<uint8_t> nodes;
    } cases[] = {
        {"40 tiles east: two runs", {{10, 20, 2}, {50, 20, 2}}, {(31 << 3) | 2, (9 << 3) | 2}},
        {"3 tiles south-east: one run", {{10, 10, 3}, {13, 13, 3}}, {(3 << 3) | 3}},
        {"a turn: its point twice adds no node", {{10, 10, 2}, {15, 10, 2}, {15, 10, 4}, {15, 13, 4}},
         {(5 << 3) | 2, (3 << 3) | 4}},
        {"exactly 31 tiles north: one run", {{40, 100, 0}, {40, 69, 0}}, {(31 << 3) | 0}},
        {"62 tiles west: two full runs", {{100, 40, 6}, {38, 40, 6}}, {(31 << 3) | 6, (31 << 3) | 6}},
        {"a walk of one vertex: no nodes", {{7, 7, 0}}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto path = makePath(c.path);
        EXPECT_EQ(nodesOf(*path), c.nodes);
        // What a client rebuilds from the nodes ends where the walk ends, turns included.
        Path back;
        // The nodes carry only lengths and headings, so the start has to be handed in separately.
        // The check is an assertion because the next lines index the rebuilt vertices by nVert -
        // 1.
        ASSERT_TRUE(decodePathNodes(back, c.path[0][0], c.path[0][1], c.nodes.data(), static_cast<int>(c.nodes.size()),
                                    MAX_WALK_VERTICES));
        EXPECT_EQ(back.vertices[back.nVert - 1][0], path->vertices[path->nVert - 1][0]);
        EXPECT_EQ(back.vertices[back.nVert - 1][1], path->vertices[path->nVert - 1][1]);
        if (path->nVert > 1)
        {
            // Equal counts show that decoding joins runs of one heading again: the runs of 31 and
            // 9 tiles give one leg of two vertices, not two legs. A turn gives its point back
            // twice, once with each heading.
            ASSERT_EQ(back.nVert, path->nVert);
            for (int i = 0; i < path->nVert; ++i)
                EXPECT_EQ(back.headings[i], path->headings[i]) << "vertex " << i;
        }
    }
}

TEST(PathNodes, ARecordThatWouldOverflowTheTablesOrTheBoardIsRefused)
{
    // 300 turns give 601 vertices: one more than the tables keep.
    std::vector<uint8_t> zigzag;
    // The one-tile runs alternate between south and east, so no two neighbours share a heading and
    // none can be joined into a longer leg.
    for (int i = 0; i < 300; ++i)
        zigzag.push_back(static_cast<uint8_t>((1 << 3) | (i % 2 ? 2 : 4)));
    Path path;
    EXPECT_FALSE(decodePathNodes(path, 10, 10, zigzag.data(), static_cast<int>(zigzag.size()), MAX_WALK_VERTICES));
    // A refusal still has to leave a count within the tables, because path is used again below and
    // its arrays are indexed by that count.
    EXPECT_LE(path.nVert, MAX_WALK_VERTICES);
    // 31 tiles west of x = 10 would end at x = -21.
    const uint8_t offBoard[] = {(31 << 3) | 6};
    EXPECT_FALSE(decodePathNodes(path, 10, 10, offBoard, 1, MAX_WALK_VERTICES));
}

// The field keeps the low 32 bits of the time in eighths of a second, so it wraps every 2^32 / 8 =
// 536870912 seconds. The receiver takes the reading nearest its own clock: 536870912.25 s is sent
// as 2, and a receiver at 536870911.75 s reads that as two eighths after the wrap, not as 0.25 s.
TEST(PathRecordTime, TheFirstTimeTravelsInEighthsWhateverTheClockReads)
{
    struct Case
    {
        const char* name;
        // What is received is the sent time cut down to an eighth, so 100.3 comes back as 100.25.
        // The receiver's clock only selects the wrap and adds nothing to the result.
        double sent, receiverNow, received;
    } cases[] = {
        {"an early clock: eighths as they are", 100.3, 101.0, 100.25},
        {"today's clock: past 2^31 eighths", 946000000.5, 946000001.2, 946000000.5},
        {"the receiver's clock a little behind", 946000000.5, 945999999.0, 946000000.5},
        {"the sender just past a wrap of the field", 536870912.25, 536870911.75, 536870912.25},
        {"the receiver just past it", 536870911.75, 536870912.5, 536870911.75},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(pathRecordStart(pathRecordTime(c.sent), c.receiverNow), c.received);
    }
    EXPECT_EQ(pathRecordTime(100.3), 802);
}

class PathProcessTest : public SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        initKernel();
        registerPathProcessTypes();
        for (int t : {sunWalkerType, priestType, sunBalloonType})
        {
            defineType(t, t == sunBalloonType ? gBALLOON : gWALKER, 0, 1, 1);
            // The times expected in the pose test follow from these two numbers: 4 tiles take 2 s
            // and a quarter turn takes 1 s.
            getType(t)->speed = 2.0f;
            getType(t)->turningSpeed = 90.0f;
        }
        // The game clock stands still unless a test moves it. 100.0 s is 800 eighths, the first
        // time written into the client test's records.
        frameGameTime = 100.0;
    }

    void TearDown() override
    {
        initKernel();
        frameGameTime = 0.0;
        SquidTest::TearDown();
    }

    /// A walk of the unit along the path, timed from now and registered.
    PathProcess* walk(MainSquid* unit, const std::vector<std::array<int, 3>>& vertices, int formSid = 0)
    {
        // The kind of process follows from the unit's type, which is how the same helper gives a
        // walker's process and a flyer's.
        const int processType = getPathProcessType(unit->getType());
        auto* p = dynamic_cast<PathProcess*>(getType(processType)->processFactory(unit->getSid(), 0));
        auto path = makePath(vertices);
        // The path is copied into the process, because the one built here is freed on return. The
        // copy has to come before beginTimes, which works out the times from the vertices.
        p->path = *path;
        p->beginTimes(unit->getRiftType(), frameGameTime);
        p->attach(unit->getSid(), formSid, 0);
        return p;
    }
};

TEST_F(PathProcessTest, TheRecordHoldsTheWalkFieldByField)
{
    MainSquid* unit = popNew(sunWalkerType, 10.0f, 20.0f);
    frameGameTime = 100.3; // 802.4 eighths: truncated to 802
    PathProcess* p = walk(unit, {{10, 20, 2}, {50, 20, 2}, {50, 20, 4}, {50, 23, 4}});
    // The two bytes of each sid differ, so a swapped byte order or a field at the wrong offset
    // shows up in the comparison: 0x1234 has to appear as 0x34, 0x12.
    p->buildSite = 0x1234;
    p->placeSid = 0x6789;
    p->placeIndex = 3;
    uint8_t buffer[64] = {};
    const int length = p->writeData(buffer, sizeof buffer, 0, 0);
    // The part before the nodes takes 24 bytes, and the three nodes bring the length to 27. The
    // turn at (50, 20) is two vertices in the walk but adds no node.
    const uint8_t expected[] = {
        0x01, 48, 27, 0,                                              // header: version, type, length
        static_cast<uint8_t>(p->formSid), static_cast<uint8_t>(p->formSid >> 8), // form
        static_cast<uint8_t>(unit->getSid()), static_cast<uint8_t>(unit->getSid() >> 8),
        0xFF, 0xFF, 0xFF,                                             // not written
        0x34, 0x12,                                                   // build site
        3, 0,                                                         // node count
        10, 20,                                                       // first vertex
        0x22, 0x03, 0, 0,                                             // 802 eighths
        0x89, 0x67, 3,                                                // place squid and index
        (31 << 3) | 2, (9 << 3) | 2, (3 << 3) | 4,                    // nodes
    };
    // This has to stop the test on a mismatch, because the loop below reads expected[] up to
    // length.
    ASSERT_EQ(length, static_cast<int>(sizeof expected));
    buffer[0] = 0x01; // the version is the stream's to set
    for (int i = 0; i < length; ++i)
        EXPECT_EQ(buffer[i], expected[i]) << "byte " << i;
}

TEST_F(PathProcessTest, AFlyerSendsItsVerticesAsPairs)
{
    MainSquid* balloon = popNew(sunBalloonType, 30.0f, 30.0f);
    PathProcess* p = walk(balloon, {{30, 30, 0}, {30, 26, 0}, {40, 22, 2}, {40, 26, 4}});
    uint8_t buffer[64] = {};
    const int length = p->writeData(buffer, sizeof buffer, 0, 0);
    // The first vertex travels in the fixed 24 bytes, and the other three take an x and a y byte
    // each. The node count is therefore 6, counting bytes and not vertices, and the headings are
    // not sent.
    ASSERT_EQ(length, 24 + 6);
    MxPathUpdate r(MxPacket::at(buffer));
    EXPECT_EQ(r.nodeCount(), 6);
    const uint8_t pairs[] = {30, 26, 40, 22, 40, 26};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(buffer[24 + i], pairs[i]) << "node " << i;
}

TEST_F(PathProcessTest, AClientRebuildsTheWalkAndRefusesWhatItMustNotTake)
{
    MainSquid* unit = popNew(sunWalkerType, 10.0f, 20.0f);
    MainSquid* tile = popNew(tIsle, 60.0f, 60.0f);
    MainSquid* local = popNew(sunWalkerType, 12.0f, 20.0f, allocCLIENT); // one of this peer's own
    frameGameTime = 100.0;
    // The record as the game server writes it, for a free server form sid.
    auto record = [&](int formSid, int unitSid, std::vector<uint8_t> nodes, int placeIndex) {
        std::vector<uint8_t> b(256, 0);
        // The writer works directly in b, so b is cut to the record's length only after the steps
        // have been put, when length() includes them.
        MxPathUpdate w(b.data(), static_cast<int>(b.size()));
        w.formSid(static_cast<uint16_t>(formSid));
        w.unitSid(static_cast<uint16_t>(unitSid));
        w.buildSiteSid(0);
        w.x(10);
        w.y(20);
        w.firstTime(800);
        w.placeSid(0);
        w.placeIndex(static_cast<uint8_t>(placeIndex));
        w.stepsPut(nodes.data(), static_cast<int>(nodes.size()));
        b.resize(w.length());
        return b;
    };
    const int freeForm = 7000;
    const std::vector<uint8_t> eastThenSouth = {(5 << 3) | 2, (3 << 3) | 4};
    // Each refused row differs from the good record in one respect, so a failure points at a
    // single check. The good record comes last because it leaves a walk on the unit, which would
    // spoil the rows that expect none.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int from;
        int serverHere;
        int lengthChange; ///< added to the header's length
        bool walks;
    } cases[] = {
        {"from a player", record(freeForm, unit->getSid(), eastThenSouth, 0), 3, 0, 0, false},
        {"on the game server", record(freeForm, unit->getSid(), eastThenSouth, 0), GAME_SERVER_ID, 1, 0, false},
        {"more nodes than bytes", record(freeForm, unit->getSid(), eastThenSouth, 0), GAME_SERVER_ID, 0, -1, false},
        {"a unit that does not walk", record(freeForm, tile->getSid(), eastThenSouth, 0), GAME_SERVER_ID, 0, 0, false},
        {"a free unit", record(freeForm, 9000, eastThenSouth, 0), GAME_SERVER_ID, 0, 0, false},
        {"a unit of this peer's own", record(freeForm, local->getSid(), eastThenSouth, 0), GAME_SERVER_ID, 0, 0, false},
        {"a form in use", record(unit->getSid(), unit->getSid(), eastThenSouth, 0), GAME_SERVER_ID, 0, 0, false},
        {"a form in the client range", record(100, unit->getSid(), eastThenSouth, 0), GAME_SERVER_ID, 0, 0, false},
        {"a place index past 4", record(freeForm, unit->getSid(), eastThenSouth, 5), GAME_SERVER_ID, 0, 0, false},
        {"a good record", record(freeForm, unit->getSid(), eastThenSouth, 0), GAME_SERVER_ID, 0, 0, true},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both flags change together: set, this peer acts as the game server; cleared, it acts as
        // a client.
        boss = server = c.serverHere;
        MxPacket* p = MxPacket::at(c.bytes.data());
        // The fixed part and two nodes make 26 bytes. With -1 the header claims 25 while the node
        // count still says 2, so the handler has to compare the two.
        p->setLength(p->length() + c.lengthChange);
        handlePathUpdatePacket(c.from, nullptr, p);
        EXPECT_EQ(getPathProcess(local->getSid()), nullptr);
        PathProcess* walkOf = getPathProcess(unit->getSid());
        EXPECT_EQ(walkOf != nullptr, c.walks);
        if (!walkOf)
            continue;
        EXPECT_EQ(walkOf->formSid, freeForm);
        // Two runs with a turn between them give four vertices: the start, the corner under each
        // heading, and the end at (10 + 5, 20 + 3).
        ASSERT_EQ(walkOf->path.nVert, 4);
        EXPECT_EQ(walkOf->path.vertices[3][0], 15.0f);
        EXPECT_EQ(walkOf->path.vertices[3][1], 23.0f);
    }
    // The fixture's teardown runs as the game server again, whichever role the last row used.
    boss = server = 1;
}

TEST_F(PathProcessTest, ThePoseFollowsTheTimesAndALegOfNoTimeGivesItsEnd)
{
    MainSquid* unit = popNew(sunWalkerType, 10.0f, 10.0f);
    PathProcess* p = walk(unit, {{10, 10, 2}, {14, 10, 2}, {14, 10, 4}, {14, 12, 4}});
    // 4 tiles at 2 a second, a quarter turn at 90 degrees a second, 2 tiles.
    const double t0 = p->path.times[0];
    EXPECT_DOUBLE_EQ(p->path.times[1] - t0, 2.0);
    EXPECT_DOUBLE_EQ(p->path.times[2] - t0, 3.0);
    EXPECT_DOUBLE_EQ(p->path.times[3] - t0, 4.0);
    // State 0 is before the start, where no pose is compared, 1 is under way and 2 is past the
    // end. At 2.5 s the unit is halfway through its turn: it stays on the corner (14, 10) while
    // the heading is midway between 90 and 180 degrees, at 135.
    struct Case
    {
        double at;
        float x, y, heading;
        int state;
    } cases[] = {
        {-0.5, 0, 0, 0, 0}, {0.0, 10.0f, 10.0f, 90.0f, 1}, {1.0, 12.0f, 10.0f, 90.0f, 1},
        {2.5, 14.0f, 10.0f, 135.0f, 1}, {3.5, 14.0f, 11.0f, 180.0f, 1}, {9.0, 14.0f, 12.0f, 180.0f, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.at);
        BoardCoord pos;
        float h = -1.0f;
        EXPECT_EQ(p->poseAt(t0 + c.at, pos, h), c.state);
        if (c.state == 0)
            continue;
        EXPECT_FLOAT_EQ(pos.x, c.x);
        EXPECT_FLOAT_EQ(pos.y, c.y);
        EXPECT_FLOAT_EQ(h, c.heading);
    }
    // Two vertices of one time: the later one, never 0/0.
    p->path.times[1] = p->path.times[0];
    BoardCoord pos;
    float h = 0.0f;
    p->poseAt(t0, pos, h);
    EXPECT_TRUE(std::isfinite(pos.x) && std::isfinite(pos.y));
}

/// A unit whose halt and arrive answers are scripted, and that can end its own walk or
/// itself from inside them.
enum class Inside
{
    nothing,
    killWalk,
    destroyUnit
};
// The script lives outside the class because the factory builds the units, which leaves the test
// no constructor to pass it through. Each case has to set it again before running.
Inside onHalt = Inside::nothing, onArrive = Inside::nothing;
int arriveAnswer = pathKILL, arrivals = 0;

class ScriptedWalker : public MainSquid
{
public:
    // Once the script has ended the walk or the unit, the answer has to be "already dead", which
    // tells the running process that it must not touch either of them again.
    int checkHalt() override { return act(onHalt) ? haltALREADY_DEAD : haltNO; }
    int arrive(int, int) override
    {
        ++arrivals;
        return act(onArrive) ? pathALREADY_DEAD : arriveAnswer;
    }

private:
    // After destroySquid the unit may be gone, so the return reads only the parameter and no
    // member.
    bool act(Inside what)
    {
        if (what == Inside::killWalk)
            getPathProcess(getSid())->kill(0);
        else if (what == Inside::destroyUnit)
            destroySquid(0);
        return what != Inside::nothing;
    }
};

TEST_F(PathProcessTest, AWalkEndedInsideItsUnitsCallbackIsLeftAlone)
{
    // The factory has to be in place before popNew, or the units would be built without the
    // scripted callbacks.
    setSquidFactory(sunWalkerType, &buildSquidClass<ScriptedWalker>);
    struct Case
    {
        const char* name;
        Inside halt, arrive;
        int answer;
        bool walkRemains, unitRemains;
        int arrivalsSeen;
    } cases[] = {
        {"the halt kills the walk", Inside::killWalk, Inside::nothing, pathKILL, false, true, 0},
        {"the halt destroys the unit", Inside::destroyUnit, Inside::nothing, pathKILL, false, false, 0},
        {"the arrive kills the walk", Inside::nothing, Inside::killWalk, pathKILL, false, true, 1},
        {"the arrive destroys the unit", Inside::nothing, Inside::destroyUnit, pathKILL, false, false, 1},
        {"the arrive kills it by its answer", Inside::nothing, Inside::nothing, pathKILL, false, true, 1},
        {"the arrive lingers", Inside::nothing, Inside::nothing, pathLINGER, true, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MainSquid* unit = popNew(sunWalkerType, 10.0f, 10.0f);
        // The sid is kept because some cases destroy the unit, after which the pointer must not be
        // used. The checks below look the slot up again.
        const int sid = unit->getSid();
        walk(unit, {{10, 10, 2}, {12, 10, 2}});
        // The halt script stays quiet for the first run and is armed only for the second, so the
        // walk is already under way when it strikes.
        onHalt = Inside::nothing;
        onArrive = c.arrive;
        arriveAnswer = c.answer;
        arrivals = 0;
        runProcesses(); // the first vertex
        onHalt = c.halt;
        // Two tiles take 1 s, so 5 s puts the clock past the end. A halt that ends the walk must
        // still come first, which is why those cases expect no arrivals.
        frameGameTime += 5.0;
        runProcesses();
        EXPECT_EQ(arrivals, c.arrivalsSeen);
        EXPECT_EQ(!getSquid(sid)->isFree(), c.unitRemains);
        EXPECT_EQ(getPathProcess(sid) != nullptr, c.walkRemains);
        if (c.unitRemains && c.halt == Inside::nothing)
        {
            EXPECT_EQ(getSquid(sid)->x, 12.0f) << "the unit stands at the end";
        }
        if (!getSquid(sid)->isFree())
            getSquid(sid)->destroySquid(0);
        // This run comes after the unit has gone, so a walk that lingered meets a missing unit
        // before the next case starts.
        runProcesses();
    }
    setSquidFactory(sunWalkerType, nullptr);
    onHalt = onArrive = Inside::nothing;
}

TEST_F(PathProcessTest, APointFromAPeerThatIsNotANumberStartsNoWalk)
{
    MainSquid* unit = popNew(sunWalkerType, 10.0f, 10.0f);
    EXPECT_EQ(startPathProcess(unit->getSid(), std::nanf(""), 10.0f, 1, 0, 0, 0), nullptr);
    EXPECT_EQ(startPathProcess(unit->getSid(), 10.0f, INFINITY, 1, 0, 0, 0), nullptr);
    EXPECT_EQ(startPathProcess(0, 10.0f, 10.0f, 1, 0, 0, 0), nullptr);
    // The refusals are silent: a bad point or a zero sid gives null without a report.
    EXPECT_EQ(reports(), 0);
}

} // namespace
