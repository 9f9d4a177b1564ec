/// @file The two tables of recently released sids.
#include "world/islandTileSids.h"

#include <algorithm>

#include "world/squidTable.h"

namespace
{

// Two fixed tables, chosen by the sid's range, each kept newest first by shifting on every record.
ReleasedSid clientHistory[RELEASED_SID_HISTORY];
ReleasedSid otherHistory[RELEASED_SID_HISTORY];

} // namespace

void recordReleasedSid(int sid, int typeNum)
{
    ReleasedSid* table = isClientSid(sid) ? clientHistory : otherHistory;
    // The ranges overlap, so the copy runs from the end: entries 0..18 move to 1..19 and the old
    // entry 19 drops out.
    std::copy_backward(table, table + RELEASED_SID_HISTORY - 1, table + RELEASED_SID_HISTORY);
    table[0] = {sid, typeNum};
}

void clearReleasedSidHistory()
{
    std::fill(std::begin(clientHistory), std::end(clientHistory), ReleasedSid{});
    std::fill(std::begin(otherHistory), std::end(otherHistory), ReleasedSid{});
}

const ReleasedSid* releasedSidHistory(bool clientSids)
{
    return clientSids ? clientHistory : otherHistory;
}
