/// @file Raw heap blocks: sizes, growing and shrinking keep the leading bytes, and a
/// heap that has nothing left runs the out-of-memory handler instead of answering null.
#include "core/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace
{

// Byte i gets seed + 7 * i modulo 256, so seed 3 gives 3, 10, 17 and so on. Neighbouring bytes
// differ, which lets holds() notice data that was shifted as well as data that was lost.
void fill(void* block, size_t n, uint8_t seed)
{
    auto* p = static_cast<uint8_t*>(block);
    for (size_t i = 0; i < n; ++i)
        p[i] = uint8_t(seed + i * 7);
}

// Needs the same seed as the fill() before it. A length of zero holds trivially.
bool holds(const void* block, size_t n, uint8_t seed)
{
    const auto* p = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < n; ++i)
        if (p[i] != uint8_t(seed + i * 7))
            return false;
    return true;
}

TEST(Heap, BlocksKeepTheirLeadingBytesThroughEveryResize)
{
    struct Case
    {
        // A size of zero is valid on either side and must still answer a block that can be freed.
        size_t first, second;
    } cases[] = {{0, 16}, {1, 1}, {16, 4096}, {4096, 16}, {100000, 3000000}, {64, 0}};
    for (const Case& c : cases)
    {
        void* block = memAlloc(c.first);
        ASSERT_NE(block, nullptr) << c.first;
        fill(block, c.first, 3);
        // The block may move, so the old pointer is replaced at once.
        block = memRealloc(block, c.second);
        ASSERT_NE(block, nullptr) << c.second;
        // Only the smaller of the two sizes is sure to survive: growing from 16 to 4096 checks 16
        // bytes, and so does shrinking from 4096 to 16.
        EXPECT_TRUE(holds(block, std::min(c.first, c.second), 3)) << c.first << " -> " << c.second;
        fill(block, c.second, 5); // the whole new size is usable
        memFree(block);
    }
    void* fresh = memRealloc(nullptr, 32);
    ASSERT_NE(fresh, nullptr) << "a null block is a new one";
    memFree(fresh);
    memFree(nullptr);
    allocCheck();
}

int handlerCalls = 0;
// A new-handler that returns asks for another try, which could go on without end here, so this one
// throws.
void refuse()
{
    ++handlerCalls;
    throw std::bad_alloc();
}

TEST(Heap, AnExhaustedHeapRunsTheOutOfMemoryHandlerAndKeepsTheOldBlock)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer ends the program on a request this large";
#endif
    const size_t impossible = SIZE_MAX / 2;
    const std::new_handler saved = std::set_new_handler(refuse);
    handlerCalls = 0;
    EXPECT_THROW(memAlloc(impossible), std::bad_alloc);
    EXPECT_EQ(handlerCalls, 1);
    void* block = memAlloc(64);
    fill(block, 64, 9);
    // The throw comes before any assignment, so block still points to the old memory, which this
    // test must free.
    EXPECT_THROW(memRealloc(block, impossible), std::bad_alloc);
    EXPECT_EQ(handlerCalls, 2);
    EXPECT_TRUE(holds(block, 64, 9)) << "a failed resize leaves the block as it was";
    memFree(block);
    // With no handler installed the failure must still be an exception and not a null answer.
    std::set_new_handler(nullptr);
    EXPECT_THROW(memAlloc(impossible), std::bad_alloc) << "without a handler";
    // The handler belongs to the whole program, so later tests need the earlier one back.
    std::set_new_handler(saved);
}

} // namespace
