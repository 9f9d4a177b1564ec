/// @file The drop scan on a small board: the best worth found over the whole area, the
/// cap of 30 equal choices, spots worth nothing left out, the worth rules of a target,
/// and the dry-spot list.
#include "ai_board.h"

#include "support/trace_capture.h"
#include "world/CanonDecoder.h"

#include <set>
#include <utility>
#include <vector>

namespace
{

using namespace aitest;

// These tests put targets on a small board, run the brain's drop scan over many turns and check
// which spots it keeps. The scan moves a cursor over the area and collects the spots that share
// the best worth, with the target of each in a parallel array. The worth comes from targetWorth,
// which also weighs hatred, focus and ownership. Most scans here need enemyPlayerId and
// factoriesComplete set first, because without standing factories the brain's own ground offers no
// spot. The remaining tests cover the order of technologies and rotations, the reaction to
// attacks, the dry-spot list and the search beside a line.
TEST_F(AiBoardTest, TheScanKeepsOnlyTheSpotsOfTheBestWorthOverTheWholeArea)
{
    Ai& brain = makeBrain();
    brain.enemyPlayerId = ENEMY;
    brain.factoriesComplete = 1;
    // The strong target is nearer the north of the brain's shore, the weak one the south.
    const int strong = target(tStrong, 44.0f, 21.0f)->getSid();
    const int weak = target(tWeak, 44.0f, 28.0f)->getSid();
    // The two targets differ only in the first part of the sum: 12 + 10 = 22 for the strong one
    // and 2 + 10 = 12 for the weak one.
    EXPECT_EQ(brain.targetWorth(strong, tArcher), 22) << "hit points a second plus 10";
    EXPECT_EQ(brain.targetWorth(weak, tArcher), 12);

    const int turns = scanToTheEnd(brain, tArcher);
    EXPECT_GE(turns, 56) << "the area is spread over many turns";
    EXPECT_EQ(brain.bestWorth, 22);
    ASSERT_GT(brain.totalChoices, 0);
    // choices and choiceTargets share an index: entry i of the second is the target that made spot
    // i worth taking. The weak target must not appear, as its 12 is below the best worth.
    for (int i = 0; i < brain.totalChoices; ++i)
    {
        const BoardCoord& c = brain.choices[i];
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(brain.choiceTargets[i], strong);
        EXPECT_TRUE(getType(tArcher)->checkPlacement(0, c.x, c.y, 0, ME, 1)) << "every choice is legal";
        EXPECT_GE(c.x, float(MY_X0));
        EXPECT_LE(c.x, float(MY_X1)) << "on the brain's own ground";
    }
    EXPECT_EQ(brain.scanX, AI_AREA_MIN);
    EXPECT_EQ(brain.scanY, AI_AREA_MIN) << "the cursor is back at the start";
}

TEST_F(AiBoardTest, EqualSpotsAreCappedAtThirtyAndAFurtherOneReplacesOne)
{
    Ai& brain = makeBrain();
    brain.enemyPlayerId = ENEMY;
    brain.factoriesComplete = 1;
    // The range makes far more than thirty spots worth the same 22, so the cap is really reached.
    getType(tArcher)->range = 30.0f; // every spot of the island reaches the target
    target(tStrong, 44.0f, 24.0f);
    scanToTheEnd(brain, tArcher);
    EXPECT_EQ(brain.bestWorth, 22);
    EXPECT_EQ(brain.totalChoices, AI_MAX_CHOICES);
    // The count alone would not reveal a spot entered twice; a set of the coordinates does.
    std::set<std::pair<float, float>> distinct;
    for (int i = 0; i < brain.totalChoices; ++i)
        distinct.insert({brain.choices[i].x, brain.choices[i].y});
    EXPECT_EQ(distinct.size(), size_t(AI_MAX_CHOICES)) << "no spot twice";

    // A better spot replaces them all; an equal one then joins.
    brain.offerChoice(30.0f, 25.0f, 40, 0);
    // 40 beats the 22 of the thirty spots held, so the list is emptied before the new spot goes
    // in. The next offer of 40 is only equal and is added to it.
    EXPECT_EQ(brain.totalChoices, 1);
    EXPECT_EQ(brain.bestWorth, 40);
    brain.offerChoice(31.0f, 25.0f, 40, 0);
    EXPECT_EQ(brain.totalChoices, 2);
}

TEST_F(AiBoardTest, SpotsWorthNothingAreNeverChosenAndWithoutGroundNoCandidate)
{
    Ai& brain = makeBrain();
    brain.enemyPlayerId = ENEMY;
    brain.factoriesComplete = 1;
    scanToTheEnd(brain, tArcher);
    EXPECT_EQ(brain.totalChoices, 0) << "no target: worth 0 equals bestWorth 0 and is not taken";
    EXPECT_EQ(brain.bestWorth, 0);

    target(tStrong, 44.0f, 24.0f);
    // The target is now worth 22, so the empty result can only come from the factories that do not
    // stand yet.
    brain.factoriesComplete = 0;
    scanToTheEnd(brain, tArcher);
    EXPECT_EQ(brain.totalChoices, 0) << "before its factories stand, its own ground gives no spot";
}

// The parts add up on a base of 22: hated gives 100 more, hated more another 100, and the focus
// target 50 more while it has at least half its hit points. At 50 of 100 the worth is 72, at 49 it
// is 22 again.
TEST_F(AiBoardTest, TheWorthOfATargetByWhatItIsAndHowTheBrainFeelsAboutIt)
{
    Ai& brain = makeBrain();
    brain.enemyPlayerId = ENEMY;
    MainSquid* strong = target(tStrong, 44.0f, 21.0f);
    MainSquid* friendly = target(tStrong, 45.0f, 21.0f);
    // Player 3 is not the brain's enemy, so the same type of target is worth 22 / 2 = 11.
    friendly->setOwner(3);
    const int sid = strong->getSid();
    struct Case
    {
        const char* what;
        bool hated, hatedMore, focus;
        int hitPoints;
        int worth;
    } cases[] = {
        {"plain", false, false, false, 100, 22},
        {"hated", true, false, false, 100, 122},
        {"hated more too", true, true, false, 100, 222},
        {"the focus target at full strength", false, false, true, 100, 72},
        {"the focus target at half its hit points", false, false, true, 50, 72},
        {"the focus target below half", false, false, true, 49, 22},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // One brain serves all the cases, so hatred from the case before has to be cleared or its
        // 100 would be counted again.
        brain.hatedAttackers.clear();
        brain.hatedMore.clear();
        if (c.hated)
            brain.hatedAttackers.add(sid);
        if (c.hatedMore)
            brain.hatedMore.add(sid);
        brain.focusTarget = c.focus ? sid : 0;
        strong->setHitPoints(c.hitPoints);
        EXPECT_EQ(brain.targetWorth(sid, tArcher), c.worth);
    }
    EXPECT_EQ(brain.targetWorth(friendly->getSid(), tArcher), 11) << "half for a player who is not the enemy";
    friendly->setOwner(0);
    EXPECT_EQ(brain.targetWorth(friendly->getSid(), tArcher), 0) << "nothing for a squid of no player, a geyser";
    EXPECT_EQ(brain.targetWorth(0, tArcher), 0);
    strong->destroySquid(0);
    // The sid is still the brain's focus target from the last case, yet the bonus does not apply
    // once the squid is gone.
    EXPECT_EQ(brain.targetWorth(sid, tArcher), 0) << "a target that is gone";
}

TEST_F(AiBoardTest, ATurningGunIsTriedAtEveryRotationBeforeTheNextTechnology)
{
    AiSettings s;
    // With this ability off, earlier drops cannot influence the choice and only the cycle through
    // the technologies is seen.
    s.setAbility(AI_ABILITY_NAMES[abREPEAT_SUCCESSFUL_DROPS], 0);
    Ai& brain = makeBrain(s);
    getSquid(getPlayerSid(ME))->addContainedType(tWeak, 0, CFF_TELEPORT, addCLIENT, 0);
    ASSERT_TRUE(hasSpecialCanon(tWeak));
    std::vector<std::pair<int, int>> seen;
    // A full cycle is five choices, four rotations of the turning gun and one for the archer, so
    // seven calls also show it starting over.
    for (int i = 0; i < 7; ++i)
    {
        brain.chooseDropType();
        seen.push_back({brain.dropType, brain.rotation});
    }
    // Whichever comes first, the wind archer is tried at 0, 2, 4 and 6 in a row.
    std::vector<std::pair<int, int>> expected;
    // The test does not rely on which technology comes first; it takes the first answer and
    // expects the cycle from there.
    if (seen[0].first == tWeak)
        expected = {{tWeak, 0}, {tWeak, 2}, {tWeak, 4}, {tWeak, 6}, {tArcher, 0}, {tWeak, 0}, {tWeak, 2}};
    else
        expected = {{tArcher, 0}, {tWeak, 0}, {tWeak, 2}, {tWeak, 4}, {tWeak, 6}, {tArcher, 0}, {tWeak, 0}};
    EXPECT_EQ(seen, expected);
}

TEST_F(AiBoardTest, AttacksMakeTheBrainHateOnlyWithTheAbility)
{
    squidtest::defineType(windVortexType, gVORTEX, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
    MainSquid* attacker = target(tStrong, 44.0f, 21.0f);
    for (bool ability : {true, false})
    {
        SCOPED_TRACE(ability ? "with the ability" : "without it");
        deleteAllAis();
        AiSettings s;
        s.setAbility(AI_ABILITY_NAMES[abFOCUS_ON_ATTACKERS], ability);
        Ai& brain = makeBrain(s);
        brain.reporting = 1;
        MainSquid* vortex = popNew(windVortexType, 25.0f, 25.0f);
        vortex->setOwner(ME);
        TraceCapture trace;
        brain.onAttacked(vortex->getSid(), attacker->getSid());
        EXPECT_EQ(brain.hatedAttackers.contains(attacker->getSid()), ability);
        EXPECT_EQ(brain.hatedMore.contains(attacker->getSid()), ability);
        // The same value is expected in both rounds: asking for a blocker does not depend on the
        // ability to focus on attackers.
        EXPECT_EQ(brain.blockerRequest, 1 << abBUILD_BLOCKERS_WHEN_HARMED) << "a harmed building asks for a blocker";
        EXPECT_EQ(trace.linesStartingWith("AI2: I hate").size(), ability ? 2u : 0u);
        brain.onAttacked(vortex->getSid(), 0);
        EXPECT_EQ(brain.hatedAttackers.count, ability ? 1 : 0) << "no attacker, no hate";
        // The next round puts its vortex on the same place, so this one has to go first.
        vortex->destroySquid(0);
    }
}

TEST_F(AiBoardTest, DrySpotsAreListedOnceUpToTenAndOneIsCheckedATurn)
{
    Ai& brain = makeBrain();
    DrySpotList& dry = brain.drySpots;
    // Twelve different points, x from 30 to 41, are offered to a list with room for ten.
    for (int i = 0; i < 12; ++i)
        dry.add(float(30 + i), 25.0f, tArcher);
    EXPECT_EQ(dry.count, DrySpotList::CAPACITY);
    EXPECT_EQ(dry.add(30.0f, 25.0f, tArcher), 0) << "a listed point";
    // The archer needs no mana: each check finds its need met and takes the entry away.
    EXPECT_EQ(dry.checkNext(), tArcher);
    EXPECT_EQ(dry.count, DrySpotList::CAPACITY - 1);
    // Indexes below 0 and past the end are ignored, so the count stays at nine.
    dry.remove(-1);
    dry.remove(42);
    EXPECT_EQ(dry.count, DrySpotList::CAPACITY - 1);
    // This ends only because each check takes an entry away; an entry that stayed would keep the
    // loop running for ever.
    while (dry.count)
        dry.checkNext();
    EXPECT_EQ(dry.checkNext(), 0) << "empty";
}

TEST_F(AiBoardTest, ThePerpendicularSearchFindsRoomBesideTheLineAndEndsWithoutIt)
{
    Ai& brain = makeBrain();
    // From the island's middle to its east shore: the walkers go north and south over
    // the island until four tiles of sky follow each other.
    const BoardCoord f = brain.perpendicularSearch(BoardCoord(30.0f, 24.5f), BoardCoord(38.0f, 24.5f));
    ASSERT_TRUE(f.isValid());
    // The search starts from the middle of the line, (30 + 38) / 2 = 34. The line runs east, so
    // the walkers change only y and x stays as it was.
    EXPECT_EQ(f.x, 34.0f);
    EXPECT_TRUE(f.y < float(ROW0) || f.y > float(ROW1) + 1.0f) << f.y;
    EXPECT_FALSE(brain.perpendicularSearch(BoardCoord(30.0f, 24.0f), BoardCoord(30.0f, 24.0f)).isValid())
        << "points that coincide give no direction";
    EXPECT_FALSE(brain.perpendicularSearch(BoardCoord(2.0f, 2.0f), BoardCoord(4.0f, 2.0f)).isValid())
        << "outside the area the walkers never step";
}

} // namespace

namespace
{

using namespace aitest;

TEST_F(AiBoardTest, ALostTechnologyIsReplacedAtTheNextTurnAndCarriersAreNotChosen)
{
    Ai& brain = makeBrain();
    brain.enemyPlayerId = ENEMY;
    brain.factoriesComplete = 1;
    Squid& mine = *getSquid(getPlayerSid(ME));
    // Being a walker is what makes this type a carrier. It is added as a technology all the same,
    // so the choice has to pass over it.
    squidtest::defineType(sunWalkerType, gWALKER, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
    mine.addContainedType(sunWalkerType, 0, CFF_TELEPORT, addCLIENT, 0);
    // The walker, a carrier, is bought elsewhere: a turn that picks it picks nothing.
    for (int turn = 0; turn < 3 && brain.dropType != tArcher; ++turn)
    {
        brain.dropScan();
        EXPECT_NE(brain.dropType, int(sunWalkerType));
    }
    EXPECT_EQ(brain.dropType, tArcher);
    EXPECT_EQ(brain.needChoice, 0);
    // Enough turns to move the cursor well down the area, so that the restart checked at the end
    // can be told from a scan that simply went on.
    for (int turn = 0; turn < 30; ++turn)
        brain.dropScan();
    EXPECT_GT(brain.scanY, AI_AREA_MIN + 20) << "the scan went on";

    // The archer technology goes while its scan runs: the next turn chooses again.
    getSquid(brain.layableFormOf(tArcher, true))->destroySquid(0);
    brain.dropScan();
    EXPECT_EQ(brain.dropType, 0) << "only the walker is left, which it does not lay";
    // The cursor had passed row AI_AREA_MIN + 20; being back within two rows of the top means the
    // old scan was dropped, not continued.
    EXPECT_LT(brain.scanY, AI_AREA_MIN + 2) << "the scan starts again at the top";
}

} // namespace
