/// @file A computer player's priest at its dais over the generated data set: the brain
/// orders the storm power that ends the ritual before its priest sets off (on the game
/// server at once, from a peer with the player's own reward order), the ritual runs its
/// five runes once each and ends, and the storm power comes once.
#include "pieces/piece_board.h"

#include "ai/Ai.h"
#include "ai/ai.h"
#include "net/PlayerSquid.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/altar.h"
#include "pieces/dais.h"
#include "pieces/money.h"
#include "pieces/sacrifice.h"
#include "support/loopback_end.h"
#include "support/trace_capture.h"
#include "units/pathprocess.h"
#include "units/priest.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/spot.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

constexpr float DAIS_X = 40.0f, DAIS_Y = 40.0f;
/// The captured priest's player, who has left (a rune builds in 7 s).
constexpr int VICTIM = 3;
constexpr int BRAIN_MONEY = 2000;

class DaisBrainTest : public PieceBoardTest
{
protected:
    void SetUp() override
    {
        PieceBoardTest::SetUp();
        // A battle of players: a mission would burn the altar without any order.
        inSingle = 0;
        setMyPlayerId(1, 1);
        ASSERT_NE(createPlayerSquid(1), 0);
        for (int id : {1, 2})
            getPlayer(id)->flags |= PF_LOGGED_IN | PF_EVER_LOGGED_IN;
        getPlayer(VICTIM)->flags |= PF_EVER_LOGGED_IN;
        for (int y = 25; y < 55; ++y)
            for (int x = 25; x < 55; ++x)
                Spot::orBits(x, y, 0x06);
        setMoney(1000);
    }
    void TearDown() override
    {
        deleteAllAis();
        gameServer.close();
        for (int id = 1; id <= 8; ++id)
            clearPriestState(id);
        for (int id = 0; id < MAX_PLAYERS; ++id)
            *getPlayer(id) = Player{};
        server = boss = 1;
        PieceBoardTest::TearDown();
    }

    /// The owner's brain with its priest at the first station of its dais, which holds
    /// the victim's priest; the brain knows both, as its turns have found them.
    Ai& brainAtItsDais(int owner)
    {
        daisSid = place(daisType, DAIS_X, DAIS_Y, owner)->getSid();
        dais = getDais(daisSid);
        altarSid = dais->findAltarHere();
        dais->addContainedType(priestType, VICTIM, CFF_WHOLE, 0, 0);
        MainSquid* p = createSquid(priestType, allocSERVER)->asMainSquid();
        p->setQ(owner);
        p->setOwner(owner);
        p->setHitPoints(p->getMaxHitPoints());
        const BoardCoord at = dais->standingPlace(0);
        p->popTo(at.x, at.y, pfCREATE);
        priest = p->getSid();
        AiSettings settings;
        settings.enemy = VICTIM;
        getPlayer(owner)->setBrain(new Ai(owner, settings));
        Ai& brain = *getAi(owner);
        brain.enemyPlayerId = VICTIM;
        brain.myPriest = priest;
        brain.daisSid = daisSid;
        brain.money = BRAIN_MONEY;
        return brain;
    }
    /// The reward orders the dais holds: their form sids.
    std::vector<int> orders() const
    {
        std::vector<int> out;
        if (live(daisSid))
            for (int n = 0; const int f = getSquid(daisSid)->findContainedType(CFF_TECHNOLOGY, 0, n); ++n)
                out.push_back(f);
        return out;
    }
    /// The walk to the next station ends there: the board has no island to walk on.
    void endTheWalk()
    {
        if (!live(daisSid) || !live(priest) || dais->findRegularProcess(DAIS_STAGE_EVENT) ||
            dais->findRegularProcess(DAIS_STATION_WAIT_EVENT) || isPriestPraying(priest) || isSacrificeUnderway(daisSid))
            return;
        const int stage = dais->getNumBridgesMissing();
        if (stage == 0 || stage >= DAIS_STATIONS)
            return;
        const BoardCoord place = dais->standingPlace(stage);
        MainSquid* p = getMainSquid(priest);
        if (p->getPos() == place)
            return;
        if (const int walk = findPathProcess(priest))
            getSquid(walk)->destroySquid(0);
        p->depop(0);
        p->popTo(place.x, place.y, 0);
        dais->onPriestAtBridge(priest, 0);
    }
    /// Frames of the game server with the brain's priest turn in each, and what they
    /// showed: each order form seen, and each rune squid seen by its station.
    void play(Ai& brain, double seconds)
    {
        for (double t = 0; t < seconds; t += 1.0 / 30)
        {
            advance(1.0 / 30);
            brain.runPriest();
            runProcesses();
            endTheWalk();
            for (int f : orders())
                ordersSeen.insert(f);
            SquidFinder finder;
            for (finder.init(int(DAIS_X) - 4, int(DAIS_Y) - 6, int(DAIS_X) + 1, int(DAIS_Y) + 1); finder.current;
                 finder.next())
                if (getSquid(finder.current)->getType() == runeType && live(finder.current))
                    runesSeen[getMainSquid(finder.current)->getFrame()].insert(finder.current);
        }
    }
    static std::vector<Bytes> ofType(const std::vector<Bytes>& packets, int type)
    {
        std::vector<Bytes> out;
        for (const Bytes& b : packets)
            if (b[1] == type)
                out.push_back(b);
        return out;
    }

    Dais* dais = nullptr;
    int daisSid = 0, altarSid = 0, priest = 0;
    std::set<int> ordersSeen;
    std::map<int, std::set<int>> runesSeen;
    /// The game server's side of the peer's connection.
    testsupport::LoopbackEnd gameServer;
};

TEST_F(DaisBrainTest, OnTheGameServerTheBrainOrdersStormPowerOnceAndItsRitualEndsWithItOnce)
{
    struct Case
    {
        const char* what;
        int owner;
    } cases[] = {
        {"the local player's brain", 1},
        {"a computer player of the game server", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        setMoney(1000);
        ordersSeen.clear();
        runesSeen.clear();
        Ai& brain = brainAtItsDais(c.owner);
        play(brain, 0.1);
        ASSERT_EQ(orders().size(), 1u) << "the order stands before the priest sets off";
        EXPECT_EQ(getContentForm(orders()[0])->contentType, nuggetType);
        EXPECT_EQ(dais->findRegularProcess(DAIS_STATION_WAIT_EVENT) != nullptr, true) << "the priest at its first station";

        play(brain, 70.0);
        EXPECT_EQ(ordersSeen.size(), 1u) << "ordered once, never renewed";
        for (int s = 0; s < DAIS_STATIONS; ++s)
            EXPECT_EQ(runesSeen[s].size(), 1u) << "station " << s << ": one rune";
        EXPECT_FALSE(live(daisSid)) << "the altar burnt and the dais went";
        EXPECT_TRUE(isPriestDead(VICTIM));
        EXPECT_EQ(brain.money, BRAIN_MONEY + 5000) << "the storm power";
        EXPECT_FLOAT_EQ(getMoney(), c.owner == 1 ? 6000.0f : 1000.0f);

        play(brain, 10.0);
        EXPECT_EQ(brain.money, BRAIN_MONEY + 5000) << "once";
        getSquid(priest)->destroySquid(0);
        deleteAllAis();
        clearPriestState(VICTIM);
        run(0.5);
    }
}

TEST_F(DaisBrainTest, OnAPeerTheBrainAsksForStormPowerAsItsPlayerWouldAndItsPriestWaitsForTheOrder)
{
    gameServer.open(GAME_SERVER_ID, 7742);
    Ai& brain = brainAtItsDais(2);
    // The brain's player's own peer.
    setMyPlayerId(2, 2);
    server = boss = 0;
    brain.runPriest();
    const std::vector<Bytes> asked = ofType(gameServer.packets(), MxPacket107::TYPE);
    ASSERT_EQ(asked.size(), 1u);
    Bytes order = asked[0];
    const MxPacket107 in(MxPacket::at(order.data()));
    EXPECT_EQ(in.daisSid(), daisSid);
    EXPECT_EQ(in.rewardType(), nuggetType);
    EXPECT_TRUE(orders().empty()) << "the peer adds no order itself";
    EXPECT_EQ(dais->findRegularProcess(DAIS_STATION_WAIT_EVENT), nullptr) << "the priest waits for the order";
    advance(1.0);
    brain.runPriest();
    EXPECT_TRUE(ofType(gameServer.packets(), MxPacket107::TYPE).empty()) << "asked once while the answer may come";

    // The game server takes it as it takes a player's: from the dais's owner only.
    setMyPlayerId(1, 1);
    server = boss = 1;
    {
        TraceCapture trace;
        handleRewardOrder(VICTIM, nullptr, MxPacket::at(order.data()));
        EXPECT_TRUE(orders().empty());
        getPlayer(VICTIM)->flags |= PF_LOGGED_IN;
        handleRewardOrder(VICTIM, nullptr, MxPacket::at(order.data()));
        EXPECT_TRUE(orders().empty()) << trace.text();
        EXPECT_NE(trace.text().find("the dais is another player's"), std::string::npos) << trace.text();
    }
    handleRewardOrder(2, nullptr, MxPacket::at(order.data()));
    ASSERT_EQ(orders().size(), 1u);

    // With the order there the brain asks no more; after a while without it, again.
    setMyPlayerId(2, 2);
    server = boss = 0;
    advance(10.0);
    brain.runPriest();
    EXPECT_TRUE(ofType(gameServer.packets(), MxPacket107::TYPE).empty());
    // The game server's removal of the order reaches the peer.
    server = boss = 1;
    Squid::destroyContents(daisSid, CFF_TECHNOLOGY);
    server = boss = 0;
    ASSERT_TRUE(orders().empty());
    brain.runPriest();
    EXPECT_EQ(ofType(gameServer.packets(), MxPacket107::TYPE).size(), 1u);
}

} // namespace
