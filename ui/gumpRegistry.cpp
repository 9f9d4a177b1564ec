/// @file The gump registries: idling, the mouse-over list, the dialog stack, the input
/// capture, the full-screen gump, the pointer rectangle and the links to squids.
#include "ui/Gump.h"
#include "ui/gumpState.h"

#include "core/mxassert.h"
#include "core/trace.h"
#include "ui/cursor.h"
#include "world/RiftTypeNumbers.h"
#include "world/forms.h"
#include "world/squidTable.h"

#include <algorithm>

using namespace gumpstate;

namespace
{

// The dialog in front. Showing a dialog that is already listed makes it the top one without moving
// it in the list, so this need not be the last entry.
Gump* topDialogGump = nullptr;

} // namespace

bool gumpstate::removeDialog(Gump* g)
{
    const auto it = std::find(dialogs.begin(), dialogs.end(), g);
    const bool found = it != dialogs.end();
    if (found)
        dialogs.erase(it);
    // With A, B and C listed, removing C makes B the top. Removing a gump that is neither listed
    // nor on top changes nothing.
    if (found || topDialogGump == g)
        topDialogGump = dialogs.empty() ? nullptr : dialogs.back();
    return found;
}

void Gump::setIdling(bool on)
{
    // Without this test a second call with true would take another slot for the same gump.
    if (on == ((flags & GF_IDLING) != 0))
        return;
    if (!on)
    {
        forget(idling, this);
        flags &= ~GF_IDLING;
        return;
    }
    Gump** slot = std::find(std::begin(idling), std::end(idling), nullptr);
    // With no slot left the flag stays clear, so the flag is set only for gumps that really hold a
    // slot.
    if (!MX_ASSERT_TEXT(slot != std::end(idling), "i<MAX_IDLING_GUMPS"))
        return;
    *slot = this;
    flags |= GF_IDLING;
}

void Gump::setMouseOver(bool on)
{
    if (!on)
    {
        forget(mouseOver, this);
        flags &= ~GF_MOUSE_OVER;
        return;
    }
    int found = -1, free = -1;
    // The scan covers the whole table, since a gump already listed may sit behind a free slot and
    // must not be entered twice.
    for (int i = 0; i < MAX_MOUSE_OVER_GUMPS; ++i)
    {
        if (mouseOver[i] == this)
            found = i;
        else if (!mouseOver[i])
            free = i; // the highest free slot
    }
    if (!MX_ASSERT_TEXT(found == -1 && free != -1, "found==-1 && free!=-1"))
        return;
    mouseOver[free] = this;
    flags |= GF_MOUSE_OVER;
}

void Gump::setDialog(bool on)
{
    if (on)
    {
        const bool held = std::find(dialogs.begin(), dialogs.end(), this) != dialogs.end();
        // Only a new dialog needs room; one that is already listed can be brought to the top even
        // when the list is full.
        if (!held && int(dialogs.size()) >= MAX_DIALOG_GUMPS)
        {
            trace(19, "Dialog gump list overflow.\n");
            return;
        }
        if (!held)
            dialogs.push_back(this);
        topDialogGump = this;
        // Only a newly listed dialog is moved in depth, in front of the one listed just before it.
        if (!held && dialogs.size() > 1)
        {
            const Gump* front = frontmostGumpIn(dialogs[dialogs.size() - 2]);
            // The amount is the difference between the wanted depth and the present one. With the
            // front at 40, a step of 10 and this gump at 100, it is -70, which leads to 30.
            if (MX_ASSERT_TEXT(front, "g"))
                addDepth(front->depth - GUMP_DEPTH_STEP - depth);
        }
    }
    else
        removeDialog(this);
    clearCursorSid();
}

void Gump::setFullScreen(bool on)
{
    fullScreenGump = (on && !fullScreenGump) ? this : nullptr;
}

void Gump::captureEvents()
{
    // The first gump to capture keeps the input; a later call by another has no effect.
    if (!capture)
        capture = this;
}

void Gump::closeWhenPointerLeaves(float x0, float y0, float x1, float y1)
{
    pointerRect[0] = x0;
    pointerRect[1] = y0;
    pointerRect[2] = x1;
    pointerRect[3] = y1;
    flags |= GF_TRACK_POINTER | GF_CLOSE_ON_LEAVE;
}

void Gump::setScrollOffset(float dx, float dy)
{
    scrollOffsetX = dx;
    scrollOffsetY = dy;
    flags |= GF_SCROLLED;
}

// Ties the gump to a squid through a form, a squid of its own that is inserted into the target and
// carries this gump's id as its handle. Zero is ignored and a free or unknown squid is only
// traced, both leaving an earlier link as it was.
void Gump::attachToSid(int sid)
{
    if (sid == 0)
        return;
    if (sid < 0 || sid >= numSquids || getSquid(sid)->isFree())
    {
        trace(19, "A gump cannot be attached to squid %d: there is none.\n", sid);
        return;
    }
    // One form per gump: a form left behind would close whatever gump takes the slot later.
    detachForm();
    // This must follow detachForm, which compares the old form's parent with the previous number.
    parentSid = sid;
    Squid* made = createSquid(gumpFormType, allocCLIENT);
    // If no form can be made, the gump keeps parentSid but gets no GF_FORM flag, so detachForm has
    // nothing to remove later.
    GumpForm* form = made ? getGumpForm(made->getSid()) : nullptr;
    if (!form)
        return;
    form->handle = id;
    form->insertInto(sid, 0);
    formSid = form->getSid();
    flags |= GF_FORM;
}

void Gump::anchorToSid(int sid)
{
    attachToSid(sid);
    // From here on screenPos works from the squid's position.
    flags |= GF_ANCHORED;
}

void Gump::detachForm()
{
    if (!(flags & GF_FORM))
        return;
    flags &= ~GF_FORM;
    // Only the form that still names this gump: its squid may have taken it along.
    GumpForm* form = getGumpForm(formSid);
    // The slot in formSid may be free or hold another form by now. The handle and the parent must
    // both match before anything is destroyed.
    if (form && !form->isFree() && form->handle == id && form->getParentSid() == parentSid)
    {
        // The handle is cleared first, so the form no longer names this gump while it is being
        // destroyed.
        form->handle = 0;
        form->destroySquid(0);
    }
    formSid = 0;
}

void idleGumps()
{
    // Slots are visited in table order and empty ones skipped. A gump that takes a later slot
    // during the walk is idled in the same pass.
    for (Gump* g : idling)
        if (g)
            g->idle();
}

bool noDialogOpen()
{
    return topDialogGump == nullptr;
}

Gump* topDialog()
{
    return topDialogGump;
}

Gump* captureGump()
{
    return capture;
}

bool captureGumpExists()
{
    return capture != nullptr;
}
