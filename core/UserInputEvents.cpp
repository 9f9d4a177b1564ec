/// @file The per-event steps of the input handler: Enter and F12, the guide, the
/// gumps, squid commands, the function keys, the keys used without a dialog, the
/// shortcuts with the view bookmarks, and the pointer buttons on the board.
#include "core/UserInput.h"
#include "core/UserInputHandler.h"
#include "core/UserInputState.h"

#include "core/ClientMain.h"
#include "core/Kernel.h"
#include "core/ConfigInterface.h"
#include "core/clock.h"
#include "core/format.h"
#include "ai/ai.h"
#include "core/InputEvent.h"
#include "core/fortBoard.h"
#include "net/ClientBoard.h"
#include "core/lobby.h"
#include "core/state.h"
#include "display/Renderer.h"
#include "display/sound.h"
#include "net/ch.h"
#include "net/chat.h"
#include "ui/gameMenus.h"
#include "ui/menu.h"
#include "units/carrier.h"
#include "units/guide.h"
#include "units/mission.h"
#include "world/bridge.h"
#include "display/Screen.h"
#include "core/selection.h"
#include "core/xlat.h"
#include "net/Player.h"
#include "ui/Gump.h"
#include "ui/cursor.h"
#include "ui/ui.h"
#include "world/MainSquid.h"
#include "world/squidTable.h"

namespace
{

// Index into lastLayPositions of the entry the next Tab shows. A newly laid piece and
// clearShortcutState both set it back to 0, the newest entry.
int layIndex = 0;

// Function keys are numbered without gaps from VK_F1 = 0x70, so F5 is 0x74.
constexpr int VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75, VK_F7 = 0x76;
constexpr int VK_F8 = 0x77, VK_F9 = 0x78;

// Zero is excluded on both axes, so a position of (0, 0) counts as none. The bookmarks use their
// own test, which does accept 0.
bool onBoard(const BoardCoord& p)
{
    return p.x > 0 && p.x < 256 && p.y > 0 && p.y < 256;
}

/// The board point under a screen point packed as x << 16 | y (whole tiles).
int packedBoardPosition(int x, int y)
{
    const BoardCoord p = screenToBoardCoord(x, y);
    // Masking y keeps a negative value from overwriting the x half. A point at (100.7, 50.2) packs
    // to 0x00640032.
    return (static_cast<int>(p.x) << 16) | (static_cast<int>(p.y) & 0xFFFF);
}

// The right and bottom edges lie outside, so neighbouring areas never both claim a pixel.
bool inViewRect(int x, int y)
{
    int l, t, r, b;
    rendererViewArea(l, t, r, b);
    return x >= l && x < r && y >= t && y < b;
}

// Runs for each key event that gets past the guide and the gumps, even while paused or with a
// dialog open. F7 needs Shift here; without modifiers it belongs to shortcuts.
void functionKeys(const InputEvent& e, int32_t mods)
{
    if (isKeyPress(e, VK_F1))
        postCommandText(cmdForceHelp, 0, "F1Help");
    if (isKeyPress(e, VK_F7) && (mods & IE_SHIFT))
    {
        if (mods & IE_CTRL)
        {
            dumpSquids();
            dumpProcessSummary();
        }
        else
            takeScreenShotWithTell();
    }
}

// Undoes one layer per press: a carried piece first, then an open main menu, and only with neither
// does the menu open. The selection is dropped in all three cases.
void escape()
{
    selectSquid(0);
    if (cursorGhostShown())
    {
        clearCursorSid();
        killTransientGumps();
    }
    else if (findGump(mainMenuHandle))
    {
        killGumpAndClearHandle(mainMenuHandle);
        killTransientGumps();
    }
    else
        openMainMenu();
}

// Still called while the game is paused, because Pause and Shift+F9 must be able to end the pause.
void keysWithoutDialog(const InputEvent& e, int32_t mods)
{
    const int c = characterOf(e);
    if (c == 13 && !isChatInputShown())
    {
        refreshChatGump(1);
        showChatGump();
    }
    if (c == 11)
        showNetMessage(NET_MESSAGE_REFRESH, 0, 0, 0);
    if (isKeyPress(e, VK_F8) && !(mods & (IE_CTRL | IE_SHIFT)))
    {
        if (inMission)
            postCommand(cmdMissionReview, 0, 0);
        else if (inMetamapMode)
            showTell("ChalIntro");
        // Tested apart from the chain above, so in edit mode F8 also starts copying, whatever that
        // chain did.
        if (inEditMode)
            setCursorMode(CURSOR_COPY_SQUID);
    }
    if (isKeyPress(e, VK_F9) && !(mods & IE_CTRL))
        postCommand((mods & IE_SHIFT) ? cmdPause : cmdShowPlayerList, 0, 0);
    if (isKeyPress(e, VK_PAUSE))
        postCommand(cmdPause, 0, 0);
    if (c == 27)
        escape();
}

// Ten view bookmarks: keys 1 to 9 use entries 0 to 8, and key 0 uses entry 9. With Shift the
// present view centre is stored, without it the view jumps to the mark. Shift turns digits into
// other characters that depend on the keyboard, so those go through shiftedDigitIndex: "!" gives
// 33 and thus entry 0.
void bookmark(int c, int32_t mods)
{
    int n = -1;
    if (mods & IE_SHIFT)
    {
        if (const int index = shiftedDigitIndex(c))
            n = index - 33;
    }
    else if (c >= '1' && c <= '9')
        n = c - '1';
    else if (c == '0')
        n = 9;
    if (n < 0 || n > 9)
        return;
    if (mods & IE_SHIFT)
    {
        playSound("select.wav", 0, 0, 0, 0, 0);
        viewBookmarks[n] = rendererViewCentre();
        return;
    }
    const BoardCoord& mark = viewBookmarks[n];
    if (mark.x >= 0 && mark.x < 256 && mark.y >= 0 && mark.y < 256)
        centerViewOn(mark.x, mark.y);
}

// Each Tab moves one laying further back. With three positions filled, Tab shows entries 0, 1 and
// 2; entry 3 is then off the board, so the next press starts again at 0. With none filled the view
// stays put.
void cycleLayPosition()
{
    if (layIndex < 0 || layIndex >= 5 || !onBoard(lastLayPositions[layIndex]))
        layIndex = 0;
    const BoardCoord& p = lastLayPositions[layIndex];
    if (onBoard(p))
        centerViewOn(p.x, p.y);
    layIndex = (layIndex + 1) % 5;
}

void shortcuts(const InputEvent& e, int32_t mods)
{
    const bool plainKey = !(mods & (IE_CTRL | IE_SHIFT));
    const int me = myPlayerId();
    const int c = characterOf(e);
    static const struct
    {
        char letter;
        int bridge;
    } bridges[] = {{'a', 2}, {'q', 0}, {'w', 1}, {'s', 3}, {'z', 4}, {'x', 5}};
    // Letters match in both cases, so Caps Lock and Shift make no difference: for 'q' the second
    // comparison is with 'Q'.
    for (const auto& b : bridges)
        if (c == b.letter || c == b.letter - 'a' + 'A')
            postCommand(cmdSelectBridge, b.bridge, b.bridge);
    if (c == 'p' || c == 'P' || (isKeyPress(e, VK_F5) && !(mods & IE_CTRL)))
        postCommand(cmdViewPriest, me, me);
    if (c == 'n' || c == 'N' || (isKeyPress(e, VK_F5) && (mods & IE_CTRL)))
        selectNextUnit((mods & IE_SHIFT) != 0);
    // Only lower-case letters count here, unlike most letter keys above, since Shift is excluded
    // anyway.
    if ((c == 'h' || c == 't') && plainKey)
        postCommand(cmdViewHome, 0, 0);
    if (isKeyPress(e, VK_F4) && plainKey)
        postCommand(cmdViewHome, 0, 0);
    if ((c == 'u' || c == 'U') && onBoard(lastLostSquidPos))
        centerViewOn(lastLostSquidPos.x, lastLostSquidPos.y);
    if (c == 9)
        cycleLayPosition();
    if (isKeyPress(e, VK_F2))
    {
        toggleHideBuildings();
        invalidateAll();
    }
    if (isKeyPress(e, VK_F3))
        postCommand(cmdToggleBottomGump, 0, 2);
    if (isKeyPress(e, VK_F6) && plainKey)
        postCommand(cmdShowTechnology, 0, 0);
    if (isKeyPress(e, VK_F7) && plainKey)
        setKeyword(formatString("useBanners=\"%d\"", getConfigInt("useBanners") ? 0 : 1).c_str());
    if (c > 0)
        bookmark(c, mods);
}

// The special cursor modes come first and each ends the method, so a click that copies, orders or
// moves an island never selects as well. What is left is metamap handling and then plain
// selection.
void leftPress(const InputEvent& e, int32_t mods)
{
    const int mode = getCursorMode();
    if (mode == CURSOR_COPY_SQUID)
    {
        if (const int sid = pickSquid(e.x, e.y, 0))
        {
            carryCopyOfSid(sid, 0);
            playSound("selectTab.wav", 0, 0, 0, 0, 0);
        }
        // Also reached when nothing was hit, so a click on empty ground ends copying.
        setCursorMode(CURSOR_NORMAL);
        return;
    }
    if (mode == CURSOR_UNIT_ORDER || mode == CURSOR_ORDER_ANCHORED)
    {
        if (mods & IE_SHIFT)
        {
            if (isPaused())
                return;
            const int picked = pickSquid(e.x, e.y, 0);
            MainSquid* pm = getMainSquid(picked);
            MainSquid* sel = getMainSquid(getSelectedSid());
            const bool selectedUnit = sel && !sel->isFree() && !sel->isDead() && (sel->getGenus() & gCARRIER);
            // With a living carrier selected, Shift adds or removes another carrier, and a hit on
            // anything else leaves the selection alone. Without one, the squid hit becomes the
            // selection.
            if (pm && (pm->getGenus() & gCARRIER) && selectedUnit)
                toggleMultiSelect(picked, -1);
            else if (!selectedUnit)
                selectSquid(picked);
            return;
        }
        // Rounded once, so that the posted command and both kinds of order get the same whole
        // tile.
        BoardCoord tile = screenToBoardCoord(e.x, e.y);
        tile.roundDown();
        postCommand(cmdWorldDestSelected, static_cast<int>(tile.x), static_cast<int>(tile.y));
        orderSelectedUnits(tile);
        if (getSelectedSid())
            issueUnitOrder(getSelectedSid(), tile);
        return;
    }
    if (mode == CURSOR_ISLAND_MOVE)
    {
        // A click outside the view area is swallowed but keeps the mode, so the player can still
        // choose a place.
        if (inViewRect(e.x, e.y))
        {
            postCommand(cmdChalSailPos, 0, packedBoardPosition(e.x, e.y));
            setCursorMode(CURSOR_NORMAL);
        }
        return;
    }
    if (inMetamapMode)
    {
        const int picked = pickSquid(e.x, e.y, 0);
        MainSquid* pm = getMainSquid(picked);
        if (pm && pm->typeNum == battleIslandType)
        {
            if (pm->onClick(e))
                playSound("opengump.wav", 0, 0, 0, 0, 0);
            return;
        }
        if (pm && pm->typeNum == challengeIslandType)
        {
            const int zone = pm->getQ();
            // The value is checked before it is used as an index. The tell receives the zone's id
            // from the table, not the index.
            if (MX_ASSERT_TEXT(zone >= 0 && zone < NUM_ZONE_RECORDS, "zone index in the zone table"))
                postCommand(cmdQueryDecendToChalLevel, 0, zoneTable[zone].zoneId);
            return;
        }
        // In a challenge battle, sailing away first needs an answer, so the packed target travels
        // inside the tell. Either way the selection below still runs.
        if (inViewRect(e.x, e.y) && playerIdKnown)
        {
            const int packed = packedBoardPosition(e.x, e.y);
            if (!inChalBattle())
                postCommand(cmdChalSailPos, 0, packed);
            else
                showTell(formatString("QueryLeaveChalBattle(%d)", packed).c_str());
        }
    }
    selectSquid(pickSquid(e.x, e.y, 0));
    MainSquid* sel = getMainSquid(getSelectedSid());
    if (inEditMode && (mods & IE_CTRL) && sel)
    {
        // The first Ctrl+click takes the squid over for the local player; a further one on an
        // owned bridge updates that bridge.
        if (sel->getOwner() != myPlayerId())
            sel->setOwner(myPlayerId());
        else if (sel->getGenus() & gBRIDGE)
            Bridge::update(sel->getSid());
    }
    adoptSquidOwner(getSelectedSid());
}

void rightPress(const InputEvent& e, int32_t mods)
{
    if (getCursorMode() != CURSOR_NORMAL)
    {
        setCursorMode(CURSOR_NORMAL);
        selectSquid(0);
        return;
    }
    const int picked = pickSquid(e.x, e.y, inEditMode && (mods & IE_CTRL));
    if (MainSquid* pm = getMainSquid(picked))
    {
        // Selection and owner are settled before onClick, so the squid's reaction already finds
        // its owner as the local player.
        if (inEditMode)
        {
            selectSquid(picked);
            adoptSquidOwner(picked);
        }
        if (pm->onClick(e))
            playSound("opengump.wav", 0, 0, 0, 0, 0);
        return;
    }
    // On empty ground the click clears the selection, except on the metamap with a known player:
    // there it offers the sail menu, or does nothing during a challenge battle.
    if (!inMetamapMode || !playerIdKnown)
        selectSquid(0);
    else if (!inChalBattle())
    {
        pushFancyMenu();
        addMenuTitle(translateText("Battle Island\n"));
        addMenuItem(translateText("Sail to here"), cmdChalSailPos, packedBoardPosition(e.x, e.y), 1, 1);
        showMenuOnSid(0, e.x, e.y);
    }
}

void pointerButtons(const InputEvent& e, int32_t mods)
{
    const int32_t what = e.code & (COMMAND_BIT | 0x00FFFFFF);
    const bool left = what == IE_LEFT_BUTTON, right = what == IE_RIGHT_BUTTON;
    if (!left && !right)
        return;
    // A carried piece claims both buttons, left to drop it and right to turn it, so nothing is
    // selected or ordered meanwhile.
    if (cursorGhostShown())
    {
        if (left)
            dropCursorPiece();
        else
            rotateCursorPiece(2);
        return;
    }
    if (left)
        leftPress(e, mods);
    else
        rightPress(e, mods);
}

} // namespace

void noteLayPosition(const BoardCoord& p)
{
    // Copies from the old end down, so each entry is read before it is overwritten: A B C D E
    // becomes N A B C D.
    for (int i = 4; i > 0; --i)
        lastLayPositions[i] = lastLayPositions[i - 1];
    lastLayPositions[0] = p;
    layIndex = 0;
}

void clearShortcutState()
{
    layIndex = 0;
    for (BoardCoord& mark : viewBookmarks)
        mark = invalidCoord;
}

bool handleOneEvent(const InputEvent& e)
{
    if (isKeyPress(e, VK_RETURN))
        toggleFullScreen();
    // Handled ahead of the guide and the gumps, so neither can take the key away.
    if (isKeyPress(e, VK_F12) && (screenModeFlags & SM_DIRECT_DRAW))
        setScreenModeFlags(screenModeFlags ^ SM_SOFTWARE_MOUSE);
    if (Guide::handleCommand(e))
        return false;
    if (dispatchGumpEvent(e, e.x, e.y, 0))
        return false;
    const int32_t what = e.code & (COMMAND_BIT | 0x00FFFFFF);
    if (what == IE_LEFT_BUTTON || what == IE_RIGHT_BUTTON)
    {
        if (e.code < 0)
            return false;
        // A press that no gump took closes the transient ones before the board reacts to it.
        killTransientGumps();
    }
    if (e.code < 0)
        return false;
    const bool command = (e.code & COMMAND_BIT) != 0;
    if (command && (e.code & SQUID_COMMAND_BIT))
    {
        Squid* s = getSquid(e.y & 0xFFFF);
        // The squid may have died or been freed after its menu was opened, so its state is checked
        // again. The low 16 bits of the parameter name it, and 0 names none.
        if ((e.y & 0xFFFF) != 0 && s->isValid() && !s->isFree() && !s->isDead())
            s->doMenuCommand(e);
    }
    if (command && handleCommandEvent(e))
        return true;
    aiDebugToggle(e);
    // All steps below read keys and buttons, which a command does not carry.
    if (command)
        return false;
    const int32_t mods = e.code & IE_MODIFIERS;
    functionKeys(e, mods);
    if (noDialogOpen())
        keysWithoutDialog(e, mods);
    // A pause stops the shortcuts only; pointer buttons go on working, with leftPress refusing
    // changes to the multiple selection by itself.
    if (!isPaused())
        shortcuts(e, mods);
    pointerButtons(e, mods);
    return false;
}
