/// @file Thin stand-ins for functions and tables that other parts of the program will
/// provide; whoever builds the real one moves its declaration to its own header and
/// deletes the stand-in here.
#pragma once

#include <cstdint>

// Real versions of former stand-ins, for the files that still reach them through here:
// the kernel and its processes, squid transmission, canons and connections.
#include "core/BaseProcess.h"
#include "core/Kernel.h"
#include "world/CanonDecoder.h"
#include "world/transmit.h"

// Real versions of former stand-ins: input events, command ids and the selection.
#include "core/InputEvent.h"
#include "core/selection.h"
// Kill and salvage refunds and the rank scaling of damage are real.
#include "world/DamageableMoney.h"

// The state machine's mode flags and entry points, and the state file's step.
#include "core/crashState.h"
#include "core/state.h"
// --- Tell boxes used by the screen shots ------------------------------------------------

/// Stands in for the message box with an OK button (0, 0: the default size).
int openTellBox(const char* text, int width, int height);

// --- Renderer and gumps used by the screen and the pointer ---------------------------------

/// Stands in for the full-screen gump (null while none is shown).
class Gump;
extern Gump* fullScreenGump;

// Real versions of former stand-ins: sound effects, music and ambient sounds.
#include "display/music.h"
#include "display/sound.h"
#include "display/soundAmbient.h"

// --- The tutorial flag used by the type table ---------------------------------------------

/// Stands in for the mission framework's flag: a tutorial mission is running.
extern bool inTutorial;

// --- Battle and lobby services of the music mood -------------------------------------------

/// Stands in for the temples: the player's priest exists and a dais within 3 tiles of
/// it misses bridges.
bool isPriestSacrificing(int playerId);
/// Stands in for the lobby: the local challenge player sits in a battle.
bool inChalBattle();
/// Stands in for the interface: re-places the money gump (nothing without one).
void refreshMoneyGump();

// --- Player colours, window title, help, commands, chat log, meta display -----------------

/// Stands in for the interface's window title of the current mode.
void updateWindowTitle();
/// Stands in for the help panel opened on a topic.
void openHelp(const char* topic, int flag, void* owner);
/// Stands in for posting "Command#argument" through the command table.
void postCommandString(const char* text);
/// Stands in for opening the chat log file.
void openChatLog(const char* name);
/// Stands in for the state machine's request to refresh the meta display.
void requestMetaDisplayRefresh();

// --- Lobby ------------------------------------------------------------------------------

constexpr int NUM_ZONE_RECORDS = 51;
/// Stands in for the lobby's zone record (100 bytes).
struct ZoneRecord
{
    int32_t zoneId;
    int32_t values[2];
    int32_t friendSubIds[16];
    int32_t spare[6];
};
static_assert(sizeof(ZoneRecord) == 100);
/// Stands in for the lobby's zone table.
extern ZoneRecord zoneTable[NUM_ZONE_RECORDS];
/// Stands in for the lobby display: kills the display squid of one zone and forgets it.
void clearZoneSquid(int zone);

// --- Game state (used by the squid table and squid classes) -------------------------------
// The template read depth lives in world/template.h.



// --- User interface services used by squids -------------------------------------------------

/// Stands in for the minimap's redraw of the cell under a board position.
void markMinimapDirty(float x, float y, uint32_t genus);
/// Stands in for closing the gump of a gump slot handle.
void closeGump(int handle, int arg);
/// Stands in for clearing the pointer's carried item when it carries that squid.
void clearCursorIfSid(int sid);

// --- Network play services used by squids ----------------------------------------------------

/// The local player's id (the stand-in lives with the player records, net/Player.h).
int myPlayerId();

/// Stand-ins for the per-player lists of factory and vortex sids.
void addPlayerSquid(int player, int sid);
void removePlayerSquid(int player, int sid);
/// Stands in for the player records' logged-in flag (1 for players 1..8 whose record
/// has flag 0x1).
int isLoggedIn(int playerId);
/// Stands in for the game server's flag: the whole board is being sent to a player
/// who logs in.
extern int sendingBoard;
// The transceiver table and lag sampling are real: net/mxtrans.h, net/lag.h.
#include "net/lag.h"
#include "net/mxtrans.h"

// --- Island tiles ---------------------------------------------------------------------------

// The released-sid history is real: world/islandTileSids.h.
#include "world/islandTileSids.h"

// --- Damageable squids, fortifications, units, computer players --------------------------------

/// Stand-ins for the economy's invested cost and salvage value of a type at a level.
float getInvestedCost(int typeNum, int level);
float getSalvageValue(int typeNum, int level);
/// Stands in for the geysers' budget that unrefunded money pays into.
void addGeyserBudget(int amount);
/// What the money stand-in received (for tests until the economy lands).
extern int standInGeyserBudget;
extern int standInAiMoney[9];
/// Stands in for the dais on the tile of a squid (0 when none).
int findDaisHere(int sid);
/// Stands in for the request that the game server destroys a squid with pop flags.
void requestScrap(int sid, int popFlags);
/// Stand-ins for the mana producer and factory lists.
void addManaProducer(int sid);
void removeManaProducer(int sid);
void addFactorySid(int sid);
void removeFactorySid(int sid);
/// Stand-ins for the price checks of content forms.
int getTypeCost(int typeNum);
int canAfford(int cost);
/// Stands in for capturing a priest that was put into a carrier in battle.
void priestCaptured(int carrierSid, int player);
/// Stand-ins for the computer players' notes about squids.
void aiNoteSquid(int owner, int sid, int added);
void aiOnAttacked(int owner, int sid, int attackerSid);

// --- Renderer and sound used by squids --------------------------------------------------------


// Real versions of former stand-ins: the renderer, the colour analysis, the player
// colours and the cloud layer.
#include "display/ColorSort.h"
#include "display/Renderer.h"
#include "display/cloudLayer.h"
#include "display/playerColors.h"

// --- What the renderer draws: gumps, pointer items, client board, particle systems -----------

class ParticleSystem;
/// Stands in for the gumps' kind-2 draw records that meet a screen rectangle.
int collectGumpDrawItems(int left, int top, int right, int bottom, DrawRecord* list, int max);
/// Stands in for painting the gump of a kind-2 record.
void paintGump(Gump* gump);
/// Stand-ins for the kind-4 records of the piece carried on the pointer and their drawing.
int collectCursorDrawItems(float left, float top, float right, float bottom, DrawRecord* list, int room);
void drawCursorItem(const DrawRecord& record);
/// Stands in for marking every shown gump dirty (around a scroll or a zoom).
void invalidateAllGumps();
/// Stand-ins for taking the carried piece's ghost off the board and putting it back.
int hideCursorGhost(int keepPointer);
void showCursorGhost();
/// Stands in for the minimap's request to redraw itself completely.
void requestMinimapFullRedraw();
/// Stands in for the client board's terrain rows: the head squid of every occupied
/// level-0 hash cell meeting the board rectangle (widened by a cell), row by row.
int buildDrawList(float left, float top, float right, float bottom, TileRow* rows, DrawRecord* records, int room,
                  int* fullCover);
/// Stands in for the client board's records of the squids of hash levels 1 to 3.
int buildLayerDrawList(float left, float top, float right, float bottom, DrawRecord* list, int room);
/// Stand-ins for the particle systems' kind-3 records and their drawing.
int collectVisibleSystems(float left, float top, float right, float bottom, DrawRecord* out, int max);
void drawSystemRecord(ParticleSystem* system);
/// Stand-ins for the local player's squid and, in metamap mode, its meta squid (0
/// while the local player is not known).
int getMySid();
int getMyMetaSquid();

// --- Services of the island list and the chunk map ---------------------------------------------

/// Stands in for the mission framework's flag.
extern int inMission;
/// Stands in for the renderer's mark that the board display changed.
void markBoardChanged();
/// Stands in for telling the meta display that the fort changed.
void notifyFortChanged();
/// Stand-ins for the player record's island id (127 while the player has none).
int getPlayerIslandId(int player);
void setPlayerIslandId(int player, int islandId);
// The residence list is real: world/unit.h.
#include "world/unit.h"
/// Stands in for the player's squid of a type on the graph under (x, y), the nearest
/// one; 0 when none.
int findPlayerSquidOnIsland(int player, int typeNum, float x, float y);
/// What the stand-in above answers when set; for tests until the player records land.
extern int (*standInPlayerSquidFinder)(int player, int typeNum, float x, float y);
/// Stands in for the interface's pixel box (left, top, right, bottom) of a canon's
/// pictures placed at the origin, and the pixels of a tile (16 and 11).
void getCanonBounds(int* rect, int typeNum, int canon, int rotation, int* tileWidth, int* tileHeight, int flags);
/// What the stand-in above answers when set (a footprint-sized box otherwise); for tests.
extern void (*standInCanonBounds)(int* rect, int typeNum, int canon, int rotation);

// --- Menus and player services of the squid context menu ---------------------------------------

class MenuGump;
/// Stand-ins for the menu stack: a fancy menu, its items, titles, texts and submenus.
MenuGump* pushFancyMenu();
void addMenuItem(const char* label, int command, int value, int show, int enabled);
/// Stands in for a menu item whose value is a tell name (the Tell command).
void addMenuTellItem(const char* label, const char* tellName, int show, int enabled);
void addMenuText(const char* text);
void addMenuTitle(const char* title);
void addSubMenu(const char* label, MenuGump* childMenu, int enabled, int checked);
/// Stands in for the menu about a player, by subscriber id.
MenuGump* buildPlayerMenu(int subscriberId);
/// Stands in for attaching the menu under construction to a squid at a screen point.
void showMenuOnSid(int sid, int x, int y);
/// Stand-ins for the container menu and the priest's status line.
void openContainerMenu(int sid);
void addPriestStatusLine(int sid);
/// Stand-ins for the player records: name, subscriber id, alliance.
void nameFromPlayerId(char* dst, int playerId);
int getPlayerSubscriberId(int playerId);
bool isAlliedWith(int player, int otherPlayer);

// --- Shell stand-ins: state machine, kernel, commands, input, overlays --------------------

/// Stand-ins for the battle keep-alive and the login wait.
void keepAliveTick();
void loginWait(int start);
/// Stand-ins for the debug overlays drawn after the renderer's frame.
void drawGraphOverlay();
void drawSidGridOverlay();
void drawSpotOverlay();
void drawPositionOverlay();

// --- Shell stand-ins: graphs and bridges ---------------------------------------------------

// The bridges' timers and per-frame tick are real: world/bridge.h.
#include "world/bridge.h"

// --- Shell stand-ins: screen, palette, fonts, pointer, renderer, movies --------------------

/// Stand-ins for the movie system.
void initMovieSystem();
void shutdownMovieSystem();

// --- Shell stand-ins: the wind of the main loop --------------------------------------------

void updateWind();
// === end of the shell stand-ins

// --- Services the game state machine, the fort identity and the state file call ------------
// Every stand-in of this section reports its name to pendingCallHook (tests record
// the order of the calls) and is weak, so the real function replaces it when it lands.

/// Receives the name of every stand-in of this section that is called (null: none).
extern void (*pendingCallHook)(const char* name);

// The fort template slots live in world/template.h.
#include "world/template.h"

/// Stands in for the player record of ids 0..8 (the fields the state file keeps).
struct PlayerRecord
{
    int32_t subscriberId = 0;
    char name[40] = {};
    char address[40] = {};
    int32_t flags = 0;
    uint8_t coreData[12] = {};
};
PlayerRecord& playerRecord(int playerId);
void setPlayerCoreRecord(int playerId, int subId, const uint8_t* coreData);
void setMyPlayerId(int playerId, int templateIndex);
void resetPlayers();
void setDefaultPlayerNames();
int createPlayerSquid(int playerId);
int generateSubId();
extern int coreDataKnown;
/// Stand-ins for the money (Part of the economy) and the pending buried-item drops.
float getMoney();
void setMoney(float money);
extern int pendingBuriedDrops;


/// Stand-ins for the chat window, the meta display and the lobby state.
void hideChatGump();
void refreshChatGump(int flag);
void chatPrintf(const char* text);
void clearContactFlags(int bits);
void clearMetaSquids();
void updateMetaDisplay();
void updateMetaPlayerIslands();
void refreshBattleStatusGump();
void loadNewsTime();
void resetChallengeState();
void setLobbyConnected(int connected, int inputAllowed);
void setLobbyZone(int zone);
void sendChalSailZone(int zone);
void sendRootHello(int connection);
void sendChallengeLogin(int zone, const struct TerrEntry& territory);
/// Stands in for the challenge server list: entry number as text; 0 when out of range.
int getChallengeServer(int number, char* out, int size);
int getRootServer(int number, char* out, int size);

/// Stand-ins for the interface: gumps, tells, dialogs, the pointer and the view.
int redispatchModeChange(int mode);
void killGumpsExceptRoot();
void rebuildMainGump();
void closeTell();
int openTellGumpHandle();
void dropCursorPiece();
void resetGameOptions();
void openNetworkSettingsDialog();
void showPointer(int on);

/// Stand-ins for fort names (the current and pending names live in ui/fortSpec.h).
void makeNewFortCurrent();
bool isNewFort();
int fortTypeOf(const char* name);
/// The file of the current fort.
const char* curFortSpecName();

/// Stand-ins for the mission guide, priests, decks, computer players and temples.
void stopMission();
void pauseMission();
void startChampionBattle();
void placePriests();
void clearPriestState(int playerId);
void deleteAi(int playerId);
void clearTempleSids(int playerId);
void resetBattleValues();
void addRandomIsland();
/// Stands in for the two values the fort editor sets in the template and island code.
void enterFortEditorValues();
/// Stands in for the island dropper's archipelago variation drawn by a hosting server.
void drawArchipelagoVariation();
/// Stands in for the mission's subscriber id given to a mission player's starter fort.
int missionSubscriberId();
/// Stands in for the battle login wait's state: whether it still runs.
bool isLoginWaitRunning();

/// Stand-ins for the battle login, keep-alive and server migration.
void sendLoginRequest();
void showConnectedText();
void takeOverClientList(const uint8_t* clientList);
void clearLastHeardFrames();
void stopLoginWait();
void startLoginWait();
void clearBattleTerritory();
void resetBattleJoinTracking();
void runBattleJoinMonitor();
void startServerMigration();
void enterLanSearchState(int state);

/// Stand-ins for the chunk map and the island list (the fort's board is real:
/// core/fortBoard.h).
#include "core/fortBoard.h"
void setChunkMapTerritory(int terrId, const struct TerrEntry& entry);
void clearIslandList();

/// Stand-ins for the display: the intro movie and its state.
int playMovie(const char* name);
bool isMoviePlaying();
bool pictureFileExists(const char* name);

// --- Input and command handler: services of other parts not built yet ---------------------
// (The ring, the command table and the selection are real: core/InputEvent.h,
// core/commands.h, core/selection.h.)

class Gump;
struct BoardCoord;
struct InputEvent;
/// Stands in for the guide of the current mission (units/guide).
struct Guide
{
    /// Nonzero when the guide took the event or key-state event.
    static int handleCommand(const InputEvent& event);
    static void startMission(const char* name);
    static void stopMission();
    static void setDemo(int on);
    static void setTestBattle(int on);
};
/// Stand-ins for the mission framework: a mission runs, it runs as a demo.
bool guideMissionRunning();
bool isDemoMode();
/// Stands in for the state machine's flag that the local player id is known.
bool playerIdIsKnown();
/// Stands in for the lobby: the local challenge player sits in a battle.
bool inChallengeBattle();
/// Stand-ins for the interface's gump routing: delivery of an event, again with
/// a command's argument, the gump under a point, the minimap test, a capture gump.
Gump* dispatchGumpEvent(const InputEvent& event, int x, int y, int includeHidden);
Gump* redispatchGumpEvent(const InputEvent& event, int x, int y, int includeHidden);
Gump* pickGump(int x, int y);
bool isMinimapGump(Gump* gump);
bool captureGumpExists();
int mouseOverGumps(const InputEvent& event, int x, int y);
void sendPointerToTrackers(const InputEvent& event, int x, int y);
/// Stands in for handleEvent of the gump in a table slot (nothing when none lives there).
void sendEventToGump(int handle, const InputEvent& event, int x, int y);
/// Stand-ins for transient gumps, the main menu's handle and the gump handles.
bool transientGumpOpen();
void killTransientGumps();
extern int mainMenuHandle;
bool gumpHandleOpen(int handle);
void killGumpAndClearHandle(int& handle);
void openMainMenu();
/// Stand-ins for the pointer's carried piece.
bool cursorGhostShown();
void moveCursorGhost(int x, int y);
void dropCursorPieceNow();
void rotateCursorPiece(int steps);
void carryCopyOfSid(int sid, int flags);
/// Stand-ins for the dialogs, menus and tells the commands open.
void openFortChooser(int mode);
void openNameDialog(int saveFort, int mayCancel, const char* initialName);
void setFortType(int type);
void toggleMinimap();
void openAddServerDialog();
void openHandleDialog();
void openDescriptionDialog(const char* text);
void moveDialog(const char* letters);
void buildPlayerListMenu(int flag);
void runTell(const char* name);
void dumpPieceList();
void openIslandPlacingGump();
bool isEarlyLeave(int requireOpponents);
void showNetMessage(int kind, int playerId, int show, int otherPlayerId);
bool chatGumpShown();
void refreshChatInput(int flag);
void showChatGump();
/// Stands in for the pointer's note that it is back inside the window.
void resetPointerInside(bool inside);
/// Stands in for the water switch of the board display.
void toggleDrawWater();
/// Stands in for the battle screen's side-panel rectangle (all 0 without the panel).
struct PanelRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
};
PanelRect battleScreenPanelRect();
/// Stand-ins for the screen: full screen possible, a frameless window,
/// fonts by face index.
bool directDrawAvailable();
bool windowIsFrameless();
/// Stand-ins for the board services of the network part.
int centerViewOnSquid(int sid);
void centerViewOnText(const char* text);
void adoptPlayerId(int id, int templateIndex);
int getPlayerFlags(int playerId);
bool playerLoggedIn(int playerId);
int playerHomeSquid(int playerId);
void sendChalJoinBattle(int code);
void sendChalSailPos(float x, float y);
void sendChalBattleUpdate(int battle, const char* text, int value);
int chalBattleFreeSlots(int battle);
int getRootServerCount();
void showPlayerInfo(int subId);
void unignoreSubId(int subId);
void ignoreSubId(int subId);
void offerDraw();
void registerChatCommand(const char* name, int (*handler)(const char* rest), int flag);
/// Stands in for sending a packet on a transceiver.
/// Stand-ins for the state machine's services of the commands.
void setLeavingBattle();
void migrateServer(int reconnect);
void addFortTerritory(int index);
void startTestBattleServer();
void joinTestBattle();
void sendRootHelloKind(int kind);
void launchRootServerChoice(int choice);
double battleCountingTime();
void uncountGamePlayed();
void countGameCompleted();
void clearStateFileBattleMarker();
void broadcastSetupMessage(int code);
/// Stand-ins for fortifications and money.
extern int activeDaisSid;
void addMoney(float delta);
void buildFortPiece(int x, int y);
void rejectPiece(int sid);
void getFullDeck();
void advanceRank(int silent);
void createManaDisplay(int sid, int flag);
void createRangeDisplay(int sid, int flag);
bool hasRangeDisplay(int typeNum);
void loadMyTemplateIfOpen();
/// Stand-ins for units, priests and geysers.
bool hasDropDelay(int sid);
void startCargoDisplay(int sid);
void issueUnitOrder(int sid, const BoardCoord& point);
int getOrderCursor(int sid, const BoardCoord& point, int forced);
void viewPriest(int playerId);
void digUpBuried(int sid);
void onGetTechnology(int type);
void showTechnologyMenu();
void cheatCapturePriest(int playerId);
void giveAllTechnologies(int playerId);
void cheatGetCoolFort();
void createInitialGeysers();
/// Answers the sid of the last squid placed, 0 when none.
int addRandomNearMe(int typeNum, int count);
/// Stands in for five pieces of each of the fixed types put at random into the
/// player's geyser area with a generator seeded 1.
void addRandomGuns(int playerId);
/// Stand-ins for the computer players.
void aiDebugToggle(const InputEvent& event);
void aiAddMoney(int playerId, int amount);
void makeAi(int playerId);
void crankAiMoney();
void setAiParam(const char* text);
/// Stand-ins for effects.
void createLightningBolt(int sid, int x0, int y0, int x1, int y1, double width);
void startParticleEmitterAt(int sid, int a, int b);
// The game server's debug commands are real: world/DamageableMoney.h.
/// Stands in for a bridge recomputing its picture (Bridge::update).
void updateBridgeSquid(int sid);
/// Stands in for Bridge::forAll.
void forAllBridges(int p);
/// Stands in for the sid of the local player's squid.
int localPlayerSquidSid();

// --- Services the terrain and island builders call ------------------------------------------

/// Stands in for the network code's test that a player slot 1..8 is assigned (here: its
/// player record holds a subscriber id).
int isPlayerAssigned(int playerId);
/// Stands in for the random placement's edge farms over a tile rectangle.
void addRandomEdgeFarms(int x0, int y0, int x1, int y1, int count);
/// Stands in for the random placement's residences on a tile rectangle.
void addRandomResidences(int x0, int y0, int x1, int y1, int count);

// --- Effects and units used by bridges and island tiles -----------------------------------

/// Stands in for the falling pieces of a squid that breaks away.
void crumbleSquid(int sid);
/// Stands in for a walker's stranding operation (Unit::strand).
void strandUnit(int sid);
/// Stand-ins for priests and rain walkers carried back to safe ground.
bool isPriestOrRainWalker(int sid);
int findPathProcess(int sid);
void returnToSurface(int sid);

// --- Effects, dudes, construction and menus used by damageable squids ----------------------

/// Stand-ins for the effects of a piece that breaks apart or bursts outward, a small
/// explosion at a point, and the burning look (answers the burning process's form squid).
void shatterSquid(int sid);
void shatterSquidOutward(int sid);
void kaboomAt(float x, float y);
int startBurning(int sid);
/// What the burning stand-in answers when set; for tests until the effects land.
extern int (*standInStartBurning)(int sid);
/// Stands in for starting the construction process of an abstract piece.
void startConstruction(int sid, int flags);
/// Stand-ins for the island inhabitants: one running from a squid, one falling, the
/// number alive, one sent home from a residence.
void spawnDudeGoingTo(int sid, int index);
void spawnFallingDude(int sid, int index);
int liveDudeCount();
void spawnDudeGoingHome(int sid);
/// What the dude stand-ins received (for tests until the dudes land).
extern int standInDudesGoing, standInDudesFalling, standInLiveDudes;
/// Stands in for the stranding test of a unit just put on the board.
int isUnitStranded(int sid);
/// Stand-ins for the menu under construction: its number of items and a separator.
int menuItemCount();
void addMenuSeparator();
/// Stands in for the type number of the state record a client is applying (0: none).
int stateRecordTypeBeingApplied();

// --- Services the fort template calls -----------------------------------------------------

class MemStream;
/// Bytes of the local player's core data kept in a template.
inline constexpr int CORE_DATA_BYTES = 10;
/// Stand-ins for the mission guide's save and load of the running mission.
void saveMission(MemStream& out);
void loadMission(MemStream& in);
/// Stands in for the local player's core data in its player record (10 bytes).
uint8_t* myCoreData();
/// Stands in for recomputing the local player's technology bits.
void recomputeTechnology();
/// Stands in for refreshing the chat's rank icons.
void updateChatRankIcons();
/// Stand-ins for the player's badge counts (keys 0..254).
int getBadgeCount(int key);
void setBadgeCount(int key, int count);
/// Stand-ins for the money code's save and load.
void saveMoney(MemStream& out);
void loadMoney(MemStream& in);
/// Stands in for an entry of the player's deck as a template stores it.
struct DeckEntry
{
    uint8_t type = 0;
    uint8_t chance = 0;
    int8_t power = 0;
    uint8_t remaining = 0;
};
/// Stand-ins for the local player's deck: rebuild, entries, clear and open with seed 0,
/// fill with every type, add an entry.
void updateDeck();
int deckEntryCount();
DeckEntry deckEntry(int index);
void resetDeck();
void deckFillAll();
void deckAddEntry(const DeckEntry& entry);
/// Stands in for the debug switch that gives every player the whole deck.
extern int fullDeck;
/// Stands in for giving a player a residence when he has none.
void ensureResidence(int playerId);
/// Stands in for the random placement's priest on a tile rectangle.
void addRandomPriest(int x0, int y0, int x1, int y1);
/// Stands in for storing a player's home island in the player record.
void setPlayerIsland(int playerId, int islandId);
