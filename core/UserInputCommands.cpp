/// @file The command switch of the input handler: each command carried out here or
/// handed to the part of the program that owns it.
#include "core/UserInput.h"
#include "core/UserInputHandler.h"

#include "core/ClientMain.h"
#include "core/ClientMainWindow.h"
#include "core/ConfigInterface.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/mainloop.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/fortIdentity.h"
#include "ai/ai.h"
#include "core/InputEvent.h"
#include "core/battleLogin.h"
#include "core/crashState.h"
#include "core/debugOverlays.h"
#include "core/lobby.h"
#include "core/state.h"
#include "display/Renderer.h"
#include "display/effects.h"
#include "display/sound.h"
#include "net/ClientBoard.h"
#include "net/ch.h"
#include "net/chat.h"
#include "net/islandPlacing.h"
#include "net/lobbyLists.h"
#include "net/metaDisplay.h"
#include "pieces/build.h"
#include "pieces/dais.h"
#include "pieces/deck.h"
#include "pieces/money.h"
#include "pieces/sacrifice.h"
#include "pieces/workshop.h"
#include "ui/gameMenus.h"
#include "ui/helpPanel.h"
#include "ui/minimap.h"
#include "units/addRandom.h"
#include "units/gem.h"
#include "units/guide.h"
#include "units/mission.h"
#include "units/nugget.h"
#include "units/priest.h"
#include "units/technology.h"
#include "world/DamageableMoney.h"
#include "world/bridge.h"
#include "world/template.h"
#include "display/fonts.h"
#include "display/Screen.h"
#include "core/random.h"
#include "core/selection.h"
#include "core/trace.h"
#include "core/winUtil.h"
#include "core/xlat.h"
#include "display/screenShot.h"
#include "net/Player.h"
#include "net/playerPackets.h"
#include "net/muxletRegistry.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "ui/Gump.h"
#include "ui/cursor.h"
#include "ui/fortSpec.h"
#include "ui/ui.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/squidTable.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace
{


void tell(const char* name)
{
    showTell(name);
}

// The number becomes the bracketed argument inside the tell's name, so "WarnFailedDiags(%d)" with
// 5 shows "WarnFailedDiags(5)". The format must hold exactly one %d.
void tellNumber(const char* format, int value)
{
    showTell(formatString(format, value).c_str());
}

/// Texts of commands: a text handle from postCommandText, else nothing.
const char* textOf(int32_t p)
{
    return commandText(p);
}

// Settings are written as text, so the number is stored in decimal and getConfigInt can read it
// back.
void setOptionNumber(const char* key, int value)
{
    setConfigString(key, formatString("%d", value).c_str());
}

// Steps the stored tip number: p = 1 goes back, 2 or more goes forward, and anything else keeps
// it. The "Tips" tell follows in each case but p = 3, which only moves the number on.
void changeTip(int p)
{
    int tip = getConfigInt("tipNumber");
    // Both ends are guarded: from 0 a step back stays at 0, and from INT_MAX a step forward starts
    // again at 0, because adding 1 there would overflow a signed int.
    if (p == 1)
        tip = tip > 0 ? tip - 1 : 0;
    else if (p >= 2)
        tip = tip == INT_MAX ? 0 : tip + 1;
    setOptionNumber("tipNumber", tip);
    if (p != 3)
        tell("Tips");
}

// Needs at least one of the two protocols, otherwise the player only gets a tell. With p = 1 the
// challenge level opens at once, and fortPickMode and the pending fort name stay as they were.
void goMultiplayer(int p)
{
    if (!hasIP && !hasIPX)
    {
        tell("NoProtocol");
        return;
    }
    if (p == 1)
    {
        descendToChallenge(0);
        return;
    }
    // Mode 0 is what makes a later cmdReadFort continue with gotoFortMeta instead of gotoFortInit.
    // The last fort used in multiplayer is the one proposed.
    fortPickMode = 0;
    setPendingFortName(getConfigString("lastMultiplayerFort"));
    gotoFortMeta();
}

// The battle number sits in p from bit 8 up, so p = 0x0305 means battle 3. The low byte is not
// looked at here, but p travels on whole, both into the warning and into the join request.
void chalSailJoinBattle(int p)
{
    const int battle = p >> 8;
    // The warning needs all four conditions: diagnostics not passed, warning not switched off, a
    // server number other than -1, and 8 free slots in the battle. If one fails, the join goes out
    // directly. cmdChalForceJoinBattle and cmdChalJoinBattleNoWarning take the same packed value
    // and skip this test.
    if (getConfigInt("passedDiags") == 0 && getConfigInt("noShowWarnFailedDiags") == 0 &&
        getConfigInt("curServer") != -1 && chalBattleFreeSlots(battle) == 8)
        tellNumber("WarnFailedDiags(%d)", p);
    else
        sendChalJoinBattle(p);
}

// The high 16 bits of p are a server number and the low 16 bits the argument for
// descendToChallenge: 0x00020007 is server 2, argument 7. The server number is only checked here,
// not passed on.
void viewMeta(int p)
{
    // The shift keeps the sign, so a high half of 0xFFFF gives -1, which the next test accepts
    // along with 0 up to the server count minus 1.
    const int number = p >> 16;
    if (number >= -1 && number < getRootServerCount())
        descendToChallenge(p & 0xFFFF);
    else
    {
        // An unknown server number opens nothing; it only resets the setting to server 0, so the
        // player has to give the command again.
        trace(19, "An invalid server is selected. Forcing number 0.\n");
        setConfigString("curServer", "0");
    }
}

// Each of the three modes keeps its palette under its own setting. Battle mode is tested first,
// then the metamap, and the fort palette is used in all other cases. A missing name leaves both
// setting and palette alone.
void changePalette(const char* name)
{
    if (!name)
        return;
    const char* key = inBattleMode ? "battlePal" : inMetamapMode ? "chalPal" : "fortPal";
    setConfigString(key, name);
    setGamePalette(getConfigString(key));
}

/// The alliance requests (119, 120, 121) share one layout: the local player, then p.
template <class Request>
void sendAllianceByte(int p)
{
    // The request is built inside this local buffer, so the buffer has to stay alive until the
    // send call below has returned.
    uint8_t buffer[Request::FIXED_SIZE];
    Request packet(buffer, sizeof buffer);
    // Both ids are cut to one byte, the width the packet has for them.
    packet.playerA(static_cast<uint8_t>(myPlayerId()));
    packet.playerB(static_cast<uint8_t>(p));
    sendToTransceiver(GAME_SERVER_ID, packet.packet());
}

// With p = 0 the setup program is started for registering. Any other value only matters while
// setup is already running: it is then told by message to show the account part, and otherwise
// nothing happens.
void accountSetup(int p)
{
    if (p == 0)
    {
        launchSetupProgram("register");
        tell("Setup");
    }
    else if (setupRunning)
    {
        tell("Setup");
        broadcastSetupMessage(SETUP_MESSAGE_ACCOUNT);
    }
}

// Gives a fixed 1000 to player p, either straight to a computer player or by packet to a logged-in
// one. A player with neither flag gets nothing, and the sender is not charged.
void sendBucks(int p)
{
    // The range test must stay ahead of getPlayer below, so that only ids 1 to 8 are looked up.
    if (!canAfford(SEND_BUCKS_AMOUNT) || p < 1 || p > 8)
        return;
    const uint32_t flags = getPlayer(p)->flags;
    // The computer-player flag is tested before the login flag, so a player carrying both never
    // goes by way of the packet.
    if (flags & PF_IS_AI)
    {
        // A computer player lives only in the process that made it: elsewhere the gift
        // would be paid and lost.
        if (getAi(p))
        {
            addMoney(-static_cast<float>(SEND_BUCKS_AMOUNT));
            aiAddMoney(p, SEND_BUCKS_AMOUNT);
        }
    }
    else if (flags & PF_LOGGED_IN)
    {
        // The sender pays here, before the packet leaves; the packet carries only the credit for
        // the receiver. The 0 is MONEY_GIFT.
        addMoney(-static_cast<float>(SEND_BUCKS_AMOUNT));
        sendMoneyPacket(p, myPlayerId(), 0, SEND_BUCKS_AMOUNT);
    }
}

// The value of p picks the way out. Below 1 the player is only asked to confirm; 2 goes to
// gotoFortBlank; 3 and 9 delete the saved state before leaving to the fort; other values leave to
// the fort and keep the saved state.
void leaveBattle(int p)
{
    if (p < 1)
    {
        tell("ConfirmRetreat");
        return;
    }
    // A single-player mission is no network battle, so leaving one touches neither the game counts
    // nor the template saved below.
    const bool networkBattle = playerIdKnown && inBattleMode && !(inSingle && inMission);
    if (networkBattle && p != 2 && p != 3)
    {
        // An early leave is not counted, with one exception: p = 9 always gets to the counting.
        // For example, p = 1 during an early leave skips it, while p = 9 in the same situation
        // does not.
        if (!(isEarlyLeave(0) && p != 9))
        {
            // Before the counting time the game is taken out of the played ones; from that time on
            // it counts as completed.
            if (now() < battleCountingTime())
                uncountGamePlayed();
            else
                countGameCompleted();
        }
        saveMyTemplateIfOpen();
    }
    // Set before both exits, so that the gotoFortBlank and leaveToFort paths alike run with the
    // flag up.
    leavingBattle = 1;
    if (p == 2)
    {
        gotoFortBlank();
        return;
    }
    // File and battle marker go together, so that no marker is left pointing to a state that has
    // been deleted.
    if (p == 3 || p == 9)
    {
        deleteStateFile();
        clearStateFileBattleMarker();
    }
    leaveToFort();
}

// Toggles the pause, and only in a single-player mission or in edit mode; elsewhere the command is
// ignored. The two branches mirror each other: whatever pausing stops (clock, sound), resuming
// must start again. The third argument of the message is 1 for pausing and 0 for resuming.
void pause()
{
    if (!((inSingle && inMission) || inEditMode))
        return;
    if (isPaused())
    {
        showNetMessage(NET_MESSAGE_PAUSE, 0, 0, 0);
        resumeClock();
        unmuteAudio();
    }
    else
    {
        showNetMessage(NET_MESSAGE_PAUSE, 0, 1, 0);
        clearCursorSid();
        pauseClock();
        muteAudio();
    }
}

// Only the game server in a battle may do this, and both asserts also act as tests that end the
// method. Slots 1 to 8 without a subscriber are passed over.
void createRandomGuns()
{
    if (!MX_ASSERT(server) || !MX_ASSERT(inBattleMode))
        return;
    for (int player = 1; player <= 8; ++player)
        if (getPlayer(player)->subId != INVALID_SUBSCRIBER_ID)
            addRandomGuns(player);
}

/// The first of the player's two home squids that is set.
int homeSquidOf(const Player& player)
{
    return player.homeSquids[0] ? player.homeSquids[0] : player.homeSquids[1];
}

// Takes either form of parameter: values below 256 are the type number itself, larger ones are
// text handles whose name is looked up. Thus 42 means type 42, and a handle without text gives
// type 0, which adds nothing.
void addRandomCommand(int p)
{
    int type = p;
    if (p >= 256)
    {
        const char* name = textOf(p);
        type = name ? findTypeNum(name) : 0;
    }
    if (type > 0)
        addRandomNearMe(type, 1);
}

} // namespace

// The poster in cmdRequestQuitApp and the check in cmdQuitApp both call this, so they agree on the
// value as long as the setting does not change in between.
int quitGuard()
{
    int guard = SECRET_QUIT_PARAM;
    updateConfigInt("quitGuard", guard);
    return guard;
}

// Returns true for cmdQuitApp alone, and handleOneEvent passes that result on to its own caller.
// Every other command returns false, including those that no case here knows.
bool handleCommandEvent(const InputEvent& e)
{
    const int p = e.y;
    // The same parameter serves as a number or as a text handle, depending on the command. The
    // text may be null, so each case that uses it tests it or supplies a substitute.
    const char* text = textOf(p);
    // The mask drops the remaining high bits of the code. The squid bit is kept, so a squid
    // command does not match a plain command with the same low 16 bits.
    switch (e.code & (COMMAND_BIT | SQUID_COMMAND_BIT | 0xFFFF))
    {
    case cmdQuitApp:
        MX_ASSERT_TEXT(p == quitGuard(), "e.getParam2() == SECRET_QUIT_PARAM");
        playSound("selectTab.wav", 0, 0, 0, 0, 0);
        return true;
    case cmdRequestQuitApp:
        // Edit mode is asked about first because work may be open there. The program quits without
        // a question only from fort or metamap mode; in all other modes the player is asked about
        // abandoning.
        if (inEditMode)
            tell("QuitEditMode");
        else if (inFortMode || inMetamapMode)
            postCommand(cmdQuitApp, 0, quitGuard());
        else
            tell("QuitAbandon");
        break;
    case cmdConfig:
        if (text)
            setKeyword(text);
        ++optionsChangedCount;
        invalidateAll();
        // handleOneEvent has already offered this event to the gumps, but before the setting
        // changed. This second round lets them see the new value.
        dispatchGumpEvent(e, e.x, e.y, 0);
        break;
    case cmdTellTip:
        changeTip(p);
        break;
    case cmdChangeSoundQuality:
        // Sound is shut down before the quality changes, so the sample below is played under the
        // new setting.
        shutdownSound();
        setKeyword(formatString("soundQuality=%d", p).c_str());
        playSound("priestmove.wav", 0, 0, 0, 0, 0);
        break;
    case cmdChangeSoundVolume:
    case cmdChangeMusicVolume:
        setKeyword(formatString(e.code == cmdChangeSoundVolume ? "soundVolume=%d" : "musicVolume=%d", p).c_str());
        playSound("priestmove.wav", 0, 0, 0, 0, 0);
        break;
    case cmdVerifyDeck:
        trace(29, "Not implemented\n");
        break;
    case cmdScreenModeChange:
    {
        // Kept because setScreenModeFlags changes the variable, while the tell needs the old flags
        // to offer a way back. Here p holds the bits to flip: flags 0x03 with p = 0x01 request
        // 0x02, and the tell is "DirectDrawVerify(3)". cmdScreenModeAbsChange takes complete flags
        // instead.
        const int before = screenModeFlags;
        setScreenModeFlags(screenModeFlags ^ p);
        tellNumber("DirectDrawVerify(%d)", before);
        break;
    }
    case cmdScreenModeAbsChange:
        setScreenModeFlags(p);
        break;
    case cmdAcceptScreenModeChange:
        // Only modes with DirectDraw are remembered as working full-screen flags; accepting
        // another mode leaves the stored ones untouched.
        if (screenModeFlags & SM_DIRECT_DRAW)
            setOptionNumber("workingFullScreenFlags", screenModeFlags);
        tell("AdjustDirectDraw");
        break;
    case cmdChangeFontFace:
        // An index without a face name changes nothing. The fonts are set up before the redraw is
        // requested, so the redraw already uses them.
        if (const char* face = getWindowsFaceName(p))
        {
            initFonts(face);
            invalidateAll();
            setConfigString("fontFaceName", face);
        }
        break;
    case cmdViewFort:
        gotoFortInit();
        break;
    case cmdGoMultiplayer:
        goMultiplayer(p);
        break;
    case cmdAskEditFort:
        fortPickMode = 2;
        setPendingFortName(getConfigString("lastEditFort"));
        openFortChooser(2);
        tell("LoadEditable");
        break;
    case cmdNewFort:
        openNameDialog(p, 1, nullptr);
        break;
    case cmdReadFort:
        if (text)
            setPendingFortName(text);
        // The mode was set by the command that began the choice: 0 by cmdGoMultiplayer, 2 by
        // cmdAskEditFort or at the end of a test battle.
        if (fortPickMode == 0)
            gotoFortMeta();
        else
            gotoFortInit();
        break;
    case cmdMetaChallenge:
        gotoRootConnect();
        break;
    case cmdStartTestBattleServer:
        startTestServer();
        break;
    case cmdJoinTestBattle:
        joinTestBattle();
        break;
    case cmdChalForceJoinBattle:
        sendChalJoinBattle(p);
        break;
    case cmdChalJoinBattleNoWarning:
        // Written before joining, so that every later cmdChalSailJoinBattle skips the diagnostics
        // warning too.
        setConfigString("noShowWarnFailedDiags", "1");
        sendChalJoinBattle(p);
        break;
    case cmdChalSailJoinBattle:
        chalSailJoinBattle(p);
        break;
    case cmdChalSailPos:
        // Unpacks what packedBoardPosition builds: x in the high 16 bits and y in the low ones, so
        // 0x00640032 is the point (100, 50).
        sendChalSailPos(static_cast<float>(p >> 16), static_cast<float>(p & 0xFFFF));
        break;
    case cmdDoNothing:
        break;
    case cmdBuildFortPiece:
        buildFortPiece(p >> 16, p & 0xFFFF);
        break;
    case cmdViewMeta:
        viewMeta(p);
        break;
    case cmdQueryDecendToChalLevel:
        tellNumber("QueryDecendToChalLevel(%d)", p);
        break;
    case cmdDecendToChalLevel:
        sailToChallengeZone(p);
        break;
    case cmdDrawWater:
        toggleDrawWater();
        invalidateAll();
        break;
    case cmdTakeScreenShot:
        takeScreenShotWithTell();
        break;
    case cmdMoveIsland:
        setCursorMode(CURSOR_ISLAND_MOVE);
        break;
    case cmdNotImplemented:
        tell("NotImplemented");
        break;
    case cmdCheatAddIsland:
        for (int k = 0; k <= 13; ++k)
            addTerritory(k);
        break;
    case cmdChangePal:
        changePalette(text);
        break;
    case cmdDigUp:
        // Only the game server digs up: its bomb reaches every player, a player's would not.
        if (boss)
            digUpBuried(p);
        break;
    case cmdStartSmoke:
        startParticleEmitterAt(p, 0, 0);
        break;
    case cmdToggleMinimap:
        toggleMinimap();
        break;
    case cmdForceHelp:
        // Without a text, the number itself in decimal is the help name. The formatted string is a
        // temporary that lives until the end of this statement, so its pointer is good for this
        // call only.
        openHelp(text ? text : formatString("%d", p).c_str(), 1);
        break;
    case cmdRequestAlliance:
        sendAllianceByte<MxAllianceRequest>(p);
        break;
    case cmdConfirmAlliance:
        sendAllianceByte<MxAllianceComplete>(p);
        break;
    case cmdBreakAlliance:
        sendAllianceByte<MxAllianceBroken>(p);
        break;
    case cmdAccountSetup:
        accountSetup(p);
        break;
    case cmdURLAlias:
        if (text)
            openConfiguredUrl(text);
        break;
    case cmdURL:
        if (text)
            autoOpenUrl(text, LinkOrigin::LocalData);
        break;
    case cmdChangeMoney:
        addMoney(static_cast<float>(p));
        break;
    case cmdSalvage:
        trySalvage(p);
        break;
    case cmdReject:
        rejectPiece(p);
        break;
    case cmdChangePriority:
        // The variable, the running thread and the stored setting all take the same value and must
        // be kept in step.
        highPriorityValue = p;
        setMainThreadPriority(p);
        setKeyword(formatString("highPriorityValue = \"%d\"", p).c_str());
        break;
    case cmdBadgeSelect:
        createIslandPlacingGump();
        break;
    case cmdTell:
        if (text)
            tell(text);
        break;
    case cmdRun:
        if (text)
            runTell(text);
        break;
    case cmdAddRandom:
        addRandomCommand(p);
        break;
    case cmdPlaySound:
        if (text)
            playSound(text, 0, 0, 0, 0, 0);
        break;
    case cmdViewPlayer:
        if (playerIdKnown)
            showPlayerInfo(p);
        break;
    case cmdCreateHelpList:
        dumpPieceList();
        break;
    case cmdGetTechnology:
        onGetTechnology(p);
        break;
    case cmdShowTechnology:
        if (!inMetamapMode && playerIdKnown)
            showTechnologyMenu();
        break;
    case cmdCheatCapturePriest:
        cheatCapturePriest(p);
        break;
    case cmdCheatAllTechnology:
        giveAllTechnologies(p);
        break;
    case cmdCheatGetCoolFort:
        cheatGetCoolFort();
        break;
    case cmdCapture:
        // One command serves both ends of a capture: while one runs, it writes the result.
        // Otherwise p = 1 starts a capture, and any other value first asks the player.
        if (frameCaptureOn)
            writeFrameCapture();
        else if (p == 1)
            startFrameCapture();
        else
            tell("BeginCapture");
        break;
    case cmdSetServer:
    {
        // The setting is stored before the gumps get the update event, so they read the new server
        // number when they refresh.
        setOptionNumber("curServer", p);
        const InputEvent update{cmdUpdateMultiplayerOptions, e.x, e.y};
        redispatchGumpEvent(update, e.x, e.y, 0);
        break;
    }
    case cmdAddServer:
        openAddServerDialog();
        break;
    case cmdSetLanguage:
        changeLanguage(p);
        break;
    case cmdForceServerDeath:
        migrateServer(0);
        break;
    case cmdStateReconnect:
        migrateServer(1);
        break;
    case cmdLookAtSid:
        centerViewOnSquid(p);
        break;
    case cmdDelStateFile:
        deleteStateFile();
        break;
    case cmdCreateInitialGeysers:
        createInitialGeysers();
        break;
    case cmdViewHome:
        if (inMetamapMode && playerIdKnown)
        {
            // The assert doubles as a test: without a valid player id there is no player record to
            // take the home squid from.
            if (MX_ASSERT_TEXT(myPlayerId() != INVALID_PLAYER_ID, "myPlayerId() != INVALID_PLAYER_ID"))
                centerViewOnSquid(homeSquidOf(*getPlayer(myPlayerId())));
        }
        break;
    case cmdLightning:
        createLightningBolt(getMySid(), 0, 60, 640, 60, 20.0);
        break;
    case cmdMakeAi:
        makeAi(p);
        break;
    case cmdViewPriest:
        viewPriest(p);
        break;
    case cmdChangeHandle:
        openHandleDialog(rootGump, *mySubHandle ? mySubHandle : translateText("your game name here"));
        break;
    case cmdStartDemo:
        Guide::startMission(text ? text : "");
        Guide::setDemo(1);
        break;
    case cmdBrainCrankMoney:
        crankAiMoney();
        break;
    case cmdTestBattle:
        if (p == 0)
        {
            // Saved first, so that the test battle starts from the fort as it was last edited.
            saveMyTemplateIfOpen();
            Guide::startMission(curFortName());
            Guide::setTestBattle(1);
        }
        else
        {
            // The way back from a test battle: the same fort is made pending again, and
            // fortPickMode 2 keeps a later cmdReadFort on the gotoFortInit path.
            Guide::stopMission();
            setPendingFortName(curFortName());
            fortPickMode = 2;
            gotoFortInit();
        }
        break;
    case cmdLeaveBattle:
        leaveBattle(p);
        break;
    case cmdMetaRefresh:
        if (inMetamapMode)
            sendRootHello(CHALLENGE_SERVER_ID);
        else
            trace(9, "The commandMetaRefresh only works in metamap mode.\n");
        break;
    case cmdSetFortType:
        MX_ASSERT(inEditMode);
        setFortKind(p & 0xFF);
        break;
    case cmdSaveGoMain:
        // With p = 0 the fort is left without saving the open template.
        if (p != 0)
            saveMyTemplateIfOpen();
        gotoFortBlank();
        break;
    case cmdSetOwner:
        // A selection that has no squid behind it changes no owner. In edit mode the new owner
        // must be set before adoptSquidOwner runs, because that reads the owner to choose the
        // local player.
        if (MainSquid* m = getMainSquid(getSelectedSid()))
        {
            m->setOwner(p);
            if (inEditMode)
                adoptSquidOwner(getSelectedSid());
        }
        invalidateAll();
        break;
    case cmdGetFullDeck:
        getFullDeck();
        break;
    case cmdPause:
        pause();
        break;
    case cmdSwitchToSacrificeTheme:
        tellNumber("SacrificeThemedMenu(%d)", p);
        break;
    case cmdRequestTechnology:
        // Reward orders from the menus go to the dais that is active, so one must be set; the
        // assert skips the order otherwise. cmdUpgradeAltar differs in taking its squid from p.
        if (MX_ASSERT(activeDaisSid))
            sendRewardOrder(activeDaisSid, p);
        break;
    case cmdRequestStormpower:
        if (MX_ASSERT(activeDaisSid))
            sendRewardOrder(activeDaisSid, nuggetType);
        break;
    case cmdUpgradeAltar:
        sendRewardOrder(p, daisType);
        break;
    case cmdSetAllBridge:
        Bridge::forAll(p);
        break;
    case cmdPlayIntro:
        gotoGameIntro();
        break;
    case cmdViewSpot:
        if (text)
            centerViewOnText(text);
        break;
    case cmdCreateAt:
        if (text)
            bossCreateSquid(text);
        break;
    case cmdDestroyAt:
        if (text)
            bossKillArea(text);
        break;
    case cmdStall:
        // The parameter is in seconds, so 2 sleeps for 2000 ms. The thread that handles input
        // stands still for that time.
        sleepMs(p * 1000);
        break;
    case cmdSendBucks:
        sendBucks(p);
        break;
    case cmdMoveDialog:
        if (text)
            moveTopDialog(text);
        break;
    case cmdAllowChatFrom:
        unignoreSubId(p);
        break;
    case cmdBlockChatFrom:
        ignoreSubId(p);
        break;
    case cmdShowPlayerList:
        buildPlayerListMenu(1);
        break;
    case cmdToggleHideBuildings:
        toggleHideBuildings();
        invalidateAll();
        break;
    case cmdAdvanceRank:
        // Runs at least once: p = 3 advances three times with true, while p = 0 advances once with
        // false.
        for (int i = 0; i < std::max(p, 1); ++i)
            advanceRank(p >= 1);
        break;
    case cmdDeclareDraw:
        offerDraw();
        break;
    case cmdBattleDesc:
        openDescriptionDialog(text ? text : "");
        break;
    case cmdAiParamSet:
        setAiParam(p);
        break;
    case cmdTechHelp:
        launchTechHelp();
        break;
    case cmdServerForceBattleStart:
        forceBattleStart = 1;
        break;
    case cmdCreateRandomGuns:
        createRandomGuns();
        break;
    case cmdLaunchRootServer:
        launchRootServerChoice(p);
        break;
    default:
        break; // handled by the gumps, the guide, the squids, or by nothing
    }
    return false;
}
