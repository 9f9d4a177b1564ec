/// @file The reference of the drawing benchmarks: memcpy of a number of bytes between
/// two buffers aligned to cache lines and placed half a page apart modulo 4 KB, so that
/// the copy meets no false dependence between its loads and stores.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace benchref
{

class FrameCopy
{
public:
    explicit FrameCopy(size_t bytes) : bytes_(bytes)
    {
        const size_t page = 4096;
        const size_t span = (bytes + page - 1) / page * page;
        block_ = static_cast<uint8_t*>(std::aligned_alloc(page, 2 * span + 2 * page));
        from_ = block_;
        to_ = block_ + span + page / 2;
        std::memset(from_, 7, bytes);
        std::memset(to_, 0, bytes);
    }
    ~FrameCopy() { std::free(block_); }
    FrameCopy(const FrameCopy&) = delete;
    FrameCopy& operator=(const FrameCopy&) = delete;

    void copy()
    {
        std::memcpy(to_, from_, bytes_);
        benchmark::DoNotOptimize(to_);
        benchmark::ClobberMemory();
    }

    /// Seconds of n copies, after a few that bring both buffers into the cache.
    double seconds(int64_t n)
    {
        for (int i = 0; i < 8; ++i)
            copy();
        const auto start = std::chrono::steady_clock::now();
        for (int64_t i = 0; i < n; ++i)
            copy();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    size_t bytes_;
    uint8_t* block_ = nullptr;
    uint8_t* from_ = nullptr;
    uint8_t* to_ = nullptr;
};

} // namespace benchref
