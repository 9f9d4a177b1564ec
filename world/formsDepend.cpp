/// @file Depend forms and the depend links between two squids.
#include "world/forms.h"

#include "core/mxassert.h"
#include "core/BaseProcess.h"
#include "core/state.h"
#include "core/trace.h"
#include "world/squidTable.h"

// Joins a watcher to a watched squid by two forms that name each other: the one inside the watcher
// sets watchedFid, the one inside the watched squid sets watcherFid. linkForms builds the pair,
// and forEachLink finds it again from the watched squid's contained list. When the watched squid
// goes, its form passes the event through the partner to the watcher.
void DependForm::onDestroy(int popFlags)
{
    // Either half going takes the other with it.
    if (watchedFid)
        getSquid(watchedFid)->destroySquid(popFlags);
    if (watcherFid)
        getSquid(watcherFid)->destroySquid(popFlags);
    FormSquid::onDestroy(popFlags);
}

void DependForm::onContainerDestroy(int containerSid)
{
    // Only the form inside the watched squid has watcherFid, so the loss of the watcher's own
    // container notifies nobody here.
    if (watcherFid)
    {
        Squid& partner = *getSquid(watcherFid);
        // A partner with a client sid is told on either side, one with a server sid only where
        // server is set.
        if (partner.isValid() && !partner.isFree() && (partner.isClientSid() || server))
            partner.getParent().onWatchedEvent(containerSid, getSid());
        MX_ASSERT_TEXT(watchedFid == 0, "watchedFid == 0");
    }
}

void DependForm::dump()
{
    dumpBaseLine();
    squidDumpLine("~1     Depend watcherFid=~y%04d~n watchedFid=~y%04d~n\n", watcherFid, watchedFid);
}

// Uses whichever partner field is set and answers 0 for a form that is not linked yet.
int DependForm::getPartnerParent() const
{
    int partner = watchedFid ? watchedFid : watcherFid;
    if (!partner)
        return 0;
    return getSquid(partner)->getParentSid();
}

namespace
{

/// Creates the two forms of a link between the squids; answers false when the forms
/// could not be had.
bool linkForms(int watchedSid, int watcherSid)
{
    // One client sid at either end makes both forms client forms; a link between two server sids
    // may be made only by the server.
    bool client = isClientSid(watchedSid) || isClientSid(watcherSid);
    if (!client && !MX_ASSERT_TEXT(server, "server"))
        return false;
    int flags = client ? allocCLIENT : allocSERVER;
    Squid* a = createSquid(dependFormType, flags);
    if (!a)
        return false;
    Squid* b = createSquid(dependFormType, flags);
    if (!b)
    {
        // Without its partner the first form would be half a link, so it goes again,
        // untransmitted.
        a->destroySquid(pfDONT_TRANSMIT);
        return false;
    }
    auto* formA = dynamic_cast<DependForm*>(a);
    auto* formB = dynamic_cast<DependForm*>(b);
    if (!MX_ASSERT(formA && formB))
        return false;
    // Both names are set before either form is attached, so code run by attach finds a complete
    // link. With watched 500, watcher 700 and forms A 900 and B 901, A gets watchedFid 901 and
    // goes into 700, while B gets watcherFid 900 and goes into 500.
    formA->watchedFid = static_cast<uint16_t>(formB->getSid());
    formB->watcherFid = static_cast<uint16_t>(formA->getSid());
    formA->attach(watcherSid, 0);
    formB->attach(watchedSid, 0);
    return true;
}

/// The depend forms in the watched squid whose partner sits in the watcher.
template <class F>
void forEachLink(int watchedSid, int watcherSid, F&& fn)
{
    Squid& watched = *getSquid(watchedSid);
    for (int c = watched.head; c != 0;)
    {
        Squid& s = *getSquid(c);
        // Taken before the callback, since removeDepend destroys the form it is handed. The
        // callback answers true to end the walk.
        int following = s.next;
        if (auto* d = dynamic_cast<DependForm*>(&s); d && d->watcherFid &&
                                                      getSquid(d->watcherFid)->getParentSid() == watcherSid)
            if (fn(*d))
                return;
        c = following;
    }
}

} // namespace

void addDepend(int watchedSid, int watcherSid)
{
    if (!MX_ASSERT(getSquid(watchedSid)->isValid() && getSquid(watcherSid)->isValid()))
        return;
    linkForms(watchedSid, watcherSid);
}

void addProcessDepend(int watchedSid, BaseProcess* process)
{
    if (!MX_ASSERT(process != nullptr) || !MX_ASSERT_TEXT(process->formSid != 0, "process->formSid"))
        return;
    addDepend(watchedSid, process->formSid);
}

// The watcher comes first here, the reverse of addDepend. Since addDepend does not look for an
// existing link, a pair can be linked more than once, and the callback answers false so that each
// such link is removed.
void removeDepend(int watcherSid, int watchedSid, int popFlags)
{
    Squid& watcher = *getSquid(watcherSid);
    Squid& watched = *getSquid(watchedSid);
    if (watched.isDead())
        return;
    if (!MX_ASSERT_TEXT(watcher.isValid(), "watcher.isValid()") ||
        !MX_ASSERT_TEXT(watched.isValid(), "watched.isValid()"))
        return;
    MX_ASSERT_TEXT(watcher.getType() != dependFormType, "watcher.getType() != dependFormType");
    MX_ASSERT_TEXT(!watched.isForm(), "!watched.isForm()");
    if (!MX_ASSERT_TEXT(watcherSid != watchedSid, "watcherSid != watchedSid"))
        return;
    forEachLink(watchedSid, watcherSid, [&](DependForm& d) {
        d.destroySquid(popFlags);
        return false;
    });
}

int hasDepend(int watchedSid, int watcherSid)
{
    int found = 0;
    forEachLink(watchedSid, watcherSid, [&](DependForm&) {
        found = 1;
        return true;
    });
    return found;
}

int hasProcessDepend(int watchedSid, BaseProcess* process)
{
    if (!MX_ASSERT(process != nullptr) || !MX_ASSERT_TEXT(process->formSid != 0, "process->formSid"))
        return 0;
    return hasDepend(watchedSid, process->formSid);
}
