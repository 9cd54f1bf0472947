#include "Classes/PlayerAddressSpace.h"

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
const uint64_t kMiB = 1024 * 1024;
// Four arenas keep the job threads from queueing on one lock; each more
// costs 64 MiB of address space.
const int kMallocArenas = 4;
// Measured with the arenas capped, on 15 processors: the sample's 90 frames
// and the game's 1,200-frame play-through both peak at 1,065 MiB with 52
// threads of 8 MiB stacks, 650 MiB besides the stacks; the rest is room for
// larger levels, downloads and sounds.
const uint64_t kMappingsAndHeaps = 900 * kMiB;
// The main, loading, audio, runtime (finalizer, collector) and service
// threads (22 in those runs, with room), and the renderer's and the job
// system's one per processor.
const int kFixedThreads = 24;
const int kThreadsPerProcessor = 2;
// glibc's default stack size of a thread when the stack limit is unlimited.
const uint64_t kUnlimitedStackThreadSize = 32 * kMiB;
} // namespace

uint64_t PlayerAddressSpaceNeeded(int processors, uint64_t threadStackSize)
{
    const uint64_t threads = uint64_t(kFixedThreads) + uint64_t(kThreadsPerProcessor) * uint64_t(processors > 0 ? processors : 1);
    return kMappingsAndHeaps + threads * threadStackSize;
}

bool PreparePlayerAddressSpace()
{
    if (std::getenv("MALLOC_ARENA_MAX") == nullptr)
        mallopt(M_ARENA_MAX, kMallocArenas);

    rlimit space;
    if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY)
        return true;
    rlimit stack;
    const uint64_t threadStack = getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY
                                     ? uint64_t(stack.rlim_cur)
                                     : kUnlimitedStackThreadSize;
    const uint64_t needed = PlayerAddressSpaceNeeded(int(sysconf(_SC_NPROCESSORS_ONLN)), threadStack);
    if (uint64_t(space.rlim_cur) >= needed)
        return true;
    std::fprintf(stderr,
                 "The address space limit (ulimit -v) of %llu MiB is below the %llu MiB the player needs for its "
                 "threads, the graphics context and the managed runtime\n",
                 (unsigned long long)(space.rlim_cur / kMiB), (unsigned long long)(needed / kMiB));
    return false;
}
