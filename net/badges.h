/// @file Badge counts: per piece type of a fixed list, a count 0..255 that the fort
/// template's "Badges" chunk keeps.
#pragma once

/// Entries of the badge table (the last one empty).
inline constexpr int MAX_BADGES = 28;

/// Fills the table's types by name and sets every count to 0; once at start-up,
/// before any template is read.
void clearBadgeTable();
/// The count of the entry with that type number; 0 when no entry has it.
int getBadgeCount(int typeNum);
/// Sets the count of the entry with that type number (a type without one is ignored);
/// a count outside 0..255 is reported and changes nothing.
void setBadgeCount(int typeNum, int count);
