#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

// Memory for the blocks a large result is kept in. Filling a million-row
// result with memory taken page by page cost about a fifth as much again
// as the database needed to produce it: every 4 KB page first written is
// a fault of its own. A block of 2 MB or more is laid on whole 2 MB pages
// where the system offers them, a fault per 2 MB; smaller ones come from
// the usual heap.
struct ResultMemoryFree {
    void operator()(void* p) const noexcept { std::free(p); }
};
template <typename T>
using ResultBuffer = std::unique_ptr<T[], ResultMemoryFree>;

// Uninitialised room for `bytes`; throws std::bad_alloc when none is left.
void* AllocateResultMemory(std::size_t bytes);

// Room for `count` values of a trivial type, not initialised.
template <typename T>
ResultBuffer<T> MakeResultBuffer(std::size_t count)
{
    return ResultBuffer<T>(static_cast<T*>(AllocateResultMemory(count * sizeof(T))));
}
