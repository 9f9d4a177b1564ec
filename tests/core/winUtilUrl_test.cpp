/// @file Following links: configured programs get the link as one argument, commands
/// are taken only from local data, and a link is never run as a command line.
#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/trace.h"
#include "core/winUtil.h"

#include "config_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace
{

using configtest::readFile;

class Links : public ::testing::Test
{
protected:
    std::string recorder;

    void SetUp() override
    {
        setBasePath("");
        setSecondBasePath("");
        recorder = (fs::current_path() / "recorder").string();
        std::ofstream(recorder) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                                   "mv \"$0.tmp\" \"$(dirname \"$0\")/argv.txt\"\n";
        fs::permissions(recorder, fs::perms::owner_all);
        fs::remove("argv.txt");
        theConfiguration.clear();
        theConfiguration.append("dummy = 1");
        ASSERT_EQ(openTraceFile("links_trace.txt"), 1);
    }
    void TearDown() override
    {
        closeTraceFile();
        theConfiguration.clear();
    }

    /// The arguments the recorder received, once it has written them (links start
    /// programs without waiting).
    std::string recorded()
    {
        for (int i = 0; i < 200 && !fs::exists("argv.txt"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return readFile("argv.txt");
    }
    std::string traced()
    {
        flushTrace();
        return readFile("links_trace.txt");
    }
};

TEST_F(Links, ConfiguredProgramGetsTheRemainderAsOneArgument)
{
    theConfiguration.append(("game: = \"" + recorder + "\" --open %1 --new").c_str());
    const std::string remainder = "//host/a b;touch pwned $(touch pwned2) `id` | x";
    autoOpenUrl(("game:" + remainder).c_str(), LinkOrigin::Remote);
    EXPECT_EQ(recorded(), "--open\n--new\n" + remainder + "\n");
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists("pwned2"));
}

TEST_F(Links, SchemeKeysStartingWithABraceFallBackToTheSecondKey)
{
    theConfiguration.append("news: = {unset}");
    theConfiguration.append(("news:2 = " + recorder + " %1").c_str());
    theConfiguration.append("autoOpen = news: other:");
    // The shell refuses the scheme, so the program lookup follows.
    autoOpenUrl("news:::comp.games", LinkOrigin::LocalData);
    EXPECT_EQ(recorded(), "comp.games\n");
}

TEST_F(Links, CommandsOnlyFromLocalDataAndNothingRunsUnconfigured)
{
    autoOpenUrl("CmD:Config#sound=1", LinkOrigin::Remote);
    EXPECT_NE(traced().find("Link command \"Config#sound=1\" from outside ignored"), std::string::npos);
    autoOpenUrl("cmd:TellTip#1", LinkOrigin::LocalData);
    EXPECT_EQ(traced().find("\"TellTip#1\" from outside"), std::string::npos);

    // No program for the scheme and no web address: the link is not run.
    autoOpenUrl(("run:" + recorder).c_str(), LinkOrigin::LocalData);
    autoOpenUrl((recorder + ":x").c_str(), LinkOrigin::LocalData);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists("argv.txt"));
    EXPECT_NE(traced().find("No program is configured for the link"), std::string::npos);

    // Keys named by outside text are only plain schemes.
    theConfiguration.append(("_evil: = " + recorder).c_str());
    autoOpenUrl("_evil:x", LinkOrigin::Remote);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists("argv.txt"));
}

TEST_F(Links, AliasesNameTheirLinks)
{
    theConfiguration.append(("site: = " + recorder + " %1").c_str());
    theConfiguration.append("Home URL = site:front page");
    openConfiguredUrl("Home");
    EXPECT_EQ(recorded(), "front page\n");
    fs::remove("argv.txt");
    openConfiguredUrl("Nowhere");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists("argv.txt"));
}

} // namespace
