/// @file Picking the squid under a screen point, the selected squid and the cursor mode
/// it brings, the multiple selection of units, the pending reselection of a unit being
/// replaced and the walk to the next unit.
#include "core/selection.h"

#include "core/IntList.h"
#include "core/clock.h"
#include "display/Renderer.h"
#include "world/squid_fixture.h"

#include <set>
#include <vector>

using namespace squidtest;

namespace
{

/// A squid whose picture covers the screen point exactly when its sid is listed.
struct PictureSquid : MainSquid
{
    // Shared by all squids of this class and keyed by sid, so it has to be emptied whenever sids
    // start over; a left-over sid would make an unrelated squid count as hit.
    static inline std::set<int> hits;
    int hitTest(int, int) override { return hits.count(getSid()) ? 1 : 0; }
};

constexpr int tUnit = tDude;           ///< a walker
constexpr int tHidden = tFactory;      ///< a structure that may not be selected
constexpr int tAltar = altarType;      ///< stands on a dais

// Gives the types used here PictureSquid objects, so that a test decides by sid what lies under
// the point instead of needing real pictures. Squids are placed relative to the board point under
// one fixed screen pixel, and owner 1 is the player.
class SelectionTest : public SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        defineType(tUnit, gWALKER, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
        defineType(tHidden, gFACTORY, TYPE_FLAG_NOT_SELECTABLE, 1, 1);
        defineType(tAltar, gALTAR, 0, 1, 1);
        defineType(tDais, gDAIS, 0, 1, 1);
        // The factories must be in place before the first put(), since popping a squid builds its
        // object.
        for (int t : types)
            setSquidFactory(t, &buildSquidClass<PictureSquid>);
        PictureSquid::hits.clear();
        resetSelection();
        // Pauses can nest and one may be left from before, and while paused neither picking nor
        // selecting works.
        while (isPaused())
            resumeClock();
        point = screenToBoardCoord(screenX, screenY);
    }
    void TearDown() override
    {
        resetSelection();
        // Without this, later fixtures would still get PictureSquid objects for these types.
        for (int t : types)
            setSquidFactory(t, nullptr);
        SquidTest::TearDown();
    }

    /// A squid of the owner near the picked point, its picture under the point or not.
    MainSquid* put(int type, float dx, float dy, int owner, int depth = 0, bool hit = true)
    {
        // Owner, depth and hit are set only after the pop, so whatever popping itself triggers,
        // such as the pending reselection, sees the squid without them.
        MainSquid* m = popNew(type, point.x + dx, point.y + dy);
        if (!m)
            return nullptr;
        m->setOwner(owner);
        m->depth = static_cast<int8_t>(depth);
        // A squid put with hit false is not taken out of the set, which is why the set must be
        // cleared before sids are reused.
        if (hit)
            PictureSquid::hits.insert(m->getSid());
        return m;
    }

    static constexpr int screenX = 300, screenY = 300;
    static constexpr int types[] = {tIsle, tResidence, tUnit, tHidden, tAltar, tDais};
    BoardCoord point;
};

// Runs a table of small worlds through pickSquid. The rules apply in the order own squid, unit,
// lower depth, larger y, larger x, and in the first cases the loser would win by a later rule.
TEST_F(SelectionTest, PickingPrefersThePlayersOwnThenUnitsThenDepthAndPosition)
{
    struct Candidate
    {
        int type;
        float dx, dy;
        int owner, depth;
        bool hit;
        bool invisible = false;
    };
    struct Case
    {
        const char* what;
        std::vector<Candidate> candidates;
        int any;
        int expected; ///< index of the picked candidate, -1 for none
    };
    // In the first case the player's squid wins with depth 5 against depth 0. For the island, the
    // units at 1.2 and 0.5 both miss the point and the nearer one, index 2, is taken, while a unit
    // at distance 3 is out of reach.
    const Case cases[] = {
        {"the player's own squid beats a nearer one of another",
         {{tResidence, 0, 0, 2, 0, true}, {tResidence, 1, 1, 1, 5, true}}, 0, 1},
        {"the player's unit beats the player's structure",
         {{tResidence, 0, 0, 1, 0, true}, {tUnit, 3, 0, 1, 3, true}}, 0, 1},
        {"a lower depth wins", {{tResidence, 0, 0, 2, 2, true}, {tResidence, 1, 0, 2, 1, true}}, 0, 1},
        {"at equal depth the larger y", {{tResidence, 0, 2, 2, 1, true}, {tResidence, 0, 1, 2, 1, true}}, 0, 0},
        {"at equal y the larger x", {{tResidence, 1, 1, 2, 1, true}, {tResidence, 2, 1, 2, 1, true}}, 0, 1},
        {"a winner whose picture misses the point loses",
         {{tResidence, 0, 0, 1, 0, false}, {tResidence, 1, 0, 2, 3, true}}, 0, 1},
        {"an island gives way to the nearest unit even one not under the point",
         {{tIsle, 0, 0, 1, 0, true}, {tUnit, 1.2f, 0, 2, 0, false}, {tUnit, 0.5f, 0, 2, 0, false}}, 0, 2},
        {"an island stays picked without a unit within reach",
         {{tIsle, 0, 0, 1, 0, true}, {tUnit, 3, 0, 2, 0, false}}, 0, 0},
        {"nothing under the point", {{tResidence, 0, 0, 1, 0, false}}, 0, -1},
        {"what may not be selected and another's invisible squid are passed over",
         {{tHidden, 0, 0, 1, 0, true}, {tResidence, 0, 1, 2, 0, true, true}, {tResidence, 2, 0, 2, 4, true}}, 0, 2},
        {"unless anything is asked for",
         {{tHidden, 0, 0, 1, 0, true}, {tResidence, 0, 1, 2, 0, true, true}, {tResidence, 2, 0, 2, 4, true}}, 1, 0},
        {"the player's own invisible squid stays pickable",
         {{tResidence, 0, 0, 1, 0, true, true}, {tResidence, 1, 0, 2, 0, true}}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Squids, hash and spots start over together for each case; otherwise the candidates of
        // earlier cases would still lie around the point.
        initSquids(NUM_SQUIDS);
        SquidHash::init();
        Spot::init();
        PictureSquid::hits.clear();
        std::vector<int> sids;
        for (const Candidate& k : c.candidates)
        {
            MainSquid* m = put(k.type, k.dx, k.dy, k.owner, k.depth, k.hit);
            ASSERT_NE(m, nullptr);
            // Set after the pop, like the owner, so the squid enters the world visible.
            if (k.invisible)
                m->stateFlags |= sfINVISIBLE;
            sids.push_back(m->getSid());
        }
        // The table names a candidate by its index, pickSquid by its sid; 0 stands for no squid.
        EXPECT_EQ(pickSquid(screenX, screenY, c.any), c.expected < 0 ? 0 : sids[c.expected]);
    }
    // The squids of the last case are still there and one was just picked, so a 0 now comes from
    // the pause alone.
    pauseClock();
    EXPECT_EQ(pickSquid(screenX, screenY, 1), 0) << "nothing is picked while paused";
    resumeClock();
}

TEST_F(SelectionTest, SelectingSetsTheCursorModeAndFollowsTheRulesOfItsType)
{
    MainSquid* unit = put(tUnit, 0, 0, 1);
    MainSquid* theirs = put(tUnit, 2, 0, 2);
    MainSquid* hidden = put(tHidden, 4, 0, 1);
    // Dais and altar share one point, which is how the altar counts as standing on the dais.
    MainSquid* dais = put(tDais, -3, 0, 1);
    MainSquid* altar = put(tAltar, -3, 0, 1);
    ASSERT_TRUE(unit && theirs && hidden && dais && altar);

    EXPECT_EQ(selectSquid(theirs->getSid()), theirs->getSid());
    EXPECT_EQ(getCursorMode(), CURSOR_NORMAL) << "another's unit takes no orders";
    // The second argument forces the selection of what may not be selected, the third allows
    // orders. Left out, they mean not forced and orders allowed.
    EXPECT_EQ(selectSquid(unit->getSid(), 0, 0), unit->getSid());
    EXPECT_EQ(getCursorMode(), CURSOR_NORMAL) << "orders were not allowed";
    EXPECT_EQ(selectSquid(unit->getSid()), unit->getSid());
    EXPECT_TRUE(unit->isSelected());
    EXPECT_FALSE(theirs->isSelected());
    EXPECT_EQ(getCursorMode(), CURSOR_ORDER_ANCHORED) << "the player's unit takes orders";
    EXPECT_EQ(selectSquid(0), 0);
    EXPECT_FALSE(unit->isSelected());
    EXPECT_EQ(getSelectedSid(), 0);
    EXPECT_EQ(getCursorMode(), CURSOR_NORMAL);

    // The selection was cleared just before, so the sid returned here does not mean that anything
    // was selected; ask getSelectedSid() for that.
    EXPECT_EQ(selectSquid(hidden->getSid()), hidden->getSid());
    EXPECT_EQ(getSelectedSid(), 0) << "answered but not selected";
    EXPECT_FALSE(hidden->isSelected());
    EXPECT_EQ(selectSquid(hidden->getSid(), 1), hidden->getSid());
    EXPECT_EQ(getSelectedSid(), hidden->getSid()) << "unless forced";

    // The returned sid can differ from the one passed in, so callers should go on with the result.
    EXPECT_EQ(selectSquid(dais->getSid()), altar->getSid()) << "the altar on a dais is what gets selected";
    EXPECT_TRUE(altar->isSelected());
    EXPECT_FALSE(dais->isSelected());

    pauseClock();
    // The 0 returned during a pause is a refusal, unlike the 0 from selectSquid(0), which clears
    // the selection.
    EXPECT_EQ(selectSquid(unit->getSid()), 0);
    EXPECT_EQ(getSelectedSid(), altar->getSid()) << "a paused game keeps its selection";
    resumeClock();
}

TEST_F(SelectionTest, TheMultipleSelectionHoldsThirtyUnitsOnceEachAndEmptiesForANewGame)
{
    std::vector<MainSquid*> units;
    // units[0] becomes the single selection, which leaves one unit more than the list can hold.
    // They are spread six to a row.
    for (int i = 0; i < MULTIPLE_SELECTION_SIZE + 2; ++i)
        units.push_back(put(tUnit, float(i % 6) - 3, float(i / 6) - 3, 1));
    selectSquid(units[0]->getSid());
    for (size_t i = 1; i < units.size(); ++i)
        toggleMultiSelect(units[i]->getSid(), 1);
    // 1 adds, -1 removes and 0 toggles. Adding a listed unit again changes neither the count nor
    // the order, so units[1] stays first.
    toggleMultiSelect(units[1]->getSid(), 1);
    EXPECT_EQ(multipleSelection().count, MULTIPLE_SELECTION_SIZE) << "full, and no sid twice";
    EXPECT_EQ(multipleSelection().items[0], units[1]->getSid());

    toggleMultiSelect(units[2]->getSid(), -1);
    EXPECT_FALSE(units[2]->isSelected());
    EXPECT_FALSE(multipleSelection().contains(units[2]->getSid()));

    // Toggling the selected unit drops it, and the first of the list moves up: units[1] becomes
    // the selected one and leaves the list, so it is never held in both.
    toggleMultiSelect(units[0]->getSid(), 0);
    EXPECT_EQ(getSelectedSid(), units[1]->getSid()) << "the first listed unit becomes the selected one";
    EXPECT_FALSE(multipleSelection().contains(units[1]->getSid()));
    EXPECT_TRUE(hasMultipleSelection());

    // Called twice because repeating it must do no harm. The list is emptied through the
    // registered lists, while the single selection, units[1], stays and is checked again at the
    // end.
    initSelection();
    initSelection();
    emptyRegisteredLists();
    EXPECT_FALSE(hasMultipleSelection()) << "a new game starts without the old game's units";

    MainSquid* ordered[] = {put(tUnit, 3, 3, 1), put(tUnit, 3, 2, 1)};
    for (MainSquid* m : ordered)
        toggleMultiSelect(m->getSid(), 1);
    EXPECT_EQ(multipleSelection().count, 2);
    orderSelectedUnits(point);
    EXPECT_FALSE(hasMultipleSelection()) << "the ordered units are let go";
    EXPECT_FALSE(ordered[0]->isSelected());
    EXPECT_EQ(getSelectedSid(), units[1]->getSid()) << "the orders leave the selected unit";
}

TEST_F(SelectionTest, AUnitBeingReplacedIsSelectedAgainWhenItsTypeComesBackAtItsPoint)
{
    // The pending type is a structure, and one appears at the very point, yet it must not be
    // selected.
    setPendingSelection(point.x, point.y, tResidence);
    MainSquid* structure = put(tResidence, 0, 0, 1);
    EXPECT_EQ(getSelectedSid(), 0) << "only units are reselected";

    MainSquid* rebuilt = put(tUnit, 0, 0, 1);
    // From here the pending unit comes from selecting and destroying this abstract unit, not from
    // setPendingSelection(), which named another type.
    rebuilt->stateFlags |= sfABSTRACT;
    ASSERT_EQ(selectSquid(rebuilt->getSid()), rebuilt->getSid());
    // Clearing the selection does not end the pending reselection, nor does selecting the
    // structure below; both happen before it succeeds.
    selectSquid(0);
    rebuilt->destroySquid(0);

    // Every pop looks for the pending unit.
    put(tUnit, 2, 0, 1);
    EXPECT_EQ(getSelectedSid(), 0) << "a unit at another point is not the one";
    selectSquid(structure->getSid());
    // The right type at the right point, but the pop must not replace a selection that exists.
    // Once that is cleared, reselectPending() finds this unit.
    MainSquid* back = put(tUnit, 0, 0, 1);
    EXPECT_EQ(getSelectedSid(), structure->getSid()) << "another selection stands";
    selectSquid(0);
    reselectPending();
    EXPECT_EQ(getSelectedSid(), back->getSid());
    selectSquid(0);
    // The unit selected last is not abstract, so nothing is pending any more and a second call
    // finds nothing.
    reselectPending();
    EXPECT_EQ(getSelectedSid(), 0) << "a real unit ends the pending reselection";
}

TEST_F(SelectionTest, TheNextUnitIsThePlayersOwnAfterTheSelectedOneAndTheWalkWraps)
{
    MainSquid* first = put(tUnit, 0, 0, 1);
    put(tUnit, 1, 0, 2);
    put(tResidence, 2, 0, 1);
    MainSquid* second = put(tUnit, 3, 0, 1);
    // Nothing is selected at first, so the walk begins at the first unit. It passes over the other
    // owner's unit and the player's structure, reaches the second and wraps.
    const int order[] = {first->getSid(), second->getSid(), first->getSid()};
    for (int expected : order)
    {
        selectNextUnit(false);
        EXPECT_EQ(getSelectedSid(), expected);
    }
    // With shift the selected unit stays and the second one goes into the multiple selection.
    selectNextUnit(true);
    EXPECT_EQ(getSelectedSid(), first->getSid());
    EXPECT_TRUE(multipleSelection().contains(second->getSid())) << "with shift the next unit joins";
}

} // namespace
