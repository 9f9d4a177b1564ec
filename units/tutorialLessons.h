/// @file The lessons of the tutorial: what each step of a lesson does on every run and
/// the condition that moves it on, over a small view of the game that tests can fake.
#pragma once

#include <cstdint>

struct InputEvent;

/// The type numbers the lessons name (0 for one the type table lacks).
struct LessonTypes
{
    int sunFactory = 0, sunArcher = 0, sunCannon = 0, sunBlocker = 0, sunAviary = 0, sunWalker = 0;
    int thunderCannon = 0, thunderCannonMissile = 0;
    int windBattery = 0, rainBattery = 0, thunderBattery = 0, windBalloon = 0, windArcher = 0, windVortex = 0;
    int dais = 0;

    /// Looks every name up in the type table.
    void resolve();
};

/// What the event tells read of one player.
struct PlayerFacts
{
    bool takesPart = false;
    bool priestStands = false;   ///< its priest is in the world, alive
    bool priestDead = false;
    bool priestCaptured = false;
    bool priestOnLocalIsland = false;
    bool templeStands = false;   ///< it has a temple that is not dead
    bool templeHalfDead = false; ///< no temple, or below half of its hit points
    bool alliedWithLocal = false; ///< allied both ways with the local player
};

/// What the lessons and the mission's event tells read of the game and what they do
/// to it.
class LessonWorld
{
public:
    virtual ~LessonWorld() = default;

    /// Player 1..8.
    virtual PlayerFacts playerFacts(int player) = 0;

    /// The game clock in seconds.
    virtual double clock() = 0;
    virtual int localPlayer() = 0;
    /// Squids of the type the local player has built, destroyed ones included.
    virtual int builtCount(int type) = 0;
    /// The same summed over the types whose genus has a bit of the mask.
    virtual int builtGenusCount(uint32_t genus) = 0;
    /// The local player's squids of the type standing now.
    virtual int ownCount(int type) = 0;
    /// Every player's squids of the type standing now.
    virtual int existingCount(int type) = 0;
    virtual bool inDeck(int type) = 0;
    virtual float money() = 0;
    /// Type and genus of the selected squid (0 when nothing is selected).
    virtual int selectedType() = 0;
    virtual uint32_t selectedGenus() = 0;
    virtual void deselect() = 0;

    virtual void allowType(int type, bool allow) = 0;
    /// Sets a game option row; the producer range is recomputed at once.
    virtual void setGameOption(int row, int value) = 0;
    virtual void giveTechnology(int type) = 0;
    virtual void allowSalvage() = 0;
    /// Places the home geysers; the local player's are the last placement recorded.
    virtual void placeHomeGeysers() = 0;
    /// One geyser of the last placement stands on the graph of the local temple.
    virtual bool recentGeyserJoinsTemple() = 0;
    /// The priests of the two players stand on one graph, or one of them is missing.
    virtual bool priestsMeetOrMissing(int a, int b) = 0;
    virtual bool priestMissingOrHalfDead(int player) = 0;
    /// The squid stands on an island other than the local player's home island, and
    /// no whole 3 x 3 island block stands where it is.
    virtual bool standsAwayFromHome(int sid) = 0;
    virtual int typeOf(int sid) = 0;
    virtual uint32_t genusOf(int sid) = 0;
    virtual int ownerOf(int sid) = 0;
    /// Shows a warning tell (closing the transient gumps and pausing when it is
    /// shown); answers whether it was.
    virtual bool warn(const char* tell) = 0;
};

/// What a lesson keeps between the runs of its steps.
struct LessonState
{
    int lesson = 0;
    char step = 'A';
    /// A timer some steps run (game clock; 0 = none).
    double stepTimer = 0;
    bool homeGeysersPlaced = false;
    bool vortexWarned = false, factoryWarned = false;
};

struct LessonRun
{
    bool advance = false;  ///< the step's condition holds
    bool consumed = false; ///< the event was the lesson's and goes no further
};

/// The steps of each lesson 1..6, 'A' onwards.
int lessonStepCount(int lesson);

/// One run of the current step of the lesson with the command event (null on the
/// frame path): its actions, then whether it moves on. A step beyond the last of its
/// lesson does nothing.
LessonRun runLessonStep(LessonState& state, LessonWorld& world, const LessonTypes& types, const InputEvent* event);
