/// @file Metamap states (the root server, the challenge lobby) and the start-up and
/// intro states.
#include "core/ConfigInterface.h"
#include "core/format.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/fortBoard.h"
#include "net/ClientBoard.h"
#include "core/lobby.h"
#include "display/Renderer.h"
#include "display/movie.h"
#include "display/pointer.h"
#include "display/soundAmbient.h"
#include "net/Player.h"
#include "net/ch.h"
#include "net/chat.h"
#include "net/lobbyLists.h"
#include "net/metaDisplay.h"
#include "world/template.h"
#include "core/gameTexts.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/mxtrans.h"
#include "ui/fortSpec.h"
#include "ui/titleSplash.h"
#include "ui/ui.h"

namespace
{
// Runs the entry work of the lobby states and of the start-up and intro states. enterMetaState and
// enterStartupState switch on the state number, do that state's work and name a successor, either
// through setPendingState or by writing nextState.state. A state that has to wait names itself
// again, so its case works as a poll. Inputs come from enterState; values meant for the coming
// state, such as denialTell, are written to pendState after setPendingState has chosen it. Codes
// outside 3 to 6 get the generic denial.
const char* denialTellName(int code)
{
    switch (code)
    {
    case 3: return "CSLAlreadyHere";
    case 4: return "CSLBadNameLen";
    case 5: return "CSLServerFull";
    case 6: return "CSLShutdown";
    default: return "CSLGenericFail";
    }
}

void enterMetaInit()
{
    backdropName[0] = '\0';
    setGamePalette(getConfigString("fortPal"));
    // This has to come before the flag below, because resetGame clears the mode flags. It also
    // still needs the old flags, to decide whether the fort being left is saved.
    resetGame(false);
    inMetamapMode = 1;
    server = 0;
    boss = 0;
    resetView();
    resetChallengeState();
    // directToChallenge wins over any server number. Without it, serverNum -1 means that a server
    // must be searched for, and any other number, say 2, leads to the root server first.
    if (enterState.directToChallenge)
        setPendingState(S_META_CHAL_CONNECT);
    else if (enterState.serverNum == -1)
        setPendingState(S_META_FIND_SERVER);
    else
        setPendingState(S_META_ROOT_CONNECT);
    // The choice above was read from enterState, so clearing the pending copy does not change it;
    // it keeps the shortcut from being carried onward.
    pendState.directToChallenge = 0;
    // The local player is set before myTemplate() is used, since there is no local template
    // without a local player.
    setMyPlayerId(1, 1);
    Template& fort = myTemplate();
    // A fort that is already open is not opened again. Its core data is read in both cases, and
    // skipped when opening fails.
    if (fort.isOpen() || fort.open(curFortSpecName()))
        fort.readCoreData();
    redispatchModeChange(4);
    // Player number 1 is provisional here. While this flag is 0, the connected state does not run
    // the battle join monitor.
    playerIdKnown = 0;
    scheduleAmbientSoundSoon();
    loadNewsTime();
    refreshChatGump(1);
}

/// S_META_ROOT_AWAITING_CONNECT and S_META_CHAL_AWAITING_CONNECT.
void pollLobbyConnection(int state, int id)
{
    // There are three outcomes: open and writable sends the first message, open but not yet
    // writable stays in the same state for another poll, and no longer open counts as a failed
    // attempt.
    if (isTransceiverOpen(id) && isTransceiverWritable(id) > 0)
    {
        if (state == S_META_ROOT_AWAITING_CONNECT)
        {
            sendRootHello(id);
            setPendingState(S_META_ROOT_AWAITING_REPLY);
        }
        else
        {
            // The challenge server gets a login with the zone and territory carried by the state,
            // where the root server gets just a hello.
            sendChalLogin(enterState.zone, enterState.territory);
            tellMessage("Challenge Server connected. Awaiting login reply.");
            setPendingState(S_META_CHAL_AWAITING_REPLY);
        }
    }
    else if (isTransceiverOpen(id))
        nextState.state = state;
    else
    {
        closeTransceiver(id);
        // The two failures part here. Without a root server the attempt ends in
        // S_META_UNCONNECTED, which returns to the fort; without a challenge server control passes
        // to the LAN search states.
        if (state == S_META_ROOT_AWAITING_CONNECT)
        {
            tellMessage("Не получили доступа.");
            setPendingState(S_META_UNCONNECTED);
        }
        else
            nextState.state = S_META_AWAITING_LAUNCH_SERVER;
    }
}

void enterChallengeReply()
{
    // Reply 1 means accepted. Any other value is a denial code, used for both the message text and
    // the name of the tell.
    if (enterState.loginReply == 1)
    {
        resetChallengeState();
        setPendingState(S_META_CHAL_CONNECTED);
        // resetGame leaves the lobby zone at 0, so an accepted login sets it from the current
        // state.
        setLobbyZone(curState.zone);
    }
    else
    {
        char text[160];
        xlatSnprintf(text, sizeof text, "Challenge server login denied:%s", errorText(enterState.loginReply));
        openTellBox(text, 0, 0);
        showTell(denialTellName(enterState.loginReply));
        setPendingState(S_META_CHAL_LOGIN_DENIED);
        // The handle is taken once the denial has been shown. S_META_CHAL_LOGIN_DENIED compares it
        // with the open tell to notice when the player has closed it.
        pendState.denialTell = openTellGumpHandle();
    }
    centerViewOnMyPlayer();
}
} // namespace

// The usual way through is root connect, awaiting connect, awaiting reply, then from the root
// reply to the same three steps for the challenge server, and from an accepted login to connected
// and its monitor. The states awaiting a reply choose no successor here, so they last until a
// reply state is set from elsewhere.
void enterMetaState(int state)
{
    char entry[80];
    switch (state)
    {
    case S_META_INIT:
        enterMetaInit();
        break;
    case S_META_UNCONNECTED:
        tellMessage("Ошибка Соединения.");
        nextState.state = S_FORT_BLANK;
        break;
    case S_META_ROOT_CONNECT:
        tellMessage("Диалог с Root Сервером.");
        getRootServer(enterState.serverNum, entry, sizeof entry, nullptr, 0, nullptr);
        if (entry[0] == '\0')
            trace(9, "nextState.serverNum is invalid.\n");
        connectRootServer(entry, 0, false);
        nextState.state = S_META_ROOT_AWAITING_CONNECT;
        break;
    case S_META_ROOT_AWAITING_CONNECT:
        pollLobbyConnection(state, ROOT_SERVER_ID);
        break;
    case S_META_CHAL_AWAITING_CONNECT:
        pollLobbyConnection(state, CHALLENGE_SERVER_ID);
        break;
    case S_META_ROOT_AWAITING_REPLY:
        tellMessage("Соединились с Сервером. Ждем ответа.");
        break;
    case S_META_ROOT_REPLY:
        setPendingState(S_META_CHAL_CONNECT);
        break;
    case S_META_CHAL_CONNECT:
        tellMessage("Contacting Challenge Server.");
        if (!getChallengeServer(enterState.serverNum, entry, sizeof entry))
            trace(9, "nextState.serverNum is invalid.\n");
        // Both servers are reached through the same call. The challenge server passes its LAN
        // number and true, the root server 0 and false.
        connectRootServer(entry, enterState.lanServerNumber, true);
        nextState.state = S_META_CHAL_AWAITING_CONNECT;
        break;
    case S_META_CHAL_REPLY:
        enterChallengeReply();
        break;
    case S_META_CHAL_CONNECTED:
        closeTellMessage();
        // This state is passed through once: the hello, the reset of join tracking and the opening
        // of the game port must not be repeated, so the repeated checks live in the monitor state.
        setLobbyConnected(1, 1);
        updateMetaDisplay();
        sendRootHello(CHALLENGE_SERVER_ID);
        resetBattleJoinTracking();
        serveOnPort(gameServerPort);
        nextState.state = S_META_CHAL_CONNECTED_MONITOR;
        break;
    case S_META_CHAL_AWAITING_MOVE_REPLY:
        tellMessage("Communicating with Challenge Server.");
        // The second argument drops to 0 while a move is unanswered and goes back to 1 in
        // S_META_CHAL_MOVE_REPLY.
        setLobbyConnected(1, 0);
        break;
    case S_META_CHAL_MOVE_REPLY:
        setLobbyConnected(1, 1);
        break;
    case S_META_CHAL_LOGIN_DENIED:
        // The state holds as long as the remembered denial is still the open tell. A zero handle,
        // a closed tell or a different one moves on to S_META_UNCONNECTED.
        if (enterState.denialTell != 0 && openTellGumpHandle() == enterState.denialTell)
            nextState.state = S_META_CHAL_LOGIN_DENIED;
        else
            setPendingState(S_META_UNCONNECTED);
        break;
    case S_META_CHAL_CONNECTED_MONITOR:
        // The connection is tested on each entry before anything else. A lost one leads straight
        // to the fort, bypassing S_META_UNCONNECTED and its own message.
        if (!isTransceiverOpen(CHALLENGE_SERVER_ID))
        {
            tellMessage("Challenge Server connection lost.");
            nextState.state = S_FORT_BLANK;
        }
        else
        {
            if (playerIdKnown)
                runBattleJoinMonitor();
            nextState.state = S_META_CHAL_CONNECTED_MONITOR;
        }
        break;
    case S_META_FIND_SERVER:
    case S_META_AWAITING_FIND_SERVER:
    case S_META_FOUND_SERVER:
    case S_META_LAUNCH_SERVER:
    case S_META_AWAITING_LAUNCH_SERVER:
        enterLanSearchState(state);
        break;
    default: // S_META_CHAL_AWAITING_REPLY waits for the login reply
        break;
    }
}

// Start-up goes by way of S_GAME_INTRO_DONE to the blank fort. The movie is reached only through
// S_GAME_INIT with playIntro set.
void enterStartupState(int state)
{
    switch (state)
    {
    case S_GAME_STARTUP:
        // The pointer stays hidden while the title screen and the palette are being set up.
        showPointer(false);
        showTitleScreen();
        setPendingState(S_GAME_INTRO_DONE);
        pendState.playIntro = 0;
        trace(29, "init palette\n");
        setGamePalette(getConfigString("fortPal"));
        showPointer(true);
        break;
    case S_GAME_INIT:
        if (enterState.playIntro)
        {
            // resetGame comes first because it zeroes inFortMode, server and boss, which are
            // raised just below.
            resetGame(false);
            refreshChatGump(0);
            hideChatGump();
            inFortMode = 1;
            server = 1;
            boss = 1;
            setMyPlayerId(1, 1);
            resetView();
            redispatchModeChange(1);
            // The intro counts as seen once started, or when there is none to play:
            // otherwise the fort screen would ask for it again at once.
            setConfigString("intro", "1");
            const char* movie = getConfigString("introMovie");
            // With a movie named, the break leaves the whole switch. Without one, control falls
            // out of both ifs to S_GAME_INTRO_DONE, as it does when playIntro is 0.
            if (movie[0] != '\0')
            {
                playMovie(movie);
                setPendingState(S_GAME_INTRO);
                break;
            }
        }
        setPendingState(S_GAME_INTRO_DONE);
        break;
    case S_GAME_INTRO:
        if (isMoviePlaying())
            nextState.state = S_GAME_INTRO;
        else
            setPendingState(S_GAME_INTRO_DONE);
        break;
    case S_GAME_INTRO_DONE:
        setPendingFortName("");
        setPendingState(S_FORT_BLANK);
        break;
    default:
        break;
    }
}
