/// @file The squid table: fixed entries addressed by 16-bit sids, the client, server and
/// predictable sid ranges, their free lists, and the operations that create, take and
/// release squids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "core/mxassert.h"
#include "world/Squid.h"

inline constexpr int NUM_SQUIDS = 32000;       ///< the table's size at start-up
inline constexpr int FIRST_CLIENT_SID = 5;
inline constexpr int LAST_CLIENT_SID = 5999;
inline constexpr int FIRST_SERVER_SID = 6000;
inline constexpr int LAST_SERVER_SID = 13999;
inline constexpr int FIRST_PREDICTABLE_SID = 14000; ///< head of the predictable list, never a squid

/// Bytes of one table entry: every squid class must fit (checked when its factory is
/// instantiated). A world squid class has 48 bytes of its own after MainSquid.
inline constexpr size_t SQUID_ENTRY_SIZE = 96;
inline constexpr size_t SQUID_ENTRY_ALIGN = 16;

/// Allocation flags of allocSid and createSquid.
inline constexpr int allocSERVER = 0;
inline constexpr int allocPREDICTABLE = 0x1;
inline constexpr int allocCLIENT = 0x2;

extern int numSquids;               ///< entries of the table (0 before initSquids)
extern int32_t predictableCount;    ///< the next predictable sid is 14000 + this
extern int32_t disallowSquidAllocation; ///< while nonzero any allocation is refused

/// Start-up with the capacity, or 0 to clear and rebuild at the present size.
void initSquids(int capacity);
/// The client (robust) sid created last and, through typeNum, its type: what the
/// assertion report names; 0 once the table was cleared.
int lastRobustSid(int* typeNum);
void initSquidTable(int capacity);

/// A fresh void entry of the range (flags 1 predictable, 2 client, 0 server); 0 when
/// the range is exhausted or allocation is refused.
int allocSid(int allocFlags);
/// Returns a destroyed squid's entry; the type number stays readable.
void releaseSid(int sid);
/// A new void squid of the type; null when no sid could be had or the type is unknown.
Squid* createSquid(int typeNum, int allocFlags);
/// Builds, at a sid that the game server made, a squid of the type the server names;
/// null for a sid outside the server and predictable ranges or an unknown type.
Squid* takeServerSid(int typeNum, int sid);
/// Relinks the free server sids in ascending order (game server only).
void rebuildServerFreeList();

inline bool isSidInRange(int value)
{
    return 0 < value && value < 65535;
}
inline bool isClientSid(int sid)
{
    return FIRST_CLIENT_SID <= sid && sid <= LAST_CLIENT_SID;
}
/// A client's own sid (the same range).
inline bool isSidRobust(int sid)
{
    return isClientSid(sid);
}
inline bool isServerSid(int sid)
{
    return FIRST_SERVER_SID <= sid && sid <= LAST_SERVER_SID;
}
inline bool isPredictableSid(int sid)
{
    return FIRST_PREDICTABLE_SID < sid && sid < numSquids;
}

/// The squid of a sid. Sid 0 and sids outside the table give the entry of sid 0,
/// which is never valid (a sid outside the table is reported).
Squid* getSquid(int sid);
/// The world squid of a sid, or null for a form, sid 0 or a sid outside the table.
MainSquid* getMainSquid(int sid);

/// The storage of entry `sid` (callers are factories and the table itself).
void* squidEntryStorage(int sid);

/// Builds class T in place in a table entry, keeping the common fields. The entry's
/// present object ends first unless it is already a T, which is kept as it is.
template <class T>
Squid* buildSquidClass(void* slot, int typeNum, int sid)
{
    static_assert(std::is_base_of_v<Squid, T>, "squid classes derive from Squid");
    static_assert(sizeof(T) <= SQUID_ENTRY_SIZE, "a squid class must fit its table entry");
    static_assert(alignof(T) <= SQUID_ENTRY_ALIGN, "a squid class must fit the entry's alignment");
    (void)typeNum;
    (void)sid;
    Squid* present = std::launder(static_cast<Squid*>(slot));
    if (typeid(*present) == typeid(T))
        return present;
    SquidCommon saved = *present;
    present->~Squid();
    T* fresh = ::new (slot) T();
    static_cast<SquidCommon&>(*fresh) = saved;
    Squid* base = fresh;
    MX_ASSERT_TEXT(static_cast<void*>(base) == slot, "squid base at the start of its entry");
    return base;
}

/// Writes "squids.txt" in the data directory: one line or one dump per used squid that
/// has a type and is not contained, without the colour escapes. Answers 1 when written.
int dumpSquids();
/// The text dumpSquids writes.
std::string squidDumpText();

/// Walks the table for a dump or a test: the entries 0..numSquids-1.
template <class F>
void forEachSquidEntry(F&& f)
{
    for (int sid = 0; sid < numSquids; ++sid)
        f(sid, *getSquid(sid));
}
