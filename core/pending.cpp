/// @file Stand-ins with the least behaviour the program shell needs; each goes away
/// when its real version lands.
#include "core/pending.h"

#include "core/IntList.h"
#include "core/trace.h"

// ---------------------------------------------------------------------------
// Tell boxes used by the screen shots; the renderer and gumps used by the screen

// Weak, so that the real ones replace them as soon as they are linked in.
__attribute__((weak)) void invalidateRect(int x, int y, int w, int h, int flags) {}
__attribute__((weak)) Gump* fullScreenGump = nullptr;

int openTellBox(const char* text, int width, int height)
{
    trace(29, "%s", text);
    return 0;
}

// ---------------------------------------------------------------------------
// Sound records and the tutorial flag used by the type table

Sound* getSound(const char*) { return nullptr; }
bool inTutorial = false;

// ---------------------------------------------------------------------------
// Sound and music used by the option interpreter

void initSound(int quality) {}
void shutdownSound() {}
void setSoundVolume(int volume) {}
void setMusicVolume(int volume) {}
bool startMusic(const char* name, int loop)
{
    return false;
}
void stopMusic() {}
bool musicFileExists(const char* name)
{
    return false;
}
void requestMusic(const char* name) {}
bool isSoundPlayingByName(const char* name)
{
    return false;
}
void stopSoundByName(const char* name) {}
void switchSoundLoop(int on, const char* name, int loop, int volume) {}

// ---------------------------------------------------------------------------
// Player colours, window title, help, commands, chat log, meta display

void setBannerMode(int on) {}
void updateWindowTitle() {}
void openHelp(const char* topic, int flag, void* owner) {}
void postCommandString(const char* text)
{
    trace(29, "postCommandString: %s\n", text ? text : "");
}
void postCommand(int command, int value1, int value2) {}
void openChatLog(const char* name) {}
void requestMetaDisplayRefresh() {}

// ---------------------------------------------------------------------------
// The lobby's zone table

ZoneRecord zoneTable[NUM_ZONE_RECORDS] = {};
void clearZoneSquid(int zone) {}

// ---------------------------------------------------------------------------
// Game state used by the squids

int server = 0;
int boss = 0;
int inFortMode = 0;
int inBattleMode = 0;
int inEditMode = 0;
int templateReadDepth = 0;

// ---------------------------------------------------------------------------
// Commands, selection and squid dumps


int getSelectedSid()
{
    return 0;
}
void deselect() {}
void setPendingSelection(float x, float y, int typeNum) {}
void reselectPending() {}

// ---------------------------------------------------------------------------
// User interface and network services used by squids

void markMinimapDirty(float x, float y, uint32_t genus) {}
void closeGump(int handle, int arg) {}
void clearCursorIfSid(int sid) {}

void addPlayerSquid(int player, int sid) {}
void removePlayerSquid(int player, int sid) {}
void broadcastToPlayers(const void* data, int length) {}

void setDestroyReason(int sid, int player) {}

void recordReleasedSid(int sid, int typeNum) {}
void clearReleasedSidHistory() {}

// ---------------------------------------------------------------------------
// Damage, fortifications, units and computer players used by squids

void salvageSquid(int sid, int player, int flags) {}
int scaleByRank(int amount, int attackerPlayer, int ownerPlayer)
{
    return amount;
}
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

void invalidateSquidFrame(int typeNum, int frame, float x, float y, int flags) {}
float rendererTileWidth()
{
    return 16.0f;
}
float rendererTileHeight()
{
    return 11.0f;
}
void playSound(const char* name, int loop, int volume, int pan, int force, int voices) {}

// ---------------------------------------------------------------------------
// Canons and connections: the side and corner letters of both frames.

#include "world/frameLookup.h"
#include "world/squidTable.h"

namespace
{
int connectionLetter(int typeNum, int frame, int keyIndex)
{
    const RiftType* t = getType(typeNum);
    if (t->genus & gEMPLACEMENT)
        return 'P';
    if (frame < 0 || frame >= static_cast<int>(t->frameKeys.size()))
        return 'P';
    return t->frameKeys[frame].k[keyIndex];
}
} // namespace

bool canConnect(int typeA, int frameA, int typeB, int frameB, int direction)
{
    if (direction < 0 || direction > 7)
        return false;
    const int key = direction & 1;
    int a = connectionLetter(typeA, frameA, key);
    int b = connectionLetter(typeB, frameB, key);
    const uint32_t ga = getType(typeA)->genus, gb = getType(typeB)->genus;
    const uint32_t joining = gBRIDGE | gBOMB;
    const uint32_t ground = gISLAND_THREE_BY_THREE | gEMPLACEMENT | gFACTORY | gVORTEX | gISLAND;
    if ((ga & joining) && (gb & ground))
        b = 'A';
    else if ((gb & joining) && (ga & ground))
        a = 'A';
    return (orientationSides(a) & directionSide(direction)) && (orientationSides(b) & directionSide((direction + 4) % 8));
}

bool areConnected(int sidA, int sidB, int direction)
{
    if (sidA == 0 || sidB == 0)
        return false;
    if (sidA == sidB)
        return true;
    const Squid* a = getSquid(sidA);
    const Squid* b = getSquid(sidB);
    return canConnect(a->typeNum, a->frame, b->typeNum, b->frame, direction);
}

// ---------------------------------------------------------------------------
// Services of the island list and the chunk map

int inSingle = 0;
int inMission = 0;
void markBoardChanged() {}
void notifyFortChanged() {}
namespace
{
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
IntList residenceList(50);
int (*standInPlayerSquidFinder)(int player, int typeNum, float x, float y) = nullptr;
int findPlayerSquidOnIsland(int player, int typeNum, float x, float y)
{
    return standInPlayerSquidFinder ? standInPlayerSquidFinder(player, typeNum, x, y) : 0;
}

// ---------------------------------------------------------------------------
// Territory shapes of the canon decoder: every shape stands in as one cell.

#include "world/ChunkMap.h"

void Terr::getExtent(int& width, int& height) const
{
    width = 1;
    height = 1;
}
int Terr::countCells() const
{
    return 1;
}

BaseProcess* getProcess(int pid)
{
    return nullptr;
}
void killProcess(int pid) {}

// ---------------------------------------------------------------------------
// Squid transmission: the writers answer no record until the real ones land, so that
// nothing is sent.

#include "world/forms.h"

void Squid::transmit(int dest, int kind, int arg, int popFlags)
{
    uint8_t buffer[TRANSMIT_BUFFER_SIZE];
    int length = kind == -2 ? writeDestroyPacket(buffer, arg, popFlags) : writeStatePacket(buffer, arg);
    if (length > 0 && length < TRANSMIT_BUFFER_SIZE && dest == -1)
        broadcastToPlayers(buffer, length);
}

int Squid::writeStatePacket(uint8_t* buffer, int full)
{
    return 0;
}

int Squid::writeDestroyPacket(uint8_t* buffer, int arg, int popFlags)
{
    return 0;
}

int DependForm::writeStatePacket(uint8_t* buffer, int full)
{
    return 0;
}

int ContentForm::writeStatePacket(uint8_t* buffer, int full)
{
    return 0;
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
// Mode flag used by the squid classes

int inMetamapMode = 0;

// ---------------------------------------------------------------------------
// Shell stand-ins: state machine, kernel, commands, input, overlays

void applyRegisteredSubId() {}
void initKernel() {}
void runProcesses() {}
void registerConsoleCommands() {}
int processInput()
{
    return 0;
}
void keyEvent(int message, int64_t wParam, int64_t lParam) {}
void charEvent(int64_t wParam, int64_t lParam) {}
void mouseButtonEvent(int message, int64_t wParam, int64_t lParam) {}
void requestStartupState() {}
void updateState() {}
int leaveModeOnExit()
{
    return 1;
}
void keepAliveTick() {}
void loginWait(int start) {}
void showGreeting() {}
void stateFileTick() {}
void drawGraphOverlay() {}
void drawSidGridOverlay() {}
void drawSpotOverlay() {}
void drawPositionOverlay() {}

// Shell stand-ins: graphs and bridges

void resetBridgeTimers() {}
void Bridge::tick() {}

// Shell stand-ins: screen, palette, fonts, pointer, renderer, movies

namespace
{
bool haveRenderer = false;
unsigned char viewBlock[64];
} // namespace

void initColorSort() {}
void initColorTables() {}
void createRenderer()
{
    haveRenderer = true;
}
bool rendererExists()
{
    return haveRenderer;
}
void renderFrame() {}
void rendererPresent() {}
void invalidateAll() {}
void clearCloudDirtyRects() {}
const void* rendererViewBlock()
{
    return haveRenderer ? viewBlock : nullptr;
}
void initMovieSystem() {}
void shutdownMovieSystem() {}

// Shell stand-ins: sound and music of the start-up and the main loop

void preloadSound(const char* name) {}
void startMusicThread() {}
void resetMusicMood() {}
void updateMusic() {}
int countPlayingSounds()
{
    return 0;
}
void soundFrameUpdate() {}
void ambientSoundTimer() {}
void updateWind() {}
// === end of the shell stand-ins
