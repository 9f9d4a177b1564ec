/// @file Services outside the window: BMP files read back by a real reader, programs
/// started with an argument vector (no shell sees their texts), the clipboard in
/// Windows-1251, registry paths, desktop shortcuts and library versions.
#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/ClientMain.h"
#include "core/options.h"
#include "platform/window.h"
#include "core/archive.h"
#include "core/archiveWriter.h"
#include "core/mxassert.h"
#include "core/winUtil.h"

#include "config_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using configtest::readFile;

/// A helper program that writes each of its arguments on a line of argv.txt.
std::string makeRecorder()
{
    // The script finds its folder through $0, so argv.txt lands beside it. An empty argument shows
    // up as an empty line.
    fs::path script = fs::current_path() / "recorder";
    // The stream is a temporary and closes at the end of this statement, so the script is complete
    // before anything starts it.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/argv.txt\"\n";
    fs::permissions(script, fs::perms::owner_all);
    return script.string();
}

class WinUtil : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setBasePath("");
        setSecondBasePath("");
        // A record left by an earlier test would otherwise pass for one of this test.
        fs::remove("argv.txt");
    }
};

TEST_F(WinUtil, BmpFilesAreReadBackPixelForPixel)
{
    uint8_t palette[768];
    // The three channels run differently, so swapped channels show up as wrong colours.
    for (int i = 0; i < 256; ++i)
    {
        palette[i * 3] = static_cast<uint8_t>(i);
        palette[i * 3 + 1] = static_cast<uint8_t>(255 - i);
        palette[i * 3 + 2] = static_cast<uint8_t>(i * 7);
    }
    // A 5 x 3 rectangle at (2, 1) of a 9-byte-pitch surface: rows need padding.
    const int pitch = 9, surfaceRows = 5, x = 2, y = 1, width = 5, height = 3;
    std::vector<uint8_t> surface(pitch * surfaceRows);
    // 13 is odd, so the 45 bytes are all different and a pixel taken from the wrong row or column
    // is noticed.
    for (size_t i = 0; i < surface.size(); ++i)
        surface[i] = static_cast<uint8_t>(i * 13 + 1);
    ASSERT_TRUE(writeBmpFile("shot.bmp", surface.data(), x, y, width, height, pitch, palette));
    std::string bmp = readFile("shot.bmp");
    // The headers take 14 and 40 bytes and the palette 256 entries of 4, together 1078; each row
    // of 5 pixels is padded to 8.
    ASSERT_EQ(bmp.size(), 1078u + 8u * 3u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");

    const char* reader = "/usr/bin/convert"; // ImageMagick's own, not a wrapper on PATH
    if (!fileExists(reader))
        GTEST_SKIP() << "ImageMagick is not installed";
    // The true makes the call wait for the program, so its output can be read right after.
    ASSERT_TRUE(runProgramArgs({reader, "shot.bmp", "rgb:shot.rgb"}, true));
    std::string rgb = readFile("shot.rgb");
    ASSERT_EQ(rgb.size(), static_cast<size_t>(width * height * 3));
    // The raw output runs from the top row down, so this also checks the row order. Its first
    // pixel is surface byte 1 * 9 + 2 = 11 with the value 144, whose colour is 144, 111, 240.
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
        {
            uint8_t index = surface[(y + row) * pitch + x + col];
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(static_cast<uint8_t>(rgb[(row * width + col) * 3 + c]), palette[index * 3 + c])
                    << row << "," << col << "," << c;
        }
}

TEST_F(WinUtil, ScreenSizedBmpAndRefusedInput)
{
    std::vector<uint8_t> screen(640 * 480, 7);
    uint8_t palette[768] = {};
    ASSERT_TRUE(writeBmpFile("full.bmp", screen.data(), 0, 0, 640, 480, 640, palette));
    // 1078 bytes in front of 640 * 480 pixels; rows of 640 need no padding.
    EXPECT_EQ(fs::file_size("full.bmp"), 308278u);
    // Columns 600 to 699 reach past the pitch of 640. The input is checked before the file is
    // created, so a refusal leaves none behind.
    EXPECT_FALSE(writeBmpFile("bad.bmp", screen.data(), 600, 0, 100, 10, 640, palette));
    EXPECT_FALSE(writeBmpFile("bad.bmp", nullptr, 0, 0, 10, 10, 640, palette));
    EXPECT_FALSE(fs::exists("bad.bmp"));
}

TEST_F(WinUtil, WholeFilesMappedReadOnly)
{
    // The missing file below reports an assert, which is to be counted here and not thrown.
    throwExceptionOnAssert = 0;
    // The length is given because of the zero inside the text; without it the string would end
    // after 11 of its 16 bytes.
    std::ofstream("loose.shp", std::ios::binary) << std::string("loose bytes\0tail", 16);
    size_t size = 0;
    const uint8_t* loose = mapFileReadOnly("loose.shp", &size);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(loose), size), std::string("loose bytes\0tail", 16));

    // An archived file is a copy of its unscrambled bytes.
    ASSERT_TRUE(writeArchiveFile("data.oarc", {{"\\d\\packed.shp", {'p', 'a', 'c', 'k'}}}, true));
    addArchive((fs::current_path() / "data.oarc").string().c_str());
    const uint8_t* packed = mapFileReadOnly("d\\packed.shp", &size);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(packed), size), "pack");
    // The archive list is global, so it is emptied before the next lookup and the tests that
    // follow.
    freeArchiveLists();

    int before = assertReportCount;
    // On failure the size is set to 0, not left at the 4 of the file before.
    EXPECT_EQ(mapFileReadOnly("missing.shp", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_GT(assertReportCount, before);
}

TEST_F(WinUtil, ProgramsGetTheirArgumentsWithoutAShell)
{
    std::string recorder = makeRecorder();
    const std::string hostile = "a;touch pwned1 $(touch pwned2) `touch pwned3` | touch pwned4 > x && '\"";
    // The text holds command separators, substitutions, a pipe, a redirection and both quotes. Any
    // shell on the way would leave one of the files looked for below.
    ASSERT_TRUE(runProgramArgs({recorder, hostile, "", "two words"}, true));
    // The empty argument is passed on as an argument of its own and gives the blank line.
    EXPECT_EQ(readFile("argv.txt"), hostile + "\n\ntwo words\n");
    for (const char* f : {"pwned1", "pwned2", "pwned3", "pwned4", "x"})
        EXPECT_FALSE(fs::exists(f)) << f;

    // An argument text is split into words; quotes group and are dropped.
    ASSERT_TRUE(runProgram(recorder.c_str(), "lan \"two words\" $HOME;id", true));
    EXPECT_EQ(readFile("argv.txt"), "lan\ntwo words\n$HOME;id\n");

    // Without a program nothing runs, whatever the argument text says.
    EXPECT_FALSE(runProgram(nullptr, "touch pwned5", true));
    EXPECT_FALSE(runProgram("", "touch pwned5", true));
    EXPECT_FALSE(runProgramArgs({"/nonexistent/program"}, true));
    EXPECT_FALSE(fs::exists("pwned5"));
}

TEST_F(WinUtil, TechnicalHelpRunsOnlyWhenBothFilesAreThereWithTheFileAsOneArgument)
{
    const std::string recorder = makeRecorder();
    const std::string file = (fs::current_path() / "tech help;$(touch pwned6).txt").string();
    std::ofstream(file) << "help";
    struct Case
    {
        // One row for each way the pair can be incomplete and a last one where both files exist;
        // available is the result expected from the query and from the launch alike.
        const char* exe;
        const char* helpFile;
        int available;
    } const cases[] = {
        {"", "", 0},
        {recorder.c_str(), "", 0},
        {recorder.c_str(), "missing.txt", 0},
        {"no-such-program", file.c_str(), 0},
        {recorder.c_str(), file.c_str(), 1},
    };
    for (const Case& c : cases)
    {
        fs::remove("argv.txt");
        setConfigString("techHelpExe", c.exe);
        setConfigString("techHelpFile", c.helpFile);
        EXPECT_EQ(hasTechHelp(), c.available) << c.exe << " " << c.helpFile;
        EXPECT_EQ(launchTechHelp(), c.available) << c.exe << " " << c.helpFile;
        if (c.available)
        {
            // The program is not waited for.
            for (int i = 0; i < 200 && readFile("argv.txt").empty(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // One line means one argument, although the file name holds a blank, a semicolon and a
            // substitution.
            EXPECT_EQ(readFile("argv.txt"), file + "\n");
        }
        else
            EXPECT_FALSE(fs::exists("argv.txt"));
    }
    EXPECT_FALSE(fs::exists("pwned6"));
    // The settings are global and would offer the help to later tests.
    setConfigString("techHelpExe", "");
    setConfigString("techHelpFile", "");
}

TEST_F(WinUtil, OnlyWebAndMailAddressesAndDocumentsReachTheOpener)
{
    // None of these is a web or mail address or an existing document; "--help" would otherwise
    // reach the opener as an option.
    for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "--help", "cmd:Quit", "ftp://x"})
        EXPECT_FALSE(openWithShell(refused)) << refused;
    std::string recorder = makeRecorder();
    EXPECT_FALSE(openWithShell(recorder.c_str())); // a program is no document
    EXPECT_FALSE(openWithShell("no such document.txt"));
}

TEST_F(WinUtil, ClipboardKeepsWindows1251Text)
{
    const char text[] = "\xcf\xf0\xe8\xe2\xe5\xf2, fort!"; // "Привет" in Windows-1251
    // The length leaves out the terminator, as the clipboard takes a count of characters.
    setClipboardText(text, static_cast<int>(sizeof text - 1));
    char buffer[64];
    getClipboardText(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, text);
    // At most n characters; the buffer is not terminated when the text fills it.
    char small[4] = {'x', 'x', 'x', 'x'};
    // Three characters fill the allowed three, so no terminator is written and the fourth byte
    // keeps its 'x'.
    getClipboardText(small, 3);
    EXPECT_EQ(std::string(small, 4), std::string(text, 3) + "x");
    // The count decides how much is stored, not the end of the text. This time the buffer has
    // room, so the result is terminated.
    setClipboardText("abcdef", 2);
    getClipboardText(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "ab");
}

TEST_F(WinUtil, RegistryPathsParseButHoldNoValues)
{
    struct Case
    {
        const char* text;
        bool ok;
        RegistryHive hive;
        const char* key;
        const char* value; ///< null: no '#'
    } const cases[] = {
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\Cirrovex#DiagResults", true, HKEY_LOCAL_MACHINE_HIVE,
         "SOFTWARE\\Halvorn\\Cirrovex", "DiagResults"},
        {"hkey_current_user\\a#b", true, HKEY_CURRENT_USER_HIVE, "a", "b"},
        {"HKEY_DYN_DATA\\x", true, HKEY_DYN_DATA_HIVE, "x", nullptr},
        {"HKEY_NOWHERE\\x#y", false, HKEY_CLASSES_ROOT_HIVE, nullptr, nullptr},
        {"no backslash#y", false, HKEY_CLASSES_ROOT_HIVE, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        // The parser takes writable characters, so each literal is copied first. Hive names match
        // without regard to case.
        std::string work = c.text;
        RegistryHive hive = HKEY_CLASSES_ROOT_HIVE;
        char* key = nullptr;
        char* value = nullptr;
        EXPECT_EQ(parseRegistryPath(work.data(), &hive, &key, &value), c.ok) << c.text;
        // For a refused path the outputs are not compared, so callers must look at the result
        // before using key or value.
        if (!c.ok)
            continue;
        EXPECT_EQ(hive, c.hive) << c.text;
        EXPECT_STREQ(key, c.key) << c.text;
        if (c.value)
            EXPECT_STREQ(value, c.value) << c.text;
        else
            EXPECT_EQ(value, nullptr) << c.text;
    }
    char out[80] = "untouched";
    // The two readers differ on failure: the string reader empties the buffer, while the binary
    // reader returns 0 and leaves the caller's value alone, so a default set beforehand survives
    // only there.
    EXPECT_FALSE(readRegistryString("HKEY_LOCAL_MACHINE\\SOFTWARE\\X#Y", out, sizeof out));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(readRegistryString("HKEY_LOCAL_MACHINE\\SOFTWARE\\X", out, sizeof out));
    int diag = 99;
    EXPECT_EQ(readRegistryBinary("HKEY_LOCAL_MACHINE\\SOFTWARE\\X#DiagResults", &diag, sizeof diag), 0);
    EXPECT_EQ(diag, 99);
}

TEST_F(WinUtil, DesktopShortcutAndLibraryVersion)
{
    fs::create_directories("desktop");
    // The three arguments cover the quoting rules: a blank needs quotes, a percent sign is
    // doubled, and the quote in a"b is escaped once for Exec and its backslash doubled for the
    // string.
    ASSERT_TRUE(createDesktopShortcut((fs::current_path() / "desktop").string().c_str(), "Cirrovex", "Cirrovex",
                                      {"/opt/game dir/cirrovex", "100%", "a\"b"}, "Forts in the sky"));
    std::string text = readFile("desktop/Cirrovex.desktop");
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
    EXPECT_NE(text.find("Name=Cirrovex\n"), std::string::npos);
    // Exec quoting: reserved characters quoted, '"' and '\' escaped, '%' doubled; then
    // the string escape doubles every backslash.
    EXPECT_NE(text.find("Exec=\"/opt/game dir/cirrovex\" 100%% \"a\\\\\"b\"\n"), std::string::npos) << text;
    // The name becomes a file name, so one that leads out of the folder is refused.
    EXPECT_FALSE(createDesktopShortcut("desktop", "../escape", "x", {"x"}, ""));

    // The file holds no version data, so 2.6.1 can only come from the name the link libdemo.so.2
    // points to.
    std::ofstream("libdemo.so.2.6.1") << "x";
    fs::create_symlink("libdemo.so.2.6.1", "libdemo.so.2");
    char version[32];
    ASSERT_TRUE(getFileVersionText("libdemo.so.2", version, sizeof version));
    EXPECT_STREQ(version, "2.6.1");
    // The buffer still holds 2.6.1 from the call before; a failure has to clear it.
    EXPECT_FALSE(getFileVersionText("plain.txt", version, sizeof version));
    EXPECT_STREQ(version, "");
}

TEST(RestoreFocus, TheMainWindowTakesTheFocusOnlyWhileAlertIsSet)
{
    auto window = createNullWindow(640, 480);
    // The test's window dies with the test, so the global pointer is kept here and put back at the
    // end; otherwise it would dangle.
    PlatformWindow* saved = mainWindow;
    mainWindow = window.get();
    // The number of new requests equals the option: none, one, none. The second 0 shows that the
    // option is read on each call.
    for (int alert : {0, 1, 0})
    {
        const int before = window->focusRequests();
        alertOption = alert;
        restoreFocus();
        EXPECT_EQ(window->focusRequests() - before, alert) << alert;
    }
    mainWindow = nullptr;
    alertOption = 1;
    restoreFocus(); // no window: nothing
    alertOption = 0;
    mainWindow = saved;
}

} // namespace
