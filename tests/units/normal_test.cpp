/// @file The normal mission on the fake clock: criteria judged every frame, the deadline,
/// the success delay and what cancels or postpones it, and the preparing and rule stages.
#include "mission_fixture.h"

#include "net/Player.h"
#include "pieces/deck.h"
#include "pieces/money.h"
#include "ui/fortSpec.h"
#include "units/normal.h"
#include "world/DamageableMoney.h"
#include "world/RiftType.h"

#include <functional>
#include <map>
#include <string>

using namespace missiontest;

namespace
{

// Drives normal missions through the guide while the tests decide when time passes and the world
// changes. The usual path is begin(), which writes a mission file and brings it to stage 4, then
// runUntilResult(), which steps the clock, applies the due changes and reads the result from the
// tell box. Type counts, deck, money and allowances are global, so they are cleared around the
// tests and between table cases. A derived fixture adds fort mode, for missions that must enter
// their fort before they can go on.
class NormalTest : public MissionFixture
{
protected:
    void SetUp() override
    {
        // The base loads the type table, so it has to run before the type numbers are looked up.
        MissionFixture::SetUp();
        clearTypeCounts();
        archer = findTypeNum("sunArcher");
        cannon = findTypeNum("sunCannon");
        ASSERT_GT(archer, 0);
        ASSERT_GT(cannon, 0);
    }
    void TearDown() override
    {
        clearTypeCounts();
        getMyDeck()->clear();
        MissionFixture::TearDown();
    }

    /// Starts the mission, lets the player close its objective and runs the frame that
    /// prepares it, sets its rules and judges it once; the clock of that frame is 0.
    NormalMission* begin(const std::string& file)
    {
        writeMission("Test", "missionType = \"Normal\"\nObjective = \"Цель\"\nSuccess = \"Победа\"\n"
                             "Failure = \"Поражение\"\n" + file);
        Guide::startMission("Test");
        // The first pass opens the objective, and the guide holds a mission while a dialog is
        // open. Once the box is closed, the second pass runs through the remaining stages up to 4.
        updateGuide();
        EXPECT_EQ(shownTell(), "Цель");
        closeTells();
        updateGuide();
        // No frame is advanced between the two passes, so this is the very time from which the
        // mission measures its deadline and delay.
        start = gameTime();
        auto* m = dynamic_cast<NormalMission*>(Guide::mission());
        // A fatal assertion cannot be used in a function that returns a value, so a null pointer
        // goes back to the caller, which has to check it before use.
        EXPECT_NE(m, nullptr);
        if (m)
            EXPECT_EQ(m->stage, 4);
        return m;
    }

    struct Outcome
    {
        std::string tell; ///< "Победа" or "Поражение"; "" when none came
        double at = 0;    ///< seconds after the start
    };

    /// Frames of a tenth of a second until the result is shown, doing each action once
    /// its time has come.
    Outcome runUntilResult(std::map<double, std::function<void()>> actions, double limit = 1000)
    {
        // Counting starts at 1 because begin() has already judged the mission at time 0. The
        // default limit of 1000 seconds makes 10000 frames.
        for (int frameNo = 1; frameNo <= int(limit * 10); ++frameNo)
        {
            advance(0.1);
            const double t = gameTime() - start;
            // The map is sorted by time, so due actions are taken from its front in order. The
            // small margin absorbs the rounding of added tenths: without it, an action for 10
            // could miss a clock at 9.9999999 and come a frame late.
            while (!actions.empty() && actions.begin()->first <= t + 1e-6)
            {
                actions.begin()->second();
                actions.erase(actions.begin());
            }
            // The guide runs after the actions, so a change is judged in the frame in which it
            // happens.
            updateGuide();
            // Other boxes may be open, such as the one a "dialog" event shows, so just the two
            // result texts end the loop.
            const std::string shown = shownTell();
            if (shown == "Победа" || shown == "Поражение")
                return {shown, t};
        }
        // Time ran out; the empty tell matches neither result text, so a caller comparing with one
        // of them fails.
        return {};
    }

    double start = 0;
    int archer = 0, cannon = 0;
};

struct TimingCase
{
    const char* what;
    const char* file;
    /// What happens when: "+archer", "-archer", "+money", "dialog", "close".
    std::vector<std::pair<double, std::string>> events;
    const char* result;
    // In seconds after the start, like the event times.
    double at;
};

TEST_F(NormalTest, CriteriaAreJudgedOnTheGameClock)
{
    // The expected times are the moment the criteria are met plus the delay, 2.5 s where the file
    // gives none. In the third case 100 + 4 would be 104, but the archer is lost at 102, so the
    // count starts again at 200 and ends at 204. With the dialog, 12.5 passes while the box is
    // open, and the full delay runs again from its closing: 20 + 2.5 = 22.5. The money case
    // reaches 1500 + 600 = 2100 at 50, above the 2000 asked for.
    const TimingCase cases[] = {
        {"an unmet criterion fails at the deadline", "deadline = 600\nbuildCriteria = \"sunArcher\"\n", {},
         "Поражение", 600},
        {"met before the deadline, success follows after the delay",
         "deadline = 600\nbuildCriteria = \"sunArcher\"\nsuccessDelay = 2.5\n", {{590, "+archer"}}, "Победа", 592.5},
        {"lost again before the delay ends, the success waits for the next time",
         "deadline = 600\nbuildCriteria = \"sunArcher\"\nsuccessDelay = 4\n",
         {{100, "+archer"}, {102, "-archer"}, {200, "+archer"}}, "Победа", 204},
        {"without criteria or delay, success after 2.5 s", "", {}, "Победа", 2.5},
        {"a dialog pushes the success back until it closes", "buildCriteria = \"sunArcher\"\n",
         {{10, "+archer"}, {11, "dialog"}, {20, "close"}}, "Победа", 22.5},
        {"the money criterion counts the start money and what comes in",
         "initialMoney = 1500\nmoneyCriteria = 2000\nsuccessDelay = 1\n", {{50, "+money"}}, "Победа", 51},
        {"a failure wins over a pending success", "deadline = 5\nsuccessDelay = 10\n", {}, "Поражение", 5},
        {"research needs every listed type in the deck",
         "researchCriteria = \"sunArcher;sunCannon\"\nsuccessDelay = 1\n", {{5, "+deck archer"}, {8, "+deck cannon"}},
         "Победа", 9},
        {"every listed type is needed", "buildCriteria = \"sunArcher; sunCannon\"\ndeadline = 30\n",
         {{10, "+archer"}}, "Поражение", 30},
    };
    for (const TimingCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Counts, deck and money left by the previous case could meet this one's criteria at time
        // 0, so they are emptied before the mission starts.
        clearTypeCounts();
        getMyDeck()->clear();
        setMoney(0);
        ASSERT_NE(begin(c.file), nullptr);
        std::map<double, std::function<void()>> actions;
        // The time is the map key, so two events of one case must not share it: the later would
        // replace the earlier. The text is copied under its own name because C++17 does not let a
        // lambda capture a structured binding directly.
        for (const auto& [at, what] : c.events)
            actions[at] = [this, what = what] {
                if (what == "+archer")
                    incBuiltTypeCount(archer);
                else if (what == "-archer")
                    decBuiltTypeCount(archer);
                else if (what == "+deck archer")
                    getMyDeck()->addType(archer, 1);
                else if (what == "+deck cannon")
                    getMyDeck()->addType(cannon, 1);
                else if (what == "+money")
                    addMoney(600);
                else if (what == "dialog")
                    ::showTell("ABORT");
                else if (what == "close")
                    closeTells();
            };
        const Outcome o = runUntilResult(actions);
        EXPECT_EQ(o.tell, c.result);
        // The tolerance is one frame of 0.1 s and a little for rounding, as a result can be seen
        // only at a frame.
        EXPECT_NEAR(o.at, c.at, 0.11);
        // The result ends the mission on the next frame.
        closeTells();
        // The result box has to be closed first, or the guide would keep the finished mission
        // waiting.
        updateGuide();
        EXPECT_EQ(Guide::mission(), nullptr);
    }
}

TEST_F(NormalTest, TheResultFlagsSayHowItEnded)
{
    NormalMission* m = begin("deadline = 1\n");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(runUntilResult({}).tell, "Поражение");
    // Masked to the two result bits, so that other flags do not matter. A failure is FINISHED
    // without SUCCESS.
    EXPECT_EQ(m->flags & (Mission::FINISHED | Mission::SUCCESS), Mission::FINISHED);
    closeTells();
    // The finished mission is still held by the guide, and starting the next one deletes it, so
    // the old pointer must be replaced before it is used again.
    m = begin("");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(runUntilResult({}).tell, "Победа");
    EXPECT_EQ(m->flags & (Mission::FINISHED | Mission::SUCCESS), Mission::FINISHED | Mission::SUCCESS);
}

TEST_F(NormalTest, PreparingPostsTheRunCommandsInOrder)
{
    // The numbering ends at its first gap: with no Run2, Run3 is not posted, and two events are
    // expected instead of three.
    begin("Run0 = \"DoNothing#7\"\nRun1 = \"ViewHome#0\"\nRun3 = \"DoNothing#9\"\n");
    std::vector<std::pair<int, int>> posted;
    while (pendingInputEvents() > 0)
    {
        const InputEvent e = getNextEvent(false);
        // The number after "#" arrives as y, so "DoNothing#7" becomes {cmdDoNothing, 7}. Draining
        // the queue here also leaves the ring empty for the second half of the test.
        posted.emplace_back(e.code, e.y);
    }
    EXPECT_EQ(posted, (std::vector<std::pair<int, int>>{{cmdDoNothing, 7}, {cmdViewHome, 0}}));

    // More than the ring holds: what is lost is said.
    std::string many;
    for (int n = 0; n < INPUT_RING_SIZE + 5; ++n)
        many += "Run" + std::to_string(n) + " = \"DoNothing#" + std::to_string(n) + "\"\n";
    begin(many);
    // The ring takes one event fewer than its size, so of the size + 5 commands the last six are
    // lost.
    EXPECT_EQ(pendingInputEvents(), INPUT_RING_SIZE - 1);
    EXPECT_NE(traced().find("cannot post Run44"), std::string::npos);
    clearInputEvents();
}

TEST_F(NormalTest, RulesHoldWhileTheMissionRunsAndAreLiftedAfter)
{
    setMyPlayerId(1, 1);
    NormalMission* m = begin("tech = \"deny;all;allow;sunArcher;noSuchType\"\ndenySalvage = 1\ndenyAscend = 1\n"
                             "initialMoney = 1234\nsaveFort = \"MissionFort\"\n"
                             "buildCriteria = \"sunArcher;noSuchType\"\n");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(isTypeAllowed(archer), 1);
    EXPECT_EQ(isTypeAllowed(cannon), 0);
    EXPECT_EQ(denySalvage, 1);
    EXPECT_EQ(denyAscend, 1);
    EXPECT_FLOAT_EQ(getMoney(), 1234.0f);
    EXPECT_STREQ(curFortName(), "MissionFort");
    // The unknown name in the build list adds no criterion and, like the one in the technology
    // list, makes no report.
    EXPECT_EQ(m->criterionCount(), 1);
    EXPECT_FLOAT_EQ(m->successDelay, DEFAULT_SUCCESS_DELAY);
    EXPECT_EQ(reports(), 0);

    // Stopping puts the mission at stage 5 at once. With its criterion unmet, the next pass shows
    // the failure, and the pass after the box is closed deletes the mission, which lifts the
    // technology list and both deny flags.
    m->stop();
    EXPECT_EQ(m->stage, 5);
    updateGuide();
    EXPECT_EQ(shownTell(), "Поражение");
    closeTells();
    updateGuide();
    EXPECT_EQ(Guide::mission(), nullptr);
    EXPECT_EQ(isTypeAllowed(cannon), 1);
    EXPECT_EQ(denySalvage, 0);
    EXPECT_EQ(denyAscend, 0);
}

TEST_F(NormalTest, AReviewShowsTheObjectiveWithoutMovingOn)
{
    // An unmet criterion without a deadline holds the mission at stage 4, so a change of stage or
    // flags below could come only from the review.
    NormalMission* m = begin("buildCriteria = \"sunArcher\"\n");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Guide::handleCommand(InputEvent{cmdMissionReview, 0, 0}), 1);
    EXPECT_EQ(shownTell(), "Цель");
    closeTells();
    updateGuide();
    EXPECT_EQ(m->stage, 4);
    EXPECT_EQ(m->flags, 0);
}

TEST_F(NormalTest, ACriterionTableHoldsTwenty)
{
    // Made directly, without a file or the guide, since the test needs nothing but the criterion
    // table.
    NormalMission m;
    for (int i = 0; i < MAX_CRITERIA; ++i)
        m.addCriterion(makeMoneyCriterion(1));
    EXPECT_EQ(reports(), 0);
    // One more than the table holds is refused with a report, and the count stays at the limit.
    m.addCriterion(makeMoneyCriterion(1));
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(m.criterionCount(), MAX_CRITERIA);
}

} // namespace

namespace
{

/// The shipped mission, read from the generated data set, on a fort of the test's own.
TEST_F(NormalTest, TheShippedMissionRunsOnThePlayersFort)
{
    // Clearing drops the fixture's patterns too, so both are given again: missions now come from
    // the data set, forts still from the test's folder. The tell texts are forgotten because they
    // belong to the mission folder.
    theConfiguration.clear();
    theConfiguration.append(("missionSpec = \"" + (buildDir() / "d" / "missions").string() + "/{local.1}.cfg\"").c_str());
    theConfiguration.append(("fortSpec = \"" + (root / "forts").string() + "/{local.1}.fort\"").c_str());
    theConfiguration.append("newFort = \"Home\"");
    forgetTellTexts();
    EXPECT_EQ(launchMission("FirstStorm"), nullptr) << "no fort yet";
    closeTells();
    writeFort("Home");
    Guide::startMission("FirstStorm");
    auto* m = dynamic_cast<NormalMission*>(Guide::mission());
    ASSERT_NE(m, nullptr);
    updateGuide();
    EXPECT_NE(shownTell().find("Первая буря"), std::string::npos);
    closeTells();
    updateGuide();
    EXPECT_EQ(m->stage, 4);
    EXPECT_EQ(m->criterionCount(), 3);
    EXPECT_FLOAT_EQ(getMoney(), 3000.0f);
    EXPECT_EQ(isTypeAllowed(archer), 1);
    EXPECT_EQ(isTypeAllowed(findTypeNum("thunderCannon")), 0);
    EXPECT_EQ(reports(), 0);
    // Commands posted while preparing must not be left in the queue for the next test.
    clearInputEvents();
}

} // namespace

namespace
{

/// A normal mission begun outside a battle plays its battle on its fort: from the start
/// screen (no fort current) or the fort screen (its fort current) its first stage enters
/// that fort, which starts the mission's battle, and the mission waits meanwhile.
class NormalOnFortTest : public NormalTest
{
protected:
    // The newFort value is what "{newFort}" in the mission text expands to, so the mission's fort
    // is Home. Fort mode is on and battle mode off, the situation in which the first stage has to
    // enter the fort.
    void SetUp() override
    {
        NormalTest::SetUp();
        theConfiguration.append("newFort = \"Home\"");
        inFortMode = 1;
        setMyPlayerId(1, 1);
        clearInputEvents();
    }
    void TearDown() override
    {
        inFortMode = 0;
        // A state change left pending would make the guide hold the next test's mission, and a
        // fort name left behind would change which fort counts as current.
        nextState = StateRecord{};
        setCurFort("");
        setPendingFortName("");
        clearInputEvents();
        NormalTest::TearDown();
    }
    static const std::string mission;
};

const std::string NormalOnFortTest::mission = "missionType = \"Normal\"\nloadFort = \"{newFort}\"\n"
                                              "Objective = \"Цель\"\n";

TEST_F(NormalOnFortTest, ItsFirstStageEntersItsFortAndTheMissionWaitsForTheBattle)
{
    for (const char* current : {"", "Home"})
    {
        SCOPED_TRACE(std::string("current fort \"") + current + "\"");
        writeMissionFile("Storm", mission);
        writeFort("Home");
        setCurFort(current);
        Guide::startMission("Storm");
        updateGuide();
        closeTells();
        // This pass reaches stage 1, which asks for the fort and goes no further. The pass after
        // it finds the state change pending and leaves the mission where it is.
        updateGuide();
        ASSERT_NE(Guide::mission(), nullptr);
        EXPECT_EQ(Guide::mission()->stage, 1) << "the mission waits while the fort is entered";
        updateGuide();
        EXPECT_EQ(Guide::mission()->stage, 1);
        EXPECT_EQ(nextState.state, S_FORT_META_INIT);
        EXPECT_STREQ(curFortName(), "Home");
        EXPECT_STREQ(pendingFortName(), "Home") << "the same fort: entering it keeps the mission";
        Guide::stopMission();
        closeTells();
        // The request has to be withdrawn, or the second round's mission would wait from its first
        // pass.
        nextState = StateRecord{};
    }
    // With a battle already on, stage 1 has no fort to enter, so the same two passes carry the
    // mission on to stage 4.
    inBattleMode = 1;
    Guide::startMission("Storm");
    updateGuide();
    closeTells();
    updateGuide();
    inBattleMode = 0;
    EXPECT_EQ(nextState.state, S_INVALID) << "in its battle the mission goes on";
    EXPECT_EQ(Guide::mission()->stage, 4);
    closeTells();
}

TEST_F(NormalOnFortTest, OnThePlayersFortBeforeItsFirstVisitTheFortIsMadeFirst)
{
    writeMissionFile("Storm", mission);
    // Home is the player's fort and has no file yet. Instead of refusing, the launcher asks for
    // the fort to be entered and remembers the mission, so the null result comes without a tell.
    EXPECT_EQ(launchMission("Storm"), nullptr);
    EXPECT_EQ(shownTell(), "") << "no tell that the mission is missing";
    EXPECT_EQ(nextState.state, S_FORT_META_INIT);
    EXPECT_STREQ(pendingFortName(), "Home");
    // Once the fort has been entered (and so made), the mission begins, once.
    EXPECT_TRUE(beginMissionAtStart());
    const InputEvent begin = getNextEvent(false);
    // The code can carry modifier bits, which are masked off before comparing. The mission's name
    // travels as a text handle in y.
    EXPECT_EQ(begin.code & EVENT_WITHOUT_MODIFIERS, cmdMissionBegin);
    EXPECT_STREQ(commandText(begin.y), "Storm");
    // The first call took the waiting mission, so a second finds none and cannot begin it twice.
    EXPECT_FALSE(beginMissionAtStart());

    // Leaving to the start screen first forgets the waiting mission.
    nextState = StateRecord{};
    EXPECT_EQ(launchMission("Storm"), nullptr);
    // No mission is running here, yet stopping still drops the remembered name.
    Guide::stopMission();
    EXPECT_FALSE(beginMissionAtStart());

    // With another fort open the mission is missing, as any mission without its fort.
    nextState = StateRecord{};
    // Now the current fort is not the mission's, so a missing Home is an ordinary refusal: a tell
    // with the mission's name and no state change.
    setCurFort("Other");
    EXPECT_EQ(launchMission("Storm"), nullptr);
    EXPECT_NE(shownTell().find("Storm"), std::string::npos);
    EXPECT_EQ(nextState.state, S_INVALID);
    closeTells();
}

} // namespace
