/// @file Per-type tables: which types the current game allows, and how many squids of
/// each type the local player owns and has created and how many are in the world.
#pragma once

#include <cstdint>

inline constexpr int TYPE_COUNT_ENTRIES = 255;

/// Every type becomes allowed (value nonzero) or excluded (0).
void excludeAllTypes(int value);
/// One type becomes allowed (value nonzero) or excluded (0).
void setTypeExcluded(int typeNum, int value);
/// 1 for a valid type number (1 .. numTypes - 1) that is allowed, else 0.
int isTypeAllowed(int typeNum);

int getBuiltTypeCount(int typeNum);
/// Squids of the type the local player has created (`getBuildTotal` of the game's
/// pieces): destroys do not lower it.
int getCreatedTypeCount(int typeNum);
int getLiveTypeCount(int typeNum);
/// Sum of the created counts of the world types whose genus has a bit of the mask.
int sumTypeCounts(uint32_t genusMask);

void incBuiltTypeCount(int typeNum); ///< built and created + 1
void decBuiltTypeCount(int typeNum);
void decCreatedTypeCount(int typeNum);
void incLiveTypeCount(int typeNum);
void decLiveTypeCount(int typeNum);

/// Zeroes the three counters (the allowed table stays).
void clearTypeCounts();
