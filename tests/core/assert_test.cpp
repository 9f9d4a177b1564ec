/// @file The assertion report: trace line, crash page and report file, then the
/// caller goes on; extra information is shown once; no trap without a debugger.
#include "core/ClientMain.h"
#include "core/format.h"
#include "core/mxassert.h"
#include "core/trace.h"
#include "units/mission.h"
#include "world/RiftType.h"
#include "world/squidTable.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

// Reports go to fixed file names in the working directory and the hooks are globals, so each test
// starts without old reports and puts the hooks and the trap option back afterwards.
class AssertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::remove("assert.html");
        std::remove("assert.txt");
        ASSERT_EQ(openTraceFile("assert_trace.txt"), 1);
    }
    void TearDown() override
    {
        assertHooks = AssertHooks{};
        throwExceptionOnAssert = 0;
        closeTraceFile();
    }
};

// MX_ASSERT yields the outcome of the check, which lets the caller leave early: with b = 0 it
// reports, then returns 0 before the division is reached.
int checkedDivide(int a, int b)
{
    if (!MX_ASSERT(b != 0))
        return 0;
    return a / b;
}

TEST_F(AssertTest, FailedCheckReportsAndTheCallerGoesOn)
{
    // The counter runs on across tests, so the checks compare against its value here.
    int reports = assertReportCount;
    EXPECT_EQ(checkedDivide(6, 3), 2);
    EXPECT_EQ(assertReportCount, reports);
    EXPECT_EQ(checkedDivide(6, 0), 0);
    EXPECT_EQ(assertReportCount, reports + 1);

    // Read while the trace is still open, so the line must have reached the file by the time the
    // failed check returns.
    std::string line = readFile("assert_trace.txt");
    EXPECT_NE(line.find("MxAssertion failed (b != 0) at "), std::string::npos) << line;
    EXPECT_NE(line.find("assert_test.cpp line "), std::string::npos) << line;

    std::string page = readFile("assert.html");
    EXPECT_EQ(page.rfind("<html>\n<title>Cirrovex Crash</title>\n<body>\n<h2>Crash Results</h2>\nMxAssertion failed (b != 0) at ", 0), 0u)
        << page;
    EXPECT_NE(page.find(" line "), std::string::npos);
    // The closing text is 15 characters long: two tags of 7 and the line end.
    EXPECT_EQ(page.substr(page.size() - 15), "</body></html>\n");
}

TEST_F(AssertTest, ReportCarriesVersionExtraInfoAndStackOnce)
{
    setAssertExtraInfo("while loading fort 7");
    assertFailed("x > 0", "some/file.cpp", 42);
    std::string report = readFile("assert.txt");
    EXPECT_EQ(report.rfind("'x > 0' in file some/file.cpp, line 42 version 10.37\r\nExtra info: while loading fort 7\r\n0.", 0), 0u)
        << report;
    EXPECT_EQ(getAssertExtraInfo(), nullptr) << "the extra text is shown in one report only";

    // With the extra text used up, the next report still has its "Extra info" line, now with
    // nothing after it.
    assertFailed("y", "f.cpp", 1);
    report = readFile("assert.txt");
    EXPECT_NE(report.find("Extra info: \r\n"), std::string::npos) << report;
    // Stack entries "i.ADDRESS " with a line end after every fourth.
    EXPECT_NE(report.find("0."), std::string::npos);
    // Entries 0 to 3 fill the first line, so entry 4 must open the second. This needs a stack at
    // least five entries deep.
    EXPECT_NE(report.find(" \r\n4."), std::string::npos) << report;
}

TEST_F(AssertTest, ConfiguredCrashTextIsWrittenAsIsAndSquidShown)
{
    // The percent signs would be swallowed or misread if this text were ever used as a format
    // string.
    assertHooks.crashHtml = [] { return "<p>100% broken %s %n</p>"; };
    assertHooks.lastRobustSid = [](int* type) {
        *type = 77;
        // Shows up in the report as hexadecimal without a prefix, while the type is printed in
        // decimal.
        return 0x1234;
    };
    assertFailed("z", "g.cpp", 9);
    EXPECT_NE(readFile("assert.html").find("<p>100% broken %s %n</p></body></html>\n"), std::string::npos);
    EXPECT_NE(readFile("assert.txt").find("lastRobust=1234 sidType=77\r\n"), std::string::npos);
}

TEST_F(AssertTest, TheGameNamesItsLastClientSquidAndTheMissionInItsReports)
{
    installAssertHooks();
    initSquids(NUM_SQUIDS);
    assertFailed("none yet", "g.cpp", 1);
    EXPECT_EQ(readFile("assert.txt").find("lastRobust="), std::string::npos) << "no client squid: no line";

    Squid* client = createSquid(dudeType, allocCLIENT);
    ASSERT_TRUE(client);
    // Created after the client squid, so a lookup that took the newest squid of any range would
    // name this one.
    ASSERT_TRUE(createSquid(isleType, allocPREDICTABLE)) << "a later squid of another range";
    assertFailed("one", "g.cpp", 2);
    EXPECT_NE(readFile("assert.txt").find(formatString("lastRobust=%X sidType=%d\r\n", client->getSid(), dudeType)),
              std::string::npos)
        << readFile("assert.txt");

    for (int mission : {0, 1})
    {
        // The hook is installed once and must read the flag at each call.
        inMission = mission;
        EXPECT_EQ(assertHooks.missionRunning(), mission == 1);
    }
    inMission = 0;
    EXPECT_FALSE(assertHooks.leaveFullScreen()) << "no full screen to leave";
    initSquids(0);
    // The type pointer may be null when the caller wants just the sid.
    EXPECT_EQ(lastRobustSid(nullptr), 0) << "a cleared table names none";
}

TEST_F(AssertTest, FailureDuringAReportMakesNoSecondReport)
{
    static int inner = 0;
    // Holds the count before the report, and the hook turns it into the difference. The outer
    // report has been counted when the hook runs and the nested call adds nothing, so 1 remains.
    inner = assertReportCount;
    assertHooks.leaveFullScreen = [] {
        assertFailed("inner", "h.cpp", 2);
        inner = assertReportCount - inner;
        return true;
    };
    assertFailed("outer", "h.cpp", 1);
    EXPECT_EQ(inner, 1) << "only the outer report counts";
    // The nested failure must not have replaced the report file either.
    EXPECT_EQ(readFile("assert.txt").rfind("'outer'", 0), 0u);
}

TEST_F(AssertTest, TrapOptionWithoutDebuggerStillReturns)
{
    throwExceptionOnAssert = 1;
    static bool asked = false;
    // Serves as a marker: if the trap path were entered, it would ask whether a mission is
    // running.
    assertHooks.missionRunning = [] {
        asked = true;
        return true;
    };
    assertFailed("trap", "t.cpp", 3); // would stop the process with SIGTRAP if it trapped
    EXPECT_FALSE(asked) << "without a debugger the trap path is not taken at all";
}

} // namespace
