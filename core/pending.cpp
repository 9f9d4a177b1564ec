/// @file Stand-ins with the least behaviour the program shell needs; each goes away
/// when its real version lands.
#include "core/pending.h"
#include "world/RiftType.h"

#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/IntList.h"
#include "core/MemStream.h"
#include "core/format.h"
#include "core/path.h"
#include "core/random.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "ui/fortSpec.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// ---------------------------------------------------------------------------
// Tell boxes used by the screen shots; the renderer and gumps used by the screen

// Weak, so that the real ones replace them as soon as they are linked in.
__attribute__((weak)) Gump* fullScreenGump = nullptr;

// Shows nothing: the text goes to the trace, and the answer is 0 for every call. The text is an
// argument of "%s", so a percent sign in it is not read as a format.
int openTellBox(const char* text, int width, int height)
{
    trace(29, "%s", text);
    return 0;
}

// ---------------------------------------------------------------------------
// The tutorial flag used by the type table

bool inTutorial = false;

// ---------------------------------------------------------------------------
// Battle and lobby services of the music mood

bool isPriestSacrificing(int playerId)
{
    return false;
}
bool inChalBattle()
{
    return false;
}
void refreshMoneyGump() {}

// ---------------------------------------------------------------------------
// Player colours, window title, help, commands, chat log, meta display

void updateWindowTitle() {}
void openHelp(const char* topic, int flag, void* owner) {}
void postCommandString(const char* text)
{
    // A null text is traced as an empty one, because "%s" needs a valid pointer.
    trace(29, "postCommandString: %s\n", text ? text : "");
}
void openChatLog(const char* name) {}
void requestMetaDisplayRefresh() {}

// ---------------------------------------------------------------------------
// The lobby's zone table

ZoneRecord zoneTable[NUM_ZONE_RECORDS] = {};
void clearZoneSquid(int zone) {}

// ---------------------------------------------------------------------------
// Commands, selection and squid dumps



// ---------------------------------------------------------------------------
// User interface and network services used by squids

void markMinimapDirty(float x, float y, uint32_t genus) {}
void closeGump(int handle, int arg) {}
void clearCursorIfSid(int sid) {}

void addPlayerSquid(int player, int sid) {}
void removePlayerSquid(int player, int sid) {}
int sendingBoard = 0;


// The range test comes first because playerRecord answers record 0 for an id outside 0 to 8; id 9
// gives 0 without a lookup. Only the lowest flag bit counts: flags 5 give 1, flags 4 give 0.
int isLoggedIn(int playerId)
{
    return playerId >= 1 && playerId <= 8 && (playerRecord(playerId).flags & 0x1) ? 1 : 0;
}



// ---------------------------------------------------------------------------
// Damage, fortifications, units and computer players used by squids

void addManaProducer(int sid) {}
void removeManaProducer(int sid) {}
void addFactorySid(int sid) {}
void removeFactorySid(int sid) {}
int getTypeCost(int typeNum)
{
    return 0;
}
int canAfford(int cost)
{
    return 1;
}
void priestCaptured(int carrierSid, int player) {}
void aiNoteSquid(int owner, int sid, int added) {}
void aiOnAttacked(int owner, int sid, int attackerSid) {}

// ---------------------------------------------------------------------------
// Renderer and sound used by squids


// ---------------------------------------------------------------------------
// What the renderer draws: gumps, pointer items, client board, particle systems

int collectGumpDrawItems(int left, int top, int right, int bottom, DrawRecord* list, int max)
{
    return 0;
}
void paintGump(Gump* gump) {}
int collectCursorDrawItems(float left, float top, float right, float bottom, DrawRecord* list, int room)
{
    return 0;
}
void drawCursorItem(const DrawRecord& record) {}
void invalidateAllGumps() {}
int hideCursorGhost(int keepPointer)
{
    return 0;
}
void showCursorGhost() {}
void requestMinimapFullRedraw() {}
int collectVisibleSystems(float left, float top, float right, float bottom, DrawRecord* out, int max)
{
    return 0;
}
void drawSystemRecord(ParticleSystem* system) {}
int getMySid()
{
    return 0;
}
int getMyMetaSquid()
{
    return 0;
}

#include "core/mxassert.h"
#include "world/MainSquid.h"
#include "world/SquidHash.h"
#include "world/squidTable.h"

#include <algorithm>

namespace
{

/// Cells of a hash level that meet [lo, hi] widened by one cell, clamped to the grid.
void cellRange(float lo, float hi, int level, int& first, int& last)
{
    const int size = SquidHash::cellSize(level), count = SquidHash::cellsPerRow(level);
    // The conversion drops the fraction before the division, and the clamp catches what the
    // widening pushes over the edge. With cells of 32 and 8 per row, 70 to 130 gives 2 - 1 = 1 and
    // 4 + 1 = 5; a lo of 10 gives -1, which becomes 0.
    first = std::clamp(int(lo) / size - 1, 0, count - 1);
    last = std::clamp(int(hi) / size + 1, 0, count - 1);
}

// item points at the squid itself, while position and depth are copied. The record is therefore
// good only as long as the squid exists, and later movement does not reach it.
DrawRecord squidRecord(MainSquid& s, uint8_t flags)
{
    DrawRecord r;
    r.x = s.x;
    r.y = s.y;
    r.item = &s;
    r.order = s.depth;
    r.kind = DK_SQUID;
    r.flags = flags;
    return r;
}

} // namespace

// Collects the squids of hash level 0 into records, cell row by cell row, and describes each row
// that has any by one TileRow. Answers the number of rows, not of records. The rows point into
// records, so the caller must keep that array while it uses them. fullCover may be null; otherwise
// a visited cell without a squid makes it 0.
int buildDrawList(float left, float top, float right, float bottom, TileRow* rows, DrawRecord* records, int room,
                  int* fullCover)
{
    int cx0, cx1, cy0, cy1;
    cellRange(left, right, 0, cx0, cx1);
    cellRange(top, bottom, 0, cy0, cy1);
    int count = 0, listCount = 0, cover = 1;
    for (int cy = cy0; cy <= cy1; ++cy)
    {
        // The row's records lie side by side from here on, so a start and a length describe it:
        // with 5 records before it and 3 found, the row is records + 5 with length 3.
        const int rowStart = count;
        for (int cx = cx0; cx <= cx1; ++cx)
        {
            MainSquid* s = getMainSquid(SquidHash::getCell(cx, cy, 0));
            if (!s)
            {
                cover = 0;
                continue;
            }
            // When the test fails, only the current row is left. What was collected of it is still
            // entered below, and later rows fail the same test without writing past room.
            if (!MX_ASSERT_TEXT(count < room, "count < drawListSize"))
                break;
            records[count++] = squidRecord(*s, 0);
        }
        // A row without squids gets no entry, so an index into rows is not a cell row number. At
        // most MAX_TILE_ROWS - 1 entries are written.
        if (count > rowStart && MX_ASSERT_TEXT(listCount < MAX_TILE_ROWS - 1, "listCount < MAX_TILE_ROWS"))
            rows[listCount++] = TileRow{records + rowStart, count - rowStart};
    }
    if (fullCover)
        *fullCover = cover;
    return listCount;
}

// Covers the levels from 1 up, which buildDrawList leaves out. Unlike there, each cell's chain is
// followed through next, since several squids can share a cell. The records come level by level
// and cell by cell, not sorted by their order field. Answers the number of records written.
int buildLayerDrawList(float left, float top, float right, float bottom, DrawRecord* list, int room)
{
    int count = 0;
    for (int level = 1; level < HASH_LEVEL_COUNT; ++level)
    {
        int cx0, cx1, cy0, cy1;
        cellRange(left, right, level, cx0, cx1);
        cellRange(top, bottom, level, cy0, cy1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
            {
                // Limits the walk to numSquids steps, so a chain that has become a loop still
                // ends.
                int guard = numSquids;
                for (int sid = SquidHash::getCell(cx, cy, level); sid && guard-- > 0; sid = getSquid(sid)->next)
                {
                    MainSquid* s = getMainSquid(sid);
                    if (!s || !MX_ASSERT_TEXT(s->getType() != 0, "s->getType() != 0"))
                        break;
                    const bool shadow = s->getTypeFlags() & TYPE_FLAG_SHADOW;
                    // Both records of a squid with a shadow must fit, so a shadow never stands in
                    // the list without its squid. With 9 of 10 places used, such a squid ends the
                    // collection at 9, while one without a shadow still fits.
                    if (!MX_ASSERT_TEXT(count + (shadow ? 2 : 1) <= room, "count < drawListSize"))
                        return count;
                    // The shadow comes first, so a painter that keeps the list's order puts the
                    // squid over it.
                    if (shadow)
                        list[count++] = squidRecord(*s, DRF_SHADOW);
                    list[count++] = squidRecord(*s, 0);
                }
            }
    }
    return count;
}

// ---------------------------------------------------------------------------
// Canons and connections: the side and corner letters of both frames.

#include "world/frameLookup.h"
#include "world/squidTable.h"

// ---------------------------------------------------------------------------
// Services of the island list and the chunk map

int inMission = 0;
void markBoardChanged() {}
void notifyFortChanged() {}
namespace
{
// Indexed by player 0 to 8. 127 is both the start value and getPlayerIslandId's answer for a
// player outside that range, so a caller cannot tell the two apart.
int playerIslandIds[9] = {127, 127, 127, 127, 127, 127, 127, 127, 127};
} // namespace
int getPlayerIslandId(int player)
{
    return player >= 0 && player < 9 ? playerIslandIds[player] : 127;
}
void setPlayerIslandId(int player, int islandId)
{
    if (player >= 0 && player < 9)
        playerIslandIds[player] = islandId;
}
// While this is null, findPlayerSquidOnIsland answers 0; otherwise it passes on this function's
// answer.
int (*standInPlayerSquidFinder)(int player, int typeNum, float x, float y) = nullptr;
void (*standInCanonBounds)(int* rect, int typeNum, int canon, int rotation) = nullptr;
// The tile size is written as 16 by 11 even when standInCanonBounds fills rect. Otherwise rect
// starts at 0, 0 and takes the type's footprint: 3 by 2 tiles give 48 and 22, and canon and
// rotation have no effect. tileWidth and tileHeight must not be null, and rect needs room for four
// numbers.
void getCanonBounds(int* rect, int typeNum, int canon, int rotation, int* tileWidth, int* tileHeight, int flags)
{
    *tileWidth = 16;
    *tileHeight = 11;
    if (standInCanonBounds)
        return standInCanonBounds(rect, typeNum, canon, rotation);
    const RiftType* t = getType(typeNum);
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = t->footX * 16;
    rect[3] = t->footY * 11;
}
int findPlayerSquidOnIsland(int player, int typeNum, float x, float y)
{
    return standInPlayerSquidFinder ? standInPlayerSquidFinder(player, typeNum, x, y) : 0;
}


// ---------------------------------------------------------------------------
// Menus and player services of the squid context menu

MenuGump* pushFancyMenu()
{
    return nullptr;
}
void addMenuItem(const char* label, int command, int value, int show, int enabled) {}
void addMenuTellItem(const char* label, const char* tellName, int show, int enabled) {}
void addMenuText(const char* text) {}
void addMenuTitle(const char* title) {}
void addSubMenu(const char* label, MenuGump* childMenu, int enabled, int checked) {}
MenuGump* buildPlayerMenu(int subscriberId)
{
    return nullptr;
}
void showMenuOnSid(int sid, int x, int y) {}
void openContainerMenu(int sid) {}
void addPriestStatusLine(int sid) {}
void nameFromPlayerId(char* dst, int playerId)
{
    std::snprintf(dst, 40, "%s", "SOMEONE");
}
int getPlayerSubscriberId(int playerId)
{
    return 0;
}
bool isAlliedWith(int player, int otherPlayer)
{
    return false;
}

int Squid::findAltarHere() const
{
    return 0;
}

// ---------------------------------------------------------------------------
// Shell stand-ins: state machine, kernel, commands, input, overlays

void keepAliveTick() {}
void loginWait(int start) {}
void drawGraphOverlay() {}
void drawSidGridOverlay() {}
void drawSpotOverlay() {}
void drawPositionOverlay() {}

// Shell stand-ins: graphs and bridges


// Shell stand-ins: screen, palette, fonts, pointer, renderer, movies

void initMovieSystem() {}
void shutdownMovieSystem() {}

// Shell stand-ins: the wind of the main loop

void updateWind() {}
// === end of the shell stand-ins

// ---------------------------------------------------------------------------
// Services the game state machine, the fort identity and the state file call

void (*pendingCallHook)(const char* name) = nullptr;

namespace
{
// Tells pendingCallHook which service was called, so that whoever sets it can follow the calls and
// their order. With a null hook nothing happens. The names passed are literals, so the hook may
// keep the pointer.
void noteCall(const char* name)
{
    if (pendingCallHook)
        pendingCallHook(name);
}

PlayerRecord playerRecords[9];
float standInMoney = 0.0f;
} // namespace

// A definition marked so gives way to an ordinary one elsewhere without a link error, and calls
// from this unit then reach that one as well. An unmarked function allows no second definition.
#define STAND_IN __attribute__((weak))

// Always answers a usable reference: an id outside 0 to 8 gives record 0, so -1 and 12 share it
// with id 0, and a write through such an id changes it. Callers that need a real player test the
// range first, as isLoggedIn and isPlayerAssigned do.
STAND_IN PlayerRecord& playerRecord(int playerId)
{
    return playerRecords[playerId >= 0 && playerId < 9 ? playerId : 0];
}
STAND_IN void setPlayerCoreRecord(int, int, const uint8_t*) { noteCall("setPlayerCoreRecord"); }
STAND_IN void setMyPlayerId(int, int) { noteCall("setMyPlayerId"); }
STAND_IN void resetPlayers() { noteCall("resetPlayers"); }
STAND_IN void setDefaultPlayerNames() { noteCall("setDefaultPlayerNames"); }
STAND_IN int createPlayerSquid(int) { noteCall("createPlayerSquid"); return 0; }
// Adds 65 to a random number whose bound is lowered by the same 65. If randomInt stays below its
// argument, the ids run from 65 to 134217727, the last number below 1 << 27.
STAND_IN int generateSubId() { return 65 + randomInt((1 << 27) - 65); }
int coreDataKnown STAND_IN = 0;
// getMoney and setMoney share standInMoney, so they have to be replaced as a pair; otherwise a
// balance set through one is not seen by the other.
STAND_IN float getMoney() { return standInMoney; }
STAND_IN void setMoney(float money) { standInMoney = money; }
int pendingBuriedDrops STAND_IN = 0;


STAND_IN void hideChatGump() { noteCall("hideChatGump"); }
STAND_IN void refreshChatGump(int) { noteCall("refreshChatGump"); }
STAND_IN void chatPrintf(const char* text) { trace(29, "%s", text); }
STAND_IN void clearContactFlags(int) { noteCall("clearContactFlags"); }
STAND_IN void clearMetaSquids() { noteCall("clearMetaSquids"); }
STAND_IN void updateMetaDisplay() { noteCall("updateMetaDisplay"); }
STAND_IN void updateMetaPlayerIslands() { noteCall("updateMetaPlayerIslands"); }
STAND_IN void refreshBattleStatusGump() { noteCall("refreshBattleStatusGump"); }
STAND_IN void loadNewsTime() { noteCall("loadNewsTime"); }
STAND_IN void resetChallengeState() { noteCall("resetChallengeState"); }
STAND_IN void setLobbyConnected(int, int) { noteCall("setLobbyConnected"); }
STAND_IN void setLobbyZone(int) { noteCall("setLobbyZone"); }
STAND_IN void sendChalSailZone(int) { noteCall("sendChalSailZone"); }
STAND_IN void sendRootHello(int) { noteCall("sendRootHello"); }
STAND_IN void sendChallengeLogin(int, const TerrEntry&) { noteCall("sendChallengeLogin"); }
// Answers 0 and leaves out as an empty text, so a caller that reads it regardless finds a
// terminated string. A null out or a size of 0 is allowed, and then nothing is written.
// getRootServer works the same way.
STAND_IN int getChallengeServer(int, char* out, int size)
{
    if (out && size > 0)
        out[0] = '\0';
    return 0;
}
STAND_IN int getRootServer(int, char* out, int size)
{
    if (out && size > 0)
        out[0] = '\0';
    return 0;
}

STAND_IN int redispatchModeChange(int) { noteCall("redispatchModeChange"); return 0; }
STAND_IN void killGumpsExceptRoot() { noteCall("killGumpsExceptRoot"); }
STAND_IN void rebuildMainGump() { noteCall("rebuildMainGump"); }
STAND_IN void closeTell() { noteCall("closeTell"); }
STAND_IN int openTellGumpHandle() { return 0; }
STAND_IN void dropCursorPiece() { noteCall("dropCursorPiece"); }
STAND_IN void resetGameOptions() { noteCall("resetGameOptions"); }
STAND_IN void openNetworkSettingsDialog() { noteCall("openNetworkSettingsDialog"); }
STAND_IN void showPointer(int) { noteCall("showPointer"); }

// An empty "newFort" option falls back to "MyFort". isNewFort repeats this rule, and the two must
// stay alike, or the fort made current here would not be recognised as the new one.
STAND_IN void makeNewFortCurrent()
{
    const char* name = getConfigString("newFort");
    setCurFort(*name ? name : "MyFort");
}
STAND_IN bool isNewFort()
{
    const char* name = getConfigString("newFort");
    // Compares without regard to case: with "newFort" set to "Keep", a current fort "keep" counts
    // as new.
    return strEqualNoCase(curFortName(), *name ? name : "MyFort");
}
STAND_IN int fortTypeOf(const char*) { return 1; }
// For a fort "Keep" the path is ".\d\Keep.fort". The result sits in the ring of path buffers and
// must be copied if it is to outlive ten further results. The final 0 ends the part list, and the
// call does not compile without it.
STAND_IN const char* curFortSpecName()
{
    return buildPath(FS_DIR, "d", FS_NAME, curFortName(), FS_EXT, "fort", 0);
}

STAND_IN void stopMission() { noteCall("stopMission"); }
STAND_IN void pauseMission() { noteCall("pauseMission"); }
STAND_IN void startChampionBattle() { noteCall("startChampionBattle"); }
STAND_IN void placePriests() { noteCall("placePriests"); }
STAND_IN void clearPriestState(int) { noteCall("clearPriestState"); }
STAND_IN void deleteAi(int) { noteCall("deleteAi"); }
STAND_IN void clearTempleSids(int) { noteCall("clearTempleSids"); }
STAND_IN void resetBattleValues() { noteCall("resetBattleValues"); }
STAND_IN void addRandomIsland() { noteCall("addRandomIsland"); }
STAND_IN void enterFortEditorValues() { noteCall("enterFortEditorValues"); }
STAND_IN void drawArchipelagoVariation() { noteCall("drawArchipelagoVariation"); }
STAND_IN int missionSubscriberId() { return 0; }
STAND_IN bool isLoginWaitRunning() { return false; }

STAND_IN void sendLoginRequest() { noteCall("sendLoginRequest"); }
STAND_IN void showConnectedText() { noteCall("showConnectedText"); }
STAND_IN void takeOverClientList(const uint8_t*) { noteCall("takeOverClientList"); }
STAND_IN void clearLastHeardFrames() { noteCall("clearLastHeardFrames"); }
STAND_IN void stopLoginWait() { noteCall("stopLoginWait"); }
STAND_IN void startLoginWait() { noteCall("startLoginWait"); }
STAND_IN void clearBattleTerritory() { noteCall("clearBattleTerritory"); }
STAND_IN void resetBattleJoinTracking() { noteCall("resetBattleJoinTracking"); }
STAND_IN void runBattleJoinMonitor() { noteCall("runBattleJoinMonitor"); }
STAND_IN void startServerMigration() { noteCall("startServerMigration"); }
STAND_IN void enterLanSearchState(int) { noteCall("enterLanSearchState"); }

STAND_IN void setChunkMapTerritory(int, const TerrEntry&) { noteCall("setChunkMapTerritory"); }
STAND_IN void clearIslandList() { noteCall("clearIslandList"); }

STAND_IN int playMovie(const char*) { noteCall("playMovie"); return 0; }
STAND_IN bool isMoviePlaying() { return false; }
STAND_IN bool pictureFileExists(const char* name) { return canOpenForRead(name); }

// ---------------------------------------------------------------------------
// Input and command handler: services of other parts not built yet

#include "core/UserInput.h"
#include "world/MainSquid.h"
#include "world/squidTable.h"

int Guide::handleCommand(const InputEvent&)
{
    return 0;
}
void Guide::startMission(const char*) {}
void Guide::stopMission() {}
void Guide::setDemo(int) {}
void Guide::setTestBattle(int) {}
bool guideMissionRunning()
{
    return false;
}
bool isDemoMode()
{
    return false;
}
bool playerIdIsKnown()
{
    return myPlayerId() != 0;
}
bool inChallengeBattle()
{
    return false;
}
Gump* dispatchGumpEvent(const InputEvent&, int, int, int)
{
    return nullptr;
}
Gump* redispatchGumpEvent(const InputEvent&, int, int, int)
{
    return nullptr;
}
Gump* pickGump(int, int)
{
    return nullptr;
}
bool isMinimapGump(Gump*)
{
    return false;
}
bool captureGumpExists()
{
    return false;
}
int mouseOverGumps(const InputEvent&, int, int)
{
    return 0;
}
void sendPointerToTrackers(const InputEvent&, int, int) {}
void sendEventToGump(int, const InputEvent&, int, int) {}
bool transientGumpOpen()
{
    return false;
}
void killTransientGumps() {}
int mainMenuHandle = 0;
// Any handle but 0 counts as open. A handle therefore has to be set back to 0 when its gump goes,
// which killGumpAndClearHandle does through the reference it gets.
bool gumpHandleOpen(int handle)
{
    return handle != 0;
}
void killGumpAndClearHandle(int& handle)
{
    handle = 0;
}
void openMainMenu() {}
bool cursorGhostShown()
{
    return false;
}
void moveCursorGhost(int, int) {}
void dropCursorPieceNow() {}
void rotateCursorPiece(int) {}
void carryCopyOfSid(int, int) {}
void openFortChooser(int) {}
void openNameDialog(int, int, const char*) {}
void setFortType(int) {}
void toggleMinimap() {}
void openAddServerDialog() {}
void openHandleDialog() {}
void openDescriptionDialog(const char*) {}
void moveDialog(const char*) {}
void buildPlayerListMenu(int) {}
void runTell(const char*) {}
void dumpPieceList() {}
void openIslandPlacingGump() {}
bool isEarlyLeave(int)
{
    return false;
}
void showNetMessage(int, int, int, int) {}
bool chatGumpShown()
{
    return false;
}
void refreshChatInput(int) {}
void showChatGump() {}
void resetPointerInside(bool) {}

namespace
{
bool standInDrawWater = true;
} // namespace

void toggleDrawWater()
{
    standInDrawWater = !standInDrawWater;
}
PanelRect battleScreenPanelRect()
{
    return PanelRect{};
}
bool directDrawAvailable()
{
    return true;
}
bool windowIsFrameless()
{
    return false;
}
int centerViewOnSquid(int)
{
    return 0;
}
void centerViewOnText(const char*) {}
void adoptPlayerId(int, int) {}
int getPlayerFlags(int)
{
    return 0;
}
bool playerLoggedIn(int)
{
    return false;
}
int playerHomeSquid(int)
{
    return 0;
}
void sendChalJoinBattle(int) {}
void sendChalSailPos(float, float) {}
void sendChalBattleUpdate(int, const char*, int) {}
int chalBattleFreeSlots(int)
{
    return 8;
}
int getRootServerCount()
{
    return 1;
}
void showPlayerInfo(int) {}
void unignoreSubId(int) {}
void ignoreSubId(int) {}
void offerDraw() {}
void registerChatCommand(const char*, int (*)(const char*), int) {}
void setLeavingBattle() {}
void migrateServer(int) {}
void addFortTerritory(int) {}
void startTestBattleServer() {}
void joinTestBattle() {}
void sendRootHelloKind(int) {}
void launchRootServerChoice(int) {}
double battleCountingTime()
{
    return 0.0;
}
void uncountGamePlayed() {}
void countGameCompleted() {}
void clearStateFileBattleMarker() {}
void broadcastSetupMessage(int) {}
int activeDaisSid = 0;
// Goes through getMoney and setMoney, so it follows whichever definitions of them are linked. A
// negative delta takes money away and there is no floor: 10 with -25 gives -15.
void addMoney(float delta)
{
    setMoney(getMoney() + delta);
}
void buildFortPiece(int, int) {}
void rejectPiece(int) {}
void getFullDeck() {}
void advanceRank(int) {}
void createManaDisplay(int, int) {}
void createRangeDisplay(int, int) {}
bool hasRangeDisplay(int)
{
    return false;
}
void loadMyTemplateIfOpen() {}
bool hasDropDelay(int)
{
    return false;
}
void startCargoDisplay(int) {}
void issueUnitOrder(int, const BoardCoord&) {}
int getOrderCursor(int, const BoardCoord&, int)
{
    return 18;
}
void viewPriest(int) {}
void digUpBuried(int) {}
void onGetTechnology(int) {}
void showTechnologyMenu() {}
void cheatCapturePriest(int) {}
void giveAllTechnologies(int) {}
void cheatGetCoolFort() {}
void createInitialGeysers() {}
int addRandomNearMe(int, int)
{
    return 0;
}
void addRandomGuns(int) {}
void aiDebugToggle(const InputEvent&) {}
int standInAiMoney[9] = {};
void aiAddMoney(int playerId, int amount)
{
    // Negative amounts lower the total, which is kept apart from the balance of getMoney. A player
    // id outside the array is ignored rather than written past its end.
    if (playerId >= 0 && playerId < 9)
        standInAiMoney[playerId] += amount;
}
void makeAi(int) {}
void crankAiMoney() {}
void setAiParam(const char*) {}
void createLightningBolt(int, int, int, int, int, double) {}
void startParticleEmitterAt(int, int, int) {}

int localPlayerSquidSid()
{
    return 0;
}

// ---------------------------------------------------------------------------
// Services the terrain and island builders call

int isPlayerAssigned(int playerId)
{
    // Asks for a subscriber id, not for the login flag that isLoggedIn reads, so a player can be
    // assigned without being logged in. The range test keeps playerRecord from answering with
    // record 0 for an id such as 9.
    return playerId >= 1 && playerId <= 8 && playerRecord(playerId).subscriberId != 0;
}
__attribute__((weak)) void addRandomEdgeFarms(int, int, int, int, int) {}
__attribute__((weak)) void addRandomResidences(int, int, int, int, int) {}

// ---------------------------------------------------------------------------
// The economy's costs, the geysers' budget, the dais and scrap requests

float getInvestedCost(int typeNum, int level)
{
    return getType(typeNum)->cost;
}
// Half the type's cost, whatever the level. The divisor is a float so that the fraction is kept:
// 75 gives 37.5.
float getSalvageValue(int typeNum, int level)
{
    return getType(typeNum)->cost / 2.0f;
}
int standInGeyserBudget = 0;
void addGeyserBudget(int amount)
{
    standInGeyserBudget += amount;
}
int findDaisHere(int sid)
{
    return 0;
}
void requestScrap(int sid, int popFlags) {}

// ---------------------------------------------------------------------------
// Effects and units used by bridges and island tiles

void crumbleSquid(int sid) {}
void strandUnit(int sid) {}
bool isPriestOrRainWalker(int sid)
{
    return false;
}
int findPathProcess(int sid)
{
    return 0;
}
void returnToSurface(int sid) {}

// --- Effects, dudes, construction and menus used by damageable squids ----------------------

void shatterSquid(int) {}
void shatterSquidOutward(int) {}
void kaboomAt(float, float) {}
int (*standInStartBurning)(int sid) = nullptr;
int startBurning(int sid)
{
    return standInStartBurning ? standInStartBurning(sid) : 0;
}
void startConstruction(int, int) {}
// The first two are raised by one per spawn call. The third is not touched by the spawns, so
// liveDudeCount answers just what was last stored in it.
int standInDudesGoing = 0, standInDudesFalling = 0, standInLiveDudes = 0;
void spawnDudeGoingTo(int, int)
{
    ++standInDudesGoing;
}
void spawnFallingDude(int, int)
{
    ++standInDudesFalling;
}
int liveDudeCount()
{
    return standInLiveDudes;
}
void spawnDudeGoingHome(int) {}
int isUnitStranded(int)
{
    return 0;
}
int menuItemCount()
{
    return 0;
}
void addMenuSeparator() {}
int stateRecordTypeBeingApplied()
{
    return 0;
}

// === fort template services
namespace
{
// Static storage, so all bytes start at 0. myCoreData gives out a writable pointer to it, and
// writers must stay within CORE_DATA_BYTES.
uint8_t standInCoreData[CORE_DATA_BYTES];
int standInBadges[255];
std::vector<DeckEntry> standInDeck;
} // namespace
int fullDeck = 0;
__attribute__((weak)) void saveMission(MemStream&) {}
__attribute__((weak)) void loadMission(MemStream&) {}
__attribute__((weak)) uint8_t* myCoreData()
{
    return standInCoreData;
}
__attribute__((weak)) void recomputeTechnology() {}
__attribute__((weak)) void updateChatRankIcons() {}
// A key outside 0 to 254 reads as 0, and setBadgeCount drops it, so such a key does no harm but
// never keeps a count either.
__attribute__((weak)) int getBadgeCount(int key)
{
    return key >= 0 && key < 255 ? standInBadges[key] : 0;
}
__attribute__((weak)) void setBadgeCount(int key, int count)
{
    if (key >= 0 && key < 255)
        standInBadges[key] = count;
}
// Writes whole money only: the cast cuts towards zero, so 12.75 is stored as 12 and -12.75 as -12.
// The balance must fit a signed 32-bit number, as the cast is undefined beyond that.
__attribute__((weak)) void saveMoney(MemStream& out)
{
    out.writeInt32(static_cast<int32_t>(getMoney()));
}
// Reads the number saveMoney wrote and drops it. The read is still needed, because it moves the
// stream on to the data that follows; the balance stays as it was.
__attribute__((weak)) void loadMoney(MemStream& in)
{
    in.readInt32();
}
__attribute__((weak)) void updateDeck() {}
// deckEntryCount, deckEntry, resetDeck and deckAddEntry share standInDeck and must be replaced
// together: deckEntry tests its index against the linked deckEntryCount but reads this vector.
__attribute__((weak)) int deckEntryCount()
{
    return static_cast<int>(standInDeck.size());
}
__attribute__((weak)) DeckEntry deckEntry(int index)
{
    return index >= 0 && index < deckEntryCount() ? standInDeck[static_cast<size_t>(index)] : DeckEntry{};
}
__attribute__((weak)) void resetDeck()
{
    standInDeck.clear();
}
__attribute__((weak)) void deckFillAll() {}
__attribute__((weak)) void deckAddEntry(const DeckEntry& entry)
{
    standInDeck.push_back(entry);
}
__attribute__((weak)) void ensureResidence(int) {}
__attribute__((weak)) void addRandomPriest(int, int, int, int) {}
__attribute__((weak)) void setPlayerIsland(int, int) {}
// === end of the fort template services
