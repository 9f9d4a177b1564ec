/// @file The factory registry keyed by type number: each subsystem registers the class
/// of its types, before or after the table is built; a type without one is built as
/// the plain world squid.
#include <array>

#include "core/mxassert.h"
#include "world/RiftType.h"
#include "world/RiftTypeTable.h"

namespace
{

struct Registry
{
    std::array<SquidFactory, numTypes> squids{};
    std::array<ProcessFactory, numTypes> processes{};
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

void setSquidFactory(int typeNum, SquidFactory factory)
{
    if (!MX_ASSERT(typeNum > 0 && typeNum < numTypes))
        return;
    registry().squids[typeNum] = factory;
    getType(typeNum)->factory = factory;
}

void setProcessFactory(int typeNum, ProcessFactory factory)
{
    if (!MX_ASSERT(typeNum >= firstProcessType && typeNum < endProcessTypes))
        return;
    registry().processes[typeNum] = factory;
    getType(typeNum)->processFactory = factory;
}

void registerTypeFactories()
{
    for (int typeNum = 0; typeNum < numTypes; ++typeNum)
    {
        getType(typeNum)->factory = registry().squids[typeNum];
        getType(typeNum)->processFactory = registry().processes[typeNum];
    }
}
