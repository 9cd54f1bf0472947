#pragma once
// The player's address space, prepared before its first thread starts.
// glibc gives every thread that allocates a malloc arena of its own, each
// reserving 64 MiB: with the renderer's, the managed runtime's and the job
// threads, a run of the sample reserved 3.1 GiB it never touched, and an
// address space limit (ulimit -v) below 4 GiB then made a thread, the
// graphics context or the runtime fail inside libraries that abort or crash.
// So the arenas are capped, and a limit below what a run needs ends the
// start-up at once with one line.

#include <cstddef>
#include <cstdint>

// The address space a run needs: the player's mappings and heaps, and a
// stack for each of its threads (a fixed number and two for each processor:
// the renderer's and the job system's). [Units: bytes]
uint64_t PlayerAddressSpaceNeeded(int processors, uint64_t threadStackSize);

// Caps the malloc arenas (unless MALLOC_ARENA_MAX says otherwise) and
// checks the address space limit against PlayerAddressSpaceNeeded for this
// machine. False, with a line on standard error, when the limit is lower.
bool PreparePlayerAddressSpace();
