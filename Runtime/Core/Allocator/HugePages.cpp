/*
 * Shrinks a byte range to the whole 2 MB pages inside it and asks the kernel to back those with
 * huge pages.
 */
#include "Runtime/Core/Allocator/HugePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace
{
const uintptr_t kHugePageSize = uintptr_t(2) << 20;
} // namespace

void AdviseHugePages(void* start, size_t size)
{
#ifdef MADV_HUGEPAGE
    // Start 0x300000 with size 0x500000 gives 0x400000 to 0x800000.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(start) + kHugePageSize - 1) & ~(kHugePageSize - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + size) & ~(kHugePageSize - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)start;
    (void)size;
#endif
}
