/// @file Raw heap blocks on the C allocator, with the allocator's out-of-memory handler.
#include "core/heap.h"

#include <cstdlib>
#include <new>

namespace
{

/// Runs the out-of-memory handler once, or throws when there is none.
void outOfMemory()
{
    std::new_handler handler = std::get_new_handler();
    if (!handler)
        throw std::bad_alloc();
    handler();
}

} // namespace

void* memAlloc(size_t n)
{
    for (;;)
    {
        if (void* block = std::malloc(n ? n : 1))
            return block;
        outOfMemory();
    }
}

void* memRealloc(void* block, size_t n)
{
    for (;;)
    {
        if (void* grown = std::realloc(block, n ? n : 1))
            return grown;
        outOfMemory();
    }
}

void memFree(void* block)
{
    std::free(block);
}

void allocCheck()
{
}
