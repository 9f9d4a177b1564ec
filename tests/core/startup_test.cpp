/// @file The real start-up and main loop in this process with the dummy drivers: the
/// trace labels in their order, quitting during start-up and from the loop, closing
/// the window, and a second copy refused by the first (two processes).
#include "core/ClientMain.h"
#include "core/ClientMainWindow.h"
#include "core/exceptions.h"
#include "core/mainloop.h"
#include "display/Screen.h"
#include "core/trace.h"
#include "platform/instance_lock.h"
#include "platform/window.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// The fixture ties each test to the directory it starts in: SetUp stores that path, uses it as the
// install directory and opens the trace there under an absolute name. TearDown clears the hook and
// the override, resets the client's globals, then closes the trace. WinMain runs inside the test
// process, so whatever a test leaves in a global would reach the next one.
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cwd = workingDirectory();
        // The override points into cwd's own buffer, so cwd must stay unchanged until TearDown
        // sets the override back to null.
        installDirectoryOverride = cwd.c_str();
        keepLocksInWorkingDirectory();
        // The start-up moves into the install directory it finds (the build's data set
        // lies beside the test program), so the trace file is named absolutely.
        ASSERT_EQ(openTraceFile((cwd + "/startup_trace.txt").c_str()), 1);
    }
    void TearDown() override
    {
        mainLoopPassHook = nullptr;
        installDirectoryOverride = nullptr;
        resetClientMain();
        closeTraceFile();
    }
    std::string traced()
    {
        // The flush comes first, because lines still buffered would be missing from the file read
        // next.
        flushTrace();
        return readFile((cwd + "/startup_trace.txt").c_str());
    }
    std::string cwd;
};

/// Every start-up label, in the order the steps run.
const char* const kLabels[] = {
    "init window\n",
    "init parse options\n",
    "init screen\n",
    "init palette\n",
    "init full time\n",
    "init muxlets\n",
    "init check protocols\n",
    "init players\n",
    "init dib section\n",
    "init fonts\n",
    "init screen mode; if this fails, set the \"screenModeFlags\" in options.cfg to 0\n",
    "init sound\n",
    "init kernel\n",
    "init renderer\n",
    "init types\n",
    "init transceiver\n",
    "init squid list\n",
    "init squid xy hash\n",
    "init spot array\n",
    "init sid grid\n",
    "init gumps\n",
    "init movie system\n",
    "init Uber Gump\n",
    "init Guide\n",
    "init graphs\n",
    "init issueCommand\n",
    "detect intro\n",
    "loadContactList\n",
    "init map mode\n",
};

// Filled by the loop hook, which captures nothing and so can pass results out through variables
// with static storage. It holds a copy of the title, to be compared after WinMain has returned.
std::string windowTitle;

TEST_F(StartupTest, EveryStepInOrderThenTheLoopEndsWithTheQuitCode)
{
    // Pass 1 notes the title and traces a marker, pass 3 posts the quit. The 7 posted there has to
    // come back as WinMain's result.
    mainLoopPassHook = [](int pass) {
        if (pass == 1)
        {
            windowTitle = mainWindow ? mainWindow->title() : "";
            trace(29, "loop running\n");
        }
        if (pass == 3)
            postQuitMessage(7);
    };
    EXPECT_EQ(WinMain(""), 7);
    EXPECT_EQ(running, 1);
    EXPECT_EQ(windowTitle, "Quorvantis and Halvorn Entertainment Present: Cirrovex");

    std::string text = traced();
    size_t at = 0;
    for (const char* label : kLabels)
    {
        // Each search starts one character past the start of the previous match, so a label that
        // is traced too early is not found. With the first label at 0 the second is looked for
        // from 1 on; other trace lines may lie between them.
        size_t found = text.find(std::string(label), at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << label << "\n" << text;
        // A match counts only at the start of a line; the tail of a longer line that ends in the
        // same words is refused.
        ASSERT_TRUE(found == 0 || text[found - 1] == '\n') << label;
        at = found + 1;
    }
    EXPECT_NE(text.find("loop running\n", at), std::string::npos) << "the loop starts after the last step";
}

TEST_F(StartupTest, QuitDuringStartUpEndsWithItsCode)
{
    // Posted before WinMain runs, the quit waits in the queue until start-up first pumps messages,
    // which the trace places after the options and before the screen.
    postQuitMessage(5);
    EXPECT_EQ(WinMain(""), 5);
    std::string text = traced();
    EXPECT_NE(text.find("init parse options\n"), std::string::npos);
    EXPECT_EQ(text.find("init screen\n"), std::string::npos) << "start-up stops at the first message pump";
}

TEST_F(StartupTest, ClosingTheWindowEndsTheLoopWithZero)
{
    // Static, so that the hook can write it without a capture.
    static int lastPass = 0;
    mainLoopPassHook = [](int pass) {
        lastPass = pass;
        if (pass == 2)
        {
            PlatformEvent close;
            close.kind = PlatformEventKind::Close;
            mainWindow->injectEvent(close);
        }
        // A fallback that keeps a failure from hanging the test: the loop would end with 99, which
        // the check for 0 reports.
        if (pass > 10)
            postQuitMessage(99); // the close did not end the loop
    };
    EXPECT_EQ(WinMain("window"), 0);
    EXPECT_EQ(mainWindow, nullptr);
    EXPECT_EQ(windowOnly, 1);
    // The close is injected in pass 2, so at most one more pass may begin.
    EXPECT_LE(lastPass, 3) << "close, destroy and quit take effect within one pass";
}

TEST_F(StartupTest, SecondCopyIsRefusedAfterItsOptionsWereRead)
{
    // This process takes the lock first and plays the running copy; the program started below is
    // the second.
    ASSERT_EQ(acquireInstanceLock(INSTANCE_LOCK_NAME), InstanceLockResult::First);
    std::string program = std::string(CIRROVEX_BINARY_DIR) + "/cirrovex";
    // The child gets the test's directory as its runtime directory, so both look for the lock in
    // one place. A child that hangs is ended after 60 seconds; timeout then exits with 124, which
    // fails the check for 255.
    std::string command = "cd '" + cwd + "' && XDG_RUNTIME_DIR='" + cwd +
                          "' CI=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 '" + program +
                          "' '" + cwd + "' > second.txt 2>&1";
    int status = std::system(command.c_str());
    // Released before the first assertion, since a failing ASSERT leaves the test at once and
    // would keep the lock held.
    releaseInstanceLock();
    ASSERT_TRUE(WIFEXITED(status));
    // An exit status keeps eight bits, so an exit with -1 is also read as 255.
    EXPECT_EQ(WEXITSTATUS(status), 255) << readFile("second.txt");
    std::string output = readFile("second.txt");
    EXPECT_NE(output.find("Sorry...: You may not run more than one copy of Cirrovex simultaneously."), std::string::npos)
        << output;
    EXPECT_NE(output.find("init parse options"), std::string::npos) << "refused after the options were read";
    EXPECT_EQ(output.find("init screen\n"), std::string::npos);
}

TEST_F(StartupTest, FatalErrorsShowTheirMessageAndEndWithANonZeroCode)
{
    struct Case
    {
        void (*fail)(int pass);
        const char* message;
    };
    const Case cases[] = {
        {[](int) { throw EX_UNABLE_TO_OPEN_FILE("d\\fort.type"); },
         "Unrecoverable Exception!: Cirrovex could not open file \"d\\fort.type\".\nPlease insert the Cirrovex CD and try again."},
        {[](int) { throw EX_FILESPEC(); }, "Unrecoverable Exception!: Cirrovex met a malformed file path"},
    };
    for (const Case& c : cases)
    {
        // The hook throws from inside the main loop, so the exception has to be caught within
        // WinMain for a code to come back at all.
        mainLoopPassHook = c.fail;
        ::testing::internal::CaptureStderr();
        int code = WinMain("");
        std::string shown = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, EXIT_FATAL);
        EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
        mainLoopPassHook = nullptr;
        // TearDown runs once per test, so each round resets the client itself before WinMain is
        // called again.
        resetClientMain();
    }
}

TEST_F(StartupTest, FullScreenGuardFileComesAndGoes)
{
    // mkdir gives 0 only if it made the directory, so the test needs a working directory without
    // d.
    ASSERT_EQ(mkdir("d", 0755), 0);
    EXPECT_EQ(fullscreenGuardExists(), 0);
    setFullscreenGuard();
    EXPECT_EQ(fullscreenGuardExists(), 1);
    EXPECT_EQ(access("d/fullscreenStateFile.dat", F_OK), 0);
    deleteFullscreenGuard();
    EXPECT_EQ(fullscreenGuardExists(), 0);
}

TEST_F(StartupTest, FullScreenOnlyWhenAskedAndNotBlockedByTheGuard)
{
    // The full-screen flags win only with startInFullScreen=1 and no guard present: the second row
    // gives 5, the third, with the same options and a guard, gives 2. A guard stays behind after a
    // full-screen start and is left alone if it was there before.
    struct Case
    {
        const char* options; ///< the command line, read as configuration lines
        bool guardBefore;
        int expectedFlags;
        bool guardAfter;
    };
    const Case cases[] = {
        {"windowScreenFlags=2", false, 2, false},
        {"startInFullScreen=1;workingFullScreenFlags=5;windowScreenFlags=2", false, 5, true},
        {"startInFullScreen=1;workingFullScreenFlags=5;windowScreenFlags=2", true, 2, true},
        {"startInFullScreen=0;workingFullScreenFlags=5;windowScreenFlags=2", false, 2, false},
    };
    // The game's types load after the screen mode: without them the start-up's failed
    // checks would bring the window back for their reports.
    mkdir("d", 0755);
    // copy_file throws if its target exists, so d must not hold these files yet.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(CIRROVEX_BINARY_DIR) + "/d"))
        if (entry.path().extension() == ".type" || entry.path().filename() == "_shapes.shp")
            std::filesystem::copy_file(entry.path(), "d" / entry.path().filename());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        // The second and third rows leave a guard behind; without this the fourth would start with
        // one.
        deleteFullscreenGuard();
        if (c.guardBefore)
            setFullscreenGuard();
        mainLoopPassHook = [](int) { postQuitMessage(0); };
        EXPECT_EQ(WinMain(c.options), 0);
        EXPECT_EQ(screenModeFlags, c.expectedFlags | SM_FRAME_LOCK);
        EXPECT_EQ(fullscreenGuardExists() != 0, c.guardAfter);
        mainLoopPassHook = nullptr;
        resetClientMain();
    }
}

TEST(OutOfMemoryTest, EndsWithItsOwnCodeAfterTheMessage)
{
    // The statement runs in a child process, so its exit does not end the test program. The
    // handler is called directly, without using up memory.
    EXPECT_EXIT(
        {
            std::set_new_handler(outOfMemoryHandler);
            std::get_new_handler()();
        },
        ::testing::ExitedWithCode(EXIT_OUT_OF_MEMORY), "Unrecoverable Error!: Out of memory!");
}

} // namespace
