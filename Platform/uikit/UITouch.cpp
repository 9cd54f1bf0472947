#include "Platform/uikit/UITouch.h"

#include <atomic>

uint64_t UITouchSet::NextStamp()
{
    // Sets are made on any thread by tests and tools, though only the main
    // thread hands them to views.
    static std::atomic<uint64_t> s_Next{1};
    return s_Next.fetch_add(1, std::memory_order_relaxed);
}
