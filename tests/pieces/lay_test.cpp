/// @file Laying pieces in one process: a drop's provisional squid replaced by the game
/// server's, a refused lay refunded with its provisional squids removed, requests that
/// name no piece or come from no player dropped without a refund, forged lay records,
/// the island cells of an island-making piece, the lay history, and kill and scrap
/// requests for squids of other players.
#include "world/island_fixture.h"

#include "core/Kernel.h"
#include "core/UserInput.h"
#include "core/clock.h"
#include "core/options.h"
#include "net/MuxletListener.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/socket.h"
#include "pieces/construction.h"
#include "pieces/lay.h"
#include "pieces/money.h"
#include "support/loopback_end.h"
#include "support/trace_capture.h"
#include "ui/piecegump.h"
#include "units/pathprocess.h"
#include "world/SquidFinder.h"
#include "world/bridge.h"
#include "world/forms.h"
#include "world/graph.h"
#include "world/islandTile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <cstring>
#include <functional>
#include <vector>

namespace
{

using namespace islandtest;
using Bytes = std::vector<uint8_t>;

uint64_t fakeMs = 1000000;
uint64_t fakeTicks()
{
    return fakeMs;
}

constexpr int tCannon = sunCannonType; ///< 2 x 2 piece with hit points, drops on isles
constexpr int tMaker = sunBlockerType;  ///< a 3 x 3 island-making emplacement

class LayTest : public IslandBoardTest
{
protected:
    void SetUp() override
    {
        IslandBoardTest::SetUp();
        initKernel();
        graphsInUse = 1;
        initGraphs();
        initPlayers();
        defineType(tCannon, gEMPLACEMENT | gGUN, TYPE_FLAG_MAY_DROP_ON_ISLE | TYPE_FLAG_HAS_HIT_POINTS, 2, 2);
        getType(tCannon)->maxHitPoints = 100;
        getType(tCannon)->group = grCANNON;
        getType(tCannon)->cost = 250.0f;
        defineType(tMaker, gEMPLACEMENT, TYPE_FLAG_CREATES_ISLAND | TYPE_FLAG_MAY_DROP_ON_ISLE, 3, 3);
        getType(tMaker)->group = grMISC;
        getType(tMaker)->cost = 300.0f;
        defineType(islandType, gISLAND_THREE_BY_THREE, 0, 3, 3);
        defineType(noIslandType, gISLAND, TYPE_FLAG_SURFACE, 1, 1);
        giveLetterFrames(noIslandType);
        for (int id : {1, 2})
            getPlayer(id)->flags |= PF_LOGGED_IN;
        setMyPlayerId(1, 1);
        // Player 1's island, and player 2 reached over the loopback.
        for (int y = 20; y < 30; ++y)
            for (int x = 20; x < 30; ++x)
                lay(tIsle, x, y, 'A', 1)->setOwner(1);
        // Player 1's squid that the island's pieces count as joined to.
        MainSquid* home = popNew(squidtest::tDude, 20.5f, 20.5f);
        home->setOwner(1);
        addPlayerSquid(1, home->getSid());
        home->addContainedType(tIsle, 0, CFF_PRODUCT, 0, 0);
        player2.open(2, 7731);
        for (BoardCoord& p : lastLayPositions)
            p = invalidCoord;
        toPlayer2();
    }
    void TearDown() override
    {
        initKernel();
        setClockSources(nullptr, nullptr);
        player2.close();
        initPlayers();
        IslandBoardTest::TearDown();
    }

    /// The types of the packets player 2 received since the last call.
    std::vector<Bytes> toPlayer2() { return player2.packets(); }
    static std::vector<int> typesOf(const std::vector<Bytes>& packets)
    {
        std::vector<int> out;
        for (const Bytes& b : packets)
            out.push_back(b[1]);
        return out;
    }

    static Bytes request(int type, float x, float y, int frame = 0, int rotation = 0, int value = 0)
    {
        Bytes b(MxLayPieceRequest::FIXED_SIZE);
        MxLayPieceRequest r(b.data(), int(b.size()));
        r.typeNum(uint8_t(type));
        r.x(x);
        r.y(y);
        r.frame(uint16_t(frame));
        r.rotation(uint8_t(rotation));
        r.value(uint8_t(value));
        return b;
    }
    static void deliver(void (*handler)(int, MuxletStream*, MxPacket*), int from, Bytes b)
    {
        handler(from, nullptr, MxPacket::at(b.data()));
    }

    /// The squids of a type in the world, client and server ones apart.
    std::vector<MainSquid*> squidsOf(int type)
    {
        std::vector<MainSquid*> out;
        for (int sid = 1; sid < numSquids; ++sid)
        {
            MainSquid* m = getMainSquid(sid);
            if (m && !m->isFree() && !m->isDead() && !m->isVoid() && m->getType() == type)
                out.push_back(m);
        }
        return out;
    }

    int carried(int type)
    {
        MainSquid* holder = popNew(squidtest::tDude, 5.5f, 5.5f);
        return holder->addContainedType(type, 0, CFF_WHOLE, 0, 0);
    }

    testsupport::LoopbackEnd player2;
};

TEST_F(LayTest, ADroppedPieceShowsAtOnceAndTheServersSquidReplacesIt)
{
    // The hosting player's drop: its provisional copy shares the table with the server.
    dropHeldPiece(carried(tCannon), 24.0f, 24.0f, 0, 0);
    std::vector<MainSquid*> cannons = squidsOf(tCannon);
    ASSERT_EQ(cannons.size(), 1u);
    EXPECT_TRUE(isClientSid(cannons[0]->getSid()));
    EXPECT_TRUE(cannons[0]->isAbstract());
    EXPECT_EQ(cannons[0]->getHitPoints(), 0);

    // Its request reaches the server, which lays the piece with a server sid.
    deliver(handleLayRequest, 1, request(tCannon, 24.0f, 24.0f));
    cannons = squidsOf(tCannon);
    ASSERT_EQ(cannons.size(), 1u) << "the provisional copy is gone";
    EXPECT_TRUE(isServerSid(cannons[0]->getSid()));
    EXPECT_TRUE(cannons[0]->isAbstract()) << "under construction";
    EXPECT_EQ(cannons[0]->getHitPoints(), 0);
    EXPECT_EQ(cannons[0]->getOwner(), 1);

    // Player 2 was sent the record: one sid, the server's.
    std::vector<Bytes> sent;
    for (const Bytes& b : toPlayer2())
        if (b[1] == MxLayPiece::TYPE)
            sent.push_back(b);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 27u + 2u);
    EXPECT_EQ(sent[0][27] | sent[0][28] << 8, cannons[0]->getSid());
    EXPECT_EQ(lastLayPositions[0].x, 24.0f);
}

TEST_F(LayTest, ARefusedLayIsRefundedAndItsProvisionalSquidsGo)
{
    // Player 2 asks for a cannon on player 1's island: refused, refunded, removed there.
    deliver(handleLayRequest, 2, request(tCannon, 25.0f, 25.0f));
    const std::vector<Bytes> sent = toPlayer2();
    ASSERT_EQ(typesOf(sent), (std::vector<int>{MxPacket108::TYPE, MxKillInRects::TYPE}));
    MxPacket108 refund(MxPacket::at(const_cast<uint8_t*>(sent[0].data())));
    EXPECT_EQ(refund.recipient(), 2);
    EXPECT_EQ(refund.kind(), MONEY_REFUND);
    EXPECT_EQ(refund.amount(), 250);
    EXPECT_EQ(sent[1].size(), size_t(MxKillInRects::FIXED_SIZE));
    EXPECT_TRUE(squidsOf(tCannon).empty());
}

TEST_F(LayTest, TheGameServersOwnPlayerGetsItsRefusalHereWithoutAPacket)
{
    // The player who runs the game server (the fort's, or a hosting player's) shares its
    // squid table and money: nothing addressed to it over a connection would arrive.
    struct Case
    {
        const char* what;
        int fortMode;
        uint32_t playerFlags;
        float moneyAfter;
    } cases[] = {
        {"the fort, whose own player never logs in", 1, 0, FORT_MONEY},
        {"a hosting player of a battle", 0, PF_LOGGED_IN, 1250.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        inFortMode = c.fortMode;
        getPlayer(1)->flags = c.playerFlags;
        setMoney(1000.0f);
        // Over the open sky the server refuses what the pointer let drop.
        dropHeldPiece(carried(tCannon), 50.0f, 50.0f, 0, 0);
        ASSERT_EQ(squidsOf(tCannon).size(), 1u);
        toPlayer2();
        TraceCapture trace;
        deliver(handleLayRequest, 1, request(tCannon, 50.0f, 50.0f));
        EXPECT_EQ(trace.reports(), 0) << trace.text();
        EXPECT_TRUE(squidsOf(tCannon).empty()) << "the provisional copy is gone";
        EXPECT_EQ(getMoney(), c.moneyAfter) << "the cost came back";
        EXPECT_EQ(typesOf(toPlayer2()), std::vector<int>{}) << "nothing for the other player";
    }
    inFortMode = 0;
}

TEST_F(LayTest, SitesAndBridgePiecesOutsideThePieceGroupsAreLaidByRequest)
{
    // Temples, workshops, the dais and bridge pieces belong to no piece group, yet the
    // pointer lays them like any piece.
    struct Case
    {
        const char* what;
        int type;
        uint32_t genus;
    } cases[] = {{"a temple", windVortexType, gVORTEX}, {"a bridge piece", bridgeConnectorType, gBRIDGE}};
    float x = 22.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        defineType(c.type, c.genus, TYPE_FLAG_MAY_DROP_ON_ISLE, 1, 1);
        getType(c.type)->group = NO_GROUP;
        toPlayer2();
        TraceCapture trace;
        deliver(handleLayRequest, 1, request(c.type, x, 22.0f));
        EXPECT_EQ(trace.text().find("no piece a player lays"), std::string::npos) << trace.text();
        EXPECT_EQ(typesOf(toPlayer2()), std::vector<int>{MxLayPiece::TYPE}) << "laid, and the record sent";
        x += 3.0f;
    }
}

TEST_F(LayTest, RequestsThatNameNoPieceOrComeFromNoPlayerAreDroppedWithoutARefund)
{
    getPlayer(3)->flags = 0;
    struct Case
    {
        const char* what;
        int from;
        Bytes bytes;
    } cases[] = {
        {"a player not logged in", 3, request(tCannon, 24.0f, 24.0f)},
        {"the game server's connection", GAME_SERVER_ID, request(tCannon, 24.0f, 24.0f)},
        {"a process type", 2, request(constructionProcessType, 24.0f, 24.0f)},
        {"a type past the table", 2, request(250, 24.0f, 24.0f)},
        {"an odd rotation", 2, request(tCannon, 24.0f, 24.0f, 0, 3)},
        {"a rotation past 6", 2, request(tCannon, 24.0f, 24.0f, 0, 8)},
        {"a frame the type lacks", 2, request(tCannon, 24.0f, 24.0f, 4000)},
        {"no number", 2, request(tCannon, std::nanf(""), 24.0f)},
        {"off the board", 2, request(tCannon, 24.0f, 300.0f)},
        {"below it", 2, request(tCannon, -4.0f, 24.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TraceCapture trace;
        deliver(handleLayRequest, c.from, c.bytes);
        EXPECT_EQ(typesOf(toPlayer2()), std::vector<int>{}) << "no refund, no refusal record";
        EXPECT_TRUE(squidsOf(tCannon).empty());
        EXPECT_NE(trace.text().find("MxLayPieceRequest from"), std::string::npos) << trace.text();
        EXPECT_EQ(trace.reports(), 0);
    }
}

TEST_F(LayTest, AForgedLayRecordChangesNothingOnAClient)
{
    auto recordBytes = [](int owner, int count, int firstSid) {
        Bytes b(MxLayPiece::FIXED_SIZE + 2 * size_t(count));
        MxLayPiece r(b.data(), int(b.size()));
        r.typeNum(uint8_t(tCannon));
        r.x(24.0f);
        r.y(24.0f);
        r.owner(uint8_t(owner));
        r.frame(0);
        r.rotation(0);
        r.flags(0);
        r.value(0);
        r.sidsResize(count);
        for (int i = 0; i < count; ++i)
            r.sids(i, uint16_t(firstSid + i));
        return b;
    };
    server = boss = 0;
    struct Case
    {
        const char* what;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"owner 0", recordBytes(0, 1, 7000), "owner"},
        {"owner 9", recordBytes(9, 1, 7000), "owner"},
        {"no sid", recordBytes(1, 0, 7000), "sid count"},
        {"twenty sids", recordBytes(1, 20, 7000), "sid count"},
        {"a client's sid", recordBytes(1, 1, 300), "sid outside"},
        {"a predictable sid", recordBytes(1, 1, 20000), "sid outside"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TraceCapture trace;
        Bytes b = c.bytes;
        applyLayRecord(GAME_SERVER_ID, reinterpret_cast<MuxletStream*>(&player2), MxPacket::at(b.data()));
        EXPECT_NE(trace.text().find(c.reason), std::string::npos) << trace.text();
        EXPECT_TRUE(squidsOf(tCannon).empty());
    }
    // From a player's connection the record is refused whatever it holds.
    TraceCapture trace;
    Bytes good = recordBytes(1, 1, 7000);
    applyLayRecord(2, reinterpret_cast<MuxletStream*>(&player2), MxPacket::at(good.data()));
    EXPECT_NE(trace.text().find("not from the game server"), std::string::npos);
    EXPECT_TRUE(squidsOf(tCannon).empty());
}

TEST_F(LayTest, AnIslandMakingPieceBringsItsCellsOverSkyAndNoneOverAnIsland)
{
    dropHeldPiece(carried(tMaker), 60.0f, 60.0f, 0, 0);
    EXPECT_EQ(squidsOf(noIslandType).size(), 9u) << "over open sky: its 3 x 3 cells";
    for (MainSquid* m : squidsOf(noIslandType))
        EXPECT_TRUE(m->isAbstract() && isClientSid(m->getSid()));

    for (MainSquid* m : squidsOf(noIslandType))
        m->destroySquid(0);
    dropHeldPiece(carried(tMaker), 24.0f, 24.0f, 0, 0);
    EXPECT_TRUE(squidsOf(noIslandType).empty()) << "over an island: none";
}

TEST_F(LayTest, TheLayHistoryKeepsTheFiveNewestOfTheLocalPlayer)
{
    const BoardCoord at[] = {{22, 22}, {24, 22}, {26, 22}, {28, 22}, {22, 26}, {24, 26}};
    for (const BoardCoord& p : at)
        deliver(handleLayRequest, 1, request(tCannon, p.x, p.y));
    ASSERT_EQ(squidsOf(tCannon).size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(lastLayPositions[i].x == at[5 - i].x && lastLayPositions[i].y == at[5 - i].y) << i;
    // Player 2's lays are not the local player's.
    deliver(handleLayRequest, 2, request(tCannon, 28.0f, 28.0f));
    EXPECT_EQ(lastLayPositions[0].x, 24.0f);
}

TEST_F(LayTest, KillAndScrapRequestsTouchOnlyTheRequestersOwnSquids)
{
    MainSquid* mine = popNew(tCannon, 22.0f, 22.0f);
    mine->setOwner(2);
    MainSquid* theirs = popNew(tCannon, 26.0f, 26.0f);
    theirs->setOwner(1);
    auto kill = [](int sid) {
        Bytes b(MxKillRequest::FIXED_SIZE);
        MxKillRequest(b.data(), int(b.size())).sid(uint16_t(sid));
        return b;
    };
    auto scrap = [](int sid, int high) {
        Bytes b(MxScrapRequest::FIXED_SIZE);
        MxScrapRequest r(b.data(), int(b.size()));
        r.sid(uint16_t(sid));
        r.popFlagsHigh(uint16_t(high));
        return b;
    };
    const int theirSid = theirs->getSid(), mySid = mine->getSid();
    struct Case
    {
        const char* what;
        void (*handler)(int, MuxletStream*, MxPacket*);
        Bytes bytes;
        const char* reason;
    } refused[] = {
        {"kill of another's squid", handleKillRequest, kill(theirSid), "not the player's own"},
        {"scrap of another's squid", handleScrapRequest, scrap(theirSid, 0), "not the player's own"},
        {"kill of sid 0", handleKillRequest, kill(0), "outside the table"},
        {"kill of a free sid", handleKillRequest, kill(9000), "no squid"},
        {"scrap as killed by player 1", handleScrapRequest, scrap(mySid, 0x0011), "pop flags"},
        {"scrap as quietly replaced", handleScrapRequest, scrap(mySid, 0x0200), "pop flags"},
        {"kill of the player's own form", handleKillRequest, kill(carried(tCannon)), "not a squid of the world"},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.what);
        TraceCapture trace;
        deliver(c.handler, 2, c.bytes);
        EXPECT_NE(trace.text().find(c.reason), std::string::npos) << trace.text();
        EXPECT_FALSE(theirs->isFree());
        EXPECT_FALSE(mine->isFree());
    }
    deliver(handleScrapRequest, 2, scrap(mySid, pfSALVAGE >> 16));
    EXPECT_TRUE(getSquid(mySid)->isFree());
    MainSquid* second = popNew(tCannon, 22.0f, 22.0f);
    second->setOwner(2);
    deliver(handleKillRequest, 2, kill(second->getSid()));
    EXPECT_TRUE(second->isFree());
}

TEST_F(LayTest, ALaidBridgeShowsTheCrackedOrHardPictureItsFormCarried)
{
    // For each variant of 'J': the plain picture, the cracked one as variant + 10 and
    // the hard one; frames 0..2 of variant 1, 3..5 of variant 2.
    RiftType& bridge = *getType(tBridge);
    bridge.frameKeys.clear();
    for (int variant : {1, 2})
        for (auto [v, flags] : {std::pair{variant, 0}, std::pair{variant + 10, 0x20}, std::pair{variant, 0x40}})
        {
            FrameKey k;
            k.k[0] = 'J';
            k.k[1] = 'P';
            k.k[2] = uint8_t(v);
            k.k[3] = uint8_t(flags);
            bridge.frameKeys.push_back(k);
        }
    bridge.numFrames = int(bridge.frameKeys.size());
    bridge.defaultFrame = 0;
    bridge.buildOrientationTables();
    const SquidFactory before = bridge.factory;
    setSquidFactory(tBridge, &buildSquidClass<Bridge>);
    constexpr int oneCell = 0, twoCells = 1; // canons "J1" and "J1/J2"
    struct Case
    {
        const char* what;
        int canon, value;
        std::vector<int> frames;
        int stage;
    } cases[] = {
        {"a plain piece", oneCell, 0, {0}, 0},
        {"a cracked one", oneCell, LAY_VALUE_CRACKED, {1}, CRACK_SHOW_STAGE - 1},
        {"a hard one", oneCell, LAY_VALUE_HARD, {2}, 0},
        {"a cracked pair", twoCells, LAY_VALUE_CRACKED, {1, 4}, CRACK_SHOW_STAGE - 1},
        {"a hard pair", twoCells, LAY_VALUE_HARD, {2, 5}, 0},
    };
    float x = 40.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(layPiece(tBridge, x, 40.0f, 1, c.canon, 0, LAY_FINISHED, 0.0, c.value), 1);
        std::vector<int> frames;
        for (MainSquid* m : squidsOf(tBridge))
            if (m->x == x)
            {
                frames.push_back(m->getFrame());
                ASSERT_NE(dynamic_cast<Bridge*>(m), nullptr);
                EXPECT_EQ(static_cast<Bridge*>(m)->getStage(), c.stage);
                EXPECT_FALSE(m->isAbstract());
            }
        std::sort(frames.begin(), frames.end());
        EXPECT_EQ(frames, c.frames);
        x += 2.0f;
    }
    setSquidFactory(tBridge, before);
}

/// A producer that reaches every place within 10 tiles of it.
class NearProducer : public MainSquid
{
public:
    int suppliesMana(float, float, float, float, float cx, float cy, float, uint32_t) override
    {
        const float dx = x - cx, dy = y - cy;
        return dx * dx + dy * dy <= 100.0f ? 1 : 0;
    }
};

TEST_F(LayTest, AUnitPieceIsDeliveredFromItsWorkshopWithABoltFromEachProducerThatFeedsIt)
{
    constexpr int tUnit = sunArcherType;
    defineType(tUnit, gEMPLACEMENT | gGUN, TYPE_FLAG_MOBILE_PIECE | TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
    std::strcpy(getType(tUnit)->mana, "wr");
    getType(tUnit)->maxHitPoints = 50;
    defineType(teleportEffectType, 0, 0, 1, 1);
    defineType(manaboltType, 0, 0, 1, 1);
    giveLetterFrames(manaboltType); // the first frame of orientation i is frame i
    for (int t : {int(teleportEffectType), int(manaboltType)})
    {
        getType(t)->speed = 4.0f;
        getType(t)->turningSpeed = 360.0f;
    }
    registerLayClasses();
    registerPathProcessTypes();
    // The player's workshop of the unit, and a wind and a rain producer near the piece.
    MainSquid* workshop = getMainSquid(getPlayer(1)->sids[0]);
    ASSERT_NE(workshop, nullptr);
    workshop->addContainedType(tUnit, 0, CFF_PRODUCT, 0, 0);
    std::vector<int> producers;
    for (auto [type, theme, x] : {std::tuple{int(windBatteryType), 0, 26.0f}, std::tuple{int(rainBatteryType), 1, 28.0f}})
    {
        defineType(type, gBATTERY, TYPE_FLAG_POWERED, 1, 1);
        getType(type)->theme = theme;
        setSquidFactory(type, &buildSquidClass<NearProducer>);
        MainSquid* p = popNew(type, x, 27.0f);
        p->setOwner(1);
        producers.push_back(p->getSid());
    }
    MainSquid* piece = popNew(tUnit, 24.0f, 24.0f);
    piece->setOwner(1);
    piece->stateFlags |= sfABSTRACT;

    // The walk and the build go by a clock of the test's own.
    setClockSources(fakeTicks, nullptr);
    updateFrameClock();
    startUnitDelivery(1, piece->getSid(), 0.0);
    const std::vector<MainSquid*> effects = squidsOf(teleportEffectType);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_TRUE(isClientSid(effects[0]->getSid()));
    EXPECT_NE(findPathProcess(effects[0]->getSid()), 0) << "it walks from the workshop";
    std::vector<MainSquid*> bolts = squidsOf(manaboltType);
    ASSERT_EQ(bolts.size(), 2u);
    std::sort(bolts.begin(), bolts.end(), [](MainSquid* a, MainSquid* b) { return a->q < b->q; });
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const MainSquid& from = *getMainSquid(producers[size_t(i)]);
        EXPECT_TRUE(isClientSid(bolts[size_t(i)]->getSid()));
        EXPECT_EQ(bolts[size_t(i)]->q, i);
        EXPECT_EQ(bolts[size_t(i)]->getOwner(), 1);
        EXPECT_EQ(bolts[size_t(i)]->getFrame(), i) << "the producer's weather";
        EXPECT_EQ(bolts[size_t(i)]->x, from.getFootOrigin().x);
        EXPECT_NE(findPathProcess(bolts[size_t(i)]->getSid()), 0);
        EXPECT_NE(findChildOfType(bolts[size_t(i)]->getSid(), regularProcessType, 0, false), 0);
    }
    for (MainSquid* bolt : bolts)
        bolt->destroySquid(0);

    // The effect walks to the piece: while only a provisional copy stands there it
    // lingers; at the server's copy it starts the short build, which finishes the piece.
    auto run = [](double seconds, const std::function<bool()>& until) {
        for (double t = 0.0; t < seconds && !until(); t += 0.05)
        {
            fakeMs += 50;
            updateFrameClock();
            runProcesses();
        }
    };
    auto effectGone = [this] { return squidsOf(teleportEffectType).empty(); };
    const int serverSid = piece->getSid();
    piece->depop(0);
    MainSquid* copy = make(tUnit, allocCLIENT);
    copy->setOwner(1);
    copy->stateFlags |= sfABSTRACT;
    copy->popTo(24.0f, 24.0f, 0);
    run(10.0, effectGone);
    ASSERT_EQ(squidsOf(teleportEffectType).size(), 1u) << "it waits at the provisional copy";
    EXPECT_EQ(squidsOf(teleportEffectType)[0]->getPos(), BoardCoord(24.0f, 24.0f));
    EXPECT_EQ(findChildOfType(copy->getSid(), constructionProcessType, 0, false), 0);
    copy->destroySquid(0);
    piece->popTo(24.0f, 24.0f, 0);
    run(1.0, effectGone);
    EXPECT_TRUE(effectGone()) << "it goes at the server's piece";
    EXPECT_NE(findChildOfType(serverSid, constructionProcessType, 0, false), 0) << "whose build it starts";
    run(1.0, [piece] { return !piece->isAbstract(); });
    EXPECT_FALSE(piece->isAbstract()) << "built in well under a second";
    EXPECT_EQ(piece->getHitPoints(), piece->getMaxHitPoints());
    for (int type : {int(windBatteryType), int(rainBatteryType)})
        setSquidFactory(type, nullptr);
}

/// Player 1's bridge running south out of the island into the sky, to (25, 31).
class SkyLayTest : public LayTest
{
protected:
    void SetUp() override
    {
        LayTest::SetUp();
        registerIslandTileClasses();
        registerLayClasses();
        for (int y = 30; y <= 31; ++y)
            lay(tBridge, 25, y, 'J')->setOwner(1);
        // The bridge counts as the player's through a squid that delivers bridges.
        getMainSquid(getPlayer(1)->sids[0])->addContainedType(tBridge, 0, CFF_PRODUCT, 0, 0);
        toPlayer2();
    }

    /// Live squids of the type with a client sid and with a server sid.
    std::pair<int, int> count(int type)
    {
        std::pair<int, int> n;
        for (MainSquid* m : squidsOf(type))
            (isClientSid(m->getSid()) ? n.first : n.second) += 1;
        return n;
    }
};

TEST_F(SkyLayTest, AnIslandMakingPieceAtABridgesEndIsLaidWithItsIslandByTheGameServer)
{
    using Count = std::pair<int, int>;
    struct Case
    {
        const char* what;
        float x, y;
        bool provisional; ///< the hosting player's drop shares the table with the server
        Count cells;      ///< noIsland squids (client sids, server sids) afterwards
        int blocks;       ///< island blocks made by the cells
        std::vector<int> records; ///< the sid counts of the lay records player 2 got
    } cases[] = {
        {"a request at the bridge's end, over open sky", 26, 34, false, {0, 9}, 1, {9, 1}},
        {"the hosting player's drop there", 26, 34, true, {0, 9}, 1, {9, 1}},
        {"over the player's island", 24, 24, false, {0, 0}, 0, {1}},
        {"the hosting player's drop over the island", 24, 24, true, {0, 0}, 0, {1}},
        {"in the sky beside the bridge's end", 28, 34, false, {0, 0}, 0, {}},
        {"in the sky, joined to nothing", 60, 60, false, {0, 0}, 0, {}},
        {"half over the island's edge", 26, 31, false, {0, 0}, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.provisional)
        {
            dropHeldPiece(carried(tMaker), c.x, c.y, 0, 0);
            ASSERT_EQ(count(tMaker), Count(1, 0));
        }
        deliver(handleLayRequest, 1, request(tMaker, c.x, c.y));
        const bool laid = !c.records.empty();
        EXPECT_EQ(count(tMaker), Count(0, laid ? 1 : 0)) << "the provisional copy replaced";
        EXPECT_EQ(count(noIslandType), c.cells);
        EXPECT_EQ(squidsOf(islandType).size(), size_t(c.blocks));
        std::vector<int> records;
        for (const Bytes& b : toPlayer2())
            if (b[1] == MxLayPiece::TYPE)
                records.push_back(b[26]);
        EXPECT_EQ(records, c.records) << "the island's cells first";
        for (MainSquid* m : squidsOf(noIslandType))
            EXPECT_EQ(m->getOwner(), 1);
        // Each case starts from the bare board again.
        for (int type : {tMaker, int(noIslandType), int(islandType), int(islandStalagType)})
            for (MainSquid* m : squidsOf(type))
                m->destroySquid(pfQUIET_DROP);
    }
    EXPECT_EQ(reports(), 0);
}

} // namespace

TEST_F(SkyLayTest, ALayRefusedBesideIslandCellsOfThePlayerLeavesThoseCellsStanding)
{
    // Two of the player's island cells in the sky below the bridge's end; every lay of an
    // island piece tried round them that is refused leaves them where they are.
    std::vector<int> cells;
    for (int x : {26, 27})
    {
        MainSquid* cell = lay(noIslandType, x, 33, 'A');
        cell->setOwner(1);
        cells.push_back(cell->getSid());
    }
    // A piece the owner's workshops deliver has its lay refused where no workshop stands.
    getType(tMaker)->typeFlags |= TYPE_FLAG_MOBILE_PIECE;
    int tried = 0;
    for (int dy = -2; dy <= 4; ++dy)
        for (int dx = -2; dx <= 4; ++dx)
        {
            SCOPED_TRACE(testing::Message() << "at " << 26 + dx << ", " << 33 + dy);
            if (!getType(tMaker)->checkPlacement(0, float(26 + dx), float(33 + dy), 0, 1, 0))
                continue;
            ++tried;
            EXPECT_FALSE(tryLayPiece(tMaker, float(26 + dx), float(33 + dy), 1, 0, 0, 0, 0.0, 0));
            for (int sid : cells)
                EXPECT_TRUE(getMainSquid(sid) && !getMainSquid(sid)->isDead());
        }
    getType(tMaker)->typeFlags &= ~TYPE_FLAG_MOBILE_PIECE;
    EXPECT_GT(tried, 0);
    EXPECT_EQ(squidsOf(noIslandType).size(), cells.size()) << "each refused lay took back the cells it laid";
    EXPECT_EQ(reports(), 0);
}
