/// @file The tutorial: each lesson step moved on by its own trigger and not by a near
/// miss, the actions steps repeat, and the mission on the fake clock (the step tell after
/// its delay and quiet frames, the pause and resume around it, timed tells, the demo).
#include "mission_fixture.h"

#include "core/clock.h"
#include "core/state.h"
#include "net/Player.h"
#include "ui/gameOptions.h"
#include "units/tutorial.h"
#include "world/RiftType.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace missiontest;

namespace
{

/// A game reduced to what the lessons read, with what they did to it.
class FakeWorld : public LessonWorld
{
public:
    // Like the other lookups by operator[], this creates a default entry for an unknown key, so
    // whatever a case did not set reads as zero or false.
    PlayerFacts playerFacts(int id) override { return players[id]; }
    double clock() override { return time; }
    int localPlayer() override { return me; }
    int builtCount(int type) override { return built[type]; }
    int builtGenusCount(uint32_t genus) override { return builtGenus[genus]; }
    int ownCount(int type) override { return own[type]; }
    int existingCount(int type) override { return existing[type]; }
    bool inDeck(int type) override { return deck.count(type) > 0; }
    float money() override { return cash; }
    int selectedType() override { return selected; }
    uint32_t selectedGenus() override { return selectedGenusBits; }
    // Clears the selection as well as counting the call, so the next run of a step sees nothing
    // selected, as it would in the game.
    void deselect() override
    {
        ++deselects;
        selected = 0;
        selectedGenusBits = 0;
    }
    void allowType(int type, bool allow) override { allowed[type] = allow; }
    void setGameOption(int row, int value) override { options[row] = value; }
    void giveTechnology(int type) override { given.insert(type); }
    void allowSalvage() override { salvageAllowed = true; }
    void placeHomeGeysers() override { ++geyserPlacements; }
    bool recentGeyserJoinsTemple() override { return geyserJoined; }
    // Answers true only for the local player paired with the one after him. A step asking about
    // another pair would never move on.
    bool priestsMeetOrMissing(int a, int b) override { return a == me && b == me + 1 && priestsMeet; }
    bool priestMissingOrHalfDead(int player) override { return player == me + 1 && nextPriestWeak; }
    bool standsAwayFromHome(int sid) override { return awayFromHome.count(sid) > 0; }
    int typeOf(int sid) override { return squidType[sid]; }
    uint32_t genusOf(int sid) override { return squidGenus[sid]; }
    // An unknown squid answers -1 rather than the default 0, because 0 is an owner the cases
    // really use.
    int ownerOf(int sid) override { return squidOwner.count(sid) ? squidOwner[sid] : -1; }
    // Records each call and answers true every time, so repeats are held back only if the lesson
    // itself remembers having warned.
    bool warn(const char* tell) override
    {
        warnings.emplace_back(tell);
        return true;
    }

    /// A squid of the board.
    void squid(int sid, int type, uint32_t genus, int owner)
    {
        squidType[sid] = type;
        squidGenus[sid] = genus;
        squidOwner[sid] = owner;
    }

    std::map<int, PlayerFacts> players;
    // Seconds that move only when a test adds to them, which lets time limits be checked without
    // waiting.
    double time = 100;
    int me = 1;
    std::map<int, int> built, own, existing;
    std::map<uint32_t, int> builtGenus;
    std::set<int> deck;
    float cash = 0;
    int selected = 0;
    uint32_t selectedGenusBits = 0;
    bool geyserJoined = false, priestsMeet = false, nextPriestWeak = false;
    std::set<int> awayFromHome;
    std::map<int, int> squidType, squidOwner;
    std::map<int, uint32_t> squidGenus;

    int deselects = 0, geyserPlacements = 0;
    bool salvageAllowed = false;
    std::map<int, bool> allowed;
    std::map<int, int> options;
    std::set<int> given;
    std::vector<std::string> warnings;
};

// What x and y carry depends on the command: a dropped piece passes its sid in x, a pickup passes
// two sids, and a missile hit passes the types of missile and target.
InputEvent command(int id, int x = 0, int y = 0)
{
    return InputEvent{id, x, y};
}

// Runs single lesson steps straight against the fake world, without the mission's tells, delays or
// pauses. What a step remembers lives in state and what it did is left in w, so a test calls
// runStep and then reads both.
class LessonStepTest : public MissionFixture
{
protected:
    void SetUp() override
    {
        MissionFixture::SetUp();
        // Looks the lesson's types up in the data the base set-up loaded, so it has to follow that
        // call. Types left at 0 would share one map key in the fake and could make a trigger and
        // its near miss look the same.
        t.resolve();
        ASSERT_GT(t.sunArcher, 0);
        ASSERT_GT(t.thunderCannonMissile, 0);
        ASSERT_GT(t.dais, 0);
    }
    // Replaces only the lesson and step, so timers and once-only marks in state carry over between
    // calls of one test. Without an event the step gets a null pointer, which is the frame path.
    // The pointer leads into the caller's optional and is good for this call only.
    LessonRun runStep(int lessonNumber, char step, const std::optional<InputEvent>& event)
    {
        state.lesson = lessonNumber;
        state.step = step;
        return runLessonStep(state, w, t, event ? &*event : nullptr);
    }

    LessonTypes t;
    LessonState state;
    FakeWorld w;
};

/// One row: the step, then what makes it move on (right) or only nearly (wrong), with
/// the command event that run gets. A wait runs the step, lets the clock run, and judges
/// a second run on the frame path.
struct StepCase
{
    int lesson;
    char step;
    // Sets up the fake for one run and returns the command that goes with it, or nothing when the
    // step is to be judged from the world alone.
    std::function<std::optional<InputEvent>(FakeWorld&, const LessonTypes&, bool right)> arrange;
    // Seconds between the two runs. Zero means the first run is already judged.
    double wait = 0;
};

// These sids are only keys into the fake's maps, so they need to differ from one another and
// nothing more.
constexpr int ARCHER_SID = 500, PRIEST_SID = 501, WALKER_SID = 502, BOMB_SID = 503;

// Near misses sit as close to the trigger as possible: one below a threshold, such as 199 against
// 200 in money, the wrong type or genus, or another command. The short rows use a comma expression
// that makes the assignment and then yields an empty event.
std::vector<StepCase> stepCases()
{
    using E = std::optional<InputEvent>;
    return {
        {1, 'A', [](FakeWorld&, const LessonTypes&, bool r) -> E { return command(r ? cmdViewHome : cmdViewFort); }},
        {1, 'A', [](FakeWorld& w, const LessonTypes&, bool r) -> E {
             w.builtGenus[gBRIDGE] = r ? 1 : 0;
             // Five vortices are built in both runs, so a step that counted any building instead
             // of bridges would move on in the near miss.
             w.builtGenus[gVORTEX] = 5;
             return {};
         }},
        {1, 'B', [](FakeWorld& w, const LessonTypes&, bool r) -> E { return w.builtGenus[gBRIDGE] = r ? 8 : 7, E{}; }},
        {1, 'C', [](FakeWorld& w, const LessonTypes&, bool r) -> E { return w.builtGenus[gBRIDGE] = r ? 19 : 18, E{}; }},
        {1, 'D', [](FakeWorld& w, const LessonTypes&, bool r) -> E { return w.geyserJoined = r, E{}; }},
        {1, 'E', [](FakeWorld& w, const LessonTypes&, bool r) -> E { return w.cash = r ? 200 : 199, E{}; }},
        {1, 'F', [](FakeWorld& w, const LessonTypes&, bool r) -> E { return w.cash = r ? 600 : 599, E{}; }},
        {2, 'A', [](FakeWorld& w, const LessonTypes&, bool r) -> E {
             // The same count goes under another genus in the near miss. The next row swaps the
             // two, so steps A and B cannot be mistaken for each other.
             w.builtGenus[r ? gVORTEX : gFACTORY] = 1;
             return {};
         }},
        {2, 'B', [](FakeWorld& w, const LessonTypes&, bool r) -> E {
             w.builtGenus[r ? gFACTORY : gVORTEX] = 1;
             return {};
         }},
        {2, 'C', [](FakeWorld& w, const LessonTypes& t, bool r) -> E { return w.deck.insert(r ? t.sunArcher : t.sunCannon), E{}; }},
        {2, 'D', [](FakeWorld& w, const LessonTypes& t, bool r) -> E {
             // Standing ones do not count; built ones do, also when destroyed since.
             w.built[t.sunArcher] = r ? 1 : 0;
             w.own[t.sunArcher] = r ? 0 : 1;
             return {};
         }},
        {2, 'E', [](FakeWorld& w, const LessonTypes& t, bool r) -> E { return w.built[t.sunArcher] = r ? 2 : 1, E{}; }},
        {2, 'F', [](FakeWorld& w, const LessonTypes& t, bool r) -> E {
             // Held for four seconds, see the wait at the end of the row: selecting the vortex
             // must not move the step at once, and a factory must not move it at all.
             w.selected = r ? t.windVortex : t.sunFactory;
             w.selectedGenusBits = r ? gVORTEX : gFACTORY;
             return {};
         }, 4},
        {2, 'G', [](FakeWorld& w, const LessonTypes& t, bool r) -> E { return w.built[t.sunArcher] = r ? 4 : 3, E{}; }},
        {2, 'H', [](FakeWorld&, const LessonTypes&, bool r) -> E { return command(r ? cmdSalvage : cmdUpgrade); }, 2},
        {3, 'A', [](FakeWorld&, const LessonTypes&, bool r) -> E {
             return command(r ? cmdStormCrystalEaten : cmdLightning);
         }},
        {3, 'B', [](FakeWorld& w, const LessonTypes&, bool r) -> E { return w.priestsMeet = r, E{}; }},
        {3, 'C', [](FakeWorld& w, const LessonTypes& t, bool r) -> E { return w.deck.insert(r ? t.sunArcher : t.sunCannon), E{}; }},
        {3, 'D', [](FakeWorld& w, const LessonTypes& t, bool r) -> E { return w.deck.insert(r ? t.rainBattery : t.sunArcher), E{}; }},
        {3, 'E', [](FakeWorld& w, const LessonTypes& t, bool r) -> E {
             // The piece is the right one and belongs to the local player in both runs. Only where
             // it stands differs.
             w.squid(ARCHER_SID, t.sunArcher, 0, 1);
             if (r)
                 w.awayFromHome.insert(ARCHER_SID);
             return command(cmdPieceDropped, ARCHER_SID);
         }},
        {3, 'E', [](FakeWorld& w, const LessonTypes& t, bool r) -> E {
             // Away from home, but the wrong piece.
             w.squid(ARCHER_SID, r ? t.sunArcher : t.sunCannon, 0, 1);
             w.awayFromHome.insert(ARCHER_SID);
             return command(cmdPieceDropped, ARCHER_SID);
         }},
        {3, 'F', [](FakeWorld& w, const LessonTypes&, bool r) -> E { return w.nextPriestWeak = r, E{}; }},
        {3, 'G', [](FakeWorld& w, const LessonTypes&, bool r) -> E {
             // Only the priest's owner differs between the runs. The second squid is not on the
             // fake's board, so it reads as type 0 with owner -1.
             w.squid(PRIEST_SID, 0, gPRIEST, r ? 0 : 2);
             return command(cmdCarrierAboutToPickup, PRIEST_SID, WALKER_SID);
         }},
        {4, 'A', [](FakeWorld& w, const LessonTypes& t, bool r) -> E {
             // The archer is in the deck in both runs, so the near miss shows that one of the two
             // pieces is not enough.
             w.deck.insert(t.sunArcher);
             if (r)
                 w.deck.insert(t.windBattery);
             return {};
         }},
        {4, 'B', [](FakeWorld& w, const LessonTypes& t, bool r) -> E {
             // Compares own cannons with all that exist: 2 of 2 means no other player has one
             // left, while 2 of 3 leaves one standing and the step must stay.
             w.own[t.sunCannon] = 2;
             w.existing[t.sunCannon] = r ? 2 : 3;
             return {};
         }},
        {4, 'C', [](FakeWorld& w, const LessonTypes& t, bool r) -> E { return w.deck.insert(r ? t.sunCannon : t.sunArcher), E{}; }},
        {4, 'D', [](FakeWorld& w, const LessonTypes& t, bool r) -> E {
             // The same comparison for archers: 1 of 1 moves on, 1 of 2 does not.
             w.own[t.sunArcher] = 1;
             w.existing[t.sunArcher] = r ? 1 : 2;
             return {};
         }},
        {4, 'E', [](FakeWorld& w, const LessonTypes& t, bool r) -> E {
             // The priest is alike in both runs, and the type of the second squid decides.
             w.squid(PRIEST_SID, 0, gPRIEST, 0);
             w.squid(WALKER_SID, r ? t.sunWalker : t.sunArcher, 0, 1);
             return command(cmdCarrierAboutToPickup, PRIEST_SID, WALKER_SID);
         }},
        {4, 'F', [](FakeWorld& w, const LessonTypes& t, bool r) -> E {
             // A dais exists in both runs, so the near miss shows that another player's dais does
             // not count.
             w.own[t.dais] = r ? 1 : 0;
             w.existing[t.dais] = 1;
             return {};
         }},
        {4, 'G', [](FakeWorld&, const LessonTypes&, bool r) -> E {
             return command(r ? cmdPriestDropOnAltar : cmdSacrificeDone);
         }},
        {4, 'H', [](FakeWorld&, const LessonTypes&, bool r) -> E {
             return command(r ? cmdSacrificeDone : cmdPriestDropOnAltar);
         }},
        {5, 'A', [](FakeWorld& w, const LessonTypes& t, bool r) -> E {
             // A vortex stands, which keeps this lesson's warning about a lost vortex out of the
             // row.
             w.existing[t.windVortex] = 1;
             return command(cmdMissileHitTarget, t.thunderCannonMissile, r ? t.sunBlocker : t.sunArcher);
         }},
        {5, 'B', [](FakeWorld& w, const LessonTypes& t, bool r) -> E {
             w.existing[t.windVortex] = 1;
             // Three pieces are in the deck either way, and only the sun blocker completes the
             // set.
             w.deck = {t.sunArcher, t.sunCannon, t.windBattery};
             if (r)
                 w.deck.insert(t.sunBlocker);
             return {};
         }},
        {5, 'C', [](FakeWorld& w, const LessonTypes& t, bool r) -> E {
             w.existing[t.windVortex] = 1;
             w.deck = {t.sunArcher, t.sunCannon, t.sunBlocker, t.windBattery};
             w.existing[t.thunderCannon] = 2;
             // The aviary has to be selected and then five seconds pass. An archer selected for as
             // long leaves the step where it is.
             w.selected = r ? t.sunAviary : t.sunArcher;
             return {};
         }, 5},
        {5, 'D', [](FakeWorld& w, const LessonTypes& t, bool r) -> E {
             w.existing[t.windVortex] = 1;
             w.deck = {t.sunArcher, t.sunCannon, t.sunBlocker, t.windBattery};
             // The player owns one cannon and one aviary. With two aviaries in the world one
             // belongs to somebody else, so the step must wait.
             w.own[t.thunderCannon] = w.own[t.sunAviary] = 1;
             w.existing[t.thunderCannon] = 1;
             w.existing[t.sunAviary] = r ? 1 : 2;
             return {};
         }},
        {5, 'E', [](FakeWorld& w, const LessonTypes&, bool r) -> E {
             w.existing[0] = 0;
             // Type 0 and owner 2 are the same in both runs, so the genus alone tells the bomb
             // from the priest.
             w.squid(BOMB_SID, 0, r ? gBOMB : gPRIEST, 2);
             return command(cmdCarrierAboutToPickup, BOMB_SID, WALKER_SID);
         }},
        {5, 'F', [](FakeWorld&, const LessonTypes&, bool r) -> E {
             return command(r ? cmdSacrificeDone : cmdStormCrystalEaten);
         }},
        {6, 'A', [](FakeWorld& w, const LessonTypes& t, bool r) -> E {
             // The balloon is there in both runs and the battery makes the difference.
             w.existing[t.windBalloon] = 1;
             w.existing[t.windBattery] = r ? 1 : 0;
             return {};
         }},
        {6, 'B', [](FakeWorld&, const LessonTypes&, bool r) -> E {
             return command(r ? cmdStormCrystalEaten : cmdSacrificeDone);
         }},
        {6, 'C', [](FakeWorld& w, const LessonTypes& t, bool r) -> E { return w.deck.insert(r ? t.windArcher : t.sunArcher), E{}; }},
        {6, 'D', [](FakeWorld& w, const LessonTypes& t, bool r) -> E { return w.existing[t.windArcher] = r ? 1 : 0, E{}; }},
        {6, 'E', [](FakeWorld& w, const LessonTypes& t, bool r) -> E {
             // Archers stand in both runs, so the step has to be moved by the aviary being gone
             // and not by the number of archers.
             w.existing[t.windArcher] = 3;
             w.existing[t.sunAviary] = r ? 0 : 1;
             return {};
         }},
    };
}

// Runs each row twice, once with its trigger and once with its near miss, then checks that the
// table has a row for every step the lessons have.
TEST_F(LessonStepTest, EveryStepMovesOnByItsTriggerAndNotByANearMiss)
{
    std::set<std::pair<int, char>> covered;
    for (const StepCase& c : stepCases())
        for (bool right : {true, false})
        {
            // World and state both start afresh, since counts, timers and once-only marks of one
            // run would otherwise decide the next.
            w = FakeWorld{};
            state = LessonState{};
            const std::optional<InputEvent> event = c.arrange(w, t, right);
            LessonRun run = runStep(c.lesson, c.step, event);
            if (c.wait > 0)
            {
                // With a wait even the right trigger must not move the step at once.
                EXPECT_FALSE(run.advance) << "lesson " << c.lesson << " step " << c.step << " before its time";
                w.time += c.wait;
                // The second run gets no event. A step moved by a command, such as lesson 2 step
                // H, therefore has to remember the command from the first run.
                run = runStep(c.lesson, c.step, std::nullopt);
            }
            EXPECT_EQ(run.advance, right) << "lesson " << c.lesson << " step " << c.step
                                          << (right ? " with its trigger" : " with a near miss");
            covered.insert({c.lesson, c.step});
        }
    for (int lessonNumber = 1; lessonNumber <= 6; ++lessonNumber)
    {
        // The step count comes from the lessons themselves, so a step added there without a row
        // here fails the test.
        for (char step = 'A'; step < 'A' + lessonStepCount(lessonNumber); ++step)
            EXPECT_TRUE(covered.count({lessonNumber, step})) << "no case for lesson " << lessonNumber << " step " << step;
        // The letter after the last has no test.
        w = FakeWorld{};
        // Plenty of money and a finished sacrifice would satisfy several real steps, yet the
        // letter past the last, G for the six steps of lesson 1, must ignore them.
        w.cash = 1e6f;
        EXPECT_FALSE(runStep(lessonNumber, char('A' + lessonStepCount(lessonNumber)), command(cmdSacrificeDone)).advance);
    }
}

TEST_F(LessonStepTest, TheFirstStepKeepsThePiecesBackAndTheThirdPlacesGeysersOnce)
{
    // Consumed means the command goes no further. Only the first step does this, and only for
    // piece picks: the view command passes, and step B lets the pick through.
    EXPECT_TRUE(runStep(1, 'A', command(cmdCanonGumpSelected)).consumed);
    EXPECT_FALSE(runStep(1, 'A', command(cmdViewHome)).consumed);
    EXPECT_FALSE(runStep(1, 'B', command(cmdCanonGumpSelected)).consumed);

    // One bridge piece short of the 19 that trigger the placement.
    w.builtGenus[gBRIDGE] = 18;
    runStep(1, 'C', std::nullopt);
    EXPECT_EQ(w.geyserPlacements, 0);
    w.builtGenus[gBRIDGE] = 19;
    // The step cannot move on while its tell is open, and keeps running.
    for (int i = 0; i < 50; ++i)
        runStep(1, 'C', std::nullopt);
    // Fifty runs under the same condition give one placement, so the step has to keep a mark in
    // its state.
    EXPECT_EQ(w.geyserPlacements, 1);
}

TEST_F(LessonStepTest, StepsRepeatTheirRulesOptionsAndGifts)
{
    runStep(2, 'A', std::nullopt);
    // The whole map is compared, so setting a further option would fail as well.
    EXPECT_EQ(w.options, (std::map<int, int>{{OPTION_RESTOCK_SPEED, 2}, {OPTION_PRODUCER_RANGE, 0}}));
    runStep(2, 'B', std::nullopt);
    EXPECT_TRUE(w.allowed[t.sunFactory]);
    runStep(2, 'H', std::nullopt);
    EXPECT_TRUE(w.salvageAllowed);
    runStep(3, 'D', std::nullopt);
    runStep(4, 'C', std::nullopt);
    runStep(6, 'C', std::nullopt);
    // Several steps have run by now, and exactly these three types may have been given. The fake
    // keeps a set, so a gift repeated on later runs would not show here.
    EXPECT_EQ(w.given, (std::set<int>{t.windBattery, t.sunCannon, t.windArcher}));
    runStep(4, 'A', std::nullopt);
    EXPECT_FALSE(w.allowed[t.dais]);
    // Step F lifts the ban of step A. The fake keeps the latest value, so the order of the two
    // runs matters.
    runStep(4, 'F', std::nullopt);
    EXPECT_TRUE(w.allowed[t.dais]);
}

TEST_F(LessonStepTest, AVortexHeldTooLongIsToldOffAndDeselected)
{
    w.selected = t.windVortex;
    w.selectedGenusBits = gVORTEX;
    // The first run with the vortex selected starts the timer, and the state carries it to the
    // following runs.
    runStep(2, 'C', std::nullopt);
    // The limit lies between the two checks: nothing after 1.9 seconds, the warning and the
    // deselection after 2.1.
    w.time += 1.9;
    runStep(2, 'C', std::nullopt);
    EXPECT_TRUE(w.warnings.empty());
    EXPECT_EQ(w.deselects, 0);
    w.time += 0.2;
    runStep(2, 'C', std::nullopt);
    EXPECT_EQ(w.warnings, std::vector<std::string>{"NotVortex"});
    EXPECT_EQ(w.deselects, 1);
}

TEST_F(LessonStepTest, TheFifthLessonWarnsOnceOfALostVortexAndFromItsThirdStepOfALostFactory)
{
    // No vortex, cannon or aviary exists in this world, so both warnings are due from the start
    // and only the step decides which may come.
    w.deck = {t.sunArcher};
    runStep(5, 'B', std::nullopt);
    // A second run under the same loss must not repeat the warning, which the fake would have
    // recorded.
    runStep(5, 'B', std::nullopt);
    EXPECT_EQ(w.warnings, std::vector<std::string>{"VortexDestroyed"});
    runStep(5, 'C', std::nullopt);
    runStep(5, 'D', std::nullopt);
    // Step B gave no factory warning in two runs, and steps C and D together gave it once.
    EXPECT_EQ(w.warnings, (std::vector<std::string>{"VortexDestroyed", "FactoryDestroyed"}));
}

// --- The mission on the fake clock ----------------------------------------------------------

class TutorialMissionTest : public MissionFixture
{
protected:
    void SetUp() override
    {
        MissionFixture::SetUp();
        // The local player of the battle the state machine would have begun.
        setMyPlayerId(1, 1);
        // The player table outlives the test, so TearDown sets these flags back to zero.
        getPlayer(1)->flags |= PF_EVER_LOGGED_IN;
    }
    void TearDown() override
    {
        // Comes before the base tear-down so that no request for a battle stays behind for the
        // next test.
        clearStateRequest();
        MissionFixture::TearDown();
        getPlayer(1)->flags = 0;
    }
    /// The state machine takes the battle the mission asked for.
    static void clearStateRequest()
    {
        // The request owns its client array. Setting the pointer to null afterwards makes a second
        // call harmless, and the tests do call this repeatedly.
        delete[] nextState.clientList;
        nextState.clientList = nullptr;
        nextState.state = S_INVALID;
        hostingBattle = 0;
    }
    /// Launches the mission and runs it to its running stage, the lessons seeing a fake.
    TutorialMission* begin(const std::string& file, bool demo = false)
    {
        writeMission("Lesson", "missionType = \"Tutorial\"\n" + file);
        Guide::startMission("Lesson");
        // As the command StartDemo begins a demo.
        Guide::setDemo(demo ? 1 : 0);
        // Null when the guide holds no tutorial mission, which the tests check before going on.
        auto* m = dynamic_cast<TutorialMission*>(Guide::mission());
        if (!m)
            return nullptr;
        auto fake = std::make_unique<FakeWorld>();
        // The mission owns the fake after the move. This raw pointer is good only while that
        // mission lives, so it must not be used after a restart or an end.
        world = fake.get();
        m->setLessonWorld(std::move(fake));
        // The mission climbs to its running stage over a few updates. No state machine runs here,
        // so the battle it asks for is dropped after each one, and three rounds bound the loop if
        // it gets stuck.
        for (int i = 0; i < 3 && m->stage < 4; ++i)
        {
            updateGuide();
            clearStateRequest();
        }
        EXPECT_EQ(m->stage, 4);
        EXPECT_TRUE(m->started);
        return m;
    }
    /// Frames of a tenth of a second until the tell box shows, at most limit of them;
    /// answers the frames run.
    static int framesUntilTell(int limit)
    {
        // Looks after each frame, so a tell that is already open answers 1, and -1 means none came
        // within the limit.
        for (int n = 1; n <= limit; ++n)
        {
            guideFrame(0.1);
            if (!shownTell().empty())
                return n;
        }
        return -1;
    }

    FakeWorld* world = nullptr;
};

TEST_F(TutorialMissionTest, AStepTellWaitsForQuietFramesPausesAndTheStepMovesOnOnlyOnceRead)
{
    TutorialMission* m = begin("tutorialNumber = 1\nA. = \"Первый шаг\"\nB. = \"Второй шаг\"\n");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(isTutorialAt(1, 'A'));
    EXPECT_TRUE(inTutorial);
    // The frame of the set-up is the first quiet one.
    EXPECT_EQ(framesUntilTell(20), TUTORIAL_COUNTDOWN - 1);
    EXPECT_EQ(shownTell(), "Первый шаг");
    EXPECT_TRUE(isPaused());

    // The trigger arrives while the player reads: the step stays.
    world->builtGenus[gBRIDGE] = 1;
    for (int i = 0; i < 5; ++i)
        guideFrame(0.1);
    EXPECT_TRUE(isTutorialAt(1, 'A'));
    closeTells();
    // Closing the tell does not resume the game at once. One frame short of the limit it is still
    // paused, and the next frame lets it go.
    for (int i = 0; i < TUTORIAL_RESUME_FRAMES - 1; ++i)
        guideFrame(0.1);
    EXPECT_TRUE(isPaused());
    guideFrame(0.1);
    EXPECT_FALSE(isPaused());
    // The step moves on in the frame after the pause has ended.
    guideFrame(0.1);
    EXPECT_TRUE(isTutorialAt(1, 'B'));

    // The next tell comes after the step delay and ten quiet frames again.
    const double moved = gameTime();
    const int frames = framesUntilTell(40);
    // The step delay takes four or five frames of a tenth of a second on top of the countdown. The
    // range of one frame absorbs rounding in the summed clock.
    EXPECT_GE(frames, TUTORIAL_COUNTDOWN + 4);
    EXPECT_LE(frames, TUTORIAL_COUNTDOWN + 5);
    // Ten quiet frames of a tenth span 0.9 seconds from the first to the last, which is added to
    // the step delay.
    EXPECT_GE(gameTime() - moved, TUTORIAL_STEP_DELAY + 0.9);
    EXPECT_EQ(shownTell(), "Второй шаг");

    // A review shows the step's tell again.
    closeTells();
    Guide::handleCommand(command(cmdMissionReview));
    EXPECT_EQ(shownTell(), "Второй шаг");
    closeTells();
}

TEST_F(TutorialMissionTest, TheFirstStepTakesPiecePicksAndCommandsMoveTheStep)
{
    TutorialMission* m = begin("tutorialNumber = 1\nA. = \"Шаг\"\n");
    ASSERT_NE(m, nullptr);
    // The first tell has to be shown and read before a step can move, so the test gets that and
    // the resume frames out of the way.
    framesUntilTell(20);
    closeTells();
    for (int i = 0; i < TUTORIAL_RESUME_FRAMES; ++i)
        guideFrame(0.1);
    // The answer 1 says the mission took the command, 0 that it left it to others. The fort view
    // is also the near miss for step A, so the step stays.
    EXPECT_EQ(Guide::handleCommand(command(cmdCanonGumpSelected)), 1);
    EXPECT_EQ(Guide::handleCommand(command(cmdViewFort)), 0);
    EXPECT_TRUE(isTutorialAt(1, 'A'));
    // This command moves the step without its trigger, but only once the step's tell has been
    // shown.
    Guide::handleCommand(command(cmdMissionNextStage));
    EXPECT_TRUE(isTutorialAt(1, 'B'));
    // The next step's tell has not been shown: no second advance.
    Guide::handleCommand(command(cmdMissionNextStage));
    EXPECT_TRUE(isTutorialAt(1, 'B'));
}

TEST_F(TutorialMissionTest, TimedTellsComeAtTheirSecondsAfterTheSetUpAndNotOverADialog)
{
    // Lesson number 0 has no steps, so only the tells at 30 and 45 seconds can come up.
    TutorialMission* m = begin("tutorialNumber = 0\n[@30]\n@30 = \"Полминуты\"\n[@45]\n@45 = \"Ещё немного\"\n");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::string(m->get("tellAtList")), "@30;@45");
    const double start = m->startTime;
    // The scripted mission has no step tells: the countdown runs out with nothing shown.
    for (int i = 0; i < 15; ++i)
        guideFrame(0.1);
    EXPECT_EQ(shownTell(), "");
    // Up to 40 seconds of frames, enough to pass the first mark at 30.
    EXPECT_GT(framesUntilTell(400), 0);
    EXPECT_EQ(shownTell(), "Полминуты");
    EXPECT_GT(gameTime() - start, 30.0);
    // The tell may come one frame after its second, and half a frame more is left for rounding.
    EXPECT_LT(gameTime() - start, 30.15);
    // The second one waits while the first is open.
    while (gameTime() - start < 50)
        guideFrame(0.1);
    EXPECT_EQ(shownTell(), "Полминуты");
    closeTells();
    // The overdue tell comes with the first frame after closing, not at a later mark.
    guideFrame(0.1);
    EXPECT_EQ(shownTell(), "Ещё немного");
    closeTells();
    EXPECT_FALSE(m->hasTimedTell);
}

TEST_F(TutorialMissionTest, ADemoShowsItsTellMovesNoStepAndRestartsItself)
{
    TutorialMission* m = begin("tutorialNumber = 1\ndemoRestartTimer = 60\nDemo = \"Смотрите\"\nA. = \"Шаг\"\n", true);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(framesUntilTell(20), TUTORIAL_COUNTDOWN - 1);
    EXPECT_EQ(shownTell(), "Смотрите");
    closeTells();
    // Far more bridges than step A needs, so only the demo can be what holds the step.
    world->builtGenus[gBRIDGE] = 50;
    // 58 seconds of frames. With the frames spent before the tell this stays just short of the
    // restart at 60.
    for (int i = 0; i < 580; ++i)
        guideFrame(0.1);
    EXPECT_EQ(Guide::mission(), m);
    EXPECT_TRUE(isTutorialAt(1, 'A'));
    // Remembers how much was traced, so the search below finds only a line written after this
    // point.
    const std::string before = traced();
    // Three more seconds carry the clock past the restart mark. The new mission asks for its own
    // battle, so the request is dropped in every frame.
    for (int i = 0; i < 30; ++i)
    {
        guideFrame(0.1);
        clearStateRequest();
    }
    EXPECT_NE(traced().find("The demo Lesson starts again.", before.size()), std::string::npos);
    // The new one (its object may well sit where the old one did) is a demo again.
    auto* again = dynamic_cast<TutorialMission*>(Guide::mission());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->demo);
    // The restart happened within the last thirty frames, which is three seconds. The half second
    // more is leeway. The fake went with the old mission, so world may not be used any more.
    EXPECT_LT(again->startTime, gameTime());
    EXPECT_GT(again->startTime, gameTime() - 3.5);
}

TEST_F(TutorialMissionTest, EventTellsComeOnceEachWhenNoDialogIsOpenAndOnlyForWhatStood)
{
    TutorialMission* m = begin("tutorialNumber = 0\nai2PriestCaptured = \"Жрец схвачен\"\n"
                               "ai2TempleDead = \"Храм пал\"\nai3PriestDead = \"Жрец погиб\"\n"
                               "BadTeamDead = \"Враги повержены\"\nFailed = \"Провал\"\nUnrelated = \"Окно\"\n");
    ASSERT_NE(m, nullptr);
    // The local side has a standing priest and the rival a priest and a temple. Every later event
    // is made by changing these facts between frames.
    PlayerFacts me, rival, bystander;
    me.takesPart = me.priestStands = me.alliedWithLocal = me.priestOnLocalIsland = true;
    rival.takesPart = rival.priestStands = rival.templeStands = true;
    // Player 3 has neither a priest nor a temple from the start.
    bystander.takesPart = bystander.priestDead = bystander.templeHalfDead = true;
    world->players = {{1, me}, {2, rival}, {3, bystander}};
    // Two seconds, long enough for the set-up countdown to run out before the first event.
    for (int i = 0; i < 20; ++i)
        guideFrame(0.1);
    EXPECT_EQ(shownTell(), "") << "nothing happened yet; what never stood did not fall";

    // A carrier holds the captured priest: it stands no more, but it lives.
    world->players[2].priestCaptured = true;
    world->players[2].priestStands = false;
    guideFrame(0.1);
    EXPECT_EQ(shownTell(), "Жрец схвачен");
    EXPECT_TRUE(isPaused());
    closeTells();
    for (int i = 0; i < 10; ++i)
        guideFrame(0.1);
    EXPECT_EQ(shownTell(), "") << "each event once";

    // While a dialog is open the events wait, also on the runs of command events.
    m->showTell("Unrelated");
    // The temple falls while an unrelated tell is open. The command below makes the mission look
    // at events again and must leave that tell alone, and the frame after closing brings the
    // waiting one.
    world->players[2].templeStands = false;
    world->players[2].templeHalfDead = true;
    Guide::handleCommand(command(cmdViewFort));
    EXPECT_EQ(shownTell(), "Окно");
    closeTells();
    guideFrame(0.1);
    EXPECT_EQ(shownTell(), "Храм пал");
    closeTells();

    world->players[2].priestCaptured = false;
    // Player 3 was down from the start, so with the rival's priest dead no opponent is left and
    // the team's defeat is told.
    world->players[2].priestDead = true;
    guideFrame(0.1);
    EXPECT_EQ(shownTell(), "Враги повержены");
    closeTells();
    // The local player's priest falls last, which is the mission's failure. The tell for player
    // 3's priest never came, because that priest never stood.
    world->players[1].priestStands = false;
    world->players[1].priestDead = true;
    guideFrame(0.1);
    EXPECT_EQ(shownTell(), "Провал");
    closeTells();
}

TEST_F(TutorialMissionTest, EndingTheMissionUnderItsTellLetsTheGameAndGunsGo)
{
    TutorialMission* m = begin("tutorialNumber = 2\nA. = \"Шаг\"\n");
    ASSERT_NE(m, nullptr);
    framesUntilTell(20);
    // The game must really be paused here, or finding it running after the end would prove
    // nothing.
    ASSERT_TRUE(isPaused());
    // Ends the mission while its tell is still open, so no closing of the tell can lift the pause
    // in its place.
    Guide::handleCommand(command(cmdMissionEnd));
    EXPECT_EQ(Guide::mission(), nullptr);
    EXPECT_FALSE(isPaused());
    EXPECT_FALSE(inTutorial);
    EXPECT_FALSE(isTutorialAt(2, 'A'));
    // The tell box outlives the mission, so it is closed here by hand.
    closeTells();
}

} // namespace
