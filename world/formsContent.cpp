/// @file Content forms: counted items of a type held in slot order per kind.
#include "world/forms.h"

#include "core/clock.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "pieces/money.h"
#include "ui/cursor.h"
#include "units/priest.h"
#include "core/trace.h"
#include "world/squidTable.h"

namespace
{

// Keeps counted items in a parent's contained list, with slots rising within each kind and gaps
// filled by the next insertion. putInto does the linking. handleMessage takes a form out and sends
// it through putInto again, so it can come back at another slot. The timer counts the game clock
// in whole tenths, so start(5) at 12.37 gives deadline 128.
int32_t nowTenths()
{
    return static_cast<int32_t>(now() * 10.0);
}

} // namespace

void TenthsTimer::start(int delay)
{
    deadline = nowTenths() + delay;
}

bool TenthsTimer::expired() const
{
    return nowTenths() >= deadline;
}

void ContentForm::onDestroy(int popFlags)
{
    clearCursorIfSid(getSid());
    FormSquid::onDestroy(popFlags);
}

void ContentForm::putInto(int intoSid, int popFlags)
{
    Squid& into = *getSquid(intoSid);
    if (!into.isValid() || into.isFree() || into.isDead() || isFree() || isDead())
        return;
    const int sid = getSid();
    if (!MX_ASSERT(intoSid != sid))
        return;
    // Leave the old list before walking the new one. When both belong to the same parent, the
    // form's own slot then counts as free.
    if (isContained())
        Squid::depop(0);

    int counter = 0;
    int before = 0; // the squid this form goes in front of
    int last = 0;
    for (int c = into.head; c != 0; c = getSquid(c)->next)
    {
        last = c;
        ContentForm* other = getContentForm(c);
        if (!other || !sameKind(*other))
            continue;
        // Counter is the slot expected next for this kind, so a larger slot marks a gap: with
        // slots 0, 1, 3 the walk stops at 3 and the form takes slot 2 in front of it.
        if (other->slot > counter)
        {
            before = c;
            break;
        }
        ++counter;
    }

    if (before)
    {
        Squid& b = *getSquid(before);
        int prev = b.prevSid;
        next = static_cast<uint16_t>(before);
        setPrevSid(prev);
        b.setPrevSid(sid);
        if (prev)
            getSquid(prev)->next = static_cast<uint16_t>(sid);
        else
            into.head = static_cast<uint16_t>(sid);
    }
    else
    {
        next = 0;
        setPrevSid(last);
        if (last)
            getSquid(last)->next = static_cast<uint16_t>(sid);
        else
            into.head = static_cast<uint16_t>(sid);
    }
    slot = static_cast<uint8_t>(counter);
    setParentSid(intoSid);
    listFlags |= lfCONTAINED;
    popDone(popFlags | pfCONTAINED_POP);
    into.onContentsChanged(sid, 1);

    // The parent is tested again after the callbacks above, so a capture counts only while the
    // form still sits in this carrier.
    if ((::getType(contentType < numTypes ? contentType : 0)->genus & gPRIEST) && (into.getGenus() & gCARRIER) &&
        inBattleMode && isContained() && parentSid == intoSid)
        priestCaptured(intoSid, q & 0x7F);
}

float ContentForm::handleMessage(int kind, int count, float value)
{
    if (count < 1)
        return value;
    // Read before the form leaves its list, because putInto needs the parent afterwards.
    const int parent = parentSid;
    if (!isVoid())
        Squid::depop(0);
    contentFlags &= static_cast<uint16_t>(~CFF_UNAVAILABLE);
    putInto(parent, pfCLIENT_POP);
    return 0.0f;
}

int ContentForm::isSaved()
{
    MX_ASSERT_TEXT(!(contentFlags & CFF_WORLD), "!(getListFlags() & CFF_WORLD)");
    // The mask 0x34 covers CFF_WHOLE, CFF_PRODUCT and CFF_TECHNOLOGY, so a form with only
    // CFF_CARGO answers 0.
    return (contentFlags & CFF_SAVED_MASK) ? 1 : 0;
}

void ContentForm::dump()
{
    dumpBaseLine();
    const char* name = contentType < numTypes ? ::getType(contentType)->name.c_str() : "?";
    squidDumpLine("~1     %sContentType=%d/~y%-0.20s~n q=%d flags=%x\n",
          prevSid ? formatString("prev=~y%04d~n ", prevSid) : std::string(), contentType, name, q, contentFlags);
}

int ContentForm::isAffordable() const
{
    return canAfford(getTypeCost(contentType < numTypes ? contentType : 0));
}
