/// @file The per-type allowed table and counters.
#include "world/typeCounts.h"

#include "world/RiftType.h"

#include <cstring>

namespace
{

// Stored negated, so that a cleared table allows every type.
int32_t excludedTable[TYPE_COUNT_ENTRIES];
int32_t builtTable[TYPE_COUNT_ENTRIES];
int32_t createdTable[TYPE_COUNT_ENTRIES];
int32_t liveTable[TYPE_COUNT_ENTRIES];

// Type 0 and negative numbers are invalid, and both limits apply: with 300 types, numbers from 255
// up read as 0 and their changes are ignored.
bool validType(int typeNum)
{
    return typeNum > 0 && typeNum < numTypes && typeNum < TYPE_COUNT_ENTRIES;
}

int read(const int32_t* table, int typeNum)
{
    return validType(typeNum) ? table[typeNum] : 0;
}

void add(int32_t* table, int typeNum, int delta)
{
    if (validType(typeNum))
        table[typeNum] += delta;
}

} // namespace

void excludeAllTypes(int value)
{
    // Covers the whole table whatever numTypes is, so types that become valid later follow the
    // setting too.
    for (int32_t& e : excludedTable)
        e = value ? 0 : 1;
}

void setTypeExcluded(int typeNum, int value)
{
    if (validType(typeNum))
        excludedTable[typeNum] = value ? 0 : 1;
}

int isTypeAllowed(int typeNum)
{
    return validType(typeNum) && excludedTable[typeNum] == 0 ? 1 : 0;
}

int getBuiltTypeCount(int typeNum)
{
    return read(builtTable, typeNum);
}

int getCreatedTypeCount(int typeNum)
{
    return read(createdTable, typeNum);
}

int getLiveTypeCount(int typeNum)
{
    return read(liveTable, typeNum);
}

int sumTypeCounts(uint32_t genusMask)
{
    // An empty mask matches no genus, so the walk over the types is skipped.
    if (!genusMask)
        return 0;
    int sum = 0;
    for (int t = firstObjectType; t < numTypes; ++t)
        if (getType(t)->genus & genusMask)
            sum += createdTable[t];
    return sum;
}

// The two counters rise together but fall separately. After three builds and one decBuiltTypeCount
// the built count is 2 while the created count is still 3; lowering the latter takes an explicit
// decCreatedTypeCount.
void incBuiltTypeCount(int typeNum)
{
    add(builtTable, typeNum, 1);
    add(createdTable, typeNum, 1);
}

void decBuiltTypeCount(int typeNum)
{
    add(builtTable, typeNum, -1);
}

void decCreatedTypeCount(int typeNum)
{
    add(createdTable, typeNum, -1);
}

void incLiveTypeCount(int typeNum)
{
    add(liveTable, typeNum, 1);
}

void decLiveTypeCount(int typeNum)
{
    add(liveTable, typeNum, -1);
}

void clearTypeCounts()
{
    std::memset(builtTable, 0, sizeof builtTable);
    std::memset(createdTable, 0, sizeof createdTable);
    std::memset(liveTable, 0, sizeof liveTable);
}
