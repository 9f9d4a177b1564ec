/// @file Thin stand-ins for functions and tables that other parts of the program will
/// provide; whoever builds the real one moves its declaration to its own header and
/// deletes the stand-in here.
#pragma once

#include <cstdint>
// --- Tell boxes used by the screen shots ------------------------------------------------

/// Stands in for the message box with an OK button (0, 0: the default size).
int openTellBox(const char* text, int width, int height);

// --- Renderer and gumps used by the screen and the pointer ---------------------------------

/// Stands in for the renderer's dirty list: adds the rectangle (x, y, w, h).
void invalidateRect(int x, int y, int w, int h, int flags);
/// Stands in for the full-screen gump (null while none is shown).
class Gump;
extern Gump* fullScreenGump;

// --- Sound records and the tutorial flag used by the type table ----------------------------

class Sound;
/// Stands in for the sound effects' record of a sound file name (null: no sound).
Sound* getSound(const char* name);
/// Stands in for the mission framework's flag: a tutorial mission is running.
extern bool inTutorial;

// --- Sound and music (used by the option interpreter) -------------------------------------

/// Stand-ins for the sound device: started with a quality, or shut down.
void initSound(int quality);
void shutdownSound();
/// Stand-ins for the sound Part's volumes (hundredths of a decibel, 0 full).
void setSoundVolume(int volume);
void setMusicVolume(int volume);
/// Stand-ins for the music stream: start a piece (false while one plays), stop it, and
/// whether a piece's file exists.
bool startMusic(const char* name, int loop);
void stopMusic();
bool musicFileExists(const char* name);
/// Stands in for asking for a music piece by game situation.
void requestMusic(const char* name);
/// Stand-ins for named sound effects and looping sounds.
bool isSoundPlayingByName(const char* name);
void stopSoundByName(const char* name);
void switchSoundLoop(int on, const char* name, int loop, int volume);

// --- Player colours, window title, help, commands, chat log, meta display -----------------

/// Stands in for the player colours' banner mode (option "useBanners").
void setBannerMode(int on);
/// Stands in for the interface's window title of the current mode.
void updateWindowTitle();
/// Stands in for the help panel opened on a topic.
void openHelp(const char* topic, int flag, void* owner);
/// Stands in for posting "Command#argument" through the command table.
void postCommandString(const char* text);
/// Stand-ins for the command table's fixed ids used by the options and languages.
inline constexpr int cmdJoinTestBattle = 0x02000000 + 43;
inline constexpr int cmdLanguageChanged = 0x02000000 + 166;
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

/// Stand-ins for the state machine's mode flags: the machine runs the game server
/// (`server`), holds its authority (`boss`), and the current mode.
extern int server;
extern int boss;
extern int inFortMode;
extern int inBattleMode;
extern int inEditMode;
/// Stands in for the fort template loader's nesting depth (nonzero while chunks are read).
extern int templateReadDepth;

// --- Input events and command ids ---------------------------------------------------------

/// Stands in for the input ring's event: code, then two values (pointer position or
/// the command's parameters).
struct InputEvent
{
    int32_t code = 0;
    int32_t x = 0;
    int32_t y = 0;
};
/// Stand-ins for the command table's fixed ids used by the squids.
inline constexpr int cmdDestroyPiece = 0x03000000 + 21;
inline constexpr int cmdForceHelp = 0x02000000 + 23;
inline constexpr int cmdUpdateContents = 0x02000000 + 57;
inline constexpr int cmdDumpSquid = 0x03000000 + 110;
inline constexpr int cmdTell = 0x02000000 + 149;
inline constexpr int cmdMakeMine = 0x03000000 + 175;
inline constexpr int cmdInflictDamage = 0x03000000 + 226;
/// Stands in for posting a command event into the input ring.
void postCommand(int command, int value1, int value2);

// --- Selection and squid dumps --------------------------------------------------------------

/// Stand-ins for the selection: the selected sid (0 none), clearing it, and the pending
/// selection that re-selects the squid replacing an abstract or astral one.
int getSelectedSid();
void deselect();
void setPendingSelection(float x, float y, int typeNum);
void reselectPending();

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
/// Stands in for sending a record to every logged-in player.
void broadcastToPlayers(const void* data, int length);

// --- Squid transmission ----------------------------------------------------------------------

/// The record writers of the squid classes (Squid::transmit, writeStatePacket and
/// writeDestroyPacket, and the depend and content form records) stand in in pending.cpp.
/// Stands in for the one-entry destroy reason store (the fatal hit's attacking player).
void setDestroyReason(int sid, int player);

// --- Island tiles ---------------------------------------------------------------------------

/// Stand-ins for the released-sid history of the island tile module.
void recordReleasedSid(int sid, int typeNum);
void clearReleasedSidHistory();

// --- Damageable squids, fortifications, units, computer players --------------------------------

/// Stands in for the kill refund of a destroyed squid.
void salvageSquid(int sid, int player, int flags);
/// Stands in for the rank scaling of damage between two players.
int scaleByRank(int amount, int attackerPlayer, int ownerPlayer);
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

/// Stands in for marking a squid frame's screen rectangle dirty.
void invalidateSquidFrame(int typeNum, int frame, float x, float y, int flags);
/// Stand-ins for the view's pixels per tile (16 and 11 at zoom 1.0).
float rendererTileWidth();
float rendererTileHeight();
/// Stands in for playing a sound effect by file name.
void playSound(const char* name, int loop, int volume, int pan, int force, int voices);

// --- Canons and connections ---------------------------------------------------------------------

/// Stands in for the canon connection test: whether a piece of type A showing frame A
/// joins a piece of type B showing frame B that lies in the octant direction from it.
bool canConnect(int typeA, int frameA, int typeB, int frameB, int direction);
/// Stands in for the same test between two squids (false for sid 0, true for one sid).
bool areConnected(int sidA, int sidB, int direction);

// --- Services of the island list and the chunk map ---------------------------------------------

/// Stand-ins for the state machine's single-play flag and the mission framework's flag.
extern int inSingle;
extern int inMission;
/// Stands in for the renderer's mark that the board display changed.
void markBoardChanged();
/// Stands in for telling the meta display that the fort changed.
void notifyFortChanged();
/// Stand-ins for the player record's island id (127 while the player has none).
int getPlayerIslandId(int player);
void setPlayerIslandId(int player, int islandId);
/// Stands in for the residence class's list of residence sids (capacity 50).
struct IntList;
extern IntList residenceList;
/// Stands in for the player's squid of a type on the graph under (x, y), the nearest
/// one; 0 when none.
int findPlayerSquidOnIsland(int player, int typeNum, float x, float y);
/// What the stand-in above answers when set; for tests until the player records land.
extern int (*standInPlayerSquidFinder)(int player, int typeNum, float x, float y);
/// `Terr::getExtent` and `Terr::countCells` (declared in world/ChunkMap.h) stand in
/// pending.cpp for the canon decoder's territory shapes: one cell.

// --- Process kernel ---------------------------------------------------------------------------

/// Stands in for the base of kernel processes with the operations squids call.
class BaseProcess
{
public:
    virtual ~BaseProcess() = default;
    /// Writes the process record into buffer (at most capacity bytes); answers its length.
    virtual int writeData(uint8_t* buffer, int capacity, int moving, int arg) { return 0; }
    virtual void onKill(int popFlags) {}
    virtual void onParentDestroy(int sid) {}
    virtual void notify(int kind, int a, int b) {}
    /// Key of a regular process.
    virtual int getKey() const { return 0; }
    int pid = 0;
    int formSid = 0;
    int processType = 0;
};
/// Stand-ins for the kernel's table.
BaseProcess* getProcess(int pid);
void killProcess(int pid);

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

// --- Mode flag used by the squid classes --------------------------------------------------

/// Stands in for the state machine's metamap-mode flag.
extern int inMetamapMode;

// --- Shell stand-ins: state machine, kernel, commands, input, overlays --------------------

/// Stands in for the state machine's use of the option "registeredSubId".
void applyRegisteredSubId();
/// Stands in for the process kernel's set-up and its per-frame tick of every process.
void initKernel();
void runProcesses();
/// Stands in for the console commands' registration.
void registerConsoleCommands();
/// Stands in for the input and command handler: 1 when the quit command was taken.
int processInput();
/// Stand-ins for the window procedure's keyboard and mouse handlers.
void keyEvent(int message, int64_t wParam, int64_t lParam);
void charEvent(int64_t wParam, int64_t lParam);
void mouseButtonEvent(int message, int64_t wParam, int64_t lParam);
/// Stand-ins for the game state machine's entry points.
void requestStartupState();
void updateState();
int leaveModeOnExit();
void keepAliveTick();
void loginWait(int start);
void showGreeting();
/// Stands in for the crash-recovery state file's per-frame step.
void stateFileTick();
/// Stand-ins for the debug overlays drawn after the renderer's frame.
void drawGraphOverlay();
void drawSidGridOverlay();
void drawSpotOverlay();
void drawPositionOverlay();

// --- Shell stand-ins: graphs and bridges ---------------------------------------------------

/// Stand-ins for the bridges' timers and per-frame tick.
void resetBridgeTimers();
struct Bridge
{
    static void tick();
};

// --- Shell stand-ins: screen, palette, fonts, pointer, renderer, movies --------------------

/// Stand-ins for the colour tables.
void initColorSort();
void initColorTables();
/// Stand-ins for the renderer: its creation, frame, presentation and view block.
void createRenderer();
bool rendererExists();
void renderFrame();
void rendererPresent();
void invalidateAll();
void clearCloudDirtyRects();
/// The renderer's 64-byte view block (null while there is no renderer).
const void* rendererViewBlock();
/// Stand-ins for the movie system.
void initMovieSystem();
void shutdownMovieSystem();

// --- Shell stand-ins: sound and music of the start-up and the main loop --------------------

void preloadSound(const char* name);
void startMusicThread();
void resetMusicMood();
void updateMusic();
int countPlayingSounds();
void soundFrameUpdate();
void ambientSoundTimer();
void updateWind();
// === end of the shell stand-ins
