/// @file The brain of one computer player: what it knows of the board, its lists and
/// timers, its goal, its own money, and the drop machinery that lays its pieces.
#pragma once

#include "ai/AiSettings.h"
#include "ai/BridgeHand.h"
#include "ai/SiteScan.h"
#include "core/IntList.h"
#include "world/BoardCoord.h"

#include <cstdint>
#include <vector>

/// The graph number of "no graph".
inline constexpr int AI_NO_GRAPH = 254;
/// The money a brain keeps at least during a demo.
inline constexpr int AI_DEMO_MONEY_FLOOR = 1190;
/// The playable area of the board, in tiles (both ends included).
inline constexpr int AI_AREA_MIN = 10;
inline constexpr int AI_AREA_MAX = 246;
/// Money below which the brain lays no gun or battery.
inline constexpr int32_t AI_LOWEST_LAYING_MONEY = 1200;
/// Best spots kept by the drop scan.
inline constexpr int AI_MAX_CHOICES = 30;
/// Entries of the production plan.
inline constexpr int AI_PLAN_CAPACITY = 6;
/// Type numbers perTypeCount covers.
inline constexpr int AI_TYPE_COUNTS = 255;
/// Trace levels of the debug switches: shown at the usual level, or hidden.
inline constexpr int AI_LEVEL_SHOWN = 29;
inline constexpr int AI_LEVEL_HIDDEN = 99;

/// The debug switches, each a trace level (29 shown, 99 hidden); the timing report is a
/// flag (nonzero: turns over 0.1 s are reported). Shared by every brain of the process.
enum AiDebugSwitch : int
{
    dbgTIMING = 0,
    dbgBRIDGE,
    dbgLAY_PIECE,
    dbgBUILD,
    dbgMOVE,
    dbgDRY_SPOT,
    dbgFACTORY,
    dbgGEYSER,
    NUM_AI_DEBUG_SWITCHES
};
extern int aiDebugLevel[NUM_AI_DEBUG_SWITCHES];

/// Spots where a piece lacked mana, served later by producers and bridges; a point is
/// listed once at most.
class DrySpotList
{
public:
    static constexpr int CAPACITY = 10;
    struct Entry
    {
        float x = 0.0f, y = 0.0f;
        int type = 0;
    };

    int playerId = 0;
    Entry entries[CAPACITY];
    int count = 0;
    int cursor = 0;

    /// 1 added; 0 when full or the point is listed already.
    int add(float x, float y, int type);
    /// Removes entry index (later ones move down); nothing for an index out of range.
    void remove(int index);
    /// One entry in turn: when the mana there now meets its type's need, the entry goes
    /// and its type is answered; else 0 (also when empty).
    int checkNext();
    bool contains(float x, float y) const;
};

class Ai
{
public:
    Ai(int playerId, const AiSettings& settings);
    Ai(const Ai&) = delete;
    Ai& operator=(const Ai&) = delete;

    // --- the turn (driver) -----------------------------------------------------------
    /// One frame's turn after the off rule: first frame, enemy, goal, activities.
    void takeTurn();
    /// Enemy and islands found, hand filled, the walker technology granted; sets
    /// initialised when it succeeds.
    void firstFrame();
    /// The picture of the board refreshed each turn.
    void checkEnemy();
    /// The goal of this turn by the rules of the driver.
    int chooseGoal() const;
    bool hasSpareMoney() const;
    bool isAttached() const;
    /// The first player with a priest who is no ally (settings.enemy when set).
    int pickEnemy() const;
    void rechargeMoney();

    // --- the board's news (hooks) -----------------------------------------------------
    void noteSquid(int sid, int added);
    /// A geyser enters the candidate list and is sorted, unless an ally's temple is nearer.
    void admitGeyser(int geyserSid);
    void forgetGeyser(int geyserSid);
    void onAttacked(int victimSid, int attackerSid);
    void onUpgradeDone(int sid);
    /// money += amount; a demo keeps the floor.
    void addMoney(int amount);

    // --- logging ---------------------------------------------------------------------
    template <class... A>
    void log(int level, const char* format, const A&... args);
    /// An action: the brain pauses for timeBetweenMoves, then the line is logged.
    template <class... A>
    void logAction(int level, const char* format, const A&... args);
    void logText(int level, const char* text);
    void pauseAfterAction();

    // --- pieces (drop machinery) ------------------------------------------------------
    void dropScan();
    void chooseDropType();
    /// One budget of the scan; 1 while it goes on, 0 when it completed.
    int scanStep(int type, int rotation, int bestWorth);
    /// Lays a piece for the brain's player through the same road as a human player's.
    void layPiece(int type, float x, float y, int frame, int rotation);
    /// The worth of a target by the brain's rules (0 for no target).
    int targetWorth(int targetSid, int pieceType) const;
    int blockerWorth(int type, float x, float y, int rotation, int* target) const;
    int producerWorth(float x, float y, int* drySpotIndex = nullptr) const;
    /// Forgets the drop state (after a factory was lost).
    void resetDropState();
    /// The brain's layable technology forms: count, and the n-th form's sid.
    int layableCount() const;
    int layableForm(int n) const;
    /// The layable form of a type (0 when none); refreshing forms only with anyState.
    int layableFormOf(int type, bool anyState) const;
    /// Whether the choice at (x, y) still passes the placement test.
    bool choiceIsLegal(int type, const BoardCoord& spot) const;
    void removeChoice(int index);
    /// The spot joins the choices by the scan's rules (D against bestWorth).
    void offerChoice(float x, float y, int worth, int targetSid);
    /// The fallbacks without choices: fake dry spots, the encircling pick.
    void fallBack(int type);
    void encirclingPick();
    /// The point four free tiles off the middle of from..to, square to it; invalid when none.
    BoardCoord perpendicularSearch(const BoardCoord& from, const BoardCoord& to) const;

    // --- bridges, priest, carriers and factories ---------------------------------------
    /// The hand takes its size and is filled at once, without the temple or the timer.
    void fillHand();
    void setHandState(int graph, float drawRate, int maxInHand);
    void resetBridgePlanner();
    /// The turn's bridges: one piece may be drawn, then the goal's bridge goes on.
    void buildBridges();
    /// One step of a bridge toward tile (x, y); 0 when it failed ("Bridge timeout").
    int bridgeToward(int x, int y);
    /// The planner from start toward target: the new end once a piece was laid, the
    /// unset point when no placement was found, start while it plans.
    BoardCoord planBridge(const BoardCoord& start, const BoardCoord& target);
    void goalGeyser();
    void goalAttack();
    /// An own straight bridge touches the geyser's footprint on the home graph.
    bool isGeyserJoined(int geyserSid) const;
    /// The own edge tile with an open side nearest to (x, y), other than the refused
    /// starts; unset when none.
    BoardCoord nearestBridgeStart(int x, int y) const;
    /// Once joined to the enemy: a bridge step along the route toward the enemy priest.
    void attackEnemyPriest();
    /// What the attack bridge heads for: the gun that shot a priest getter nearest home
    /// while one stands, else the enemy priest.
    int attackGoal() const;
    /// The route field: for every tile of open sky, the steps to the open sky near
    /// (goalX, goalY); ROUTE_NONE where no route leads.
    void mapRouteTo(int goalX, int goalY);
    /// The steps from tile (x, y), or from one of its neighbours and one more.
    int routeCost(int x, int y) const;
    /// The own open edge (not refused) whose open side lies nearest along the route, and
    /// in aim a tile a few steps on along it; unset when no route leads there.
    BoardCoord routeStart(BoardCoord& aim) const;
    /// A battery of the brain's technologies on the legal tile near (x, y), where it gets
    /// its own mana, that lies nearest to toward; false when none is laid.
    bool layBatteryBeside(int x, int y, const BoardCoord& toward);
    /// A balloon for a priest hunt, else a carrier while collectors are short.
    void buyCarriers();
    void runFactories();
    /// The priest's turn: the site scan, the sacrifice, a build, collecting or home.
    void runPriest();
    /// One carrier in turn (after the priest getters): its walk checked, or an errand.
    void runCarriers();
    /// A unit to the target: on the game server a walk (or, with flag, the priest onto
    /// the altar), elsewhere a move order to the middle of the footprint's facing edge.
    void moveUnitToSquid(int unit, int target, int flag);
    /// To the home vortex, unless within 2 tiles of it.
    void goHome(int unit);
    void moveUnitToPoint(int unit, const BoardCoord& point);
    /// The joined geyser on the graph nearest to the vortex (else the home point); 0.
    int nearestJoinedGeyser(int graph) const;
    /// Where an idle carrier on the graph collects: the nearest joined geyser, else,
    /// with none joined there, the nearest candidate geyser on the graph that no carrier
    /// died on the way to (the graph is walkable ground all the way); 0 when none.
    int collectingGeyser(int graph) const;
    /// Whether a carrier on the graph that walks to the geyser keeps on: a joined one,
    /// or a candidate that collectingGeyser could have chosen.
    bool collectsAt(int geyser, int graph) const;
    /// The geyser of the list on the graph nearest to the vortex (else the home point).
    int nearestGeyserOf(const IntList& list, int graph, bool skipIneligible) const;
    /// Joined geysers cut off from the home graph go back to yetToConnect.
    void returnDisconnectedGeysers();
    /// The enemy priest may be fetched now: the ability, room among the getters, the
    /// priest free and below half its hit points, the getter pause over.
    bool enemyPriestHuntable() const;
    /// The type laid on the first legal of 20 random tiles of the home rectangle.
    bool layOnHome(int type);
    /// The dais holds a reward order before the priest begins the ritual, since only an
    /// order ends it: storm power, placed at once on the game server, asked for with the
    /// player's own packet elsewhere. Answers whether the dais holds one (or its
    /// sacrifice is ending already).
    bool orderStormPower();
    /// The priest's build of type f: lay on the spot, or scan for one and walk there.
    void buildWithPriest(int priest, int f);
    /// At creation: carrier types, the longest mana need, the dearest cost, and the
    /// plan of factories by theme with the sun factory's share of lone producers.
    void scanProductionPlan();
    /// What the priest should build: a dais, the home vortex, the next planned factory,
    /// or 0.
    int chooseBuildType() const;
    /// The enemy's money as far as this process knows it (the local player's only).
    int enemyMoney() const;
    /// Whether a factory of the theme makes the technology (sun factories also the
    /// producers of themes whose factory the plan left out).
    bool factoryMakes(int factoryTheme, int type) const;
    /// A product of the type for the factory; a brain not the local player's also
    /// takes the type as layable at once.
    void addProduct(int factorySid, int type);
    /// Whether the interface deals this brain's layable pieces: the local player's brain
    /// in a process with an interface.
    bool piecesDealtByInterface() const;
    /// While the dais-site scan runs the drop scan waits.
    bool siteScanRunning() const;

    // --- fields ----------------------------------------------------------------------
    AiSettings settings;
    int initialised = 0;
    int firstScanDone = 0;
    int playerId = 0;
    int enemyPlayerId = 0;
    BoardCoord homePoint = invalidCoord;
    BoardRect homeRect;
    int fakeDrySpotType = 0;
    IntList carrierTypes{10};
    int dearestCost = 0;
    int homeVortex = 0;
    int homeGraph = AI_NO_GRAPH;
    int myPriest = 0;
    int enemyPriest = 0;
    int daisSid = 0;
    int enemyVortex = 0;
    int enemyGraph = AI_NO_GRAPH;
    BoardCoord enemyCentre = invalidCoord;
    BoardRect enemyRect;
    int factoriesComplete = 0;
    int enoughCollectors = 0;
    int enoughGeysers = 0;
    uint8_t goal = goalNONE;
    int32_t money = 0;
    /// What addMoney brought and took since the start, for the battle's reports.
    int64_t earned = 0, spent = 0;

    IntList carriers{30};
    IntList weaponSites{6};
    IntList producers{30};
    IntList factories{4};
    IntList factoriesToFill{4};
    IntList factoriesToUpgrade{4};
    IntList geysers{40};
    IntList joinedGeysers{40};
    IntList ineligibleGeysers{40};
    IntList yetToConnect{40};
    IntList givenUpGeysers{40};
    IntList guardedBlockers{20};
    IntList hatedAttackers;
    IntList hatedMore;
    IntList priestGetters{2};

    int homeTheme = 3;
    int plannedFactory = 0;
    int productionPlan[AI_PLAN_CAPACITY] = {};
    int productionPlanCount = 0;
    int sunShare[4] = {};
    int attackBudget = 3;
    int destSid = 0;
    BoardCoord bridgeEnd = invalidCoord;
    int bridgeRetries = 1;
    /// Tiles (y * 256 + x) from which a bridge toward the enemy priest found no piece
    /// that fits; the oldest goes when the list is full, all when the goal changes.
    IntList refusedStarts{16};
    static constexpr int ROUTE_NONE = 0xFFFF;
    std::vector<uint16_t> route;
    /// Where the attack's next piece aims.
    BoardCoord attackAim = invalidCoord;

    // The drop state.
    int typeCursor = 0;
    int dropType = 0;
    int rotation = 6;
    int bestWorth = 0;
    int scanComplete = 0;
    int needChoice = 1;
    int laidThisTurn = 0;
    int focusTarget = 0;
    int lastTarget = 0;
    int mustCompleteScan = 0;
    int blockerRequest = 0;
    BoardCoord choices[AI_MAX_CHOICES];
    int choiceTargets[AI_MAX_CHOICES] = {};
    int totalChoices = 0;
    int scanX = AI_AREA_MIN, scanY = AI_AREA_MIN;

    double nextMoveTime = 0.0;
    double nextBridgeTime = 0.0;
    double producerPause = 0.0;
    double buildingPause = 0.0;
    double priestRetryTime = 0.0;
    double givenUpRetryTime = 0.0;
    double rechargeTime = 0.0;
    double getterPause = 0.0;
    /// Guns that shot a priest getter: while one stands no getter walks into its fire,
    /// and the attack bridge heads for it.
    IntList getterShooters{20};
    double salvageTime = 0.0;
    /// When a brain off the game server may ask for its dais's reward again.
    double rewardOrderTime = 0.0;

    BridgeHand hand;
    int carrierCursor = 0;

    int perTypeCount[AI_TYPE_COUNTS] = {};
    BoardCoord priestBuildSpot = invalidCoord;
    SiteScan siteScan;
    int longestManaNeed = 2;
    DrySpotList drySpots;
    BoardCoord sendBridgeHere = invalidCoord;
    int reporting = 0;

    /// The planner's chosen piece laid, its hand form gone, and one piece drawn.
    void layPlannedBridge(const BoardCoord& target);

private:
    void noteGenus(int sid, int type, uint32_t genus, int added);
};


#include "core/format.h"

template <class... A>
void Ai::log(int level, const char* format, const A&... args)
{
    if (!reporting)
        return;
    char text[1024];
    xlatSnprintf(text, sizeof text, format, args...);
    logText(level, text);
}

template <class... A>
void Ai::logAction(int level, const char* format, const A&... args)
{
    pauseAfterAction();
    log(level, format, args...);
}
