/// @file Decks: weighted draws from a seed that every peer repeats, the empty and the
/// powerless deck, entries and providers, rebuilding from the player's workshops and
/// vortexes, the deck chunk through a real fort file with its type names, and ranks.
#include "world/squid_fixture.h"

#include "core/ConfigInterface.h"
#include "core/fortIdentity.h"
#include "core/random.h"
#include "pieces/Mana.h"
#include "pieces/deck.h"
#include "support/trace_capture.h"
#include "units/mission.h"
#include "world/template.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{

using squidtest::SquidTest;

/// Counts of the types drawn from a deck in n draws of a generator of that seed.
std::map<int, int> drawMany(Deck& deck, int seed, int n)
{
    RandomGenerator g(seed);
    std::map<int, int> counts;
    for (int i = 0; i < n; ++i)
    {
        // Set anew for each draw, so a draw that wrote no type would be counted under -1 instead
        // of repeating the last result.
        int type = -1;
        deck.drawWith(g, type, nullptr);
        ++counts[type];
    }
    return counts;
}

TEST(DeckDraw, TypesComeByTheirChancesAndNeverWithoutPower)
{
    Deck deck;
    deck.addEntry(sunArcherType, 1, 1, Deck::UNLIMITED);
    deck.addEntry(windArcherType, 3, 1, Deck::UNLIMITED);
    deck.addEntry(rainCannonType, 50, 0, Deck::UNLIMITED);  // present, provides nothing
    deck.addEntry(thunderCannonType, 0, 2, Deck::UNLIMITED); // provided, no weight
    deck.addEntry(sunCannonType, 50, -1, Deck::UNLIMITED);   // disabled
    // Adding entries counts their chances even without power, here 1 + 3 + 50 + 0 + 50 = 104. The
    // sum over the drawable ones is 4, and storing it beforehand spares the first draw its repair.
    deck.totalChance = deck.sumChances();
    deck.open(77);
    ASSERT_EQ(deck.totalChance, 4);

    const std::map<int, int> counts = drawMany(deck, 1234, 8000);
    EXPECT_EQ(counts.count(rainCannonType), 0u);
    EXPECT_EQ(counts.count(thunderCannonType), 0u);
    EXPECT_EQ(counts.count(sunCannonType), 0u);
    // Type 0 is what a draw yields when the deck has nothing to give.
    EXPECT_EQ(counts.count(0), 0u);
    const int a = counts.at(sunArcherType), b = counts.at(windArcherType);
    EXPECT_EQ(a + b, 8000);
    // Chances of 1 and 3 make about 2000 and 6000 of the 8000 draws; the tolerance leaves room for
    // chance.
    EXPECT_NEAR(double(b) / a, 3.0, 0.3) << a << " and " << b;
    EXPECT_EQ(deck.drawCount, 8000);
    // The counter wraps: 2000 draws, for example, would be stored as 208.
    EXPECT_EQ(deck.entry[0].drawn, uint8_t(a)) << "counted in a byte";

    // Every peer that seeds alike draws alike.
    Deck again = deck;
    // Drawing changes counters in the deck but not the chances, so the copy and the original still
    // give the same sequence from the same seed.
    EXPECT_EQ(drawMany(again, 99, 50), drawMany(deck, 99, 50));
    EXPECT_NE(drawMany(again, 99, 50), drawMany(deck, 100, 50));
}

TEST(DeckDraw, AnEmptyOrPowerlessDeckYieldsNothingAndAWrongTotalIsRepaired)
{
    TraceCapture trace;
    Deck empty;
    empty.open(1);
    // Values a draw from an empty deck does not give, so the zeros below prove that both results
    // were written.
    int type = -1, variant = -1;
    RandomGenerator g(5);
    empty.drawWith(g, type, &variant);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(variant, 0);
    EXPECT_EQ(g.seed, 5) << "nothing is drawn from the generator";

    Deck powerless;
    powerless.open(1);
    powerless.addEntry(sunArcherType, 9, 0, 1);
    powerless.addEntry(windArcherType, 9, -1, 1);
    ASSERT_EQ(powerless.totalChance, 18) << "the stored total counts what was added";
    // The draw compares the stored total with the sum over powered entries, 18 against 0, traces
    // the difference, stores the sum and then finds nothing to draw.
    powerless.drawWith(g, type, &variant);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(powerless.totalChance, 0) << "repaired";
    EXPECT_EQ(trace.linesStartingWith("Deck chance mismatch. 18!=0").size(), 1u);

    // A bridge-like type with its own canon table has variant 0, any other -1.
    for (auto [t, v] : {std::pair{int(rainCannonType), 0}, std::pair{int(sunArcherType), -1}})
    {
        // A fresh deck with one entry leaves the draw no choice, so the variant belongs to the
        // type under test.
        Deck one;
        one.open(1);
        one.addType(t, 1);
        one.drawWith(g, type, &variant);
        EXPECT_EQ(type, t);
        EXPECT_EQ(variant, v) << t;
    }
    EXPECT_EQ(trace.reports(), 0);

    // This deck is not opened before it draws from its own generator. The draw is reported but
    // still delivers its one type.
    Deck closed;
    closed.addType(sunArcherType, 1);
    closed.draw(type, nullptr);
    EXPECT_EQ(trace.reports(), 1) << "a closed deck is reported";
    EXPECT_EQ(type, sunArcherType);
}

TEST(DeckEntries, DuplicatesAndA67thAreRefusedAndProvidersEnableEntries)
{
    TraceCapture trace;
    Deck deck;
    EXPECT_TRUE(deck.addType(sunArcherType, 4));
    EXPECT_FALSE(deck.addType(sunArcherType, 4));
    EXPECT_EQ(trace.reports(), 1);
    // Fills the deck to its limit by type number. The loop passes the sun archer, which is already
    // in, so that attempt is refused and adds the second report.
    for (int t = firstObjectType; deck.totalEntries < Deck::MAX_ENTRIES; ++t)
        deck.addType(t, 1);
    EXPECT_FALSE(deck.addType(numTypes - 1, 1));
    EXPECT_EQ(deck.totalEntries, Deck::MAX_ENTRIES);
    EXPECT_EQ(trace.reports(), 3) << "the copy above, the archer again on the way, the 67th";
    EXPECT_FALSE(deck.addEntry(300, 1, 1, 1));

    struct Case
    {
        const char* what;
        // The power the entry starts with, and the value handed to addProvider; a counted of -1
        // means that addProvider is not called.
        int power, counted;
        bool present;
        int after;
        // An entry of power 0 is kept but cannot be drawn, so the two are checked apart.
        bool kept, drawable;
    } cases[] = {
        {"a disabled entry, not counted, comes back powerless", -1, 0, true, 0, true, false},
        {"a disabled entry counted", -1, 1, true, 1, true, true},
        {"a second provider", 1, 1, true, 2, true, true},
        {"a type without an entry", 0, 0, false, 1, true, true},
        {"an entry nobody provides", -1, -1, true, -1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Deck d;
        if (c.present)
            d.addEntry(sunArcherType, 3, c.power, 2);
        // A disabled entry restarts from zero, so -1 with one provider becomes 1, not 0. A type
        // without an entry gets one with power 1 even though 0 is passed.
        if (c.counted >= 0)
            d.addProvider(sunArcherType, c.counted);
        d.removeDisabled();
        // Stops the test on a mismatch, because the checks below dereference the entry that was
        // found.
        ASSERT_EQ(d.contains(sunArcherType), c.kept);
        if (c.kept)
        {
            EXPECT_EQ(d.findEntry(sunArcherType)->power, c.after);
            EXPECT_EQ(d.hasPower(sunArcherType), c.drawable);
            EXPECT_EQ(d.findEntry(sunArcherType)->chance, c.present ? 3 : 1);
        }
    }
}

// The fixture gives player 1 the deck under test and defines one workshop type and one vortex
// type, the pieces a deck is rebuilt from. Mission flags, decks and configuration are global, so
// they are set at the start and most are reset at the end.
class DeckBoardTest : public SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        std::filesystem::create_directories("d");
        initPlayers();
        setMyPlayerId(1, 1);
        inFortMode = 1;
        fullDeck = 0;
        inMission = 0;
        squidtest::defineType(sunFactoryType, gFACTORY, TYPE_FLAG_FACTORY_EXTRA, 3, 3);
        squidtest::defineType(windVortexType, gVORTEX, 0, 3, 3);
        getDeck(1)->clear();
        getDeck(2)->clear();
        theConfiguration.clear();
        theConfiguration.append("getTeleportTechFree = 0");
    }
    void TearDown() override
    {
        closeAllTemplates();
        // Reading a fort can leave a mapping of type numbers behind, which would change how later
        // tests read theirs.
        dropTypeConversion();
        theConfiguration.clear();
        inFortMode = 0;
        fullDeck = 0;
        inMission = 0;
        initPlayers();
        SquidTest::TearDown();
    }
    /// A workshop of the player that delivers the types.
    MainSquid* workshop(int owner, float x, std::initializer_list<int> products)
    {
        // The products are contents with the form CFF_PRODUCT, and they are what updateDeck counts
        // for the owner.
        MainSquid* m = make(sunFactoryType);
        m->setOwner(owner);
        m->popTo(x, 40.0f, 0);
        for (int t : products)
            m->addContainedType(t, 0, CFF_PRODUCT, 0, 0);
        return m;
    }
    static int power(int player, int type)
    {
        const DeckEntry* e = getDeck(player)->findEntry(type);
        // -99 stands for no entry, which keeps it apart from -1, the power of a disabled one.
        return e ? e->power : -99;
    }
};

// A rebuild counts providers anew but keeps the chance and the remaining number of entries that
// are still provided.
TEST_F(DeckBoardTest, ADeckIsRebuiltFromThePlayersWorkshopsAndVortexes)
{
    workshop(1, 20, {sunArcherType, windArcherType});
    workshop(1, 30, {sunArcherType});
    workshop(2, 40, {rainCannonType});
    MainSquid* vortex = make(windVortexType);
    vortex->setOwner(1);
    vortex->popTo(50, 40, 0);
    getDeck(1)->addEntry(thunderCannonType, 9, 1, 1); // no longer provided
    getDeck(1)->addEntry(sunArcherType, 7, -1, 3);   // kept with its chance
    setTypeExcluded(sunWalkerType, 0);

    // Three workshops and the vortex: the count spans the pieces of both players.
    ASSERT_EQ(factorySidCount(), 4);
    Deck* deck = updateDeck(1);
    ASSERT_EQ(deck, getDeck(1));
    EXPECT_EQ(power(1, sunArcherType), 2) << "two workshops deliver it";
    EXPECT_EQ(power(1, windArcherType), 1);
    EXPECT_EQ(deck->findEntry(sunArcherType)->chance, 7);
    EXPECT_EQ(deck->findEntry(sunArcherType)->numRemaining, 3);
    EXPECT_FALSE(deck->contains(thunderCannonType));
    EXPECT_FALSE(deck->contains(rainCannonType)) << "another player's workshop";
    EXPECT_FALSE(deck->contains(sunWalkerType)) << "sun walkers are not allowed in this battle";
    // The sun archer keeps its chance of 7 and the wind archer is new with 1; the 9 of the thunder
    // cannon has left with its entry.
    EXPECT_EQ(deck->totalChance, 8);

    // The rebuild reads both settings, so they are changed before updateDeck is called again.
    setTypeExcluded(sunWalkerType, 1);
    setConfigString("getTeleportTechFree", "1");
    updateDeck(1);
    EXPECT_EQ(power(1, sunWalkerType), 1) << "the vortex";
    EXPECT_EQ(power(1, mogType), 1);

    // The full deck stays as it is outside a mission, and is rebuilt in one.
    getFullDeck();
    EXPECT_EQ(economyChangeCount, 1);
    EXPECT_GT(getMyDeck()->totalEntries, 3);
    const int full = getMyDeck()->totalEntries;
    updateDeck(1);
    EXPECT_EQ(getMyDeck()->totalEntries, full);
    inMission = 1;
    updateDeck(1);
    // The two archers from the workshops plus the walker and the mog from the vortex.
    EXPECT_EQ(getMyDeck()->totalEntries, 4);

    vortex->destroySquid(0);
    EXPECT_EQ(factorySidCount(), 3);
}

TEST_F(DeckBoardTest, TheFullDeckHoldsEveryPieceBombNuggetAndGeyser)
{
    // Clears the groups so that the full deck takes just the types prepared below: one by its
    // group and one by its genus. Geyser and nugget come in without either being set here.
    for (int t = firstObjectType; t < numTypes; ++t)
        getType(t)->group = NO_GROUP;
    getType(sunArcherType)->group = grARCHER;
    getType(bombHealType)->genus = gBOMB;
    Deck deck;
    // An entry from before that belongs to no group; it must be gone after fillAll.
    deck.addType(rainCannonType, 3);
    deck.fillAll();
    std::vector<int> types;
    for (int i = 0; i < deck.totalEntries; ++i)
    {
        types.push_back(deck.entry[i].type);
        EXPECT_LT(deck.entry[i].chance, 5);
    }
    EXPECT_EQ(types, (std::vector<int>{sunArcherType, bombHealType, geyserType, nuggetType}));
}

TEST_F(DeckBoardTest, TheDeckChunkTravelsThroughAFortFileUnderItsTypeNames)
{
    getType(sunArcherType)->name = "archerOfTheFile";
    getType(windArcherType)->name = "another";
    workshop(1, 20, {sunArcherType});
    Deck& deck = *getDeck(1);
    deck.addEntry(sunArcherType, 7, 1, 5);
    deck.addEntry(rainCannonType, 9, 1, 5); // no workshop: not saved

    Template& fort = myTemplate();
    fort.create("d/Deck.fort");
    fort.getState()[17] = 1;
    // The names have to travel with the fort, since the reader maps type numbers through them.
    fort.writeTypeNames();
    fort.writeDeck();
    ASSERT_EQ(fort.write(), 1);
    fort.close();

    // The build that reads the file numbers its types otherwise: the name decides.
    getType(sunArcherType)->name = "another";
    getType(windArcherType)->name = "archerOfTheFile";
    initSquids(NUM_SQUIDS);
    SquidHash::init();
    Spot::init();
    // The board was wiped, and reading keeps what a workshop provides. Without this one the
    // converted entry would be lost as well.
    workshop(1, 20, {windArcherType});
    deck.clear();
    ASSERT_EQ(fort.open("d/Deck.fort"), 1);
    Section* chunk = fort.file->findSection("Deck");
    ASSERT_TRUE(chunk);
    // One byte for the count and four for the single entry; the unprovided rain cannon would have
    // made it 9.
    EXPECT_EQ(chunk->stream.end, 5);
    fort.readDeck();
    ASSERT_EQ(deck.totalEntries, 1);
    EXPECT_EQ(deck.entry[0].type, windArcherType);
    EXPECT_EQ(deck.entry[0].chance, 7);
    EXPECT_EQ(deck.entry[0].numRemaining, 5);
    EXPECT_EQ(deck.entry[0].power, 1);
    EXPECT_TRUE(deck.isOpen());
}

TEST_F(DeckBoardTest, ADeckChunkThatClaimsMoreThanItHoldsIsReadAsFarAsItGoes)
{
    struct Case
    {
        // The count written at the head of the chunk, and the number of entries that really follow
        // it.
        int claimed, present;
        std::string line;
    } cases[] = {
        {255, 2, "claims 255 entries; 2 are read"},
        {70, 70, "claims 70 entries; 66 are read"},
        {3, 3, ""},
    };
    // Provides two types, so two entries remain in each case however many are read.
    workshop(1, 20, {firstObjectType, firstObjectType + 1});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.claimed);
        TraceCapture trace;
        Template& fort = myTemplate();
        fort.create("d/Short.fort");
        MemStream& m = fort.file->createSection("Deck")->stream;
        m.writeByte(c.claimed);
        for (int i = 0; i < c.present; ++i)
        {
            m.writeByte(firstObjectType + i);
            m.writeByte(2);
            m.writeByte(1);
            m.writeByte(255);
        }
        // Writing left the position at the end, and reading has to start at the count.
        m.pos = 0;
        fort.readDeck();
        // Adding to a full deck would be reported, so silence shows that the reader stops at 66 by
        // itself.
        EXPECT_EQ(trace.reports(), 0) << "no 67th entry was tried";
        const std::string text = trace.text();
        // A case without a line searches for the general wording instead and expects not to find
        // it.
        const std::string wanted = c.line.empty() ? "the deck chunk claims" : "the deck chunk " + c.line;
        EXPECT_EQ(text.find(wanted) != std::string::npos, !c.line.empty()) << text;
        EXPECT_EQ(getDeck(1)->totalEntries, 2) << "what the workshop provides stays";
        fort.close();
    }
}

class RankTest : public DeckBoardTest
{
protected:
    void SetUp() override
    {
        DeckBoardTest::SetUp();
        // Five major ranks of four steps: the highest is 19.
        getType(iconType)->frameCountOf[1] = 4;
        getType(iconType)->frameCountOf[2] = 5;
        // Technologies are contents of the player's squid, so me() and holds() need it to exist.
        ASSERT_NE(createPlayerSquid(1), 0);
        myCoreData()->rank = 0;
        myCoreData()->daisLevel = 0;
        myCoreData()->techBits = 0;
    }
    static Squid& me() { return *getSquid(getMySid()); }
    static bool holds(int type, int flags) { return me().findContainedType(flags, type, 0) != 0; }
};

TEST_F(RankTest, ARankBringsTheSunPiecesAndTheBatteryOfTheSubscribersWeather)
{
    struct Case
    {
        const char* what;
        int rank, silent, subId;
        int after;
        // The battery follows the subscriber number modulo 3: 3 and 6 give wind, 4 gives rain and
        // 5 gives thunder. 0 means that no battery is expected.
        int battery;
    } cases[] = {
        {"a first rank", 0, 0, 3, 1, windBatteryType},
        {"a rank by subscriber 4", 5, 0, 4, 6, rainBatteryType},
        {"a rank by subscriber 5", 5, 0, 5, 6, thunderBatteryType},
        {"the highest rank stays", 19, 0, 6, 19, windBatteryType},
        {"a silent rank", 2, 1, 3, 3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Empties every form, so a battery from the previous case cannot satisfy this one.
        Squid::destroyContents(getMySid(), 0xFFFF);
        me().addContainedType(rainCannonType, 0, CFF_TECHNOLOGY, addCLIENT, 0);
        me().addContainedType(thunderArcherType, 0, CFF_PRODUCT, addCLIENT, 0);
        me().addContainedType(windFlyerType, 0, CFF_CARGO, addCLIENT, 0);
        myCoreData()->rank = static_cast<uint8_t>(c.rank);
        mySubId = c.subId;
        // A silent rank still raises the number, from 2 to 3, but leaves the contents as they
        // were.
        advanceRank(c.silent);
        EXPECT_EQ(myCoreData()->rank, c.after);
        EXPECT_EQ(holds(rainCannonType, CFF_TECHNOLOGY), c.silent != 0);
        EXPECT_EQ(holds(thunderArcherType, CFF_PRODUCT), c.silent != 0);
        EXPECT_TRUE(holds(windFlyerType, CFF_CARGO)) << "other forms stay";
        for (int t : {int(sunWalkerType), int(sunArcherType), int(sunCannonType)})
            EXPECT_EQ(holds(t, CFF_TECHNOLOGY), !c.silent) << t;
        for (int b : {int(windBatteryType), int(rainBatteryType), int(thunderBatteryType)})
            EXPECT_EQ(holds(b, CFF_TECHNOLOGY), b == c.battery) << b;
    }
    // Global and not reset by the fixture, so it is put back here.
    mySubId = -1;
}

TEST_F(RankTest, TechnologyBitsAndTheTempleLevelComeFromWhatThePlayerHolds)
{
    getType(sunArcherType)->techBit = 3;
    getType(windArcherType)->techBit = 31;
    getType(rainCannonType)->techBit = -1;
    me().addContainedType(sunArcherType, 0, CFF_TECHNOLOGY, addCLIENT, 0);
    me().addContainedType(windArcherType, 0, CFF_TECHNOLOGY, addCLIENT, 0);
    me().addContainedType(rainCannonType, 0, CFF_TECHNOLOGY, addCLIENT, 0);
    me().addContainedType(thunderCannonType, 0, CFF_PRODUCT, addCLIENT, 0);
    getType(thunderCannonType)->techBit = 9;
    // A stale bit that no held technology accounts for. It must vanish, which shows that the bits
    // are rebuilt and not added to.
    myCoreData()->techBits = 0x40;
    squidtest::defineType(daisType, gDAIS, 0, 3, 3);
    struct Dais
    {
        // The levels 1 and 3 are player 1's own; the 6 of player 2 would give 5 if owners were
        // mixed up.
        int owner, level;
    } daises[] = {{1, 1}, {1, 3}, {2, 6}};
    for (const Dais& d : daises)
    {
        MainSquid* m = make(daisType);
        m->setOwner(d.owner);
        m->setLevel(d.level);
        // The level spreads them out at x = 65, 75 and 90, so pieces three spots wide do not
        // overlap.
        m->popTo(60.0f + 5 * d.level, 60.0f, 0);
    }
    recomputeTechnology();
    EXPECT_EQ(myCoreData()->techBits, (1u << 3) | (1u << 31)) << "technologies only, without a bit of -1";
    EXPECT_EQ(myCoreData()->daisLevel, 2) << "the own highest dais less one";
    // Above the 2 that the standing daises give, so a recomputation that merely copied the highest
    // dais would lower it.
    myCoreData()->daisLevel = 5;
    recomputeTechnology();
    EXPECT_EQ(myCoreData()->daisLevel, 5) << "a level reached is kept";
}

} // namespace
