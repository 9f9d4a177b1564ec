/// @file The edit field's clipboard keys against a real X clipboard (Xvfb, read and
/// written by xclip): Windows-1251 Cyrillic leaves as UTF-8, UTF-8 comes back as
/// Windows-1251, and a character that Windows-1251 lacks is left out of a paste.
#include "core/winUtil.h"
#include "platform/system.h"
#include "platform/window.h"
#include "tests/display/picture_tools.h"
#include "ui/EditBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace
{

std::string fileText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Runs a shell command in the background while the window answers the X server, so
/// that a program asking this process for the clipboard gets its answer; false when the
/// command failed or had not ended after a minute.
bool runWhilePumping(PlatformWindow& window, const std::string& command)
{
    std::remove("done.txt");
    const std::string background = "(" + command + "; echo $? > done.txt) &";
    if (std::system(background.c_str()) != 0)
        return false;
    PlatformEvent e;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < end)
    {
        while (window.pollEvent(e))
        {
        }
        const std::string done = fileText("done.txt");
        if (done.size() > 1 && done.back() == '\n')
            return done == "0\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

/// A shell command that gives the clipboard to xclip with the bytes of in.txt and ends
/// once the clipboard reads back as those bytes: xclip serves it from a process it
/// forks, and the command that started it may end before that one owns the clipboard.
std::string clipboardToXclip()
{
    return "xclip -i -selection clipboard < in.txt && n=0 && "
           "until xclip -o -selection clipboard > now.txt 2>/dev/null && cmp -s in.txt now.txt; do "
           "n=$((n + 1)); [ $n -lt 300 ] || break; sleep 0.1; done; cmp -s in.txt now.txt";
}

TEST(ClipboardOnX, CopyAndPasteGoThroughTheRealClipboardInUtf8)
{
    if (!std::getenv("CIRROVEX_X11_CHILD"))
    {
        // The parent runs this test again inside a virtual X server.
        ASSERT_TRUE(haveTool("xvfb-run") && haveTool("xclip")) << "tools/setup.sh installs xvfb and xclip";
        const std::string command = "xvfb-run -a -n " + std::to_string(200 + (getpid() + 250) % 500) +
                                    " env SDL_VIDEODRIVER=x11 CIRROVEX_X11_CHILD=1 '" + platformExecutablePath() +
                                    "' --gtest_filter=ClipboardOnX.* > clipboard_child.txt 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << capture("cat clipboard_child.txt");
        return;
    }
    std::unique_ptr<PlatformWindow> window = createPlatformWindow(640, 480);
    ASSERT_FALSE(window->isNull());

    // Copy: "Привет, мир" in Windows-1251 reaches X as UTF-8.
    EditBuffer field;
    field.setText("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0");
    field.copy();
    ASSERT_TRUE(runWhilePumping(*window, "xclip -o -selection clipboard > out.txt"));
    EXPECT_EQ(fileText("out.txt"), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80");

    // Paste: UTF-8 from another program arrives in Windows-1251; the check mark has no
    // code there and is left out.
    // The bytes of UTF-8 "ёж", a check mark and "z".
    std::ofstream("in.txt", std::ios::binary) << "\xD1\x91\xD0\xB6\xE2\x9C\x93z";
    ASSERT_TRUE(runWhilePumping(*window, clipboardToXclip()));
    field.setText("");
    field.paste(nullptr);
    EXPECT_STREQ(field.text(), "\xB8\xE6z");
}

} // namespace
