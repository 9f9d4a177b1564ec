/// @file The squid base: destroy, pop completion, containment links, class changes and
/// the base behaviour of the virtual operations shared by forms and world squids.
#include "world/Squid.h"

#include "core/mxassert.h"
#include "core/InputEvent.h"
#include "core/selection.h"
#include "core/state.h"
#include "core/trace.h"
#include "world/MainSquid.h"
#include "world/squidTable.h"

// Runs the life cycle that squids share: entering a container or the world, leaving it, changing
// class and being destroyed. insertInto links a form into its container's list and ends in
// popDone, which decides whether the server transmits and then calls postPop. destroySquid marks
// the squid dead, runs onDestroy, destroys the contents, transmits, depops, runs postDestroy and
// releases the sid last. Containment is a doubly linked list of sids, and the list flags tell
// which links and steps are valid at a given moment.
void (*squidDumpSink)(const std::string& text) = nullptr;

namespace
{

/// The mark that the base version of the running hook chain sets.
bool chainMark = false;

} // namespace

// Saves the mark of an enclosing chain, because a hook may itself pop or destroy another squid.
// Without the restore in the destructor, the inner chain's mark would count for the outer one.
HookChainCheck::HookChainCheck(const char* text) : text_(text), saved_(chainMark)
{
    chainMark = false;
}

HookChainCheck::~HookChainCheck()
{
    MX_ASSERT_TEXT(chainMark, text_);
    chainMark = saved_;
}

void Squid::markChainComplete()
{
    chainMark = true;
}

bool Squid::isClientSid() const
{
    return ::isClientSid(getSid());
}

Squid& Squid::getParent() const
{
    return *getSquid(parentSid);
}

void Squid::destroySquid(int popFlags)
{
    if (!isValid() || isDead())
        return;
    if (isFree())
    {
        listFlags |= lfDEAD;
        return;
    }
    const int sid = getSid();
    if (server && ::isClientSid(sid))
        popFlags |= pfCLIENT_POP;
    // A client leaves the game server's squids to the server's destroy record; the
    // refusal comes before the dead mark so that the record still removes the squid.
    if (!server && !(popFlags & pfSERVER_POP) && !::isClientSid(sid))
        return;

    // Set before any hook runs, so a destroy of the same squid from inside a hook returns at once.
    // It also makes removeFromParent leave this squid's list alone while the loop below walks it.
    listFlags |= lfDEAD;
    trace(39, "destroying %s %d\n", getTypeName(), sid);
    {
        HookChainCheck check("baseDestroy == curDestroy");
        onDestroy(popFlags);
    }

    for (int c = head; c != 0;)
    {
        Squid& s = *getSquid(c);
        // Read before the child goes, because a released entry's link can serve the free list.
        int following = s.next;
        if (!MX_ASSERT_TEXT(!s.isFree(), "!s.isFree()"))
            break;
        MX_ASSERT_TEXT(s.isContained() || s.isForm(), "s.isContained() || s.isForm()");
        s.onContainerDestroy(sid);
        // Looked up again because the hook may have freed the child or rebuilt it as another
        // class.
        Squid& after = *getSquid(c);
        // Contents go with pfDONT_TRANSMIT, so the server sends one record for the container and
        // none for each child.
        if (!after.isFree())
            after.destroySquid(popFlags | pfDONT_TRANSMIT);
        c = following;
    }

    // A hook or a child's destruction may already have released this squid; going on would release
    // the sid twice.
    if (isFree())
        return;
    if (!(popFlags & (pfCLIENT_POP | pfDONT_TRANSMIT)) && server && !::isClientSid(sid))
        transmit(-1, -2, 0, popFlags | pfSERVER_POP);
    if (getSelectedSid() == sid)
        deselect();
    MX_ASSERT(isValid());
    if (!isVoid())
        depop(0);
    {
        HookChainCheck check("curPostDestroy == basePostDestroy");
        // The squid may have changed class in its hooks: call through the entry.
        getSquid(sid)->postDestroy(popFlags);
    }
    releaseSid(sid);
}

void Squid::onDestroy(int popFlags)
{
    markChainComplete();
}

void Squid::postDestroy(int popFlags)
{
    markChainComplete();
}

void Squid::postPop(int popFlags)
{
    markChainComplete();
}

void Squid::onCreate()
{
}

void Squid::onTake()
{
}

int Squid::getStatus() const
{
    // The answer is never 0, which lets popDone recognise a first pop by pfSTATUS_MASK. A squid
    // both abstract and astral gives 2 + 4 = 6.
    if (!(stateFlags & (sfABSTRACT | sfASTRAL)))
        return pfCREATE;
    return (stateFlags & sfABSTRACT ? pfSTATUS_ABSTRACT : 0) | (stateFlags & sfASTRAL ? pfSTATUS_ASTRAL : 0);
}

void Squid::depop(int popFlags)
{
    MX_ASSERT(isForm());
    if (!MX_ASSERT(isValid()) || !MX_ASSERT(!isVoid()))
        return;
    listFlags |= lfVOID;
    // A freed parent no longer has a list to unlink from.
    if (isContained() && !getParent().isFree())
        removeFromParent();
}

void Squid::pop(int popFlags)
{
    popDone(popFlags);
}

void Squid::putInto(int intoSid, int popFlags)
{
    insertInto(intoSid, popFlags);
}

int Squid::isSaved()
{
    // Asking a class without its own answer is reported and then counts as not saved.
    MX_ASSERT_TEXT(false, "0");
    return 0;
}

const char* Squid::getDescription()
{
    return getRiftType()->getDescription();
}

int Squid::doMenuCommand(const InputEvent& event)
{
    // Only the low 26 bits are compared with the commands; higher bits of the code are ignored.
    int command = event.code & 0x03FFFFFF;
    if (command == cmdDestroyPiece)
    {
        destroySquid(0);
        return 1;
    }
    if (command == cmdDumpSquid)
    {
        dump();
        return 1;
    }
    return 0;
}

void Squid::popDone(int popFlags)
{
    if (!MX_ASSERT(isValid()))
        return;
    MX_ASSERT(isVoid());
    listFlags &= static_cast<uint8_t>(~lfVOID);
    MX_ASSERT_TEXT(!(listFlags & xmitJustCreatedFlag), "!xmitJustCreatedFlag");
    const int sid = getSid();
    if (server)
    {
        // On the server a client sid makes this a client pop, which is not transmitted. A server
        // squid popped with pfCREATE goes on with 0x1 | 0x8 = 0x9 and is transmitted.
        if (::isClientSid(sid))
        {
            MX_ASSERT_TEXT(!(popFlags & pfSERVER_POP), "!(popFlags & pfSERVER_POP)");
            popFlags |= pfCLIENT_POP;
        }
        else if (!(popFlags & pfCLIENT_POP))
        {
            popFlags |= pfSERVER_POP;
        }
        if (!(popFlags & (pfCLIENT_POP | pfDONT_TRANSMIT)))
        {
            // The flag exists only during the transmit call, and only for a first pop; the assert
            // above relies on it being cleared again.
            if (popFlags & pfSTATUS_MASK)
                listFlags |= xmitJustCreatedFlag;
            transmit(-1, 0, 0, popFlags);
            listFlags &= static_cast<uint8_t>(~xmitJustCreatedFlag);
        }
    }
    else if (!(popFlags & pfSERVER_POP))
    {
        popFlags |= pfCLIENT_POP;
    }
    HookChainCheck check("curPostPop == basePostPop");
    // Runs after the transmission, so changes made by the hook are not in the record just sent.
    postPop(popFlags);
}

void Squid::insertInto(int intoSid, int popFlags)
{
    if (!MX_ASSERT_TEXT(intoSid != 0, "intoSid"))
        return;
    Squid& into = *getSquid(intoSid);
    const int sid = getSid();
    if (!MX_ASSERT(into.isValid()) || !MX_ASSERT(intoSid != sid))
        return;
    MX_ASSERT_TEXT(!(getGenus() & (gEMPLACEMENT | gVORTEX | gFACTORY)),
                   "!(getGenus() & (gEMPLACEMENT|gVORTEX |gFACTORY))");
    // A form that moves leaves its old list first, so that no list ever shares a link.
    if (isContained())
        Squid::depop(0);
    setParentSid(intoSid);
    // Inserting 12 into a list headed by 7 sets 7's previous to 12, 12's next to 7 and the head to
    // 12. The old head must be linked before it is overwritten.
    if (into.head)
        getSquid(into.head)->setPrevSid(sid);
    next = into.head;
    into.head = static_cast<uint16_t>(sid);
    setPrevSid(0);
    // Set before popDone, so that the transmission and postPop already see the form in its
    // container.
    listFlags |= lfCONTAINED;
    popDone(popFlags | pfCONTAINED_POP);
    MX_ASSERT_TEXT(getType() != contentFormType, "getType()!=contentFormType");
    MX_ASSERT(isForm());
}

void Squid::removeFromParent()
{
    if (!MX_ASSERT_TEXT(isContained(), "containedFlag") || !MX_ASSERT_TEXT(parentSid != 0, "parentSid"))
        return;
    const int sid = getSid();
    Squid& p = getParent();
    if (!MX_ASSERT_TEXT(!p.isFree(), "!p.isFree()"))
    {
        // The list went with its parent.
        listFlags &= static_cast<uint8_t>(~lfCONTAINED);
        next = 0;
        setPrevSid(0);
        return;
    }
    // A dying parent is still walking its list in destroySquid, so the links and the contained
    // flag stay as they are.
    if (p.isDead())
        return;
    // Taking 7 out of 12, 7, 3 makes 3 follow 12 and 12 precede 3. A previous sid of 0 means the
    // squid is first, so the parent's head moves instead.
    if (prevSid)
    {
        getSquid(prevSid)->next = next;
    }
    else
    {
        MX_ASSERT_TEXT(p.head == sid, "prev == 0");
        if (p.head == sid)
            p.head = next;
    }
    if (next)
        getSquid(next)->setPrevSid(prevSid);
    next = 0;
    setPrevSid(0);
    // parentSid keeps its old value and means something only while this flag is set.
    listFlags &= static_cast<uint8_t>(~lfCONTAINED);
    // The parent is told after the unlinking, so its list no longer holds the squid. Other kinds
    // of forms leave without notice.
    if (!isForm() || getType() == contentFormType)
        p.onContentsChanged(sid, 2);
}

Squid* Squid::changeType(int newType)
{
    if (!MX_ASSERT(0 < newType && newType < numTypes))
        return this;
    MX_ASSERT(isVoid());
    const RiftType* from = ::getType(typeNum);
    RiftType* to = ::getType(newType);
    MX_ASSERT_TEXT(from->footX == to->footX, "::getType(typeNum)->footX == ::getType(newType)->footX");
    MX_ASSERT_TEXT(from->footY == to->footY, "::getType(typeNum)->footY == ::getType(newType)->footY");
    const int sid = getSid();
    if (!MX_ASSERT(sid != 0))
        return this;
    typeNum = static_cast<uint8_t>(newType);
    void* slot = squidEntryStorage(sid);
    // From here on this object may have ended; only the answer is used.
    Squid* rebuilt = to->factory ? to->factory(slot, newType, sid) : buildSquidClass<MainSquid>(slot, newType, sid);
    // A factory that yields nothing is reported, and the entry gets a plain MainSquid so that it
    // still holds an object.
    if (!MX_ASSERT(rebuilt != nullptr))
        rebuilt = buildSquidClass<MainSquid>(slot, newType, sid);
    return rebuilt;
}

void Squid::dumpBaseLine()
{
    const int sid = getSid();
    squidDumpLine("~1~y%04d~n Base type=%d%s%-0.20s%s %s%s%s%s%s%s\n", sid, typeNum, "~w", getTypeName(), "~n",
          next ? formatString("next=~y%04d~n ", next) : std::string(),
          head ? formatString("head=~y%04d~n ", head) : std::string(), isFree() ? "~rFREE~n " : "",
          isDead() ? "~rDEAD~n " : "", isVoid() ? "~rVOID~n " : "", isContained() ? "CONTAINED " : "");
}

void Squid::dump()
{
    dumpBaseLine();
}
