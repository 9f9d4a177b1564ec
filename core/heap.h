/// @file The program's raw heap blocks for the code that manages its own buffers:
/// allocation that never answers a null block, and the check after raw allocations.
#pragma once

#include <cstddef>

/// A block of n bytes (at least one). When the heap has none left the allocator's
/// out-of-memory handler runs (the program's ends the program) and the request is
/// tried again; without a handler std::bad_alloc is thrown. Never null.
void* memAlloc(size_t n);
/// The block grown or shrunk to n bytes, its first bytes kept; a null block is a new
/// one. Fails as memAlloc does; the old block then stays valid.
void* memRealloc(void* block, size_t n);
/// Frees a block of memAlloc or memRealloc; a null block is nothing.
void memFree(void* block);
/// Called after raw allocations; the heap needs no check here, so it does nothing.
void allocCheck();
