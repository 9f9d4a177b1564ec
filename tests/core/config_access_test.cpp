/// @file Argument texts with included files, scrambled files, the typed accessors, the
/// change hook, mission-file references and the configured crash text.
#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/mxassert.h"
#include "core/scrambleKey.h"

#include "config_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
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

// The tests share the one global configuration and one hook, so TearDown clears both to keep keys
// and callbacks out of later tests.
class ConfigAccess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Failed assertions are counted instead of thrown, which the checks on assertReportCount
        // and on empty answers rely on.
        throwExceptionOnAssert = 0;
        hookCalls = 0;
        // Empty base paths make plain names such as inc.cfg resolve under the current directory.
        setBasePath("");
        setSecondBasePath("");
    }
    void TearDown() override
    {
        theConfiguration.clear();
        setConfigChangeHook(nullptr);
    }
};

TEST_F(ConfigAccess, ArgumentTextsAndFilesAppendInOrder)
{
    writeFile("inc.cfg", "a = file\nc = 3\n");
    writeFile("scrambled.cfg", scrambled(std::string("qxm\r\ns = 1\r\n")));
    writeFile("tiny.cfg", std::string("\0\0", 2));
    theConfiguration.clear();
    // Semicolons and spaces both separate arguments. The file is read at its place in the list, so
    // its "a = file" comes after "a=1" and wins. The missing file adds nothing and does not stop
    // the rest.
    theConfiguration.appendArgs("a=1;@inc.cfg;b=2 @missing.cfg");
    std::unique_ptr<char[]> out(new char[LONGEST_SYMBOL]);
    struct
    {
        const char* key;
        const char* want;
    } const cases[] = {{"a", "file"}, {"b", "2"}, {"c", "3"}};
    for (const auto& c : cases)
    {
        theConfiguration.get(c.key, out.get());
        EXPECT_STREQ(out.get(), c.want) << c.key;
    }
    // File arguments are used up while appending, including the one that could not be found.
    EXPECT_EQ(std::string(theConfiguration.getText()).find("@"), std::string::npos);

    EXPECT_EQ(theConfiguration.loadFile("scrambled.cfg"), 1);
    theConfiguration.get("s", out.get());
    EXPECT_STREQ(out.get(), "1");
    // A file of two zero bytes still counts as loaded; only the absent file gives 0.
    EXPECT_EQ(theConfiguration.loadFile("tiny.cfg"), 1);
    EXPECT_EQ(theConfiguration.loadFile("absent.cfg"), 0);
}

TEST_F(ConfigAccess, TypedAccessors)
{
    theConfiguration.clear();
    for (const char* line : {"n = 42", "text = Hello", "list = a;b;c", "one = 1", "zero = 0", "empty ="})
        theConfiguration.append(line);

    EXPECT_EQ(getConfigInt("n"), 42);
    EXPECT_EQ(getConfigInt("absent"), 0);
    // An index past the last item answers with an empty text.
    const char* items[] = {"a", "b", "c", ""};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(getConfigListItem("a;b;c", i), items[i]) << i;

    int v = 7;
    // The result tells whether the variable changed, not whether the key exists: an absent key
    // leaves 7 alone, the first update to 42 gives 1 and the repeat gives 0.
    EXPECT_EQ(updateConfigInt("absent", v), 0);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(updateConfigInt("n", v), 1);
    EXPECT_EQ(v, 42);
    EXPECT_EQ(updateConfigInt("n", v), 0);

    // Four bytes hold "Hel" and the terminator. The repeat compares the shortened text, so it
    // reports no change although the stored value is longer.
    char small[4] = "";
    EXPECT_EQ(updateConfigString("text", small, sizeof small), 1);
    EXPECT_STREQ(small, "Hel");
    EXPECT_EQ(updateConfigString("text", small, sizeof small), 0);
    char buf[16] = "";
    EXPECT_EQ(updateConfigString("empty", buf, sizeof buf), 0);

    std::string heap = "HELLO";
    EXPECT_EQ(updateConfigStringAlloc("text", heap), 0); // same text but for case
    heap.clear();
    EXPECT_EQ(updateConfigStringAlloc("text", heap), 1);
    EXPECT_EQ(heap, "Hello");

    EXPECT_EQ(configIntEquals("one", 1), 1);
    // A wanted value of 0 gives 0 whether the key holds 0 or is absent.
    EXPECT_EQ(configIntEquals("zero", 0), 0);
    EXPECT_EQ(configIntEquals("absent", 0), 0);

    // setKeyword keeps long values whole and takes quotes as grouping.
    std::string longValue(120, 'v');
    setKeyword(("  keyA = \"spaced  value\"  \r\n"));
    setKeyword(("keyB=" + longValue).c_str());
    EXPECT_STREQ(getConfigString("keyA"), "spaced  value");
    EXPECT_EQ(std::string(getConfigString("keyB")), longValue);
    // A line without a key stores nothing.
    setKeyword("   = nothing");
    EXPECT_STREQ(getConfigString(""), "");

    char expanded[64];
    // The extra argument fills {local.1}. No third one is passed, so {local.3} falls back to its
    // default, and the backquote with n becomes a line break.
    expandConfigTextInto(expanded, "{text}, {local.1}`n{local.3|none}", sizeof expanded, "you");
    EXPECT_STREQ(expanded, "Hello, you\nnone");
    // The limit counts the terminator, so 3 leaves room for two characters.
    EXPECT_STREQ(expandConfigText("[{n}]", 3), "[4");

    // Accessors before any configuration report it and answer empty.
    theConfiguration.clear();
    int before = assertReportCount;
    EXPECT_STREQ(getConfigString("text"), "");
    EXPECT_GT(assertReportCount, before);
}

int reentrantCalls = 0;
int reentrantHook()
{
    // Only the first call makes a change; a change on every call would ask for another pass each
    // time.
    if (++reentrantCalls == 1)
        setConfigString("fromHook", "1");
    return 1;
}

TEST_F(ConfigAccess, ChangeHookRunsAfterEverySetWithoutReentry)
{
    theConfiguration.clear();
    theConfiguration.append("x = 1");
    setConfigChangeHook(countingHook);
    setConfigString("x", "2");
    setConfigInt("y", -5);
    // Each set runs the hook once, whether the key is new or already known.
    EXPECT_EQ(hookCalls, 2);
    EXPECT_EQ(getConfigInt("y"), -5);

    reentrantCalls = 0;
    setConfigChangeHook(reentrantHook);
    setConfigString("x", "3");
    EXPECT_EQ(reentrantCalls, 2); // the change made by the hook gave one more pass
    EXPECT_EQ(getConfigInt("fromHook"), 1);
}

TEST_F(ConfigAccess, MissionFileReferencesAndCrashText)
{
    writeFile("missions/m1.cfg", "startMoney = 500\n");
    theConfiguration.clear();
    // The name before the dot fills {local.1}, so {@m1.startMoney} opens missions\m1.cfg and takes
    // startMoney from it. A reference without a key, as in "whole", expands to nothing.
    theConfiguration.append("missionSpec = missions\\{local.1}.cfg");
    theConfiguration.append("money = {@m1.startMoney}");
    theConfiguration.append("whole = [{@m1}]");
    EXPECT_STREQ(getConfigString("money"), "500");
    EXPECT_STREQ(getConfigString("whole"), "[]");

    setConfigChangeHook(nullptr);
    theConfiguration.append("Crash HTML = <p>report to {where|us}</p>");
    // The test stops here if the hook is missing, because the next line calls it.
    ASSERT_NE(assertHooks.crashHtml, nullptr);
    EXPECT_STREQ(assertHooks.crashHtml(), "<p>report to us</p>");
    // The failure writes assert.html and returns, since throwing is switched off in SetUp.
    assertFailed("crash text test", "config_files_test", 1);
    EXPECT_NE(readFile("assert.html").find("<p>report to us</p>"), std::string::npos);
}

} // namespace
