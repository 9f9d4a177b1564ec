/// @file The lesson steps of the tutorial: per lesson and step letter, the actions of
/// every run and the condition that moves the step on.
#include "units/tutorialLessons.h"

#include "core/InputEvent.h"
#include "core/commands.h"
#include "ui/gameOptions.h"
#include "world/RiftType.h"

namespace
{

// Decides, for one lesson and step letter at a time, what the game must allow or give and whether
// the player has met the step's goal. runLessonStep picks the lesson's function, which reads and
// changes the game through LessonWorld and answers with flags; the caller changes the letter and
// clears the step timer. A run comes with a command or, once per frame, with none, and a step's
// actions repeat on each run, so they must bear repetition. The table's counts must agree with the
// letters handled in the lesson functions; its entry 0 stands for no lesson.
constexpr int STEP_COUNTS[] = {0, 6, 8, 7, 8, 6, 5};

// False on frame runs, which carry no event, so callers may read the event's x and y after this
// test. Bits outside the mask are ignored.
bool isEvent(const InputEvent* event, int command)
{
    return event && (event->code & COMMAND_BIT) &&
           (event->code & (COMMAND_BIT | SQUID_COMMAND_BIT | 0xFFFF)) == command;
}

/// The step timer starts once (seconds from now) and keeps running.
void startTimer(LessonState& s, LessonWorld& w, double seconds)
{
    // A stepTimer of 0 means not started. Started at clock 100 for 5 seconds it ends at 105, and a
    // call at 103 leaves that end unchanged.
    if (s.stepTimer == 0)
        s.stepTimer = w.clock() + seconds;
}

bool timerRanOut(const LessonState& s, LessonWorld& w)
{
    return s.stepTimer != 0 && w.clock() >= s.stepTimer;
}

/// No more of the type stands than the local player's own.
bool noneBeyondOwn(LessonWorld& w, int type)
{
    // With 3 standing and 1 of them the player's own this is false; with 1 and 1, or with none at
    // all, it is true.
    return w.existingCount(type) <= w.ownCount(type);
}

/// The target of CarrierAboutToPickup (x) is a priest of nobody.
bool picksNeutralPriest(LessonWorld& w, const InputEvent* event)
{
    // The event test must come first, since it also guards against the null event of a frame run.
    return isEvent(event, cmdCarrierAboutToPickup) && (w.genusOf(event->x) & gPRIEST) && w.ownerOf(event->x) == 0;
}

bool vortexSelected(LessonWorld& w)
{
    return (w.selectedGenus() & gVORTEX) != 0;
}

/// A warning of the lesson's own file.
void lessonTell(const char* tell, LessonWorld& w)
{
    w.warn(tell);
}

/// Deselects when the condition holds; answers it.
bool deselectWhen(LessonWorld& w, bool holds)
{
    // While the caller cannot move on yet, for example during a pause, the condition holds again
    // on the next run and deselects again.
    if (holds)
        w.deselect();
    return holds;
}

LessonRun lessonOne(LessonState& s, LessonWorld& w, const InputEvent* e)
{
    LessonRun r;
    switch (s.step)
    {
    case 'A':
        // The pieces stay put until a bridge leads somewhere.
        r.consumed = isEvent(e, cmdCanonGumpSelected);
        r.advance = isEvent(e, cmdViewHome) || w.builtGenusCount(gBRIDGE) >= 1;
        break;
    case 'B': r.advance = w.builtGenusCount(gBRIDGE) >= 8; break;
    case 'C':
        // The goal is the nineteenth bridge piece; 18 are not enough.
        r.advance = w.builtGenusCount(gBRIDGE) > 18;
        // Placed once: while the step waits (its own tell open) the runs go on, and the
        // next step judges the geysers of this one placement.
        if (r.advance && !s.homeGeysersPlaced)
        {
            s.homeGeysersPlaced = true;
            w.placeHomeGeysers();
        }
        break;
    // Judges the geysers set down at the end of step C, so that placement must have happened
    // first.
    case 'D': r.advance = w.recentGeyserJoinsTemple(); break;
    case 'E': r.advance = w.money() >= 200; break;
    case 'F': r.advance = w.money() >= 600; break;
    default: break;
    }
    return r;
}

LessonRun lessonTwo(LessonState& s, LessonWorld& w, const LessonTypes& t, const InputEvent* e)
{
    LessonRun r;
    switch (s.step)
    {
    case 'A':
        w.setGameOption(OPTION_RESTOCK_SPEED, 2);
        w.setGameOption(OPTION_PRODUCER_RANGE, 0);
        r.advance = w.builtGenusCount(gVORTEX) >= 1;
        break;
    case 'B':
        // The factory is allowed only from this step on; the next line then waits for one to be
        // built.
        w.allowType(t.sunFactory, true);
        r.advance = deselectWhen(w, w.builtGenusCount(gFACTORY) >= 1);
        break;
    case 'C':
        if (vortexSelected(w))
        {
            // The player gets a moment to look at the vortex before being told off.
            if (s.stepTimer == 0)
                startTimer(s, w, 2);
            else if (timerRanOut(s, w))
            {
                lessonTell("NotVortex", w);
                w.deselect();
            }
        }
        r.advance = w.inDeck(t.sunArcher);
        break;
    case 'D': r.advance = w.builtCount(t.sunArcher) >= 1; break;
    case 'E': r.advance = deselectWhen(w, w.builtCount(t.sunArcher) >= 2); break;
    case 'F':
        // Selecting the vortex once is enough: the four seconds run on even if the player selects
        // something else.
        if (vortexSelected(w))
            startTimer(s, w, 4);
        r.advance = deselectWhen(w, timerRanOut(s, w));
        break;
    case 'G':
        // Asks for a fourth archer, after one in step D and two in step E.
        r.advance = deselectWhen(w, w.builtCount(t.sunArcher) > 3);
        if (r.advance)
            s.stepTimer = 0;
        break;
    case 'H':
        w.allowSalvage();
        // The salvage command is seen in one run only; the timer carries it over to the later runs
        // that end the step.
        if (isEvent(e, cmdSalvage))
            startTimer(s, w, 2);
        r.advance = timerRanOut(s, w);
        break;
    default: break;
    }
    return r;
}

LessonRun lessonThree(LessonState& s, LessonWorld& w, const LessonTypes& t, const InputEvent* e)
{
    LessonRun r;
    // The opponent in this lesson is taken to be the player whose number follows the local one.
    const int next = w.localPlayer() + 1;
    switch (s.step)
    {
    case 'A':
        w.setGameOption(OPTION_RESTOCK_SPEED, 2);
        r.advance = isEvent(e, cmdStormCrystalEaten);
        break;
    case 'B': r.advance = w.priestsMeetOrMissing(w.localPlayer(), next); break;
    case 'C': r.advance = w.inDeck(t.sunArcher); break;
    case 'D':
        w.giveTechnology(t.windBattery);
        // Only the wind battery is given, but a rain or thunder battery in the deck meets the goal
        // as well.
        r.advance = w.inDeck(t.windBattery) || w.inDeck(t.rainBattery) || w.inDeck(t.thunderBattery);
        break;
    case 'E':
        // Here x is the dropped piece. The test of t.sunArcher keeps an unresolved type, stored as
        // 0, from matching a piece whose type is reported as 0.
        r.advance = isEvent(e, cmdPieceDropped) && t.sunArcher && w.typeOf(e->x) == t.sunArcher &&
                    w.standsAwayFromHome(e->x);
        break;
    case 'F': r.advance = w.priestMissingOrHalfDead(next); break;
    case 'G': r.advance = picksNeutralPriest(w, e); break;
    default: break;
    }
    return r;
}

LessonRun lessonFour(LessonState& s, LessonWorld& w, const LessonTypes& t, const InputEvent* e)
{
    LessonRun r;
    switch (s.step)
    {
    case 'A':
        // Withheld on each run of this step and allowed again in step F, where building one is the
        // goal.
        w.allowType(t.dais, false);
        w.setGameOption(OPTION_RESTOCK_SPEED, 2);
        r.advance = w.inDeck(t.sunArcher) && w.inDeck(t.windBattery);
        break;
    // Met once no cannon but the player's own stands; only then does step C give the player the
    // technology.
    case 'B': r.advance = noneBeyondOwn(w, t.sunCannon); break;
    case 'C':
        w.giveTechnology(t.sunCannon);
        r.advance = w.inDeck(t.sunCannon);
        break;
    case 'D': r.advance = noneBeyondOwn(w, t.sunArcher); break;
    // The event's x is the priest and y the carrier, which must be the walker.
    case 'E': r.advance = picksNeutralPriest(w, e) && t.sunWalker && w.typeOf(e->y) == t.sunWalker; break;
    case 'F':
        w.allowType(t.dais, true);
        r.advance = w.ownCount(t.dais) >= 1;
        break;
    case 'G': r.advance = isEvent(e, cmdPriestDropOnAltar); break;
    case 'H': r.advance = isEvent(e, cmdSacrificeDone); break;
    default: break;
    }
    return r;
}

/// The two warnings of lesson 5, each once, before its step test.
void lessonFiveWarnings(LessonState& s, LessonWorld& w, const LessonTypes& t)
{
    // The warned flags are separate from the step timer, so they last across step changes and each
    // warning comes once in the lesson.
    if (!s.vortexWarned && w.existingCount(t.windVortex) == 0)
    {
        s.vortexWarned = true;
        lessonTell("VortexDestroyed", w);
    }
    // Held back until step C because step B is where the player gets these four types into the
    // deck; before that, a missing one is no loss.
    if (!s.factoryWarned && s.step >= 'C' &&
        !(w.inDeck(t.sunArcher) && w.inDeck(t.sunCannon) && w.inDeck(t.sunBlocker) && w.inDeck(t.windBattery)))
    {
        s.factoryWarned = true;
        lessonTell("FactoryDestroyed", w);
    }
}

LessonRun lessonFive(LessonState& s, LessonWorld& w, const LessonTypes& t, const InputEvent* e)
{
    LessonRun r;
    lessonFiveWarnings(s, w, t);
    // True when no thunder cannon and no aviary stands beyond the player's own. Steps C and D both
    // use it.
    const bool matched = noneBeyondOwn(w, t.thunderCannon) && noneBeyondOwn(w, t.sunAviary);
    switch (s.step)
    {
    case 'A':
        w.setGameOption(OPTION_RESTOCK_SPEED, 2);
        // In this event x and y are compared as type numbers, not looked up as pieces; the extra
        // tests keep unresolved types, stored as 0, from matching.
        r.advance = isEvent(e, cmdMissileHitTarget) && t.thunderCannonMissile && e->x == t.thunderCannonMissile &&
                    t.sunBlocker && e->y == t.sunBlocker;
        break;
    case 'B':
        r.advance = w.inDeck(t.sunArcher) && w.inDeck(t.sunCannon) && w.inDeck(t.sunBlocker) &&
                    w.inDeck(t.windBattery);
        break;
    case 'C':
    {
        const bool aviarySelected = t.sunAviary && w.selectedType() == t.sunAviary;
        // Selecting an aviary starts the five seconds, and so does having none left to beat, so a
        // player who has already destroyed them is not stuck here.
        if (aviarySelected || matched)
            startTimer(s, w, 5);
        r.advance = deselectWhen(w, timerRanOut(s, w));
        break;
    }
    case 'D': r.advance = matched; break;
    case 'E': r.advance = isEvent(e, cmdCarrierAboutToPickup) && (w.genusOf(e->x) & gBOMB); break;
    case 'F': r.advance = isEvent(e, cmdSacrificeDone); break;
    default: break;
    }
    return r;
}

LessonRun lessonSix(LessonState& s, LessonWorld& w, const LessonTypes& t, const InputEvent* e)
{
    LessonRun r;
    switch (s.step)
    {
    case 'A':
        w.setGameOption(OPTION_RESTOCK_SPEED, 2);
        r.advance = w.existingCount(t.windBalloon) >= 1 && w.existingCount(t.windBattery) >= 1;
        break;
    case 'B': r.advance = isEvent(e, cmdStormCrystalEaten); break;
    case 'C':
        w.giveTechnology(t.windArcher);
        r.advance = w.inDeck(t.windArcher);
        break;
    case 'D': r.advance = w.existingCount(t.windArcher) >= 1; break;
    case 'E':
        // Counts the pieces of all players: an archer of the player's own also keeps this step
        // open, unlike in the tests with noneBeyondOwn.
        r.advance = w.existingCount(t.sunArcher) == 0 && w.existingCount(t.sunAviary) == 0 &&
                    w.existingCount(t.thunderCannon) == 0;
        break;
    default: break;
    }
    return r;
}

} // namespace

void LessonTypes::resolve()
{
    const auto number = [](const char* name) {
        const int n = findTypeNum(name);
        // Results of zero or less become 0, the one value the steps treat as unknown. The mission
        // resolves the types in its constructor, before any step runs.
        return n > 0 ? n : 0;
    };
    sunFactory = number("sunFactory");
    sunArcher = number("sunArcher");
    sunCannon = number("sunCannon");
    sunBlocker = number("sunBlocker");
    sunAviary = number("sunAviary");
    sunWalker = number("sunWalker");
    thunderCannon = number("thunderCannon");
    thunderCannonMissile = number("thunderCannonMissile");
    windBattery = number("windBattery");
    rainBattery = number("rainBattery");
    thunderBattery = number("thunderBattery");
    windBalloon = number("windBalloon");
    windArcher = number("windArcher");
    windVortex = number("windVortex");
    dais = number("dais");
}

int lessonStepCount(int lesson)
{
    // The range test protects the table; other lesson numbers, 0 included, have no steps.
    return lesson >= 1 && lesson <= 6 ? STEP_COUNTS[lesson] : 0;
}

// An unknown lesson gets an empty result, which asks for nothing. The same goes for a letter past
// a lesson's last step, so the lesson functions cannot move on from there.
LessonRun runLessonStep(LessonState& state, LessonWorld& world, const LessonTypes& types, const InputEvent* event)
{
    switch (state.lesson)
    {
    case 1: return lessonOne(state, world, event);
    case 2: return lessonTwo(state, world, types, event);
    case 3: return lessonThree(state, world, types, event);
    case 4: return lessonFour(state, world, types, event);
    case 5: return lessonFive(state, world, types, event);
    case 6: return lessonSix(state, world, types, event);
    default: return {};
    }
}
