/// @file The program entry: the start-up sequence, the process-wide shell state and
/// the small window-level operations other parts call.
#pragma once

#include "world/BoardCoord.h"

#include <cstdint>

class PlatformWindow;

/// Exit codes of the program besides the quit message's own code.
enum : int
{
    EXIT_SECOND_INSTANCE = -1, ///< the lock could not be made, or another copy runs
    EXIT_FATAL = 1,            ///< window failure, a file found nowhere, a bad path
    EXIT_OUT_OF_MEMORY = 3,
};

/// The start-up sequence and the main loop; answers the exit code.
int WinMain(const char* commandLine);

/// The program entry on Linux: the command line is argv[1..] joined by blanks.
int clientMain(int argc, char** argv);

/// The allocator's new-handler: reports, ends the mode and the threads, exits.
void outOfMemoryHandler();

/// Sets the base directory: the whole command line when it is not empty, else the
/// directory of the program file.
void setWorkingDirectory(const char* commandLine);

/// When set, the install directory used in place of the program's own directory for
/// an empty command line (tests run the start-up against a directory of their own,
/// so that they never write into the data set beside the program).
extern const char* installDirectoryOverride;

/// Whether the option "introMovie" names a file the file layer finds; sets introFlag.
int detectIntro();

/// The guard file that marks a full-screen start not yet confirmed to work.
int fullscreenGuardExists();
void setFullscreenGuard();
void deleteFullscreenGuard();

/// The start-up picture, shown while nothing else draws the window: black with the
/// splash picture centred (black alone when the picture is missing or bad).
void paintSplash();
/// Reads the splash picture and shows its colours on the main window; a missing or bad
/// file leaves the splash black.
void loadSplash();
void freeSplash();
/// The splash into an 8-bit picture of width x height (pitch bytes per row).
void drawSplash(uint8_t* pixels, int pitch, int width, int height);
/// Gives the main window the program icon in the icon picture's own colours.
void setProgramIcon();

/// Closes the main window; mainWindow is null afterwards.
void destroyMainWindow();
/// Lets the assertion report name the last client squid, leave full screen for its
/// dialog and hold a mission's clock around the debugger trap.
void installAssertHooks();

/// Sets the main window's title (Windows-1251) when the window exists.
void setWindowTitle(const char* text);

/// Whether a root server of this machine is running.
int rootServerWindowExists();

/// The configured technical help program and file both resolve (`techHelpAvailable` of
/// the menus).
int hasTechHelp();
/// Runs the technical help program with the help file; answers hasTechHelp.
int launchTechHelp();

/// The modal counter: raised while a modal movie plays.
void changeModalCount(bool raise);

/// Starts the first account set-up program found with the argument.
void launchSetupProgram(const char* argument);

// Process-wide shell state.
extern PlatformWindow* mainWindow;  ///< null until the window exists and after it closed
extern char baseDirectory[260];
extern int firstInstance;           ///< no other copy held the lock at start-up
extern int windowOnly;              ///< the command line was "window"
extern int startupParse;            ///< set while the options are read at start-up
extern int running;                 ///< set just before the main loop starts
extern int registeredMessageId;     ///< the message other programs use to reach the game
extern int introFlag;
extern void* httpServerHandle;      ///< null while no HTTP server runs
extern int modalCount;
extern int hasIP;                   ///< a datagram socket opened at start-up
extern int hasIPX;
extern int outerWindowWidth;        ///< -1 until known
extern int outerWindowHeight;

/// Ten view positions the player can jump back to (invalid when unset).
extern BoardCoord viewBookmarks[10];

/// Name of the lock that keeps a second copy from running.
extern const char* const INSTANCE_LOCK_NAME;

/// Forgets the shell state of a finished run (tests run the start-up repeatedly).
void resetClientMain();
