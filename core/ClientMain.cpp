/// @file The program entry: every subsystem brought up in its fixed order with one
/// trace line per step, then the main loop; the top-level handler of fatal errors.
#include "core/ClientMain.h"

#include "core/ClientMainWindow.h"
#include "core/BaseFile.h"
#include "core/archive.h"
#include "core/UserInput.h"
#include "core/commands.h"
#include "core/debugOverlays.h"
#include "core/ConfigInterface.h"
#include "core/clock.h"
#include "core/exceptions.h"
#include "core/filefinder.h"
#include "core/mainloop.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/Kernel.h"
#include "core/selection.h"
#include "core/state.h"
#include "display/ColorSort.h"
#include "display/effects.h"
#include "display/Renderer.h"
#include "display/movie.h"
#include "display/music.h"
#include "display/playerColors.h"
#include "display/sound.h"
#include "world/bridge.h"
#include "core/staticString.h"
#include "core/trace.h"
#include "core/winUtil.h"
#include "core/xlat.h"
#include "display/Screen.h"
#include "display/fonts.h"
#include "display/palette.h"
#include "display/pointer.h"
#include "net/Player.h"
#include "net/chat.h"
#include "net/httpServer.h"
#include "net/metaDisplay.h"
#include "net/badges.h"
#include "net/lobbyLists.h"
#include "net/muxletRegistry.h"
#include "net/mxtrans.h"
#include "net/packets.h"
#include "net/socket.h"
#include "units/Dude.h"
#include "units/mission.h"
#include "pieces/Mana.h"
#include "pieces/ManaDisplay.h"
#include "pieces/barrier.h"
#include "pieces/blocker.h"
#include "pieces/bombs.h"
#include "pieces/fence.h"
#include "pieces/gunSquids.h"
#include "world/graph.h"
#include "platform/instance_lock.h"
#include "platform/system.h"
#include "platform/window.h"
#include "ui/Gump.h"
#include "ui/battleScreen.h"
#include "ui/fortSpec.h"
#include "units/guide.h"
#include "world/RiftType.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"
#include "world/unit.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <strings.h>

namespace
{

constexpr int STATIC_STRING_SIZE = 10240;
// 24 MiB (24 * 1024 * 1024 = 25165824). The test is a strict less-than, so exactly this much free
// memory gives no warning.
constexpr uint64_t LOW_MEMORY_BYTES = 0x1800000;
/// The screen mode that a fatal error returns to before its message box.
constexpr int WINDOW_SCREEN_MODE = 10;
/// Registered message ids lie in 0xC000..0xFFFF; the game has one.
constexpr int REGISTERED_MESSAGE = 0xC000;

// Owns the window. The rest of the program reaches it through the raw pointer mainWindow, so the
// two must be set and cleared together, as startUpAndRun and destroyMainWindow do.
std::unique_ptr<PlatformWindow> theWindow;
// Set at the end of initScreenMode and read by leaveFullScreenForMessage, so that a fatal error
// earlier in the start-up does not try to switch a mode that was never set up.
bool screenModeSet = false;

/// Step 27: full screen when wanted and not blocked, else the window mode.
void initScreenMode()
{
    trace(29, "init screen mode; if this fails, set the \"screenModeFlags\" in options.cfg to 0\n");
    int flags = getConfigInt("workingFullScreenFlags");
    // Each of three things rules out full screen: the option being off, the "window" command line,
    // or a guard still present from an earlier full-screen attempt.
    if (getConfigInt("startInFullScreen") == 0 || windowOnly || fullscreenGuardExists())
        flags = 0;
    if (flags != 0)
    {
        // The guard stays until the interface confirms that full screen works, so a
        // full screen that hangs the machine is not tried again on the next start.
        setFullscreenGuard();
        try
        {
            // A refusal and an EX_DDRAW_FAIL end the same way: flags becomes 0, which is what
            // sends control on to the window mode below.
            if (!setScreenMode(flags))
                flags = 0;
        }
        catch (const EX_DDRAW_FAIL&)
        {
            flags = 0;
        }
    }
    // The window mode is tried only when flags is 0. After a successful full-screen switch flags
    // is still nonzero and the second setScreenMode call is skipped.
    if (flags == 0 && !setScreenMode(getConfigInt("windowScreenFlags")))
    {
        trace(29, "init screen mode completely failed\n");
        MX_ASSERT_TEXT(false, "false");
    }
    screenModeSet = true;
}

/// Step 45: the HTTP file server when "httpServer" asks for it.
void startConfiguredHttpServer()
{
    if (!getConfigInt("httpServer"))
        return;
    int port = 80;
    updateConfigInt("httpPort", port);
    std::string root = getConfigString("httpRootPath");
    std::string mime = getConfigString("httpMimeFilePath");
    // The MIME table is loaded before the server starts, because the server answers from its own
    // thread and could otherwise need the table while it is still being filled.
    loadMimeTypes(mime.c_str());
    httpServerHandle = startHttpServer(port, root.c_str());
    // A server that does not start is only traced. The handle stays null and the game comes up
    // without it.
    if (!httpServerHandle)
        trace(29, "failed to start HTTP server\n");
}

/// Steps 3 to 47; answers the exit code (the quit message's after the main loop).
int startUpAndRun(std::string commandLine)
{
    initStaticString(STATIC_STRING_SIZE);
    installAssertHooks();

    // The whole command line must be this word, in any letter case: "Window" matches, "window x"
    // does not. The string is then emptied because setWorkingDirectory and loadOptions both
    // receive it and would take the word as their own input.
    if (strcasecmp(commandLine.c_str(), "window") == 0)
    {
        windowOnly = 1;
        commandLine.clear();
    }
    setWorkingDirectory(commandLine.c_str());
    probeLanguageMarkers(baseDirectory);
    initCom();

    trace(29, "init window\n");
    theWindow = createPlatformWindow(SCREEN_WIDTH, SCREEN_HEIGHT);
    // There is no message box on this path; the caller just gets the exit code. mainWindow is
    // still null here, so the steps that use the window must stay below this check.
    if (!theWindow)
        return EXIT_FATAL;
    mainWindow = theWindow.get();
    outerWindowWidth = SCREEN_WIDTH;
    outerWindowHeight = SCREEN_HEIGHT;
    clientWidth = mainWindow->clientWidth();
    clientHeight = mainWindow->clientHeight();
    setProgramIcon();
    loadSplash();

    int32_t diagResults = 0;
    // The value counts only when exactly four bytes were read; with a missing value or one of
    // another size, passedDiags keeps what it had.
    if (readRegistryBinary("HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn Entertainment\\Cirrovex#DiagResults",
                           &diagResults, sizeof diagResults) == sizeof diagResults)
        passedDiags = diagResults;

    trace(29, "init parse options\n");
    pumpMessages();
    // Raised only around this loadOptions call, so that code reached from it can tell the start-up
    // parse from a later one.
    startupParse = 1;
    loadOptions(commandLine.c_str());
    startupParse = 0;
    pumpMessages();

    loadTranslations();
    if (platformFreeMemory() < LOW_MEMORY_BYTES)
        platformMessageBox(translateText("Low Memory"),
                           translateText("Warning, you are low on virtual memory.  You may have problems running "
                                         "Cirrovex.\nFree disk space on your hard drive to increase virtual memory."),
                           false);

    if (installedLanguage == -1)
        installedLanguage = getCurrentLanguage();
    else
        setConfigString("currentLanguage", languageName(installedLanguage));

    // WinMain has already tried the lock, but the result is acted on only here, after
    // loadTranslations, so the refusal can be shown translated. The window exists by now and the
    // steps below have not run.
    if (!firstInstance)
    {
        platformMessageBox(translateText("Sorry..."),
                           translateText("You may not run more than one copy of Cirrovex simultaneously."), false);
        return EXIT_SECOND_INSTANCE;
    }

    pumpMessages();
    setWindowTitle(translateText("Quorvantis and Halvorn Entertainment Present: Cirrovex"));

    trace(29, "init screen\n");
    initScreen();
    trace(29, "init palette\n");
    // "GamePalSpec" is a pattern ("d\{local.1}.col") that takes the fort palette's name.
    std::string fortPalette = getConfigString("fortPal");
    loadPalette(getConfigString("GamePalSpec", fortPalette.c_str()));

    registeredMessageId = REGISTERED_MESSAGE;
    initManaLetterTable();
    initFortNames();

    trace(29, "init full time\n");
    initFullTime();

    trace(29, "init muxlets\n");
    initPacketTables();
    registerPackets();

    trace(29, "init check protocols\n");
    // Each probe result is kept twice, as a global and as a config value, both as 0 or 1, so code
    // and option lookups agree.
    hasIP = canOpenUdp() ? 1 : 0;
    hasIPX = canOpenIpx() ? 1 : 0;
    setConfigInt("hasIP", hasIP);
    setConfigInt("hasIPX", hasIPX);

    trace(29, "init players\n");
    initPlayers();
    initColorSort();

    trace(29, "init dib section\n");
    initDibSection();
    pumpMessages();

    trace(29, "init fonts\n");
    initFontSystem();

    initScreenMode();

    trace(29, "init sound\n");
    initSound(getConfigInt("soundQuality"));
    preloadSound("thunderCrack.wav");
    startMusicThread();

    trace(29, "init kernel\n");
    initKernel();

    trace(29, "init renderer\n");
    createRenderer();
    initColorTables();
    pumpMessages();

    trace(29, "init types\n");
    // The class registrations sit between initTypes and initSquids: the type tables exist before
    // classes are entered, and the classes are known before the squid table is set up. A new
    // registration belongs in this group.
    initTypes();
    registerWorldSquidClasses();
    registerMetaSquidClasses();
    registerManaDisplayClasses();
    registerGunClasses();
    registerBarrierClasses();
    registerFenceClasses();
    registerBombClasses();
    registerBlockerClasses();
    registerEffectFactories();
    pumpMessages();

    trace(29, "init transceiver\n");
    initTransceivers();

    trace(29, "init squid list\n");
    initSquids(NUM_SQUIDS);
    // Lists of squids that every game reset empties.
    initSelection();
    initResidenceList();
    initDudeList();
    trace(29, "init squid xy hash\n");
    SquidHash::reinit();
    trace(29, "init spot array\n");
    Spot::init();
    trace(29, "init sid grid\n");
    initSidGrid();

    trace(29, "init gumps\n");
    initGumps();
    trace(29, "init movie system\n");
    initMovieSystem();
    pumpMessages();
    trace(29, "init Uber Gump\n");
    initUberGump();
    pumpMessages();
    trace(29, "init Guide\n");
    initGuide();
    trace(29, "init graphs\n");
    allocGraphs();
    trace(29, "init issueCommand\n");
    registerConsoleCommands();
    trace(29, "detect intro\n");
    detectIntro();

    trace(29, "loadContactList\n");
    loadContactList();
    resetMusicMood();
    trace(29, "init map mode\n");
    initChatSystem();
    // Hooked up only after initChatSystem, so no trace line is passed to the chat before it has
    // been set up.
    traceMirror = traceToChat;
    resetBridgeTimers();
    clearBadgeTable();
    pumpMessages();
    loadRootServers();

    requestStartupState();
    showGreeting();
    lagPattern = plainLagPattern;
    initPointerShapes();

    startConfiguredHttpServer();
    deleteArchiveForts();

    running = 1;
    lastReceivePump = 0.0;
    // These arrays are globals that outlive a run, so each start-up marks every entry as unset
    // again.
    for (BoardCoord& mark : viewBookmarks)
        mark = invalidCoord;
    for (BoardCoord& position : lastLayPositions)
        position = invalidCoord;
    // A normal end returns the loop's code from here; a QuitMessage thrown during start-up or the
    // loop bypasses this return and is turned into its code in WinMain.
    return runMainLoop();
}

/// Before a fatal message box: back to the window and a visible pointer.
void leaveFullScreenForMessage()
{
    if (screenModeSet)
        setScreenMode(WINDOW_SCREEN_MODE);
    resetPointerShow();
}

} // namespace

// The hooks capture nothing and read the globals at the moment of the call, so they can be
// installed before the screen or a mission exists.
void installAssertHooks()
{
    assertHooks.lastRobustSid = lastRobustSid;
    // A report's dialog cannot be seen over the full-screen picture.
    assertHooks.leaveFullScreen = [] {
        // Tests one bit of the current mode. The answer tells the caller whether the mode was
        // really changed: false leaves the screen as it was.
        if (!(screenModeFlags & SM_DIRECT_DRAW))
            return false;
        setScreenMode(WINDOW_SCREEN_MODE);
        return true;
    };
    assertHooks.missionRunning = [] { return inMission != 0; };
}

// Null before the window is created and again after destroyMainWindow.
PlatformWindow* mainWindow = nullptr;
char baseDirectory[260] = {};
int firstInstance = 0;
int windowOnly = 0;
int startupParse = 0;
int running = 0;
int registeredMessageId = 0;
int introFlag = 0;
void* httpServerHandle = nullptr;
int modalCount = 0;
int outerWindowWidth = -1;
int outerWindowHeight = -1;
int hasIP = 0;
int hasIPX = 0;
BoardCoord viewBookmarks[10];
const char* const INSTANCE_LOCK_NAME = "HalvornCirrovexMutex";

int WinMain(const char* commandLine)
{
    // Installed before anything else, so every failed allocation from here on reaches this
    // handler.
    std::set_new_handler(outOfMemoryHandler);

    InstanceLockResult lock = acquireInstanceLock(INSTANCE_LOCK_NAME);
    // The lock has three outcomes: Failed ends the program here, First sets firstInstance to 1,
    // and anything else sets it to 0 and lets start-up continue to its own check. The text is
    // plain English because no translations are loaded yet.
    if (lock == InstanceLockResult::Failed)
    {
        platformMessageBox("Unrecoverable Error!", "Failed to create game mutex", true);
        return EXIT_SECOND_INSTANCE;
    }
    firstInstance = lock == InstanceLockResult::First ? 1 : 0;

    try
    {
        // A null command line becomes an empty one, since constructing a std::string from null is
        // undefined.
        return startUpAndRun(commandLine ? commandLine : "");
    }
    catch (const QuitMessage& quit)
    {
        // An ordinary exit, not an error: the throw unwinds start-up or the main loop, and no
        // message is shown.
        return quit.code;
    }
    catch (const EX_UNABLE_TO_OPEN_FILE& e)
    {
        leaveFullScreenForMessage();
        char text[600];
        xlatSprintf(text, translateText("Cirrovex could not open file \"%s\".\nPlease insert the Cirrovex CD and try again."),
                    e.fileName);
        platformMessageBox(translateText("Unrecoverable Exception!"), text, true);
        return EXIT_FATAL;
    }
    catch (const EX_FILESPEC&)
    {
        leaveFullScreenForMessage();
        platformMessageBox(translateText("Unrecoverable Exception!"),
                           translateText("Cirrovex met a malformed file path and cannot continue."), true);
        return EXIT_FATAL;
    }
    catch (...)
    {
        // Unknown exceptions are not turned into an exit code. The screen is restored so that
        // whatever reports them can be seen, then the same exception goes on to the caller.
        leaveFullScreenForMessage();
        throw;
    }
}

// Rebuilds one command line from the arguments after the program name, joined by single spaces:
// "a" and "b" become "a b", and a lone "window" stays exactly the word startUpAndRun compares.
// Quotes are not put back, so the boundaries between arguments are lost.
int clientMain(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    int code = WinMain(commandLine.c_str());
    // The server's thread ends with the program, not in the middle of an answer.
    stopHttpServer(httpServerHandle);
    httpServerHandle = nullptr;
    // Comes after the server has stopped, so lines traced while stopping it are flushed too.
    flushTrace();
    return code;
}

void destroyMainWindow()
{
    // The alias goes first, so code that runs while the window is being destroyed sees null
    // instead of a half-destroyed object.
    mainWindow = nullptr;
    theWindow.reset();
}

// Returns the start-up state to its initial values so that WinMain can run again in the same
// process. It also copes with being called after clientMain, which has already stopped the server
// and nulled its handle.
void resetClientMain()
{
    destroyMainWindow();
    freeSplash();
    releaseInstanceLock();
    clearWindowMessages();
    freeStaticString();
    baseDirectory[0] = '\0';
    // The start-up made its install (or per-user) directory the file layer's base and
    // read its archives; the next start-up finds them again.
    freeArchiveLists();
    // An empty base leaves relative names to the current directory, and the null second path makes
    // base path 2 follow base path 1 again.
    setBasePath("");
    setSecondBasePath(nullptr);
    firstInstance = windowOnly = startupParse = running = 0;
    registeredMessageId = introFlag = modalCount = 0;
    stopHttpServer(httpServerHandle);
    httpServerHandle = nullptr;
    outerWindowWidth = outerWindowHeight = -1;
    // Without this, a fatal error early in the next start-up would switch the screen mode before
    // that run had set one.
    screenModeSet = false;
    lastFrameTime = lastReceivePump = 0.0;
    framePacer.reset();
}
