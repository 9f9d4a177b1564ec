/// @file The squid table, its sid ranges and free lists.
#include "world/squidTable.h"

#include "pieces/Mana.h"
#include "pieces/deck.h"
#include "units/Dude.h"
#include "core/state.h"
#include "world/islandTileSids.h"
#include "core/trace.h"
#include "ui/ui.h"
#include "world/MainSquid.h"
#include "world/forms.h"

#include <cstdint>
#include <cstring>
#include <memory>

int numSquids = 0;
int32_t predictableCount = 0;
int32_t disallowSquidAllocation = 0;

namespace
{

/// The client sid handed out last and its type, named in assertion reports.
int lastRobust = 0;
int lastRobustType = 0;

struct alignas(SQUID_ENTRY_ALIGN) SquidEntry
{
    unsigned char bytes[SQUID_ENTRY_SIZE];
};

std::unique_ptr<SquidEntry[]> entries;

/// The object that answers for sid 0 before the table exists.
SquidEntry spareEntry;
bool spareBuilt = false;

/// Head links (the sid of the first free entry) and tails of the two free lists.
int clientHead = 0;
int clientTail = 0;
int serverHead = 0;
int serverTail = 0;

/// Bridges destroyed at most to refill an exhausted list.
constexpr int MAX_BRIDGES_KILLED = 50;

Squid& entryObject(int sid)
{
    return *std::launder(reinterpret_cast<Squid*>(entries[sid].bytes));
}

/// Makes the entry a fresh plain world squid with every common field zero.
void resetEntry(int sid)
{
    Squid* s = buildSquidClass<MainSquid>(entries[sid].bytes, 0, sid);
    static_cast<SquidCommon&>(*s) = SquidCommon();
}

void linkRange(int first, int last)
{
    for (int sid = first; sid <= last && sid < numSquids; ++sid)
        entryObject(sid).next = static_cast<uint16_t>(sid + 1 <= last && sid + 1 < numSquids ? sid + 1 : 0);
}

/// Destroys up to 50 bridge squids to free sids (game server authority only).
void killBridges()
{
    int sid = 2;
    while (sid < numSquids && entryObject(sid).isFree())
        ++sid;
    int killed = 0;
    for (; sid < numSquids && killed < MAX_BRIDGES_KILLED; ++sid)
    {
        Squid& s = entryObject(sid);
        if (!s.isFree() && !s.isDead() && s.typeNum == bridgeType)
        {
            s.destroySquid(0);
            ++killed;
        }
    }
    trace(19, "%d bridges destroyed to free sids\n", killed);
    showTell("BridgesKilled");
}

void reportExhausted(bool clientList)
{
    if (clientList)
    {
        dumpSquids();
        setAssertExtraInfo("alCLIENT: Send in \\Cirrovex\\squids.txt with this bug!!");
        MX_ASSERT_TEXT(false, "0");
    }
    if (boss)
    {
        killBridges();
    }
    else
    {
        dumpSquids();
        setAssertExtraInfo("!Server: Send in \\Cirrovex\\squids.txt with this bug!");
        MX_ASSERT_TEXT(false, "0");
    }
}

int allocPredictable()
{
    Squid& head = entryObject(FIRST_PREDICTABLE_SID);
    MX_ASSERT_TEXT(head.isFree(), "predictableHead->isFree()");
    const int sid = FIRST_PREDICTABLE_SID + predictableCount;
    // Past the table's end there is nothing to hand out.
    if (!MX_ASSERT_TEXT(sid < numSquids, "sid < numSquids"))
        return 0;
    Squid& me = entryObject(sid);
    if (!MX_ASSERT_TEXT(me.isFree(), "me->isFree()"))
        return 0;
    if (server)
    {
        const int expected = sid + 1 < numSquids ? sid + 1 : 0;
        MX_ASSERT_TEXT(me.next == expected, "me->getNext() == sid+1");
        if (me.next)
        {
            Squid& checkMe = entryObject(me.next);
            MX_ASSERT_TEXT(checkMe.isFree(), "checkMe->isFree()");
        }
        head.next = me.next;
    }
    resetEntry(sid);
    ++predictableCount;
    entryObject(sid).listFlags = lfVOID;
    return sid;
}

} // namespace

void* squidEntryStorage(int sid)
{
    if (!MX_ASSERT(entries && sid >= 0 && sid < numSquids))
        return nullptr;
    return entries[sid].bytes;
}

Squid* getSquid(int sid)
{
    if (entries && sid >= 0 && sid < numSquids)
        return &entryObject(sid);
    MX_ASSERT_TEXT(sid == 0, "sid < numSquids");
    if (entries)
        return &entryObject(0);
    if (!spareBuilt)
    {
        ::new (spareEntry.bytes) MainSquid();
        spareBuilt = true;
    }
    return std::launder(reinterpret_cast<Squid*>(spareEntry.bytes));
}

MainSquid* getMainSquid(int sid)
{
    if (!entries || sid <= 0 || sid >= numSquids)
        return nullptr;
    return entryObject(sid).asMainSquid();
}

int Squid::getSid() const
{
    if (!entries)
        return 0;
    auto self = reinterpret_cast<uintptr_t>(this);
    auto base = reinterpret_cast<uintptr_t>(entries.get());
    if (self < base)
        return 0;
    uintptr_t index = (self - base) / SQUID_ENTRY_SIZE;
    return index < static_cast<uintptr_t>(numSquids) ? static_cast<int>(index) : 0;
}

bool Squid::isValid() const
{
    return getSid() != 0;
}

void initSquidTable(int capacity)
{
    // The sid ranges are fixed: a smaller table could not hold them.
    if (capacity > 0 && !MX_ASSERT_TEXT(capacity > FIRST_PREDICTABLE_SID + 1, "capacity > FIRST_PREDICTABLE_SID + 1"))
        capacity = NUM_SQUIDS;
    if (capacity > 0)
    {
        if (entries)
            for (int sid = 0; sid < numSquids; ++sid)
                entryObject(sid).~Squid();
        entries = std::make_unique<SquidEntry[]>(static_cast<size_t>(capacity));
        numSquids = capacity;
        for (int sid = 0; sid < numSquids; ++sid)
            ::new (entries[sid].bytes) MainSquid();
    }
    if (!MX_ASSERT(entries))
        return;
    lastRobust = lastRobustType = 0;
    for (int sid = 0; sid < numSquids; ++sid)
    {
        resetEntry(sid);
        if (sid >= 2)
            entryObject(sid).listFlags = lfFREE;
    }
    linkRange(FIRST_CLIENT_SID, LAST_CLIENT_SID);
    linkRange(FIRST_SERVER_SID, LAST_SERVER_SID);
    linkRange(FIRST_PREDICTABLE_SID, numSquids - 1);
    clientHead = FIRST_CLIENT_SID;
    clientTail = LAST_CLIENT_SID;
    serverHead = FIRST_SERVER_SID;
    serverTail = LAST_SERVER_SID;
    if (serverTail < numSquids)
        MX_ASSERT_TEXT(entryObject(serverTail).next == 0, "serverFreeTail->getNext() == 0");
    predictableCount = 1;
    // Every squid went without its destroy hooks: the sid lists those hooks keep start
    // empty with the table.
    clearManaProducers();
    clearFactorySids();
    clearDudeList();
}

void initSquids(int capacity)
{
    // The form classes belong to the table; their factories are in place before the
    // first squid is created.
    registerFormFactories();
    initSquidTable(capacity);
    clearReleasedSidHistory();
}

int allocSid(int allocFlags)
{
    if (!MX_ASSERT_TEXT(disallowSquidAllocation == 0, "disallowSquidAllocation == 0"))
        return 0;
    if (!MX_ASSERT(entries))
        return 0;
    if (allocFlags & allocPREDICTABLE)
        return allocPredictable();

    const bool clientList = allocFlags & allocCLIENT;
    // A client keeps no server list of its own: serving one would hand out entries that
    // hold the game server's squids.
    if (!clientList && !MX_ASSERT_TEXT(server, "server"))
        return 0;
    int* head = clientList ? &clientHead : &serverHead;
    int* tail = clientList ? &clientTail : &serverTail;
    if (*head == *tail)
    {
        reportExhausted(clientList);
        if (!clientList && !MX_ASSERT_TEXT(server, "server"))
            return 0;
        if (*head == *tail)
            return 0;
    }
    const int sid = *head;
    Squid& p = entryObject(sid);
    if (!MX_ASSERT_TEXT(p.isFree(), "p->isFree()") || !MX_ASSERT_TEXT(sid != *tail, "p != *freeTail"))
        return 0;
    *head = p.next;
    resetEntry(sid);
    entryObject(sid).listFlags = lfVOID;
    return sid;
}

void releaseSid(int sid)
{
    if (!MX_ASSERT(entries && sid > 0 && sid < numSquids))
        return;
    Squid& p = entryObject(sid);
    MX_ASSERT_TEXT(p.isVoid(), "p->isVoid()");
    // A second release would link the entry into its list twice.
    if (!MX_ASSERT_TEXT(!p.isFree(), "!p->isFree()"))
        return;
    const uint8_t keptType = p.typeNum;
    recordReleasedSid(sid, keptType);
    // The object stays until the entry is handed out again: a destroy that releases
    // its own sid may still be running on it.
    static_cast<SquidCommon&>(p) = SquidCommon();
    p.typeNum = keptType;
    if (!server && sid >= FIRST_SERVER_SID)
    {
        p.listFlags = lfFREE;
        return;
    }
    int* tail = nullptr;
    if (isClientSid(sid))
        tail = &clientTail;
    else if (isServerSid(sid))
        tail = &serverTail;
    if (tail)
    {
        entryObject(*tail).next = static_cast<uint16_t>(sid);
        p.next = 0;
        *tail = sid;
    }
    p.listFlags = lfFREE | lfDEAD;
}

int lastRobustSid(int* typeNum)
{
    if (typeNum)
        *typeNum = lastRobustType;
    return lastRobust;
}

Squid* createSquid(int typeNum, int allocFlags)
{
    if (!MX_ASSERT(0 < typeNum && typeNum < numTypes))
        return nullptr;
    const int sid = allocSid(allocFlags);
    if (!sid)
        return nullptr;
    if (allocFlags & allocPREDICTABLE)
        MX_ASSERT_TEXT(sid >= FIRST_PREDICTABLE_SID, "sid >= FIRST_PREDICTABLE_SID");
    else
        MX_ASSERT_TEXT(sid < FIRST_PREDICTABLE_SID, "sid < FIRST_PREDICTABLE_SID");
    RiftType* type = getType(typeNum);
    void* slot = entries[sid].bytes;
    Squid* s = type->factory ? type->factory(slot, typeNum, sid) : buildSquidClass<MainSquid>(slot, typeNum, sid);
    if (!MX_ASSERT(s != nullptr))
        s = buildSquidClass<MainSquid>(slot, typeNum, sid);
    s->typeNum = static_cast<uint8_t>(typeNum);
    if (isSidRobust(sid))
    {
        lastRobust = sid;
        lastRobustType = typeNum;
    }
    s->onCreate();
    return s;
}

Squid* takeServerSid(int typeNum, int sid)
{
    // Both numbers come from the game server's records.
    if (!MX_ASSERT_TEXT(FIRST_SERVER_SID <= sid && sid < numSquids && sid != FIRST_PREDICTABLE_SID,
                        "(FIRST_SERVER_SID <= sid && sid < numSquids)"))
        return nullptr;
    if (!MX_ASSERT(0 < typeNum && typeNum < numTypes) || !MX_ASSERT(entries))
        return nullptr;
    Squid* present = &entryObject(sid);
    if (present->isFree())
    {
        // A released entry comes back as new: no state of its last squid survives.
        const uint8_t flags = present->listFlags;
        resetEntry(sid);
        present = &entryObject(sid);
        present->listFlags = flags;
    }
    else
    {
        if (present->typeNum != typeNum)
        {
            setAssertExtraInfo(formatString("Invalid take. Server type %s, client type %s", getType(typeNum)->name,
                                            present->getTypeName())
                                   .c_str());
            MX_ASSERT_TEXT(false, "0");
        }
        if (!present->isVoid())
            present->depop(0);
    }
    present->listFlags &= static_cast<uint8_t>(~(lfFREE | lfDEAD));
    RiftType* type = getType(typeNum);
    void* slot = entries[sid].bytes;
    Squid* s = type->factory ? type->factory(slot, typeNum, sid) : buildSquidClass<MainSquid>(slot, typeNum, sid);
    if (!MX_ASSERT(s != nullptr))
        s = buildSquidClass<MainSquid>(slot, typeNum, sid);
    s->listFlags |= lfVOID;
    s->typeNum = static_cast<uint8_t>(typeNum);
    s->onTake();
    return s;
}

void rebuildServerFreeList()
{
    if (!MX_ASSERT_TEXT(server, "server") || !MX_ASSERT(entries))
        return;
    int firstFree = 0;
    int last = 0;
    for (int sid = FIRST_SERVER_SID; sid <= LAST_SERVER_SID && sid < numSquids; ++sid)
    {
        Squid& s = entryObject(sid);
        if (!s.isFree())
            continue;
        if (last)
            entryObject(last).next = static_cast<uint16_t>(sid);
        else
            firstFree = sid;
        last = sid;
    }
    if (!MX_ASSERT(firstFree))
        return;
    entryObject(last).next = 0;
    serverHead = firstFree;
    serverTail = last;
}
