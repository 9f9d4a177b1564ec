/// @file The real window on a virtual X server, driven by xdotool as a user's hand
/// would: the click that activates the window posts only its release, and the pointer
/// leaving the window makes key-state queries say it is outside until it comes back.
#include "core/ClientMain.h"
#include "core/ClientMainWindow.h"
#include "core/UserInput.h"
#include "platform/system.h"
#include "platform/window.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

bool xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments + " > /dev/null 2>&1").c_str()) == 0;
}

/// Runs the tests of this file again inside a virtual X server; true in that child.
bool insideX(const char* filter)
{
    if (std::getenv("CIRROVEX_X11_CHILD"))
        return true;
    const bool tools = std::system("command -v xvfb-run xdotool > /dev/null") == 0;
    EXPECT_TRUE(tools) << "tools/setup.sh installs xvfb and xdotool";
    if (!tools)
        return false;
    const std::string command = "xvfb-run -a -n " + std::to_string(700 + getpid() % 200) +
                                " -s '-screen 0 1024x768x24' env SDL_VIDEODRIVER=x11 CIRROVEX_X11_CHILD=1 '" +
                                platformExecutablePath() + "' --gtest_filter=" + filter + " > x11_child.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << capture("cat x11_child.txt");
    return false;
}

class WindowOnX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("CIRROVEX_X11_CHILD"))
            return;
        clearWindowMessages();
        clearInputEvents();
        window = createPlatformWindow(640, 480);
        ASSERT_FALSE(window->isNull());
        title = "window input test " + std::to_string(getpid());
        window->setTitle(title.c_str());
        mainWindow = window.get();
        pump(300);
        id = capture("xdotool search --name '" + title + "' | head -n 1");
        while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
            id.pop_back();
        ASSERT_FALSE(id.empty()) << "the window is on the display";
        drainEvents();
    }
    void TearDown() override
    {
        mainWindow = nullptr;
        window.reset();
        clearWindowMessages();
        clearInputEvents();
    }

    /// The window procedure gets what the window reported during ms.
    static void pump(int ms)
    {
        for (int waited = 0; waited <= ms; waited += 10)
        {
            WindowMessage msg;
            while (peekWindowMessage(msg))
                windowProc(msg.message, msg.wParam, msg.lParam);
            platformSleepMs(10);
        }
    }
    static std::vector<int32_t> drainEvents()
    {
        std::vector<int32_t> codes;
        for (InputEvent e = getNextEvent(false); e.code != 0; e = getNextEvent(false))
            codes.push_back(e.code);
        return codes;
    }
    static bool outside() { return (makeKeyEvent(IE_LEFT_BUTTON).code & IE_OUTSIDE) != 0; }

    std::unique_ptr<PlatformWindow> window;
    std::string title;
    std::string id;
};

TEST_F(WindowOnX, TheClickThatActivatesTheWindowPostsOnlyItsRelease)
{
    if (!insideX("WindowOnX.TheClick*"))
        return;
    ASSERT_TRUE(xdotool("mousemove --window " + id + " 200 150"));
    pump(200);
    drainEvents();
    // Another window has the focus; a click into this one brings it here, as a window
    // manager that focuses on click does: the press first, the focus after.
    ASSERT_TRUE(xdotool("windowfocus --sync $(xwininfo -root | awk '/Window id/ {print $4}')"));
    pump(300);
    EXPECT_FALSE(windowActive) << "the focus is elsewhere";
    ASSERT_TRUE(xdotool("mousedown 1"));
    ASSERT_TRUE(xdotool("windowfocus " + id));
    ASSERT_TRUE(xdotool("mouseup 1"));
    pump(700);
    EXPECT_TRUE(windowActive);
    EXPECT_EQ(drainEvents(), (std::vector<int32_t>{IE_LEFT_BUTTON | IE_RELEASE})) << "the activating press is swallowed";

    // A click into the active window is an ordinary click.
    ASSERT_TRUE(xdotool("click 1"));
    pump(300);
    EXPECT_EQ(drainEvents(), (std::vector<int32_t>{IE_LEFT_BUTTON, IE_LEFT_BUTTON | IE_RELEASE}));
}

TEST_F(WindowOnX, ThePointerLeavingTheWindowIsOutsideUntilItComesBack)
{
    if (!insideX("WindowOnX.ThePointer*"))
        return;
    ASSERT_TRUE(xdotool("mousemove --window " + id + " 320 240"));
    pump(300);
    EXPECT_FALSE(outside());
    // Beyond the right edge of the window's 640 pixels: the last position seen inside
    // is clamped to the edge, so only the leaving tells that it is gone.
    ASSERT_TRUE(xdotool("mousemove --window " + id + " 900 240"));
    pump(300);
    EXPECT_TRUE(outside());
    ASSERT_TRUE(xdotool("mousemove --window " + id + " 100 100"));
    pump(300);
    EXPECT_FALSE(outside()) << "back inside";
}

} // namespace
