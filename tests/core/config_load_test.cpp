/// @file The start-up load of the configuration files (data directory search, load
/// order, directories) and the scrambled options file saved and read back.
#include "core/BaseFile.h"
#include "core/archive.h"
#include "core/ConfigInterface.h"
#include "core/mxassert.h"
#include "core/scrambleKey.h"

#include "config_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{

using configtest::writeFile;
using configtest::readFile;
using configtest::scrambled;

using configtest::countingHook;
using configtest::hookCalls;

/// A game tree under the test's own directory; the load makes "game" the current
/// directory, which TearDown undoes.
class ConfigFiles : public ::testing::Test
{
protected:
    fs::path start;
    fs::path game;

    void SetUp() override
    {
        throwExceptionOnAssert = 0;
        start = fs::current_path();
        game = start / "game";
        fs::remove_all(game);
        unsetenv("IDENTITY");
        setenv("USER", "tester", 1);
        setConfigBaseDirectory("game");
        hookCalls = 0;
        setBasePath("");
        setSecondBasePath("");
    }
    void TearDown() override
    {
        fs::current_path(start);
        setConfigBaseDirectory("");
        theConfiguration.clear();
        setConfigChangeHook(nullptr);
        // The load makes the game tree (or the per-user directory) the file layer's base.
        freeArchiveLists();
        setBasePath("");
        setSecondBasePath(nullptr);
    }

    void writeLevels()
    {
        // kN is defined from level N on; the first level that defines a key wins.
        writeFile(game / "d/tester.cfg", "k1 = personal\nk2 = personal\n");
        writeFile(game / "d/user.cfg", "k1 = user\nk2 = user\nk3 = user\nfromUser = u\n");
        writeFile(game / "d/options.cfg", "k1 = options\nk2 = options\nk3 = options\nk4 = options\n");
        writeFile(game / "d/dev.cfg", "k5 = dev\nk4 = dev\n");
        writeFile(game / "d/setup.cfg", "k5 = setup\nk6 = setup\nk1 = setup\n");
    }
};

TEST_F(ConfigFiles, LoadOrderSectionsAndDirectories)
{
    writeLevels();
    ASSERT_EQ(loadConfiguration(countingHook, "k1 = args;cmd = 1", 10, 37), 1);
    struct
    {
        const char* key;
        const char* want;
    } const cases[] = {{"k1", "args"},  {"cmd", "1"},       {"k2", "personal"}, {"k3", "user"},
                       {"k4", "options"}, {"k5", "dev"},    {"k6", "setup"},    {"MAJOR_VERSION", "10"},
                       {"MINOR_VERSION", "37"}, {"version", "v10.37"}};
    for (const auto& c : cases)
        EXPECT_STREQ(getConfigString(c.key), c.want) << c.key;

    char names[256];
    EXPECT_STREQ(theConfiguration.listSections("", names, sizeof names),
                 "ARGS;tester.cfg;user.cfg;options.cfg;dev.cfg;setup.cfg;END;");
    EXPECT_EQ(fs::current_path(), fs::canonical(game));
    std::string install = getConfigString("InstallDir");
    EXPECT_FALSE(install.empty());
    EXPECT_STREQ(getConfigString("CDDir"), install.c_str());
    EXPECT_GE(hookCalls, 2); // InstallDir and CDDir are set through the hook

    // An identity overrides the user name; a name with a path in it is no file name.
    setenv("IDENTITY", "../tester", 1);
    fs::current_path(start);
    loadConfiguration(nullptr, "", 10, 37);
    EXPECT_STREQ(getConfigString("k2"), "user");
}

TEST_F(ConfigFiles, SetupFoundInEverySearchPathOrNowhere)
{
    for (const char* where : {"game/setup.cfg", "game/d/setup.cfg", "d/setup.cfg", "setup.cfg"})
    {
        fs::current_path(start);
        fs::remove_all(start / "d");
        fs::remove_all(game);
        fs::create_directories(game);
        writeFile(start / where, std::string("where = ") + where + "\n");
        EXPECT_EQ(loadConfiguration(nullptr, "", 10, 37), 1) << where;
        EXPECT_STREQ(getConfigString("where"), where);
    }
    fs::current_path(start);
    setConfigBaseDirectory("nowhere");
    int before = assertReportCount;
    EXPECT_EQ(loadConfiguration(nullptr, "", 10, 37), 0);
    EXPECT_GT(assertReportCount, before);
    EXPECT_EQ(fs::current_path(), start); // no data directory to enter: nothing changes
}

TEST_F(ConfigFiles, ChangedOptionsAreSavedScrambledAndReadBack)
{
    writeLevels();
    loadConfiguration(nullptr, "", 10, 37);
    setConfigString("fromUser", "changed");
    setConfigString("fresh", "new {text} \"quoted\"");
    auto section = [](const char* name) {
        int len = 0;
        const char* body = theConfiguration.findSection(name, &len);
        return body ? std::string(body, len) : std::string();
    };
    EXPECT_EQ(section("user.cfg").find("fromUser"), std::string::npos);
    EXPECT_NE(section("END").find("fromUser"), std::string::npos) << theConfiguration.getText();
    EXPECT_EQ(theConfiguration.modified, 1);

    saveOptionsIfChanged();
    EXPECT_EQ(theConfiguration.modified, 0);
    std::string bytes = readFile(game / "d/options.cfg");
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[2], 0);
    std::string plain = scrambled(bytes);
    EXPECT_EQ(plain.rfind(std::string(OPTIONS_FILE_MARKER) + "\r\nk1 = options", 0), 0u) << plain;
    EXPECT_LT(plain.find("k4 = options"), plain.find("fromUser"));

    {
        // Read back by a store: the marker line, the old options lines, then the changes.
        Configuration probe;
        ASSERT_EQ(probe.loadFile("d\\options.cfg"), 1);
        std::string text = probe.getText();
        EXPECT_EQ(text.rfind(std::string(OPTIONS_FILE_MARKER) + "\r\n", 0), 0u);
        std::unique_ptr<char[]> out(new char[LONGEST_SYMBOL]);
        probe.rawValue("k1", out.get());
        EXPECT_STREQ(out.get(), "options"); // the marker hides no key
    }

    // At the next start the user file defines its key first again; new keys survive.
    fs::current_path(start);
    loadConfiguration(nullptr, "", 10, 37);
    EXPECT_STREQ(getConfigString("fromUser"), "u");
    EXPECT_STREQ(getConfigString("fresh"), "new {text} \"quoted\"");
    EXPECT_STREQ(getConfigString("k4"), "options");
    // Saving again does not stack a second marker.
    saveOptions();
    std::string again = scrambled(readFile(game / "d/options.cfg"));
    EXPECT_EQ(again.find(OPTIONS_FILE_MARKER, 1), std::string::npos);
}

TEST_F(ConfigFiles, AnInstalledCopyKeepsWhatItWritesPerUser)
{
    const fs::path xdg = start / "xdg";
    const fs::path home = start / "home";
    struct Case
    {
        const char* what;
        const char* xdgDataHome; ///< null: unset
        fs::path userDir;
    } const cases[] = {
        {"XDG_DATA_HOME", "xdg", xdg / "cirrovex"},
        {"a relative XDG_DATA_HOME is ignored", "relative/place", home / ".local/share/cirrovex"},
        {"HOME", nullptr, home / ".local/share/cirrovex"},
    };
    const char* savedHome = std::getenv("HOME");
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    std::string keepHome = savedHome ? savedHome : "", keepXdg = savedXdg ? savedXdg : "";
    for (const Case& c : cases)
    {
        fs::current_path(start);
        fs::remove_all(game);
        fs::remove_all(xdg);
        fs::remove_all(home);
        setenv("HOME", home.c_str(), 1);
        if (c.xdgDataHome)
            setenv("XDG_DATA_HOME", c.xdgDataHome[0] == 'x' ? xdg.c_str() : c.xdgDataHome, 1);
        else
            unsetenv("XDG_DATA_HOME");
        writeFile(game / "d/setup.cfg", "perUserData = 1\nk1 = setup\nk3 = setup\n");
        writeFile(game / "d/dev.cfg", "k3 = installed dev\n");
        writeFile(game / "d/user.cfg", "k1 = installed user\n");
        writeFile(game / "d/shipped.dat", "from the install");
        writeFile(c.userDir / "d/user.cfg", "k1 = my user\n");
        writeFile(c.userDir / "d/shipped.dat", "my own copy");
        writeFile(game / "d/only-shipped.dat", "shipped");

        ASSERT_EQ(loadConfiguration(nullptr, "", 10, 37), 1) << c.what;
        EXPECT_STREQ(getConfigString("k1"), "my user") << c.what;
        EXPECT_STREQ(getConfigString("k3"), "installed dev") << c.what; // none of the user's own
        EXPECT_EQ(fs::current_path(), fs::canonical(c.userDir)) << c.what;
        std::string install = getConfigString("InstallDir");
        std::replace(install.begin(), install.end(), '\\', '/');
        EXPECT_EQ(fs::path(install), fs::canonical(game)) << c.what;
        // The data set is read from the install directory, the user's files first.
        EXPECT_EQ(findFileLocation("d\\only-shipped.dat"), FL_LOOSE_2) << c.what;
        EXPECT_EQ(findFileLocation("d\\shipped.dat"), FL_LOOSE_1) << c.what;

        // What the game writes lands in the user's directory, never in the install.
        setConfigString("k2", "changed");
        ASSERT_EQ(saveOptions(), 1) << c.what;
        EXPECT_TRUE(fs::exists(c.userDir / "d/options.cfg")) << c.what;
        EXPECT_FALSE(fs::exists(game / "d/options.cfg")) << c.what;
        fs::current_path(start);
        loadConfiguration(nullptr, "", 10, 37);
        EXPECT_STREQ(getConfigString("k2"), "changed") << c.what;
    }
    // Without the setting the install directory is written as before.
    fs::current_path(start);
    writeFile(game / "d/setup.cfg", "k1 = setup\n");
    loadConfiguration(nullptr, "", 10, 37);
    EXPECT_EQ(fs::current_path(), fs::canonical(game));
    EXPECT_STREQ(getConfigString("k1"), "installed user");
    saveOptions();
    EXPECT_TRUE(fs::exists(game / "d/options.cfg"));
    if (savedHome)
        setenv("HOME", keepHome.c_str(), 1);
    if (savedXdg)
        setenv("XDG_DATA_HOME", keepXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

} // namespace
