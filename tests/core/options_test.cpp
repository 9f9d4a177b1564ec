/// @file The option interpreter: defaults, the keys that keep their last value, the
/// frame limit, volumes, forced and checked options, lag patterns and music.
#include "core/ConfigInterface.h"
#include "core/mainloop.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/trace.h"
#include "core/xlat.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Drives the option interpreter through the configuration and checks the global variables it
// fills. The fixture first interprets a full set of keys, then empties the section, so a test
// starts with known variables and no keys. It installs the interpreter as the change hook, so
// storing a key updates its variable before the next check reads it. The variables are shared by
// the whole process and mostly outlive their keys, which is why several tests put a value back at
// the end.
class Options : public ::testing::Test
{
protected:
    void SetUp() override
    {
        throwExceptionOnAssert = 0;
        // An absent key keeps the value its variable had, so the variables that tests
        // in this process may have changed are read once from their defaults.
        theConfiguration.clear();
        theConfiguration.beginSection("ARGS");
        for (const char* line : {"gameServerPort = 6799", "allowReconnectToggle = 6", "edgeScrollSpeed = 20",
                                 "soundQuality = 3", "maxSimulSounds = 8", "superAlly = 1", "cs = 1", "sound = 0",
                                 "music = 1", "cloudSpeed = 2", "stuffRefreshRate = 3", "sendDebugToChat = 1",
                                 "tracelevel = 29", "testBattleAddress = \"\"", "currentLanguage = english"})
            theConfiguration.append(line);
        // Called directly because the lines were appended without the hook, which is installed
        // only at the end of this method.
        interpretOptions();
        // The keys go but the variables keep what was just read, so a test can tell an absent key
        // from one that holds the default.
        theConfiguration.clear();
        theConfiguration.beginSection("ARGS");
        setConfigChangeHook(interpretOptions);
    }
    void TearDown() override
    {
        // The hook goes first, so that nothing done to the configuration afterwards can run the
        // interpreter.
        setConfigChangeHook(nullptr);
        theConfiguration.clear();
        traceLevel = 29;
    }
};

TEST_F(Options, DefaultsHoldWithoutKeys)
{
    interpretOptions();
    // The table copies the variables when it is built, so it has to stand after the call to the
    // interpreter. maxFPS is missing from the lines of SetUp because it returns to 75 by itself
    // when its key is absent.
    struct Case
    {
        const char* key;
        int value;
        int want;
    } const cases[] = {
        {"gameServerPort", gameServerPort, 6799}, {"allowReconnectToggle", allowReconnectToggle, 6},
        {"edgeScrollSpeed", edgeScrollSpeed, 20}, {"soundQuality", soundQuality, 3},
        {"maxSimulSounds", maxSimulSounds, 8},    {"superAlly", superAlly, 1},
        {"cs", csOption, 1},                      {"sound", soundOption, 0},
        {"music", musicOption, 1},                {"cloudSpeed", cloudSpeed, 2},
        {"stuffRefreshRate", stuffRefreshRate, 3}, {"sendDebugToChat", sendDebugToChat, 1},
        {"tracelevel", traceLevel, 29},           {"maxFPS", maxFPS, 75},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.want) << c.key;
    EXPECT_DOUBLE_EQ(frameInterval, 1.0 / 75);
    EXPECT_EQ(std::string(testBattleAddress), "");
    EXPECT_EQ(getCurrentLanguage(), LANG_ENGLISH);
}

TEST_F(Options, ChangesReachTheirVariablesAndRemovalKeepsTheLastValue)
{
    setConfigString("edgeScrollSpeed", "35");
    setConfigString("maxFPS", "30");
    EXPECT_EQ(edgeScrollSpeed, 35);
    EXPECT_DOUBLE_EQ(frameInterval, 1.0 / 30);
    theConfiguration.deleteKey("edgeScrollSpeed");
    theConfiguration.deleteKey("maxFPS");
    // Run explicitly, so the checks below do not depend on whether deleting a key calls the hook.
    interpretOptions();
    EXPECT_EQ(edgeScrollSpeed, 35); // an integer option keeps its last value
    EXPECT_EQ(maxFPS, 75);          // except the frame limit
    // Zero and negative limits give an interval of 0, meaning no wait, instead of a division by
    // zero or a negative time.
    for (const char* noWait : {"0", "-5"})
    {
        setConfigString("maxFPS", noWait);
        EXPECT_DOUBLE_EQ(frameInterval, 0.0) << noWait;
    }
    // The text has 43 characters, of which the variable keeps the first 39.
    setConfigString("testBattleAddress", "192.168.100.200:6799 and a much longer tail");
    EXPECT_EQ(std::string(testBattleAddress).size(), 39u);
    // Deleting the key would not bring the default back, so it is stored again.
    setConfigString("edgeScrollSpeed", "20");
}

TEST_F(Options, ForcedAndCheckedOptions)
{
    for (const char* key : {"cheat", "debugCheat", "monitor", "alert", "showSoftAsserts"})
        setConfigString(key, "1");
    // One sum covers all five variables: each key asks for 1, and each variable has to stay 0.
    EXPECT_EQ(cheatOption + debugCheat + monitorOption + alertOption + showSoftAsserts, 0);
    setConfigString("userCheat", "1234");
    EXPECT_EQ(userCheat, 0);
    EXPECT_FALSE(cheatMode()) << "cheat is forced off, and 1234 is no user cheat";
    // Only the exact code is kept; the 1234 above was turned into 0. It enables cheat mode
    // although the cheat option itself stays 0.
    setConfigInt("userCheat", USER_CHEAT_CODE);
    EXPECT_EQ(userCheat, USER_CHEAT_CODE);
    EXPECT_TRUE(cheatMode()) << "the accepted user cheat";
    setConfigString("userCheat", "0");
    EXPECT_FALSE(cheatMode());

    EXPECT_STREQ(defaultAiName(), "");
    setConfigString("defaultAiName", "Brother Tuck");
    EXPECT_STREQ(defaultAiName(), "Brother Tuck");
    setConfigString("allowEarlyCapture", "1");
    EXPECT_EQ(allowEarlyCapture, 1);
    setConfigString("allowEarlyCapture", "0");

    setConfigInt("hasIPX", 1);
    setConfigString("useIPAsLanProtocol", "0");
    EXPECT_EQ(useIPAsLanProtocol, 0);
    // The key useIPAsLanProtocol still says 0, but the missing IPX overrules it and the variable
    // becomes 1.
    setConfigInt("hasIPX", 0); // without IPX the local network is searched over IP
    EXPECT_EQ(useIPAsLanProtocol, 1);
}

TEST_F(Options, VolumesAndLagPatterns)
{
    // Pairs of a volume setting and its level in hundredths of a decibel, so -4000 is -40 dB.
    // Settings outside 1 to 5 give 0, the same level as setting 5.
    const int wants[][2] = {{1, -4000}, {2, -2000}, {3, -1000}, {4, -500}, {5, 0}, {0, 0}, {6, 0}, {-1, 0}};
    for (const auto& w : wants)
        EXPECT_EQ(volumeToHundredthsDb(w[0]), w[1]) << w[0];

    // Cleared by hand, so that the pattern found below can only come from the key.
    lagPattern = nullptr;
    setConfigString("lag", "2");
    ASSERT_EQ(lagPattern, lagPattern2);
    setConfigString("lag", "0"); // 0 never removes a pattern
    EXPECT_EQ(lagPattern, lagPattern2);
    setConfigString("lag", "1");
    EXPECT_EQ(lagPattern, lagPattern1);
    for (const unsigned char* p : {lagPattern1, lagPattern2, lagPattern3, plainLagPattern})
    {
        // Counts the entries before the end mark 0xFF; n reaches 16 when the first 16 entries hold
        // none.
        int n = 0;
        while (p[n] != 0xFF && n < 16)
            ++n;
        EXPECT_LT(n, 16);
    }
    // The key cannot clear the pattern, since 0 leaves it in place, so the variable is reset
    // directly.
    lagPattern = nullptr;
}

TEST_F(Options, MusicNamesAndLanguageChanges)
{
    setMusic("ser22.mus", 1);
    EXPECT_STREQ(currentMusicName(), "ser22.mus");
    setMusic("SER22.MUS", 1); // the same piece in another case is no change
    EXPECT_STREQ(currentMusicName(), "ser22.mus");
    playMusic("defeat.mus");
    EXPECT_STREQ(currentMusicName(), "defeat.mus");

    setConfigString("currentLanguage", "german");
    EXPECT_EQ(getCurrentLanguage(), LANG_GERMAN);
    // An unknown name falls back to English; it does not keep the German chosen just before.
    setConfigString("currentLanguage", "klingon");
    EXPECT_EQ(getCurrentLanguage(), LANG_ENGLISH);
    // The options screen stores the name; the interpreter then switches.
    changeLanguage(LANG_PORTUGUESE);
    EXPECT_STREQ(getConfigString("currentLanguage"), "portuguese");
    EXPECT_EQ(getCurrentLanguage(), LANG_PORTUGUESE);
    setConfigString("currentLanguage", "english");
}

} // namespace
