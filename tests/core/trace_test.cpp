/// @file Trace levels, style prefixes, indentation and line ends.
#include "core/clock.h"
#include "core/trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

// Reads in binary mode, so line ends are compared exactly as written; a file that cannot be opened
// gives an empty text.
std::string readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TraceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        traceLevel = 29;
        setTraceIndent(0);
        ASSERT_EQ(openTraceFile("trace_test.txt"), 1);
    }
    void TearDown() override
    {
        setTraceIndent(0);
        closeTraceFile();
    }
    // The trace file is still open while it is read, so buffered lines are flushed first.
    std::string written()
    {
        flushTrace();
        return readFile("trace_test.txt");
    }
};

TEST_F(TraceTest, LevelsDecideWhatIsWritten)
{
    // A line is written when its level is from 0 up to and including traceLevel, here 29.
    trace(29, "shown %d\n", 29);
    trace(30, "hidden\n");
    trace(-1, "never\n");
    trace(0, "zero\n");
    EXPECT_EQ(written(), "shown 29\nzero\n");
}

TEST_F(TraceTest, LineEndsAndStylePrefixes)
{
    // Several line ends at the end of a text become one, and a text without any leaves the line
    // open for the next call.
    trace(1, "two breaks\r\n\r\n");
    trace(1, "no break");
    trace(1, "\n");
    setTraceIndent(4);
    // Indentation goes behind the style pairs, so they stay at the front of the line. A single
    // tilde at the end is no pair. Each call indents, even one that continues an open line, hence
    // the blanks before the last tilde.
    trace(1, "~r~1rest %s\n", "x");
    trace(1, "lone~");
    trace(1, "~");
    EXPECT_EQ(written(), "two breaks\nno break\n~r~1    rest x\n    lone~    ~");
}

TEST_F(TraceTest, IndentationIsLimited)
{
    setTraceIndent(200);
    EXPECT_EQ(getTraceIndent(), 80);
    setTraceIndent(-5);
    EXPECT_EQ(getTraceIndent(), 0);
}

uint64_t fakeTicks = 0;
uint64_t ticks() { return fakeTicks; }
int64_t wall() { return 851990400 + 100; }

TEST_F(TraceTest, TimedLinesCarryTheirDistance)
{
    // The first line's distance is from whatever line this process timed before it.
    traceLevel = 31;
    fakeTicks = 0;
    setClockSources(ticks, wall);
    calibrateClockNow();
    logTimed("first");
    // Ticks are milliseconds: 1500 of them are shown as 0001.50 and 20 as 0000.02.
    fakeTicks += 1500;
    logTimed("second %d", 2);
    fakeTicks += 20;
    logTimed("third");
    // The fake sources go before the test ends, so later tests in this process do not run on a
    // clock that stands still.
    setClockSources(nullptr, nullptr);
    calibrateClockNow();
    std::string text = written();
    EXPECT_NE(text.find(": first\n+0001.50: second 2\n+0000.02: third\n"), std::string::npos) << text;
}
} // namespace
