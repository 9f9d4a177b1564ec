/// @file The input and command handler: the pointer and modifier state before the
/// events, edge and drag scrolling, then every queued event offered to the guide, the
/// gumps, its squid, the command switch, the keyboard shortcuts and the board clicks.
#include "core/UserInput.h"
#include "core/UserInputHandler.h"
#include "core/UserInputState.h"

#include "core/ClientMain.h"
#include "core/ClientMainWindow.h"
#include "core/fortIdentity.h"
#include "core/ConfigInterface.h"
#include "core/clock.h"
#include "core/options.h"
#include "core/InputEvent.h"
#include "display/Renderer.h"
#include "ui/battleScreen.h"
#include "ui/cursor.h"
#include "ui/gameMenus.h"
#include "ui/menu.h"
#include "ui/minimap.h"
#include "units/carrier.h"
#include "units/guide.h"
#include "display/pointer.h"
#include "core/selection.h"
#include "core/xlat.h"
#include "platform/hangup.h"
#include "ui/Gump.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cstdlib>

// Turns the pointer, the keys and the event queue of one frame into actions. processInput takes a
// single sample of pointer and drag key and hands it to the steps before the events: lost
// releases, the guide, edge scrolling, the pointer image and the look tag. Drag scrolling then
// ends the frame early and drains the queue; otherwise the queued events go one by one to
// inputEventHook and handleOneEvent until one of them stops the loop. The variables here carry
// state between frames, such as whether the pointer was inside and where it rests.
void (*inputEventHook)(const InputEvent& event) = nullptr;
BoardCoord lastLayPositions[5];
int fortPickMode = 0;
int optionsChangedCount = 0;
int forceBattleStart = 0;

namespace
{

// Starts true, so a first frame inside does not look for releases against button states that were
// never taken.
bool wasInside = true;
// Both buttons as they were on the frame the pointer left, compared when it comes back.
InputEvent leftWhenLeft, rightWhenLeft;
double edgeScrollStart = 0.0;
bool hangupWatched = false;
bool rereadRequested = false;
/// Where the pointer came to rest and when, for look tags.
int restX = -1, restY = -1;
double restSince = 0.0;
bool lookOffered = false;

constexpr int LANGUAGE_GERMAN = 2;
constexpr int POINTER_NORMAL = 1;
constexpr int POINTER_OVER_MINIMAP = 3;
constexpr int POINTER_OVER_GUMP = 6;
constexpr int POINTER_IN_VIEW = 18;

/// The key that scrolls while held: Ctrl with the German keyboard, else Alt.
int dragKey()
{
    return getCurrentLanguage() == LANGUAGE_GERMAN ? VK_CONTROL : VK_MENU;
}

bool isHeld(const InputEvent& state)
{
    // The sign bit of code tells that the key is up, so any value from 0 on means held.
    return state.code >= 0;
}

void rereadOptions()
{
    // With a registered message the reread is left to whoever handles that message; otherwise the
    // configuration is loaded and interpreted right here.
    if (registeredMessageId != 0)
        sendWindowMessage(registeredMessageId, 0, 0x100);
    else
    {
        loadConfiguration(interpretOptions, "", 10, 37);
        interpretOptions();
        applyRegisteredSubId();
    }
}

/// Releases of buttons that went up while the pointer was outside.
void postLostReleases(bool inside)
{
    if (!inside && wasInside)
    {
        leftWhenLeft = makeKeyEvent(IE_LEFT_BUTTON);
        rightWhenLeft = makeKeyEvent(IE_RIGHT_BUTTON);
    }
    else if (inside && !wasInside)
    {
        for (const InputEvent* before : {&leftWhenLeft, &rightWhenLeft})
        {
            const InputEvent now = makeKeyEvent(before->code & IE_KEY_MASK);
            // A button held on leaving and up on return gets its release posted at the present
            // pointer position; otherwise its press would stay without an end. If it is still
            // held, nothing is posted.
            if (isHeld(*before) && !isHeld(now))
                postEvent((now.code & IE_KEY_MASK) | IE_RELEASE, now.x, now.y);
        }
    }
    wasInside = inside;
}

void scrollAtEdges(const InputEvent& state)
{
    int dx = 0, dy = 0;
    const bool allowed = edgeScroll && windowIsFrameless() && noDialogOpen() && !isKeyHeld(VK_LBUTTON);
    const bool upAllowed = !findGump(mainMenuHandle);
    // Failing any condition clears the start time, so the next scroll counts its duration from
    // zero again.
    if (!allowed || !edgeScrollDirection(state.x, state.y, clientWidth, clientHeight, upAllowed, dx, dy) ||
        transientGumpOpen())
    {
        edgeScrollStart = 0.0;
        return;
    }
    if (edgeScrollStart == 0.0)
        edgeScrollStart = frameNow;
    const int speed = edgeScrollPixels(frameNow, edgeScrollStart, edgeScrollSpeed);
    killTransientGumps();
    // Shift limits scrolling to the larger direction. With equal amounts, as in a corner, the
    // vertical one stays.
    if (heldModifierBits() & IE_SHIFT)
    {
        if (std::abs(dx) > std::abs(dy))
            dy = 0;
        else
            dx = 0;
    }
    rendererScrollBy(speed * dx, speed * dy);
}

bool pointInRect(int x, int y, int left, int top, int right, int bottom)
{
    // Right and bottom are exclusive: with left 0 and right 10, x 9 is inside and x 10 is not.
    return x >= left && x < right && y >= top && y < bottom;
}

void updatePointerImage(const InputEvent& state, bool inside)
{
    if (!inside)
        return;
    const int mode = getCursorMode();
    if ((mode != CURSOR_NORMAL || captureGumpExists() || cursorGhostShown()) && noDialogOpen())
    {
        if (mode == CURSOR_ORDER_ANCHORED)
        {
            // An anchored order needs a selected squid, so the mode is dropped without one. Gumps
            // are tested before the board because they cover it, and a tile beneath one must not
            // choose the pointer shape.
            if (!getSelectedSid())
                deselect();
            else if (Gump* over = pickGump(state.x, state.y))
                setPointerShape(isMinimapGump(over) ? POINTER_OVER_MINIMAP : POINTER_OVER_GUMP);
            else
            {
                BoardCoord tile = screenToBoardCoord(state.x, state.y);
                tile.roundDown();
                setPointerShape(getOrderCursor(getSelectedSid(), tile, (heldModifierBits() & IE_SHIFT) != 0));
            }
        }
        else if (mode == CURSOR_UNIT_ORDER || mode == CURSOR_ISLAND_MOVE)
        {
            int l, t, r, b;
            rendererViewArea(l, t, r, b);
            bool in = pointInRect(state.x, state.y, l, t, r, b);
            // A unit order also counts the battle screen's panel as inside; an island move accepts
            // only the view.
            if (mode == CURSOR_UNIT_ORDER)
            {
                const PanelRect panel = battleScreenPanelRect();
                in = in || pointInRect(state.x, state.y, panel.left, panel.top, panel.right, panel.bottom);
            }
            setPointerShape(in ? POINTER_IN_VIEW : POINTER_OVER_GUMP);
        }
    }
    else if (!mouseOverGumps(state, state.x, state.y))
        setPointerShape(POINTER_NORMAL);
    sendPointerToTrackers(state, state.x, state.y);
}

/// Seconds the pointer rests before a gump under it is asked for its look tag.
constexpr double LOOK_REST_SECONDS = 0.5;

/// Look tags: once per rest of the pointer, the front-most gump with a look message
/// under it shows it, unless a menu is open.
void offerLookTag(const InputEvent& state, bool inside)
{
    if (!inside || state.x != restX || state.y != restY)
    {
        // Outside, the rest position becomes -1, so coming back begins a new rest even at the same
        // spot.
        restX = inside ? state.x : -1;
        restY = inside ? state.y : -1;
        restSince = frameNow;
        lookOffered = false;
        return;
    }
    if (lookOffered || frameNow - restSince < LOOK_REST_SECONDS)
        return;
    // Set before the search, so a rest that finds no gump, or an open menu, is not tried again
    // until the pointer moves.
    lookOffered = true;
    if (Gump* g = pickGumpDeep(state.x, state.y, GF_LOOK); g && noMenuGumps())
        g->showLook(state, state.x, state.y);
}

/// Scrolling toward the pointer while the drag key or the middle button is held;
/// answers true when it ran (the queue is then drained).
bool dragScroll(const InputEvent& state, bool inside)
{
    // The sample was made for the drag key, so its held state is that key's.
    const bool keyHeld = isHeld(state) || isKeyHeld(VK_MBUTTON);
    if (!((scrollWhileMouseOut || inside) && keyHeld && noDialogOpen()))
        return false;
    killTransientGumps();
    if (windowActive)
    {
        int bx, by, bw, bh;
        rendererViewBoxArea(bx, by, bw, bh);
        // An empty view box would make the scale below divide by zero.
        if (bw > 0 && bh > 0)
        {
            const int cx = bx + bw / 2, cy = by + bh / 2;
            // Clamping to the box keeps a pointer far outside from scrolling faster than one at
            // its edge.
            const int px = std::clamp(state.x, bx, bx + bw), py = std::clamp(state.y, by, by + bh);
            // The distance from the centre is scaled from the box to the window: with a window 800
            // wide, a box of 200 and the pointer 50 right of centre, dx is 200, and the division
            // by 8 below scrolls 25.
            int dx = static_cast<int>(static_cast<double>(clientWidth) / bw * (px - cx));
            int dy = static_cast<int>(static_cast<double>(clientHeight) / bh * (py - cy));
            if (heldModifierBits() & IE_SHIFT)
            {
                if (std::abs(dx) > std::abs(dy))
                    dy = 0;
                else
                    dx = 0;
            }
            // Integer division drops amounts below 8, which leaves a small still area around the
            // centre.
            rendererScrollBy(dx / 8, dy / 8);
        }
    }
    // Apart from this one key, the drained events are discarded, so they do not act later when
    // scrolling ends.
    while (pendingInputEvents() > 0)
        if (isKeyPress(getNextEvent(true), VK_RETURN))
            toggleFullScreen(); // Alt+Enter still switches the screen mode
    return true;
}

} // namespace

bool isKeyPress(const InputEvent& e, int vk)
{
    // The comparison leaves out the top byte of the code, so flags kept there do not prevent a
    // match.
    return !(e.code & (COMMAND_BIT | IE_RELEASE)) && (e.code & 0x00FFFFFF) == keyCode(vk);
}

int characterOf(const InputEvent& e)
{
    if (e.code & (COMMAND_BIT | SQUID_COMMAND_BIT | IE_KEY_MASK | IE_RELEASE))
        return -1;
    return e.code & 0xFFFF;
}

void requestOptionsReread()
{
    // Only a flag is set; the reread happens at the start of the next processInput, not inside the
    // caller.
    rereadRequested = true;
}

void clearHandlerState()
{
    wasInside = true;
    leftWhenLeft = rightWhenLeft = InputEvent{};
    edgeScrollStart = 0.0;
    restX = restY = -1;
    lookOffered = false;
    for (BoardCoord& p : lastLayPositions)
        p = invalidCoord;
    fortPickMode = 0;
    clearShortcutState();
}

int processInput()
{
    if (!hangupWatched)
        platformWatchHangup();
    hangupWatched = true;
    // The platform's signal is taken first, even when a request is waiting, so both together cause
    // a single reread.
    if (platformTakeHangup() || rereadRequested)
    {
        rereadRequested = false;
        rereadOptions();
    }

    const InputEvent state = makeKeyEvent(keyCode(dragKey()));
    const bool inside = !(state.code & IE_OUTSIDE);
    postLostReleases(inside);
    Guide::handleCommand(state);
    scrollAtEdges(state);
    moveSoftwarePointer(state.x, state.y);
    // Compared before pointerLastInside is updated below, so the reset happens only on the frame
    // where the pointer crosses the border.
    if (inside != (pointerLastInside != 0))
        resetPointer(inside);
    pointerLastX = state.x;
    pointerLastY = state.y;
    pointerLastInside = inside;
    updatePointerImage(state, inside);
    offerLookTag(state, inside);
    if (cursorGhostShown())
        moveCursorGhost(state.x, state.y);
    if (dragScroll(state, inside))
        return 0;

    // An event with code 0 marks the empty queue.
    for (InputEvent e = getNextEvent(false); e.code != 0; e = getNextEvent(false))
    {
        if (inputEventHook)
            inputEventHook(e);
        // A true answer leaves at once with 1, and events not yet fetched stay queued.
        if (handleOneEvent(e))
            return 1;
    }
    return 0;
}
