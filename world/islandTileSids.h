/// @file The history of released sids: the last twenty client sids and the last twenty
/// others, each with the type its squid had, newest first (for diagnostics).
#pragma once

#include <cstdint>

inline constexpr int RELEASED_SID_HISTORY = 20;

struct ReleasedSid
{
    int32_t sid = 0;
    int32_t typeNum = 0;
};

/// Records a released sid with its type in the table of its range.
void recordReleasedSid(int sid, int typeNum);
/// Empties both tables.
void clearReleasedSidHistory();
/// The table of client sids (5..5999) or of every other sid.
const ReleasedSid* releasedSidHistory(bool clientSids);
