/// @file Walks of one squid's contained list and the lookups of children, contents and
/// attached processes.
#include "world/SquidFinder.h"

#include "core/BaseProcess.h"
#include "core/mxassert.h"
#include "core/Kernel.h"
#include "core/state.h"
#include "core/trace.h"
#include "world/forms.h"
#include "world/squidTable.h"

namespace
{

// A half-open range: endProcessTypes itself is not a process type.
bool isProcessType(int typeNum)
{
    return firstProcessType <= typeNum && typeNum < endProcessTypes;
}

/// Process forms gathered before any is killed: a kill changes the list being walked.
constexpr int MAX_ATTACHED_PROCESSES = 256;

} // namespace

int ContainedFinder::firstContent(int sid)
{
    // A sid out of range leaves an empty walk, so the step below answers 0 and clears current.
    next_ = sid > 0 && sid < numSquids ? getSquid(sid)->head : 0;
    return nextContent();
}

// Shares next_ with the form walk; only the type test differs, so a call to the other kind of step
// carries on from the same place in the list.
int ContainedFinder::nextContent()
{
    return step(false);
}

int ContainedFinder::firstForm(int sid)
{
    next_ = sid > 0 && sid < numSquids ? getSquid(sid)->head : 0;
    return nextForm();
}

int ContainedFinder::nextForm()
{
    return step(true);
}

// Both walks end up here. The type test comes before filter, so an override sees only squids of
// the wanted kind.
int ContainedFinder::step(bool forms)
{
    while (next_ != 0)
    {
        const int sid = next_;
        Squid& s = *getSquid(sid);
        // Read before filter and before the squid is handed out, since either may lead to it
        // leaving the list.
        next_ = s.next;
        const bool kind = forms ? s.typeNum < firstObjectType : s.typeNum == contentFormType;
        if (kind && filter(s))
        {
            current = sid;
            return 1;
        }
    }
    // next_ is 0 by now, so further calls keep answering 0.
    current = 0;
    return 0;
}

bool ContainedFinder::isDepend() const
{
    return current != 0 && getSquid(current)->typeNum == dependFormType;
}

bool ContainedFinder::isProcess() const
{
    return current != 0 && isProcessType(getSquid(current)->typeNum);
}

DependForm* ContainedFinder::getDependForm() const
{
    // An ended walk (current 0) is not reported, only a current squid of another kind.
    MX_ASSERT_TEXT(isDepend() || current == 0, "isDepend() || sid == 0");
    // The :: is needed: without it the name finds this member, which takes no argument.
    return ::getDependForm(current);
}

ProcessForm* ContainedFinder::getProcessForm() const
{
    MX_ASSERT_TEXT(isProcess() || current == 0, "isProcess() || sid == 0");
    return ::getProcessForm(current);
}

// Meant for firstForm and nextForm. The content walk has already narrowed the list to content
// forms, which this test then turns down.
int DependFinder::filter(Squid& squid)
{
    return squid.typeNum == dependFormType ? 1 : 0;
}

namespace
{

/// The n-th squid of sid's list that matches, or with destroy its end (answer 0).
template <class Match>
int findNth(int sid, int n, bool destroy, Match match)
{
    if (sid <= 0 || sid >= numSquids)
        return 0;
    // Bounds the walk by the table size, so a list that loops back on itself still ends.
    int guard = numSquids;
    for (int c = getSquid(sid)->head; c != 0 && guard-- > 0; c = getSquid(c)->next)
    {
        Squid& s = *getSquid(c);
        // n drops only on a match, because || stops early otherwise. With n = 1 the first match is
        // passed over and the second is taken; a negative n acts like 0.
        if (!match(s) || n-- > 0)
            continue;
        if (!destroy)
            return c;
        // Elsewhere the squid stays. The answer is 0 either way, so a caller cannot tell from it
        // whether anything was found or destroyed. Returning at once also keeps the loop from
        // reading a link of the destroyed squid.
        if (server || s.isClientSid())
            s.destroySquid(0);
        return 0;
    }
    return 0;
}

} // namespace

int findContentOfType(int sid, int contentType, int n, bool destroy)
{
    return findNth(sid, n, destroy, [contentType](Squid& s) {
        // The type is checked first, so only content forms are looked up as such.
        ContentForm* form = s.typeNum == contentFormType ? ::getContentForm(s.getSid()) : nullptr;
        return form && form->contentType == contentType;
    });
}

int findChildOfType(int sid, int typeNum, int n, bool destroy)
{
    // Dead squids do not use up a count of n either.
    return findNth(sid, n, destroy, [typeNum](Squid& s) { return s.typeNum == typeNum && !s.isDead(); });
}

// Works in two passes: gather the matching form sids, then kill, checking each form again just
// before its turn.
void killAttachedProcesses(int sid, int processType)
{
    if (sid <= 0 || sid >= numSquids)
        return;
    int forms[MAX_ATTACHED_PROCESSES];
    int count = 0;
    ContainedFinder walk;
    for (int found = walk.firstForm(sid); found; found = walk.nextForm())
    {
        const int type = getSquid(walk.current)->typeNum;
        if (!isProcessType(type) || (processType != 0 && type != processType))
            continue;
        // With a full list the gathering stops, and the forms already gathered are still handled.
        if (!MX_ASSERT_TEXT(count < MAX_ATTACHED_PROCESSES, "attached processes fit the list"))
            break;
        forms[count++] = walk.current;
    }
    for (int k = 0; k < count; ++k)
    {
        ProcessForm* form = ::getProcessForm(forms[k]);
        // An earlier kill may have taken this form with it.
        if (!form || form->isFree() || form->isDead() || form->getParentSid() != sid)
            continue;
        // A form without a process is passed over.
        if (BaseProcess* process = form->getProcess())
            process->kill(pfDONT_TRANSMIT);
    }
}
