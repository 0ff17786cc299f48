#include "platform/db/ResultMemory.h"

#include <sys/mman.h>

#include <new>

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

} // namespace

void* AllocateResultMemory(std::size_t bytes)
{
    void* p = nullptr;
    if (bytes >= kLargePage) {
        // Whole aligned large pages: a block that only partly covers one
        // could not use it.
        const std::size_t whole = (bytes + kLargePage - 1) & ~(kLargePage - 1);
        p = std::aligned_alloc(kLargePage, whole);
        // Only advice: without large pages the block still serves.
        if (p)
            madvise(p, whole, MADV_HUGEPAGE);
    } else {
        p = std::malloc(bytes > 0 ? bytes : 1);
    }
    if (!p)
        throw std::bad_alloc();
    return p;
}
