/// @file The table of all type records: construction, names, lookup by number and name,
/// factories and the dump.
#include <array>
#include <strings.h>

#include "core/mxassert.h"
#include "core/trace.h"
#include "world/RiftType.h"
#include "world/RiftTypeTable.h"

// Keeps one record per type number in a single static array, fills in the start values and names,
// and finds records by number, pointer or name. resetTypeTable has to come first, since it
// overwrites whole records and so discards loaded values and factories. computeRangeLimits reads
// the group and range of the records and belongs after loading. All access here goes through
// table(), which also publishes the array's address in typeRecords.
float maxCannonRange = 0.0f;
float maxArcherRange = 0.0f;
int geyserResetCost = 0;

namespace
{

#define CIRROVEX_TYPE_NAME(n) #n,
constexpr const char* PROCESS_TYPE_NAMES[] = {CIRROVEX_PROCESS_TYPES(CIRROVEX_TYPE_NAME)};
#undef CIRROVEX_TYPE_NAME
#define CIRROVEX_OBJECT_TYPE_NAME(n) #n,
constexpr const char* OBJECT_TYPE_NAMES[] = {CIRROVEX_OBJECT_TYPES(CIRROVEX_OBJECT_TYPE_NAME)};
#undef CIRROVEX_OBJECT_TYPE_NAME
// The names come from the same lists as the enum, so equal counts let an index serve both as name
// position and as offset from the first type number.
static_assert(std::size(PROCESS_TYPE_NAMES) == NUM_PROCESS_TYPES);
static_assert(std::size(OBJECT_TYPE_NAMES) == NUM_OBJECT_TYPES);

struct BuiltInName
{
    int typeNum;
    const char* name;
};
constexpr BuiltInName BUILT_IN_NAMES[] = {
    {dependFormType, "DependForm"}, {processFormType, "ProcessForm"}, {gumpFormType, "GumpForm"},
    {playerSquidType, "PlayerSquid"}, {contentFormType, "ContentForm"},
};

// The array is constructed on the first call, and typeRecords stays null until then.
std::array<RiftType, numTypes>& table()
{
    static std::array<RiftType, numTypes> records;
    typeRecords = records.data();
    return records;
}

} // namespace

RiftType* typeRecords = nullptr;

const char* getProcessTypeName(int index)
{
    if (!MX_ASSERT(index >= 0 && index < NUM_PROCESS_TYPES))
        return "";
    return PROCESS_TYPE_NAMES[index];
}

const char* getObjectTypeName(int index)
{
    if (!MX_ASSERT(index >= 0 && index < NUM_OBJECT_TYPES))
        return "";
    return OBJECT_TYPE_NAMES[index];
}

void resetTypeTable()
{
    for (RiftType& record : table())
        record = RiftType();
    for (const BuiltInName& builtIn : BUILT_IN_NAMES)
        table()[builtIn.typeNum].name = builtIn.name;
    for (int i = 0; i < NUM_PROCESS_TYPES; ++i)
        table()[firstProcessType + i].name = PROCESS_TYPE_NAMES[i];
    for (int i = 0; i < NUM_OBJECT_TYPES; ++i)
        table()[firstObjectType + i].name = OBJECT_TYPE_NAMES[i];
    maxCannonRange = 0.0f;
    maxArcherRange = 0.0f;
    geyserResetCost = 0;
}

RiftType* getTypeOutsideTable(int typeNum)
{
    // A bad number is reported and then answered with record 0, so the result is never null.
    if (!MX_ASSERT_TEXT(typeNum >= 0 && typeNum < numTypes, "typeNum >= 0 && typeNum < numTypes"))
        typeNum = noType;
    return &table()[typeNum];
}

int typeNumOutsideTable(const RiftType* type)
{
    const RiftType* first = table().data();
    if (type < first || type >= first + numTypes)
        return noType;
    return static_cast<int>(type - first);
}

int findTypeNum(const char* name)
{
    if (!MX_ASSERT_TEXT(name != nullptr, "_name != NULL"))
        return -1;
    // Nameless records are skipped, so an empty name finds nothing. Case is ignored: after a reset
    // "BRIDGE" gives 82, while "bridgeType" gives -1.
    for (int typeNum = 0; typeNum < numTypes; ++typeNum)
        if (!table()[typeNum].name.empty() && strcasecmp(table()[typeNum].name.c_str(), name) == 0)
            return typeNum;
    return -1;
}

void computeRangeLimits()
{
    maxCannonRange = 0.0f;
    maxArcherRange = 0.0f;
    for (const RiftType& record : table())
    {
        // The margin is part of the limit: cannons with ranges 12 and 20 give 30. Without a cannon
        // the limit stays 0.
        if (record.group == grCANNON && record.range + 10.0f > maxCannonRange)
            maxCannonRange = record.range + 10.0f;
        if (record.group == grARCHER && record.range + 3.0f > maxArcherRange)
            maxArcherRange = record.range + 3.0f;
    }
}

void dumpTypes()
{
    for (int typeNum = 1; typeNum < numTypes; ++typeNum)
        table()[typeNum].dump();
}
