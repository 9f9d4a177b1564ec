/// @file The carried piece's life: picking a form up, putting it back, dropping it into
/// a gump or onto the board, turning it, the per-frame re-test, and the restock of the
/// source after a drop.
#include "ui/cursor.h"

#include "core/BaseProcess.h"
#include "core/Kernel.h"
#include "core/RegularProcess.h"
#include "core/clock.h"
#include "core/commands.h"
#include "core/crashState.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/random.h"
#include "core/recorder.h"
#include "core/selection.h"
#include "core/state.h"
#include "core/xlat.h"
#include "display/Renderer.h"
#include "display/ShapeTable.h"
#include "display/fonts.h"
#include "display/palette.h"
#include "display/pointer.h"
#include "display/sound.h"
#include "net/Player.h"
#include "pieces/ManaDisplay.h"
#include "pieces/lay.h"
#include "pieces/money.h"
#include "ui/Gump.h"
#include "ui/cursorState.h"
#include "ui/gameOptions.h"
#include "ui/piecegump.h"
#include "world/CanonDecoder.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/forms.h"
#include "world/squidTable.h"

#include <cmath>

// Carries one form at a time from its source to a gump or the board. setCursorSid marks the form
// unavailable, fills this record and shows the ghost; updateCursor then re-tests the place and
// blinks until dropCursorPiece puts the form down or clearCursorSid gives it back. The functions
// here share this one record: sid 0 means an empty pointer, and the ghost is on show while sid is
// set and hideCount is 0.
CursorState cursor;

namespace
{
/// Set while a drop runs: the forms it destroys on the way do not empty the pointer
/// under it.
bool dropping = false;
} // namespace

// Kept untranslated; measureLabels translates each one before measuring, so the sizes fit the
// language in use.
const char* const cursorMessages[NUM_CURSOR_MESSAGES] = {
    "Priest can't get here.",    "Must be placed over constructing artifact",
    "Cannot place here",         "Energy not satisfied",
    "Only on Controlled Island",
};

namespace
{

constexpr int MESSAGE_FONT = 0;
constexpr int PRICE_FONT = 3;
/// Build times in seconds of a restocked form by the restocking speed of the game
/// options, and in fort mode.
constexpr float RESTOCK_BUILD_SECONDS[3] = {10.0f, 5.0f, 1.0f};
constexpr float FORT_BUILD_SECONDS = 0.0001f;
/// The regular process kind of a restocked form's wait (the form ignores it).
constexpr int RESTOCK_EVENT = 1;
/// The notification code a container gets when its form is taken or given back.
constexpr int CONTENTS_TAKEN = 4;
/// Display notifications: hide the markers, the piece was dropped.
constexpr int NOTIFY_HIDE = 1;
constexpr int NOTIFY_DROPPED = 3;

// Gives null for a sid outside 1 to numSquids - 1 and for a squid that is free or dead, so callers
// need one test.
Squid* liveSquid(int sid)
{
    Squid* s = sid > 0 && sid < numSquids ? getSquid(sid) : nullptr;
    return s && !s->isFree() && !s->isDead() ? s : nullptr;
}

// A container that has died in the meantime is passed over.
void tellContainer(int containerSid, int formSid)
{
    if (Squid* c = liveSquid(containerSid)) c->onContentsChanged(formSid, CONTENTS_TAKEN);
}

/// The message sizes, the price label and the money icon of a fresh pick-up.
void measureLabels()
{
    cursor.messageText = TextContext{};
    cursor.messageText.font = MESSAGE_FONT;
    cursor.messageText.color = colorWhite;
    cursor.messageText.flags = TEXT_SHADOW;
    cursor.messageText.shadowColor = colorBlack;
    cursor.messageText.shadowDx = cursor.messageText.shadowDy = 1;
    cursor.priceText = cursor.messageText;
    cursor.priceText.font = PRICE_FONT;
    cursor.priceText.color = colorYellow;

    cursor.messageWidth = cursor.messageHeight = 0;
    for (const char* m : cursorMessages)
    {
        int w = 0, h = 0;
        measureText(translateText(m), w, h, cursor.messageText);
        // Width and height are maximised apart, so they may come from two different messages.
        cursor.messageWidth = std::max(cursor.messageWidth, w);
        cursor.messageHeight = std::max(cursor.messageHeight, h);
    }
    // The price is cut to a whole number, as it is again when dropCursorPiece charges it, so label
    // and charge agree.
    xlatSprintf(cursor.price, "%d", int(getTypeCost(cursor.typeNum)));
    measureText(cursor.price, cursor.priceTextWidth, cursor.priceTextHeight, cursor.priceText);
    const RiftType* icon = getType(fortGumpType);
    const FrameHeader f = icon->shapes ? readFrameHeader(icon->shapes, 3) : FrameHeader{};
    cursor.iconWidth = f.w;
    cursor.iconHeight = f.h;
    cursor.iconHotX = f.hx;
    cursor.iconHotY = f.hy;
    // Icon and amount stand side by side: the widths add up, and the taller of the two sets the
    // height.
    cursor.priceWidth = cursor.iconWidth + cursor.priceTextWidth;
    cursor.priceHeight = std::max(cursor.iconHeight, cursor.priceTextHeight);
}

void startDisplayProcess(int ghostSid)
{
    const RiftType& t = *cursor.type;
    if (t.genus & (gVORTEX | gBATTERY)) setManaProcess(createManaDisplay(ghostSid, 0));
    if (hasRangeDisplay(cursor.typeNum)) setManaProcess(createRangeDisplay(ghostSid, 0));
}

void killManaProcess()
{
    BaseProcess* p = liveManaProcess();
    // The record is emptied before the kill, so nothing that runs during it can reach the dying
    // process through the cursor.
    setManaProcess(nullptr);
    if (p) killProcess(p->getPid());
}

// Resets the record alone. The ghost and the display process must be dealt with first, as
// clearCursorSid does.
void emptyPointer()
{
    cursor.sid = 0;
    cursor.typeNum = 0;
    cursor.type = nullptr;
    cursor.flags = 0;
    cursor.hideCount = 1;
    cursor.numSids = 0;
    cursor.targetGump = cursor.legalGump = 0;
}

void notifyDisplay(int kind, int value)
{
    if (BaseProcess* p = liveManaProcess()) p->notify(kind, value, 0);
}

} // namespace

ContentForm* carriedForm()
{
    ContentForm* f = cursor.sid ? getContentForm(cursor.sid) : nullptr;
    // The sid alone does not prove the form is still the one picked up, so its type and parent
    // must also match what setCursorSid noted. A form that was moved or replaced counts as lost.
    if (!f || f->isFree() || f->contentType != cursor.contentType ||
        f->getParentSid() != cursor.containerSid)
        return nullptr;
    return f;
}

BaseProcess* liveManaProcess()
{
    BaseProcess* p = cursor.manaProcess;
    // The process table is asked first whether the pid still belongs to this pointer. The pointer
    // is dereferenced only after that, since the process may have been deleted meanwhile.
    if (!p || getProcess(cursor.manaPid) != p || p->isKilled()) return nullptr;
    return p;
}

// Pointer and pid are stored as a pair, because liveManaProcess checks one against the other.
void setManaProcess(BaseProcess* process)
{
    cursor.manaProcess = process;
    cursor.manaPid = process ? process->getPid() : 0;
}

Gump* liveGump(int handle)
{
    Gump* g = handle ? findGump(handle) : nullptr;
    return g && !g->isDead() ? g : nullptr;
}

// --- Taking and giving back ------------------------------------------------------------------

void setCursorSid(int sid, int flags)
{
    // A piece already carried goes back first. This happens before the new sid is checked, so an
    // unusable sid still leaves the pointer empty.
    clearCursorSid();
    MX_ASSERT_TEXT(liveManaProcess() == nullptr, "cursorManaProcess == NULL");
    setManaProcess(nullptr);
    killTransientGumps();
    ContentForm* f = getContentForm(sid);
    if (!f || f->isFree() || f->isDead() || f->contentType <= 0 || f->contentType >= numTypes)
        return;

    cursor.sid = sid;
    cursor.typeNum = f->contentType;
    cursor.type = getType(cursor.typeNum);
    // A piece of canons carries its canon in q, and canon 0 is one of them.
    int canons = 0;
    const bool canonPiece = getCanonTable(cursor.typeNum, &canons) != nullptr;
    // A q of 0 normally means the type's default frame, but for a canon piece it is canon 0. With
    // a default frame of 4, a plain piece with q 0 gets frame 4 and a canon piece frame 0.
    cursor.frame = f->getQ() || canonPiece ? f->getQ() : cursor.type->defaultFrame;
    cursor.rotation = 0;
    // Saved before CFF_UNAVAILABLE is set below; clearCursorSid writes this value back, which
    // makes the form available again.
    cursor.savedFlags = f->contentFlags;
    cursor.contentType = f->contentType;
    cursor.containerSid = f->getParentSid();
    f->contentFlags |= CFF_UNAVAILABLE;
    tellContainer(cursor.containerSid, sid);

    cursor.flags = flags | ((cursor.type->genus & gBRIDGE) ? CUR_BRIDGE : 0);
    cursor.numSids = 0;
    cursor.hideCount = 1;
    // The ghost starts under the pointer, so that its first verdict is of a real place.
    const InputEvent at = makeKeyEvent(IE_LEFT_BUTTON);
    cursor.screenX = at.x - TILE_PIXELS_X;
    cursor.screenY = at.y - TILE_PIXELS_Y;
    const BoardPoint start = screenToBoard(cursor.screenX, cursor.screenY);
    cursor.ghost = BoardCoord{start.x, start.y};
    cursor.blinkOn = true;
    cursor.nextCheck = now() + CURSOR_RETEST_SECONDS;
    cursor.nextBlink = now() + CURSOR_BLINK_SECONDS;
    showCursorGhost();

    cursor.targetGump = cursor.legalGump = 0;
    // The display is tied to the first ghost squid, so it must come after showCursorGhost has made
    // the ghost.
    if (cursor.numSids > 0) startDisplayProcess(cursor.sids[0]);
    updateDropState();
    measureLabels();

    moveCursorGhost(at.x, at.y);
}

void carryCopyOfSid(int sid, int flags)
{
    Squid* s = liveSquid(sid);
    if (!s || s->isForm()) return;
    s->depop(0);
    // CFF_WORLD marks a form that stands for a piece of the board. Giving it back pops the
    // original where it was, and dropping it on the board moves the original.
    const int form = s->addContainedType(s->getType(), s->getQ(), CFF_WORLD, addCLIENT, 0);
    if (form) setCursorSid(form, flags | CUR_THROWAWAY);
}

void clearCursorSid()
{
    // With nothing carried only the clean-up at the end runs, which is why setCursorSid can call
    // this unconditionally.
    if (cursor.sid && cursor.hideCount == 0)
    {
        setCursorMode(CURSOR_NORMAL);
        hideCursorGhost(0);
        if (ContentForm* f = carriedForm())
        {
            f->contentFlags = uint16_t(cursor.savedFlags);
            if (cursor.savedFlags & CFF_WORLD)
                if (Squid* c = liveSquid(cursor.containerSid))
                {
                    // A piece already standing is taken off first, so that pop starts from a void
                    // squid.
                    if (!c->isVoid()) c->depop(0);
                    c->pop(0);
                }
            if (cursor.flags & CUR_THROWAWAY)
                f->destroySquid(0);
            else
            {
                tellContainer(cursor.containerSid, cursor.sid);
                if (cursor.flags & CUR_TELEPORTER)
                {
                    playSound("teleporterActive.wav");
                    addMoney(-getTypeCost(cursor.typeNum));
                }
            }
        }
    }
    deleteCursorGhost(1);
    killManaProcess();
    emptyPointer();
}

void clearCursorIfSid(int sid)
{
    if (dropping) return;
    // The loss of the source counts like the loss of the form, since a form whose container is
    // gone has nowhere to return to.
    if (sid && cursor.sid && (sid == cursor.sid || sid == cursor.containerSid)) clearCursorSid();
}

void forgetCursorManaProcess(BaseProcess* process)
{
    // A process that ends after another has taken its place does not match, so the newer display
    // stays registered.
    if (process && process == cursor.manaProcess) setManaProcess(nullptr);
}

// --- Dropping
// --------------------------------------------------------------------------------------

void dropCursorPiece()
{
    if (!cursorGhostShown()) return;
    // The last verdict may be as old as the re-test interval, so the place is tested again at the
    // moment of the drop. If it fails, the piece stays on the pointer.
    updateDropState();
    if (!cursor.dropOk) return;
    ContentForm* f = carriedForm();
    if (!f)
    {
        clearCursorSid();
        return;
    }
    // Marked dirty before and after the rounding, because the ghost may jump: from 12.6 to 13, for
    // example.
    invalidateCursorGhost();
    cursor.ghost = BoardCoord{std::round(cursor.ghost.x), std::round(cursor.ghost.y)};
    invalidateCursorGhost();
    setCursorMode(CURSOR_NORMAL);
    playSound("droppiece.wav");

    const int formSid = cursor.sid;
    const int oldContainer = cursor.containerSid;
    dropping = true;
    if (Gump* target = liveGump(cursor.legalGump))
    {
        const int mask = target->handleEvent(InputEvent{cmdQueryViewMask, 0, 0}, 0, 0);
        // The gump answers with the content flags its forms carry. A form that shares one of them
        // is already in that view, so the drop counts as putting it back.
        if (mask & f->contentFlags)
        {
            // Must be reset on this early way out as well, or clearCursorIfSid would ignore every
            // later loss of a carried form.
            dropping = false;
            clearCursorSid();
            return;
        }
        // The qualified call runs the base class version even if the form's class overrides depop.
        if (!f->isVoid()) f->Squid::depop(0);
        // The gump's mask replaces the flags altogether, including the CFF_UNAVAILABLE set at
        // pick-up.
        f->contentFlags = uint16_t(mask);
        f->putInto(target->parentSid, addCLIENT);
        target->handleEvent(InputEvent{cmdNotifyPostDrop, formSid, 0}, 0, 0);
        if (cursor.savedFlags & CFF_WORLD)
        {
            // The piece now lives on as the form in the gump, so the original from the board goes.
            if (Squid* c = liveSquid(oldContainer)) c->destroySquid(0);
        }
        else if (cursor.savedFlags & CFF_TELEPORT)
            // A deck piece leaves a replacement in its source (its own flags, before
            // the gump's mask replaced them).
            buildCursorType(cursor.savedFlags, oldContainer, f->value);
    }
    else
    {
        const BoardCoord at = cursor.ghost;
        if (cursor.savedFlags & CFF_WORLD)
        {
            // The original itself moves to the new place, and the form that stood for it on the
            // pointer is destroyed.
            if (MainSquid* c = getMainSquid(oldContainer)) c->popTo(at.x, at.y, 0);
            f->destroySquid(0);
        }
        else
        {
            Recorder::record(cursor.type->name.c_str(), at.x, at.y, cursor.frame, cursor.rotation);
            // The ghost is hidden before the real piece is laid on the same spot.
            hideCursorGhost(1);
            dropHeldPiece(formSid, at.x, at.y, cursor.frame, cursor.rotation);
        }
        if (cursor.flags & CUR_PAY_ON_DROP)
        {
            const int cost = int(getTypeCost(cursor.typeNum));
            addMoney(-float(cost));
            // With footX 3 and a price label 40 wide, the amount appears 24 + 20 = 44 pixels left
            // of the ghost's screen position.
            showAmountPopup(cost, cursor.screenX - 8 * cursor.type->footX - cursor.priceWidth / 2,
                            cursor.screenY, 0);
            if (inBattleMode && !inSingle) writeStateFile();
        }
    }

    dropping = false;
    hideCursorGhost(0);
    setPointerShape(POINTER_PLAIN);
    selectSquid(0);
    notifyDisplay(NOTIFY_DROPPED, 0);
    // The display process is told of the drop and then let go without a kill, unlike in
    // clearCursorSid.
    setManaProcess(nullptr);
    cursor.sid = 0;
    deleteCursorGhost(1);
    cursor.numSids = 0;
    cursor.flags = 0;
    cursor.legalGump = cursor.targetGump = 0;
}

// Puts a successor of the carried type into the source. The type comes from the cursor, so this
// has to run before emptyPointer clears it.
void buildCursorType(int flags, int sourceSid, int value)
{
    Squid* source = liveSquid(sourceSid);
    if (!source || !cursor.typeNum) return;
    if (cursor.typeNum == bridgeType)
    {
        // A bridge is replaced by a newly drawn canon and is available at once, without a wait.
        source->addContainedType(bridgeType, pickBridgeCanon(randomInt(10000)),
                                 flags & ~CFF_UNAVAILABLE, addCLIENT, 0);
        return;
    }
    // Without product timers the new form starts unavailable, and a process with the restocking
    // time is set on it below; with them it starts available and no process is made.
    const int formFlags = useProductTimers ? (flags & ~CFF_UNAVAILABLE) : (flags | CFF_UNAVAILABLE);
    const int form =
        source->addContainedType(cursor.typeNum, 0, formFlags, addCLIENT, std::max(value - 1, 0));
    if (!form || useProductTimers) return;
    const float wait = inFortMode
                           ? FORT_BUILD_SECONDS
                           : RESTOCK_BUILD_SECONDS[globalBattleOptions.value(OPTION_RESTOCK_SPEED)];
    new RegularProcess(RESTOCK_EVENT, form, wait);
}

// --- Turning and the frame
// ------------------------------------------------------------------------

void rotateCursorPiece(int steps)
{
    if (!cursor.sid) return;
    hideCursorGhost(1);
    // In C++ the remainder of a negative number is negative, hence the added 8: turning by -1 from
    // 0 gives -1, then 7. The result stays in 0 to 7.
    cursor.rotation = ((cursor.rotation + steps) % 8 + 8) % 8;
    playSound("rotatepiece.wav");
    showCursorGhost();
    // Showing the ghost again may give it new squids, so the range display is made anew on the
    // first of them, after showCursorGhost.
    if ((cursor.type->group == grCANNON || cursor.typeNum == windArcherType) && cursor.numSids > 0)
    {
        if (BaseProcess* old = liveManaProcess()) killProcess(old->getPid());
        setManaProcess(createRangeDisplay(cursor.sids[0], 0));
    }
}

void updateCursor()
{
    if (!cursorGhostShown()) return;
    const double t = now();
    if (t >= cursor.nextCheck)
    {
        cursor.nextCheck = t + CURSOR_RETEST_SECONDS;
        const bool before[5] = {cursor.dropOk, cursor.placeOk, cursor.manaOk, cursor.connectedOk,
                                cursor.islandControlled};
        updateDropState();
        const bool after[5] = {cursor.dropOk, cursor.placeOk, cursor.manaOk, cursor.connectedOk,
                               cursor.islandControlled};
        if (!std::equal(before, before + 5, after))
        {
            // The old verdicts are put back before the ghost is hidden, so hideCursorGhost runs
            // with the values the ghost was shown under.
            cursor.dropOk = before[0], cursor.placeOk = before[1], cursor.manaOk = before[2];
            cursor.connectedOk = before[3], cursor.islandControlled = before[4];
            hideCursorGhost(1);
            showCursorGhost();
        }
    }
    if (t >= cursor.nextBlink)
    {
        invalidateCursorGhost();
        cursor.blinkOn = !cursor.blinkOn;
        // Counted from now and not from the missed time, so a slow frame does not cause a burst of
        // blinks.
        cursor.nextBlink = t + CURSOR_BLINK_SECONDS;
    }
    ScreenPos origin;
    // Where board point (0, 0) falls on the screen shows whether the view has scrolled. If the
    // view or the ghost moved, the blink restarts in its on phase, so a piece in motion stays
    // visible.
    origin.fromBoard(0.0f, 0.0f);
    if (origin.x != cursor.lastViewX || origin.y != cursor.lastViewY ||
        cursor.screenX != cursor.lastScreenX || cursor.screenY != cursor.lastScreenY)
    {
        cursor.blinkOn = true;
        cursor.nextBlink = t + CURSOR_BLINK_SECONDS;
        cursor.lastViewX = origin.x;
        cursor.lastViewY = origin.y;
        cursor.lastScreenX = cursor.screenX;
        cursor.lastScreenY = cursor.screenY;
    }
}

// --- What others read
// -------------------------------------------------------------------------------

bool cursorGhostShown()
{
    return cursor.sid != 0 && cursor.hideCount == 0;
}

int cursorSid()
{
    return cursor.sid;
}
int cursorSavedFlags()
{
    // savedFlags keeps the last piece's value after the pointer is emptied, hence the test of sid.
    return cursor.sid ? cursor.savedFlags : 0;
}
int cursorFlags()
{
    return cursor.flags;
}
int cursorRotation()
{
    // Not reset when the pointer empties; it holds the last piece's turn until the next pick-up
    // sets it to 0.
    return cursor.rotation;
}
int cursorHideCount()
{
    return cursor.hideCount;
}
int cursorLegalGumpHandle()
{
    return cursor.sid ? cursor.legalGump : 0;
}
