/// @file The option interpreter: every option key into its variable, then the options
/// that act (language, sound, volumes, music, wind noise, banners, frame limit, lag).
#include "core/options.h"

#include "core/ConfigInterface.h"
#include "core/mainloop.h"
#include "core/mxassert.h"
#include "core/InputEvent.h"
#include "display/music.h"
#include "display/playerColors.h"
#include "display/sound.h"
#include "net/chat.h"
#include "ui/fortSpec.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "platform/filesys.h"

// Holds the option variables with their built-in defaults and refreshes them from the
// configuration. loadOptions, the start-up path, hands interpretOptions to the configuration
// loader as a callback and later calls it directly as well. interpretOptions copies the plain
// integers through a table, corrects some of them, and then passes the results on to sound, music,
// banners and the frame limit. Other code reads these globals directly, so a plain value is in
// force once stored, while sound and volumes need the calls made here.
int httpServer = 0, maxFPS = 75;
int useSystemColors = 0, soundQuality = 3;
int scrollWhileMouseOut = 1, edgeScroll = 1, edgeScrollSpeed = 20, tipNumber = 1, passedDiags = 0, curServer = 0;
int userCheat = 0;
int useIPAsLanProtocol = 0, tellTips = 1, gameServerPort = 6799, simulconnect = 0, rootServerBroadcastPort = 0;
int allowReconnectToggle = 6, muxletRecordDuringBattleToggle = 0, archipelago = 1;
char testBattleAddress[40] = "";
int quickVortex = 0, quickBuild = 0, drawGraphNums = 0, sendDebugToChat = 1;
int readOnlyForts = 0;
int csOption = 1;
int superAlly = 1, buildOnEnemyBridge = 0;
int noBridgeDeath = 0, drawQOnBridges = 0, noIslandDeath = 0, initWindowPos = 0, showFrozenParticles = 0, cloudSpeed = 2;
int soundOption = 0, musicOption = 1;
int playWind = 1, soundVolume = 5, musicVolume = 5, maxSimulSounds = 8;
std::string soundDir, musicDir, windNoise;
int swapLeftRightSpeakers = 0, useProductTimers = 1, autoDemo = 0, cursorSnapToGrid = 0, cursorShowCannotPlace = 0;
int simpleBridgeReplace = 0, alwaysUseBridgeCanon = 0, bridgeDrawRate = 1, inventoryLimit = 0;
std::string helpWord, chatLog;
int spamDuringConnect = 0, drawFireRects = 0, ignoreMana = 0, debugCursor = 0, noBridges = 0, stuffRefreshRate = 3;
int allowEarlyCapture = 0;
int cheatOption = 0, debugCheat = 0, monitorOption = 0, alertOption = 0, showSoftAsserts = 0;

char traceFileName[256] = "";

const unsigned char lagPattern1[10] = {0x00, 0x04, 0x0C, 0x06, 0x02, 0x01, 0x01, 0x01, 0x01, 0xFF};
const unsigned char lagPattern2[6] = {0x00, 0x00, 0x00, 0x00, 0x01, 0xFF};
const unsigned char lagPattern3[9] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xFF};
const unsigned char plainLagPattern[2] = {0x01, 0xFF};
const unsigned char* lagPattern = nullptr;

namespace
{

/// Set while loadOptions reads the options at start-up: sound stays off until the
/// start-up starts it.
bool startupLoad = false;

// Ties a configuration key to the global it fills. The key need not match the variable's name:
// "cs" fills csOption and "monitor" fills monitorOption. The pointer must not be null, as
// interpretOptions dereferences it untested.
struct IntOption
{
    const char* key;
    int* variable;
};

/// Integer options that only take their value (in the interpreter's reading order).
const IntOption intOptions[] = {
    {"tracelevel", &traceLevel},
    {"scrollWhileMouseOut", &scrollWhileMouseOut},
    {"cheat", &cheatOption},
    {"debugCheat", &debugCheat},
    {"userCheat", &userCheat},
    {"archipelago", &archipelago},
    {"muxletRecordDuringBattleToggle", &muxletRecordDuringBattleToggle},
    {"sound", &soundOption},
    {"music", &musicOption},
    {"playWind", &playWind},
    {"useIPAsLanProtocol", &useIPAsLanProtocol},
    {"drawFireRects", &drawFireRects},
    {"noBridgeDeath", &noBridgeDeath},
    {"noIslandDeath", &noIslandDeath},
    {"noBridges", &noBridges},
    {"swapLeftRightSpeakers", &swapLeftRightSpeakers},
    {"superAlly", &superAlly},
    {"spamDuringConnect", &spamDuringConnect},
    {"allowReconnectToggle", &allowReconnectToggle},
    {"monitor", &monitorOption},
    {"alert", &alertOption},
    {"soundQuality", &soundQuality},
    {"soundVolume", &soundVolume},
    {"musicVolume", &musicVolume},
    {"maxSimulSounds", &maxSimulSounds},
    {"tellTips", &tellTips},
    {"tipNumber", &tipNumber},
    {"showSoftAsserts", &showSoftAsserts},
    {"drawGraphNums", &drawGraphNums},
    {"ignoreMana", &ignoreMana},
    {"debugCursor", &debugCursor},
    {"useProductTimers", &useProductTimers},
    {"throwExceptionOnAssert", &throwExceptionOnAssert},
    {"flushAfterTrace", &flushAfterTrace},
    {"traceToStdErr", &traceToStdErr},
    {"gameServerPort", &gameServerPort},
    {"highPriorityValue", &highPriorityValue},
    {"initWindowPos", &initWindowPos},
    {"stuffRefreshRate", &stuffRefreshRate},
    {"allowEarlyCapture", &allowEarlyCapture},
    {"curServer", &curServer},
    {"simulconnect", &simulconnect},
    {"rootServerBroadcastPort", &rootServerBroadcastPort},
    {"edgeScrollSpeed", &edgeScrollSpeed},
    {"simpleBridgeReplace", &simpleBridgeReplace},
    {"alwaysUseBridgeCanon", &alwaysUseBridgeCanon},
    {"passedDiags", &passedDiags},
    {"bridgeDrawRate", &bridgeDrawRate},
    {"buildOnEnemyBridge", &buildOnEnemyBridge},
    {"autoDemo", &autoDemo},
    {"edgeScroll", &edgeScroll},
    {"showFrozenParticles", &showFrozenParticles},
    {"useSystemColors", &useSystemColors},
    {"inputLineOff", &inputLineOff},
    {"validateGrid", &validateGrid},
    {"drawQOnBridges", &drawQOnBridges},
    {"quickVortex", &quickVortex},
    {"quickBuild", &quickBuild},
    {"readOnlyForts", &readOnlyForts},
    {"cursorSnapToGrid", &cursorSnapToGrid},
    {"cursorShowCannotPlace", &cursorShowCannotPlace},
    {"sleepPerLoop", &sleepPerLoop},
    {"inventoryLimit", &inventoryLimit},
    {"cs", &csOption},
    {"cloudSpeed", &cloudSpeed},
    {"httpServer", &httpServer},
    {"sendDebugToChat", &sendDebugToChat},
};

} // namespace

// Maps the volume steps to hundredths of a decibel, 1 being the quietest: 2 gives -2000, that is
// 20 dB below full level. Values without a case, the default 5 among them, give 0, no attenuation.
int volumeToHundredthsDb(int option)
{
    switch (option)
    {
    case 1:
        return -4000;
    case 2:
        return -2000;
    case 3:
        return -1000;
    case 4:
        return -500;
    default:
        return 0;
    }
}

// The order matters: the table loop stores raw values, the lines after it overrule some of them,
// and the sound, music and network settings are used only in that final form. Answers 1 in every
// case, so the result says nothing about missing or odd settings.
int interpretOptions()
{
    trace(29, "Interpret Options.\n");

    char language[128] = "";
    updateConfigString("currentLanguage", language, sizeof language);
    // setLanguage reloads the language texts itself when the language changes.
    bool newLanguage = setLanguage(languageIndex(language)) != 0;

    for (const IntOption& option : intOptions)
        updateConfigInt(option.key, *option.variable);
    // Has to follow the loop, which has just filled these five from the configuration: whatever it
    // says for them, they leave here as 0.
    cheatOption = debugCheat = monitorOption = alertOption = showSoftAsserts = 0;
    if (userCheat != userCheatCode())
        userCheat = 0;
    // Without IPX (the start-up's probe result "hasIPX") the local network is searched
    // over IP whatever the option says.
    if (!configIntEquals("hasIPX", 1))
        useIPAsLanProtocol = 1;

    switch (getConfigInt("lag"))
    {
    case 1:
        lagPattern = lagPattern1;
        break;
    case 2:
        lagPattern = lagPattern2;
        break;
    case 3:
        lagPattern = lagPattern3;
        break;
    default:
        break;
    }

    updateConfigStringAlloc("SoundDir", soundDir);
    updateConfigStringAlloc("MusicDir", musicDir);
    updateConfigStringAlloc("helpWord", helpWord);
    if (updateConfigStringAlloc("chatLog", chatLog))
        openChatLog(chatLog.c_str());

    // During start-up this takes the shutdown branch even with sound switched on; a later
    // interpretation, with startupLoad false, starts it.
    if (soundOption && !startupLoad)
        initSound(soundQuality);
    else
        shutdownSound();
    setSoundVolume(volumeToHundredthsDb(soundVolume));
    setMusicVolume(volumeToHundredthsDb(musicVolume));
    // Hands the current track back with the fresh music option, so a change of the option reaches
    // music already chosen.
    setMusic(currentMusicName(), musicOption);
    updateLoopSoundOption(windNoise, "windNoise", playWind);
    setBannerMode(getConfigInt("useBanners"));
    updateConfigString("testBattleAddress", testBattleAddress, sizeof testBattleAddress);

    // Goes back to 75 before the key is read, so a limit from an earlier interpretation is not the
    // starting value. With 75 the interval is 1/75 s, which framePeriodNs rounds to 13333333 ns; 0
    // or a negative limit gives 0.0, and the pacer then does not wait.
    maxFPS = 75;
    updateConfigInt("maxFPS", maxFPS);
    // The main loop waits frameInterval seconds between frames.
    frameInterval = maxFPS > 0 ? 1.0 / maxFPS : 0.0;

    if (newLanguage)
        updateWindowTitle();
    return 1;
}

// interpretOptions clears cheatOption, so a configured "cheat" value does not turn this on by
// itself. userCheat counts only when it equals the code exactly; being nonzero is not enough.
bool cheatMode()
{
    return cheatOption != 0 || userCheat == USER_CHEAT_CODE;
}

const char* defaultAiName()
{
    return getConfigString("defaultAiName");
}

void loadOptions(const char* commandLine)
{
    startupLoad = true;
    // The numbers 10 and 37 are the pair that assertFailed prints as "version 10.37". They are
    // written out in both places, so a change here needs the same change there.
    loadConfiguration(interpretOptions, commandLine, 10, 37);
    saveOptions();
    // The second test opens the trace file also when the call answers false but a name already
    // stands in the buffer. This comes before the direct interpretOptions call, so that its trace
    // output can go to the file. A failed opening is reported as a failed check, and start-up goes
    // on.
    if (updateConfigString("tracefile", traceFileName, sizeof traceFileName) || *traceFileName)
    {
        int opened = openTraceFile(platformNativePath(traceFileName).c_str());
        MX_ASSERT_TEXT(opened, "traceStream != NULL");
    }
    interpretOptions();
    startupLoad = false;
    if (configIntEquals("tryToJoinTestBattle", 1))
        postCommand(cmdJoinTestBattle, 0, 0);
    requestMusic("ser22.mus");
}
