/// @file The shipped "setup.cfg": a value for every option that needs one here.
#include "core/config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{

TEST(ShippedSetup, HoldsTheValuesThisSystemNeeds)
{
    // The shipped file is loaded into a configuration of its own, so the global one stays
    // untouched.
    Configuration setup;
    ASSERT_EQ(setup.loadFile(CIRROVEX_SOURCE_DIR "/data/d/setup.cfg"), 1);
    std::unique_ptr<char[]> value(new char[LONGEST_SYMBOL]);
    auto number = [&](const char* key) {
        // The key must be present. Without this check a missing option would read as 0 and pass
        // wherever 0 is expected.
        EXPECT_EQ(setup.rawValue(key, value.get()), 1) << key;
        return std::atoi(value.get());
    };
    EXPECT_EQ(number("useIPAsLanProtocol"), 1);
    EXPECT_EQ(number("throwExceptionOnAssert"), 0);
    // Ports up to 1023 are commonly reserved for privileged processes.
    EXPECT_GT(number("rootServerBroadcastPort"), 1023);
    EXPECT_NE(number("rootServerBroadcastPort"), number("gameServerPort"));
    EXPECT_GT(number("loginTimeout"), 0);
    // The lowest bit separates the two modes: clear for a window, set for full screen.
    EXPECT_EQ(number("windowScreenFlags") & 1, 0); // a window mode
    EXPECT_EQ(number("workingFullScreenFlags") & 1, 1);
    for (const char* key : {"LanguageSpec", "missionSpec", "Crash HTML"})
    {
        EXPECT_EQ(setup.rawValue(key, value.get()), 1) << key;
        EXPECT_NE(std::string(value.get()), "") << key;
    }
}

} // namespace
