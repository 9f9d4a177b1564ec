/// @file The selection: one selected squid, the multiple selection of units that take
/// orders together, the pending reselection of a unit being replaced, and the cursor
/// mode.
#include "core/selection.h"

#include "core/IntList.h"
#include "core/UserInput.h"
#include "core/clock.h"
#include "core/debugFlags.h"
#include "core/BaseProcess.h"
#include "core/InputEvent.h"
#include "core/Kernel.h"
#include "core/state.h"
#include "display/Renderer.h"
#include "display/sound.h"
#include "net/ClientBoard.h"
#include "net/Player.h"
#include "pieces/ManaDisplay.h"
#include "ui/Gump.h"
#include "units/carrier.h"
#include "units/guide.h"
#include "display/pointer.h"
#include "world/MainSquid.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/squidTable.h"

// Holds the selection as sids in file-wide variables: one selected squid, a list of further units,
// and the place and type of a unit to select again. selectSquid is the central path: it takes down
// the old selection and its displays, then marks the new squid and may switch the cursor mode.
// toggleMultiSelect grows or shrinks the list, and orderSelectedUnits sends it to a point and
// empties it. Since squids can die or be freed between calls, sids are looked up again before use.
int pointerLastX = 0;
int pointerLastY = 0;
int pointerLastInside = 0;

namespace
{

int selectedSid = 0;
// While 0, selectSquid(0) and deselect do nothing; orderSelectedUnits relies on this during its
// loop.
int selectionEnabled = 1;
IntList multiSelection(MULTIPLE_SELECTION_SIZE);
bool listRegistered = false;
// Meaningful only while pendingType is not 0.
float pendingX = 0, pendingY = 0;
int pendingType = 0;
int cursorMode = CURSOR_NORMAL;

constexpr int NOTIFY_STOP = 3;
constexpr int POINTER_NORMAL = 1;
constexpr int POINTER_ARROW_BUSY = 2;
constexpr int POINTER_TARGET = 3;

// Resolves a sid to a squid that can still be selected or ordered; sid 0 and freed or dead squids
// give null.
MainSquid* liveSquid(int sid)
{
    MainSquid* m = sid ? getMainSquid(sid) : nullptr;
    return m && !m->isFree() && !m->isDead() ? m : nullptr;
}

bool isUnit(const MainSquid& m)
{
    return (m.getGenus() & gCARRIER) != 0;
}

/// Calls f for every squid in the contained list of sid.
template <class F>
void forEachContained(int sid, F&& f)
{
    // Bounds the walk by the number of squids, so a list that links back to itself cannot loop
    // forever. The next link is read after f returns, so f must leave the form in its list.
    int guard = 0;
    for (int c = getSquid(sid)->getHead(); c != 0 && guard < numSquids; c = getSquid(c)->getNext(), ++guard)
        f(*getSquid(c));
}

/// The mana and range displays of a squid stop.
void stopDisplays(int sid)
{
    forEachContained(sid, [](Squid& form) {
        if (form.typeNum != manaDisplayProcessType && form.typeNum != rangeDisplayProcessType)
            return;
        if (BaseProcess* process = getProcess(static_cast<ProcessForm&>(form).pid))
            process->notify(NOTIFY_STOP, 0, 0);
    });
}

bool carriesCargoContent(int sid)
{
    bool found = false;
    forEachContained(sid, [&](Squid& form) {
        if (form.typeNum == contentFormType && (static_cast<ContentForm&>(form).contentFlags & CFF_CARGO))
            found = true;
    });
    return found;
}

void startDisplays(MainSquid& m)
{
    const int sid = m.getSid();
    if (m.getTypeFlags() & TYPE_FLAG_POWERED)
        createManaDisplay(sid, 0);
    if (hasRangeDisplay(m.typeNum) || (isUnit(m) && carriesCargoContent(sid)))
        createRangeDisplay(sid, 0);
}

} // namespace

void initSelection()
{
    // Guards against registering the list twice when this is called again.
    if (!listRegistered)
        registerList(&multiSelection);
    listRegistered = true;
}

void resetSelection()
{
    // Resets the variables only: no squid is redrawn and the pointer shape is not changed.
    selectedSid = 0;
    selectionEnabled = 1;
    multiSelection.clear();
    pendingType = 0;
    cursorMode = CURSOR_NORMAL;
}

int getSelectedSid()
{
    return selectedSid;
}

int selectSquid(int sid, int force, int allowOrderCursor)
{
    // The second round exists for a dais, whose altar is selected in its place; the hops check
    // allows just one such redirection.
    for (int hops = 0; hops < 2; ++hops)
    {
        // A pause blocks selecting but still allows deselecting, a disabled selection blocks only
        // deselecting, and demo mode blocks both.
        if ((sid != 0 && isPaused()) || (sid == 0 && !selectionEnabled) || isDemoMode())
            return 0;
        clearMultipleSelection();
        // The old selection goes before the new sid is checked, so a dead or unknown sid leaves
        // nothing selected.
        if (MainSquid* old = getMainSquid(selectedSid))
        {
            stopDisplays(selectedSid);
            old->setSelected(false);
            old->draw();
        }
        selectedSid = 0;
        MainSquid* m = liveSquid(sid);
        if (!m)
        {
            setCursorMode(CURSOR_NORMAL);
            return 0;
        }
        dumpSid(sid);
        startDisplays(*m);
        if (m->typeNum == daisType && hops == 0)
        {
            const int altar = m->findAltarHere();
            if (altar && liveSquid(altar))
            {
                sid = altar; // the altar standing on a dais is what gets selected
                continue;
            }
        }
        if ((m->getTypeFlags() & TYPE_FLAG_NOT_SELECTABLE) && !force)
            return sid;
        // Must be set before setCursorMode below, which reads selectedSid to choose the order
        // pointer.
        selectedSid = sid;
        m->setSelected(true);
        m->draw();
        // A pending unit at another place is forgotten. This comes before the next step, which may
        // store this squid as the new pending one.
        if (pendingType && !(m->x == pendingX && m->y == pendingY))
            clearPendingSelection();
        if (m->stateFlags & (sfABSTRACT | sfASTRAL))
            setPendingSelection(m->x, m->y, m->typeNum);
        if (isUnit(*m) && !(m->stateFlags & sfABSTRACT))
        {
            if (!hasDropDelay(sid) && allowOrderCursor && (inEditMode || m->getOwner() == myPlayerId()))
                setCursorMode(CURSOR_ORDER_ANCHORED);
            startCargoDisplay(sid);
        }
        playSoundAt(m->getPos(), "select.wav");
        return sid;
    }
    return 0;
}

void deselect()
{
    if (!selectionEnabled)
        return;
    clearMultipleSelection();
    selectedSid = 0;
    setCursorMode(CURSOR_NORMAL);
}

void clearMultipleSelection()
{
    for (int i = 0; i < multiSelection.count; ++i)
        if (MainSquid* m = getMainSquid(multiSelection.items[i]))
        {
            m->setSelected(false);
            m->draw();
        }
    multiSelection.clear();
}

void toggleMultiSelect(int sid, int on)
{
    MainSquid* m = liveSquid(sid);
    if (!m)
        return;
    // Reduced to 0 or 1 so it can be compared with on; a squid already in the wanted state is left
    // alone.
    const int selected = m->isSelected() ? 1 : 0;
    if (on == -1)
        on = !selected;
    if (on == selected)
        return;
    m->setSelected(on != 0);
    if (sid == selectedSid)
    {
        if (multiSelection.count == 0)
            selectSquid(0);
        else
        {
            // The first listed unit takes over as the selected one and leaves the list, so it is
            // not held twice. With 12 selected and 20 and 31 listed, switching off 12 selects 20
            // and leaves 31 listed.
            selectedSid = multiSelection.items[0];
            while (multiSelection.remove(selectedSid))
            {
            }
        }
    }
    else if (on)
    {
        if (multiSelection.count < MULTIPLE_SELECTION_SIZE && !multiSelection.contains(sid))
            multiSelection.add(sid);
        playSoundAt(m->getPos(), "select.wav");
    }
    else
        while (multiSelection.remove(sid))
        {
        }
    m->draw();
}

void orderSelectedUnits(const BoardCoord& point)
{
    // Keeps deselect and selectSquid(0) from clearing the selection while orders are being given.
    selectionEnabled = 0;
    // The orders may change the list (a unit that is destroyed deselects itself).
    int sids[MULTIPLE_SELECTION_SIZE];
    // The copy fits because toggleMultiSelect adds no unit beyond MULTIPLE_SELECTION_SIZE.
    const int count = multiSelection.count;
    for (int i = 0; i < count; ++i)
        sids[i] = multiSelection.items[i];
    for (int i = 0; i < count; ++i)
        if (liveSquid(sids[i]))
            issueUnitOrder(sids[i], point);
    selectionEnabled = 1;
    clearMultipleSelection();
}

bool hasMultipleSelection()
{
    return multiSelection.count > 0;
}

const IntList& multipleSelection()
{
    return multiSelection;
}

void setPendingSelection(float x, float y, int typeNum)
{
    // Only carriers are remembered; for other types an earlier pending entry stays as it is.
    const RiftType* type = getType(typeNum);
    if (!type || !(type->genus & gCARRIER))
        return;
    pendingX = x;
    pendingY = y;
    pendingType = typeNum;
}

void clearPendingSelection()
{
    pendingType = 0;
}

void reselectPending()
{
    if (!pendingType)
        return;
    const int sid = findSquid(BoardCoord(pendingX, pendingY), pendingType);
    // A selection made in the meantime wins, and the pending entry is kept.
    if (!sid || selectedSid)
        return;
    selectSquid(sid, 0, 1);
    MainSquid* m = liveSquid(sid);
    // A unit still abstract or astral may be replaced again, so its pending entry is not cleared
    // here.
    if (m && !(m->stateFlags & (sfABSTRACT | sfASTRAL)))
        clearPendingSelection();
}

void selectNextUnit(bool shift)
{
    const int me = myPlayerId();
    auto isMyUnit = [me](int sid) {
        Squid* s = getSquid(sid);
        if (s->isFree() || s->isDead() || s->typeNum < firstObjectType)
            return false;
        MainSquid* m = s->asMainSquid();
        return m && m->getOwner() == me && isUnit(*m);
    };
    // The search starts behind the selected sid and wraps, trying that sid last. With 40 selected
    // and numSquids 100 it tries 41..99, then 2..40, so a player's only unit finds itself. Without
    // a usable selection it starts at 2.
    int start = selectedSid && !getSquid(selectedSid)->isFree() ? selectedSid + 1 : 2;
    int found = 0;
    for (int sid = start; sid < numSquids && !found; ++sid)
        if (isMyUnit(sid))
            found = sid;
    for (int sid = 2; sid < start && sid < numSquids && !found; ++sid)
        if (isMyUnit(sid))
            found = sid;
    if (!found)
        return;
    // With Shift the unit joins the units already chosen instead of replacing them.
    if (shift && selectedSid && liveSquid(selectedSid) && isUnit(*liveSquid(selectedSid)))
        toggleMultiSelect(found, 1);
    else
        selectSquid(found, 0, 1);
    centerViewOnSquid(found);
    if (!isPaused() && !shift)
        selectSquid(found, 0, 1);
}

void setCursorMode(int mode)
{
    // Setting the current mode again neither refreshes the pointer shape nor drops the pending
    // selection; a real change does drop it.
    if (mode == cursorMode)
        return;
    cursorMode = mode;
    clearPendingSelection();
    switch (mode)
    {
    case CURSOR_NORMAL:
        setPointerShape(POINTER_NORMAL);
        break;
    case CURSOR_COPY_SQUID:
    case CURSOR_UNIT_ORDER:
    case CURSOR_OTHER3:
        setPointerShape(POINTER_TARGET);
        break;
    case CURSOR_OTHER4:
        setPointerShape(POINTER_ARROW_BUSY);
        break;
    case CURSOR_ORDER_ANCHORED:
        // The shape depends on the selected unit and the board point under the last pointer
        // position.
        setPointerShape(getOrderCursor(selectedSid, screenToBoardCoord(pointerLastX, pointerLastY), 0));
        break;
    // CURSOR_ISLAND_MOVE ends here and keeps the pointer shape of the mode before.
    default:
        break;
    }
}

int getCursorMode()
{
    return cursorMode;
}

void sendEventToSquidGumps(int sid, int x, int y)
{
    const InputEvent event{cmdContentsChanged, x, y};
    forEachContained(sid, [&](Squid& form) {
        // The type check above is what makes the cast to GumpForm valid.
        if (form.typeNum == gumpFormType)
            sendEventToGump(static_cast<GumpForm&>(form).handle, event, x, y);
    });
}
