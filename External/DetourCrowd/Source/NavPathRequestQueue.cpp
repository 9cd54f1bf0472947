/*
 * Spreads path searches over several updates by giving each Process call a limited budget.
 * Requests wait in a fixed set of slots and share one query object, which works on one search at a
 * time, so an unfinished search stays at m_Head until it is done. The caller submits, polls
 * GetStatus with the handle, and collects with TakeResult, which frees the slot. Results that are
 * not collected expire by themselves.
 */
#include "External/DetourCrowd/Include/NavPathRequestQueue.h"

#include "External/Detour/Include/DetourAlloc.h"
#include "External/Detour/Include/NavMeshGeometry.h"

#include <algorithm>
#include <cstring>

namespace
{
// A finished result not taken within this many further Process calls is dropped.
const int kKeepAliveCalls = 2;

bool IsFinished(NavMeshStatus status)
{
    return NavStatusSucceeded(status) || NavStatusFailed(status);
}
} // namespace

NavPathRequestQueue::NavPathRequestQueue() : m_NextHandle(1), m_Capacity(0), m_Head(0), m_Query(nullptr)
{
    // The paths must be null before Init, because Init begins with Release, which passes them to
    // NavFree.
    for (Slot& slot : m_Slots)
    {
        slot.handle = 0;
        slot.path = nullptr;
        slot.pathCount = 0;
        slot.status = 0;
        slot.keepAlive = 0;
    }
}

NavPathRequestQueue::~NavPathRequestQueue()
{
    Release();
}

// Can be called again, since it releases the earlier state first. After a false return, whatever
// was already allocated stays with the queue until Release.
bool NavPathRequestQueue::Init(int capacity, int maxNodes, const NavMeshTileSet* tileSet)
{
    Release();
    m_Query = CreateNavMeshPathQuery();
    if (m_Query == nullptr || NavStatusFailed(m_Query->Init(tileSet, maxNodes)))
        return false;
    if (capacity <= 0)
        return false;
    m_Capacity = capacity;
    for (Slot& slot : m_Slots)
    {
        slot.handle = 0;
        slot.path = static_cast<NavPolygonRef*>(NavAlloc(sizeof(NavPolygonRef) * size_t(capacity)));
        if (slot.path == nullptr)
            return false;
    }
    m_Head = 0;
    return true;
}

// m_NextHandle is left alone, so a handle from before a new Init does not match the first requests
// after it.
void NavPathRequestQueue::Release()
{
    DestroyNavMeshPathQuery(m_Query);
    m_Query = nullptr;
    for (Slot& slot : m_Slots)
    {
        NavFree(slot.path);
        slot.path = nullptr;
        slot.handle = 0;
        slot.pathCount = 0;
        slot.status = 0;
    }
    m_Capacity = 0;
}

// Takes the first free slot, so searches are served in slot order from m_Head and not in order of
// arrival. Returns 0 if no slot is free.
NavPathRequestHandle NavPathRequestQueue::Submit(NavPolygonRef startRef, NavPolygonRef endRef, const float* start, const float* end,
                                                 const NavAreaFilter* filter)
{
    if (m_Query == nullptr)
        return 0;
    for (Slot& slot : m_Slots)
    {
        if (slot.handle != 0)
            continue;
        slot.handle = m_NextHandle;
        // Skips 0 on wrapping round, because 0 marks a free slot and a refused request.
        m_NextHandle = m_NextHandle == 0xFFFFFFFFu ? 1u : m_NextHandle + 1;
        NavVCopy(slot.start, start);
        NavVCopy(slot.end, end);
        slot.startRef = startRef;
        slot.endRef = endRef;
        // A copy, because the search runs on in later calls, when the caller's filter may have
        // changed.
        slot.filter = filter != nullptr ? *filter : NavAreaFilter();
        slot.status = 0;
        slot.pathCount = 0;
        slot.keepAlive = 0;
        return slot.handle;
    }
    return 0;
}

// Goes round the slots at most once. The budget is shared: of 100, a search that uses 60 leaves 40
// for the next.
void NavPathRequestQueue::Process(int budget)
{
    if (m_Query == nullptr)
        return;
    for (int visit = 0; visit < kNavPathRequestSlots; ++visit)
    {
        Slot& slot = m_Slots[m_Head];
        if (slot.handle == 0)
        {
            m_Head = (m_Head + 1) % kNavPathRequestSlots;
            continue;
        }
        if (IsFinished(slot.status))
        {
            // The count starts with the call after the one that finished the search, and the third
            // such call frees the slot. Failed searches and results nobody wants any more are
            // cleared this way.
            if (++slot.keepAlive > kKeepAliveCalls)
            {
                slot.handle = 0;
                slot.status = 0;
            }
            m_Head = (m_Head + 1) % kNavPathRequestSlots;
            continue;
        }

        // Status 0 means submitted but not begun. If beginning fails, the failure stays in the
        // slot for GetStatus to report.
        if (slot.status == 0)
            slot.status = m_Query->BeginPathSearch(slot.startRef, slot.endRef, slot.start, slot.end, &slot.filter);
        if (NavStatusInProgress(slot.status))
        {
            int done = 0;
            slot.status = m_Query->ContinuePathSearch(budget, &done);
            budget -= done;
        }
        if (NavStatusSucceeded(slot.status))
            slot.status = m_Query->FinishPathSearch(slot.path, &slot.pathCount, m_Capacity);
        // The search at the head is served first next time.
        if (budget <= 0)
            return;
        m_Head = (m_Head + 1) % kNavPathRequestSlots;
    }
}

const NavPathRequestQueue::Slot* NavPathRequestQueue::FindSlot(NavPathRequestHandle handle) const
{
    // Free slots carry handle 0, so without this test a search for 0 would find one of them.
    if (handle == 0)
        return nullptr;
    for (const Slot& slot : m_Slots)
    {
        if (slot.handle == handle)
            return &slot;
    }
    return nullptr;
}

NavMeshStatus NavPathRequestQueue::GetStatus(NavPathRequestHandle handle) const
{
    const Slot* slot = FindSlot(handle);
    // An expired or unknown handle reads as failed, so a caller polling it does not wait forever.
    return slot != nullptr ? slot->status : kNavFailure;
}

// Copies at most max polygons and frees the slot, so a second call with the same handle fails with
// a count of 0. The search's own status is not looked at here; ask GetStatus first.
NavMeshStatus NavPathRequestQueue::TakeResult(NavPathRequestHandle handle, NavPolygonRef* path, int* count, int max)
{
    Slot* slot = const_cast<Slot*>(FindSlot(handle));
    if (slot == nullptr)
    {
        *count = 0;
        return kNavFailure;
    }
    const int copied = std::max(0, std::min<int>(slot->pathCount, max));
    if (copied > 0)
        std::memcpy(path, slot->path, sizeof(NavPolygonRef) * size_t(copied));
    *count = copied;
    slot->handle = 0;
    slot->status = 0;
    return kNavSuccess;
}
