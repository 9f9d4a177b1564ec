/// @file Fort entry: the states that build or load the local fort and show the fort
/// screen, with the result of the battle that came before.
#include "core/ConfigInterface.h"
#include "core/crashState.h"
#include "core/format.h"
#include "core/options.h"
#include "core/BaseFile.h"
#include "core/battleLogin.h"
#include "core/fortBoard.h"
#include "net/ClientBoard.h"
#include "display/Renderer.h"
#include "display/music.h"
#include "display/soundAmbient.h"
#include "net/Player.h"
#include "net/chat.h"
#include "net/metaDisplay.h"
#include "net/mxtrans.h"
#include "pieces/money.h"
#include "ui/gameOptions.h"
#include "units/guide.h"
#include "units/mission.h"
#include "units/priest.h"
#include "world/template.h"
#include "core/state.h"
#include "core/xlat.h"
#include "net/packetCatalogue.h"
#include "ui/fortSpec.h"
#include "ui/ui.h"
#include "world/RiftType.h"

#include <cstring>

namespace
{
bool tipsShown = false;
bool openOwnFortNextFrame = false;

void setBackdrop(const char* name)
{
    xlatSnprintf(backdropName, sizeof backdropName, "%s", name);
}

/// Steps 2 to 4: the backdrop and music of the battle's result; answers the kept type
/// of a won technology whose picture is shown (0 none).
int showBattleOutcome(int state, int& result)
{
    int keptTechnology = 0;
    if (curState.state > S_FORT_META_INIT && curState.state != S_BATT_LOGIN_DENIED)
        keptTechnology = wonTechnologyType;
    else
        wonTechnologyType = 0;
    setBackdrop("");
    result = battleResult;
    if (state != S_FORT_BLANK && state != S_FORT_META_INIT)
        return 0;
    if (battleResult == 1)
    {
        deleteStateFile();
        setBackdrop("victory");
        requestMusic("fanfare.mus");
    }
    else if (battleResult == 2)
    {
        deleteStateFile();
        setBackdrop("defeat");
        requestMusic("defeat.mus");
    }
    else
        setBackdrop("titleMenu");
    battleResult = 0;
    if (keptTechnology)
    {
        deleteStateFile();
        requestMusic("fanfare.mus");
        // The picture is looked for where the backdrop will look for it.
        const RiftType* type = getType(keptTechnology);
        const char* picture = type ? getConfigString("BackgroundGifSpec", type->name.c_str()) : "";
        if (type && *picture && findFileLocation(picture) != 0)
            setBackdrop(type->name.c_str());
        else
            keptTechnology = 0;
    }
    return keptTechnology;
}

/// Step 9 for states 1, 2 and 6; answers false when a mission took over.
bool enterFort()
{
    const char* pending = pendingFortName();
    if (std::strcmp(pending, curFortName()) != 0)
    {
        if (inMission && getFortKind(pending) == 0)
            Guide::stopMission();
        char name[256];
        xlatSnprintf(name, sizeof name, "%s", pending);
        setCurFort(name);
    }
    if (curFortName()[0] == '\0' || curFortName()[0] == '.')
        makeNewFortCurrent();
    int created = loadCurrentFort();
    if (inMission)
    {
        startChampionBattle();
        stateReturnEarly = true;
        return false;
    }
    // A fort made just now has no money chunk to set the fort's money from.
    setMoney(FORT_MONEY);
    Template& fort = myTemplate();
    createPlayerSquid(myPlayerId());
    fort.readCoreData();
    recoverTerritories();
    buildFortIslands(created);
    fort.readDeck();
    placePriests();
    centerViewOnMyPlayer();
    notifyFortChanged();
    fort.writeCoreData();
    fort.saveFort();
    fort.getState()[0] &= static_cast<uint8_t>(~FORT_STATE_LOADING);
    fort.write();
    startupStateCheck();
    return true;
}
} // namespace

void enterFortState(int state)
{
    if (state == S_FORT_BLANK)
    {
        enterState.reconnect = pendState.reconnect = nextState.reconnect = 0;
        if (getConfigInt("intro") == 0)
        {
            setPendingState(S_GAME_INIT);
            pendState.playIntro = 1;
            return;
        }
    }
    int result = 0;
    int keptTechnology = showBattleOutcome(state, result);
    // The title and outcome pictures lie under the start screen; the fort that the
    // network settings open over, or that opens in the start screen's place, would be
    // hidden behind them. A battle's outcome stays over the fort with its tell.
    if (state == S_FORT_META_INIT && !keptTechnology && (result == 0 || getConfigInt("openFortWithoutTell")))
        setBackdrop("");
    bool editor = state == S_FORT_INIT || state == S_FORT_CREATE;

    if (inBattleMode && curState.state == S_BATT_RUNNING)
    {
        uint8_t buffer[MxPacket82::FIXED_SIZE];
        MxPacket82 leaveNotice(buffer, sizeof buffer);
        leaveNotice.unused(0);
        sendToTransceiver(GAME_SERVER_ID, leaveNotice.packet());
    }

    resetGame(false);
    hideChatGump();
    openLocalPair(gameServerPort);
    inFortMode = 1;
    if (editor)
    {
        inEditMode = 1;
        inSingle = 1;
        enterFortEditorValues();
    }
    server = 1;
    boss = 1;
    setMyPlayerId(1, 1);
    // Nobody logs in to the fort's own server: its end of the pair is the local player's.
    acceptLocalPlayer(myPlayerId());
    resetView();
    clearChunkMap(1);
    resetGameOptions();
    redispatchModeChange(1);

    // A mission that waited for the player's fort begins on it in place of the network
    // settings.
    bool missionBegins = false;
    if (state == S_FORT_BLANK)
    {
        setPendingFortName("");
        setCurFort("");
        updateWindowTitle();
        Guide::stopMission();
        // The developer setting opens the player's own fort on the next frame in place of
        // the greeting, the start screen and the network settings.
        if (getConfigInt("openFortWithoutTell"))
            openOwnFortNextFrame = true;
        else if (getConfigInt("WelcomeGiven") == 0)
            showTell("Welcome");
        else
        {
            showTell("Blank");
            if (!stateCheckOffered && tellTips && !tipsShown)
            {
                tipsShown = true;
                showTell("Tips");
            }
        }
    }
    else if (!enterFort())
        return;
    else if (state == S_FORT_META_INIT && !inEditMode)
        missionBegins = beginMissionAtStart();

    if (inEditMode)
    {
        setConfigString("lastEditFort", curFortName());
        setDefaultPlayerNames();
    }
    redispatchModeChange(1);
    scheduleAmbientSoundSoon();
    requestMusic("ser22.mus");

    if (state != S_FORT_META_INIT)
    {
        setGamePalette(getConfigString("fortPal"));
        nextState.state = openOwnFortNextFrame ? S_FORT_META_INIT : S_FORT_RUNNING;
        openOwnFortNextFrame = false;
        if (state != S_FORT_BLANK && countOwnedIslands(myPlayerId()) == 0 && !islandZeroExists())
            postCommandString("BadgeSelect");
    }
    else if (result != 0)
    {
        if (!keptTechnology)
        {
            char tell[32];
            xlatSnprintf(tell, sizeof tell, "BattleOver%d", result);
            showTell(tell);
        }
    }
    else if (!getConfigInt("openFortWithoutTell") && !missionBegins)
        openNetworkSettingsDialog();
}
