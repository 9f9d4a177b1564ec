/// @file Mana strings: the letter tables, the producer list kept by pops and destroys,
/// the supply at a place by owner, alliance and mode, needs matched against supplies,
/// the producers nearest a point, and the picture mark-up with its bound.
#include "world/squid_fixture.h"

#include "core/options.h"
#include "net/Player.h"
#include "pieces/Mana.h"
#include "support/trace_capture.h"
#include "units/mission.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

using squidtest::SquidTest;

/// A producer that reaches every place whose centre lies within 10 tiles of its own
/// position: the reach rule of each real producer class is its own.
class TestProducer : public MainSquid
{
public:
    int suppliesMana(float, float, float, float, float cx, float cy, float, uint32_t) override
    {
        const float dx = x - cx, dy = y - cy;
        return dx * dx + dy * dy <= 100.0f ? 1 : 0;
    }
};

/// The producer types by weather, and a 2 x 2 piece that needs mana.
constexpr int PRODUCER_OF[4] = {windBatteryType, rainBatteryType, thunderBatteryType, sunBlockerType};
constexpr int tPiece = sunCannonType;

class ManaTest : public SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        initManaLetterTable();
        initPlayers();
        setMyPlayerId(1, 1);
        for (int w = 0; w < 4; ++w)
        {
            squidtest::defineType(PRODUCER_OF[w], gBATTERY, TYPE_FLAG_POWERED, 1, 1);
            getType(PRODUCER_OF[w])->theme = w;
            setSquidFactory(PRODUCER_OF[w], &buildSquidClass<TestProducer>);
        }
        squidtest::defineType(tPiece, gGUN, 0, 2, 2);
        superAlly = cheatOption = ignoreMana = userCheat = 0;
        inEditMode = inSingle = inMission = 0;
    }
    void TearDown() override
    {
        for (int t : PRODUCER_OF)
            setSquidFactory(t, nullptr);
        superAlly = cheatOption = ignoreMana = userCheat = 0;
        inEditMode = inSingle = inMission = 0;
        initPlayers();
        SquidTest::TearDown();
    }
    /// A producer of the weather owned by the player at a point.
    MainSquid* producer(int weather, int owner, float x, float y)
    {
        MainSquid* m = make(PRODUCER_OF[weather]);
        m->setOwner(owner);
        m->popTo(x, y, 0);
        return m;
    }
    static void needs(const char* mana)
    {
        std::snprintf(getType(tPiece)->mana, sizeof getType(tPiece)->mana, "%s", mana);
    }
};

TEST_F(ManaTest, LettersHaveTheirWeatherPositionAndUpperCase)
{
    struct Case
    {
        char c;
        int weather, index, upper;
    } cases[] = {{'w', 0, 0, 4}, {'W', 0, 4, 4}, {'r', 1, 1, 5}, {'T', 2, 6, 6},
                 {'s', 3, 3, 7}, {'.', 4, 8, 8}, {'?', 4, 9, 9}, {'>', 4, 10, 10}};
    for (const Case& c : cases)
    {
        const auto u = static_cast<unsigned char>(c.c);
        EXPECT_EQ(manaLetterClass[u], c.weather) << c.c;
        EXPECT_EQ(manaLetterIndex[u], c.index) << c.c;
        EXPECT_EQ(manaUpperIndex[u], c.upper) << c.c;
    }
    EXPECT_EQ(manaLetterClass[static_cast<unsigned char>('x')], 4);
}

TEST_F(ManaTest, NeedsMatchSuppliesLetterByLetter)
{
    struct Case
    {
        const char *supply, *need;
        int kind;
        const char* result;
        int met;
        const char* left;
    } cases[] = {
        {"ww", "ww", -1, "WW", 1, ".."},
        {"r", "s", -1, "S", 1, "."},              // a sun need takes any weather
        {"s", "t", -1, "t", 0, "s"},              // but a sun supply meets only sun
        {"wrs", "s", -1, "S", 1, "wr."},          // a sun letter first
        {"wr", "ss", -1, "SS", 1, ".."},
        {"rrw", "rrw", -1, "RRW", 1, "..."},
        {"wr", "rrw", -1, "RrW", 0, ".."},        // the rest is still matched
        {"", "w", -1, "w", 0, ""},
        {"wwr", "s", 0, "S", 1, "ww."},           // for wind, wind comes last
        {"ww", "ws", 0, "WS", 1, ".."},
        {"rrs", "tw", -1, "tw", 0, "rrs"},
        {"wrts", "", -1, "", 1, "wrts"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.supply) + " for " + c.need + " kind " + std::to_string(c.kind));
        ManaString s(c.supply), left;
        EXPECT_EQ(s.match(c.need, &left, c.kind), c.met);
        EXPECT_STREQ(s.c_str(), c.result);
        EXPECT_STREQ(left.c_str(), c.left);
    }
    EXPECT_EQ(reports(), 0);

    ManaString odd("ww");
    EXPECT_EQ(odd.match("x", nullptr, -1), 0);
    EXPECT_STREQ(odd.c_str(), "x");
    EXPECT_EQ(reports(), 1) << "a need letter outside wrts is reported";

    // The cheat with "ignoreMana" meets every need; "userCheat" counts only in a mission.
    ignoreMana = 1;
    userCheat = USER_CHEAT_CODE;
    ManaString none("");
    EXPECT_EQ(none.match("ttt", nullptr, -1), 0);
    inSingle = inMission = 1;
    EXPECT_EQ(none.match("ttt", nullptr, -1), 1);
}

TEST_F(ManaTest, TheSupplyCountsOwnProducersInReachAndAlliesOnlyUnderSuperAlly)
{
    producer(0, 1, 50, 50);
    producer(0, 1, 52, 50);
    producer(1, 1, 50, 53);
    producer(2, 2, 48, 50);  // the other player's
    producer(3, 1, 80, 80);  // out of reach
    struct Case
    {
        const char* what;
        int superAlly, allied, editor, kind;
        const char* supply;
    } cases[] = {
        {"own producers in reach", 0, 0, 0, -1, "wwr"},
        {"an ally's without superAlly", 0, 1, 0, -1, "wwr"},
        {"an ally's under superAlly", 1, 1, 0, -1, "wwrt"},
        {"an enemy's under superAlly", 1, 0, 0, -1, "wwr"},
        {"anyone's in the fort editor", 0, 0, 1, -1, "wwrt"},
        {"for rain: rain, then sun for the others", 0, 0, 0, 1, "rss"},
        {"for thunder: none of its own", 0, 0, 0, 2, "sss"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        superAlly = c.superAlly;
        inEditMode = c.editor;
        setAlliances(1, c.allied ? 0x4 : 0);
        setAlliances(2, c.allied ? 0x2 : 0);
        ManaString s;
        EXPECT_EQ(s.gatherSupply(50, 50, tPiece, 1, c.kind), static_cast<int>(std::strlen(c.supply)));
        EXPECT_STREQ(s.c_str(), c.supply);
        EXPECT_EQ(usedProducerCount(), s.length());
    }
    // An alliance only one of the two has made counts for nothing.
    superAlly = 1;
    inEditMode = 0;
    setAlliances(1, 0x4);
    setAlliances(2, 0);
    ManaString s;
    s.gatherSupply(50, 50, tPiece, 1, -1);
    EXPECT_STREQ(s.c_str(), "wwr");
}

TEST_F(ManaTest, APieceMayBeLaidWhereItsNeedIsMet)
{
    producer(0, 1, 50, 50);
    producer(0, 1, 51, 50);
    producer(1, 1, 50, 51);
    producer(3, 1, 90, 90);
    struct Case
    {
        const char* need;
        float x, y;
        int answer;
        const char* shown;
    } cases[] = {
        {"ww", 50, 50, 3, "WW"},  // the answer is the supply's length
        {"wws", 50, 50, 3, "WWS"},
        {"www", 50, 50, 0, "WWw"},
        {"t", 50, 50, 0, "t"},
        {"s", 90, 90, 1, "S"},
        {"", 10, 10, 1, ""},
        {"w", 10, 10, 0, "w"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.need) + " at " + std::to_string(c.x));
        needs(c.need);
        ManaString s("leftover");
        EXPECT_EQ(s.meetsRequirement(c.x, c.y, tPiece, 1), c.answer);
        EXPECT_STREQ(s.c_str(), c.shown);
    }
    // Ignored mana passes without touching the string.
    needs("ttt");
    cheatOption = ignoreMana = 1;
    ManaString s("kept");
    EXPECT_EQ(s.meetsRequirement(10, 10, tPiece, 1), 1);
    EXPECT_STREQ(s.c_str(), "kept");
}

TEST_F(ManaTest, TheNearestProducersAreKeptOnePerLetterInOrder)
{
    const int far = producer(0, 1, 58, 50)->getSid();
    const int near = producer(0, 1, 51, 50)->getSid();
    const int middle = producer(1, 1, 54, 50)->getSid();
    ManaString s;
    ASSERT_EQ(s.gatherSupply(50, 50, tPiece, 1, -1), 3);
    s.copyFrom("WR");
    s.pickNearestProducers(BoardCoord(50, 50));
    std::vector<int> order;
    for (int sid = 0; nextUsedProducer(sid);)
        order.push_back(sid);
    EXPECT_EQ(order, (std::vector<int>{near, middle})) << "two letters, the two nearest, nearest first";
    int none = 0;
    EXPECT_EQ(nextUsedProducer(none), 0);
    EXPECT_EQ(none, 0);
    EXPECT_NE(far, 0);
}

TEST_F(ManaTest, ProducersJoinTheListWhenTheyEnterTheWorldAndLeaveItWhenDestroyed)
{
    ASSERT_EQ(manaProducerCount(), 0);
    const int before = economyChangeCount;
    MainSquid* a = producer(0, 1, 30, 30);
    MainSquid* b = producer(1, 2, 40, 30);
    EXPECT_EQ(manaProducerCount(), 2);
    addManaProducer(a->getSid());
    EXPECT_EQ(manaProducerCount(), 2) << "each producer once";
    a->destroySquid(0);
    EXPECT_EQ(manaProducerCount(), 1);
    EXPECT_EQ(manaProducerAt(0), b->getSid());
    EXPECT_GE(economyChangeCount - before, 3);

    for (int sid = 1000; sid < 1000 + MAX_MANA_PRODUCERS + 5; ++sid)
        addManaProducer(sid);
    EXPECT_EQ(manaProducerCount(), MAX_MANA_PRODUCERS) << "a full list takes no more";
    initSquids(NUM_SQUIDS);
    EXPECT_EQ(manaProducerCount(), 0) << "a cleared table leaves no producers behind";
}

TEST_F(ManaTest, LettersBecomePicturesOfTheManaType)
{
    struct Case
    {
        const char* letters;
        int highlight;
        std::string markup;
    } cases[] = {
        {"Wr", 1, "~[I103.15]~[I103.1]"},
        {"W.r", 0, "~[I103.4]~[I103.1]"},
        {"..", 3, ""},
        {"?>S", 2, "~[I103.20]~[I103.21]~[I103.7]"},
    };
    ASSERT_EQ(int(manaType), 103);
    for (const Case& c : cases)
    {
        ManaString s(c.letters);
        s.toIcons(c.highlight);
        EXPECT_EQ(std::string(s.c_str()), c.markup) << c.letters;
    }

    // A long supply would need more room than the string has: it stops at whole icons.
    TraceCapture trace;
    ManaString many;
    many.fill('w', MAX_MANA_LETTERS);
    EXPECT_EQ(many.length(), MAX_MANA_LETTERS);
    many.toIcons(0);
    const std::string out = many.c_str();
    EXPECT_LT(out.size(), 250u);
    EXPECT_EQ(out.size() % std::string("~[I103.0]").size(), 0u) << "whole icons only";
    EXPECT_EQ(trace.linesStartingWith("Mana mark-up stops after 27 icons").size(), 1u);
}

} // namespace
