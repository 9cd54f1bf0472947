/*
 * Supplies what an allocator inherits when it overrides nothing: counters that start at zero, a
 * resize that refuses, histograms left untouched and a block size of 0. The atomic counter gives
 * allocators built on different threads distinct identifiers.
 */
#include "Runtime/Core/Allocator/BaseAllocator.h"

#include <atomic>

namespace
{
// Constant-initialised, so allocators built during static initialisation
// still count from 16.
std::atomic<int> g_NextAllocatorIdentifier{16};
} // namespace

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name)
    , m_AllocatorIdentifier(g_NextAllocatorIdentifier.fetch_add(1))
    , m_AllocatedBytes(0)
    , m_ReservedBytes(0)
    , m_OverheadBytes(0)
    , m_PeakAllocatedBytes(0)
    , m_NumAllocations(0)
{
}

void* BaseAllocator::Reallocate(void*, size_t, size_t)
{
    return nullptr;
}

void BaseAllocator::FillUsedSizeHistogram(int*, int)
{
}

void BaseAllocator::FillFreeSizeHistogram(int*, int)
{
}

size_t BaseAllocator::GetBlockSize(const void*)
{
    return 0;
}
