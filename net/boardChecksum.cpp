/// @file The board checksum: the verification walk's fields folded into one number.
#include "net/boardChecksum.h"

#include "world/Squid.h"
#include "world/squidTable.h"

namespace
{

constexpr uint64_t FNV_OFFSET = 0xcbf29ce484222325ull;
constexpr uint64_t FNV_PRIME = 0x100000001b3ull;

/// The value's four bytes, lowest first, so that the number is the same on every machine.
void fold(uint64_t& hash, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        hash ^= (value >> (8 * i)) & 0xFF;
        hash *= FNV_PRIME;
    }
}

} // namespace

uint64_t boardChecksum()
{
    uint64_t hash = FNV_OFFSET;
    for (int sid = FIRST_SERVER_SID; sid < numSquids; ++sid)
    {
        const Squid& s = *getSquid(sid);
        if (s.isFree())
        {
            if (s.getType() != 0)
            {
                fold(hash, static_cast<uint32_t>(sid));
                fold(hash, static_cast<uint32_t>(s.getType()) | 0x80000000u);
            }
            continue;
        }
        if (s.isForm())
            continue;
        fold(hash, static_cast<uint32_t>(sid));
        fold(hash, static_cast<uint32_t>(s.getType()));
        fold(hash, static_cast<uint32_t>(s.owner));
        fold(hash, (s.isDead() ? 1u : 0u) | (s.isContained() ? 2u : 0u));
    }
    return hash;
}
