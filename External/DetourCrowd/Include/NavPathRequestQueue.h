#pragma once
// Path searches the crowd asks for, run a few iterations a frame through the
// queue's own query. Up to 8 requests wait at once; a finished result stays
// readable for two further Process calls. Main thread only.

#include "External/Detour/Include/NavMeshPathQuery.h"
#include "External/Detour/Include/NavMeshStatus.h"

#include <cstdint>

class NavMeshTileSet;

typedef uint32_t NavPathRequestHandle;

const int kNavPathRequestSlots = 8;

class NavPathRequestQueue
{
public:
    NavPathRequestQueue();
    ~NavPathRequestQueue();
    NavPathRequestQueue(const NavPathRequestQueue&) = delete;
    NavPathRequestQueue& operator=(const NavPathRequestQueue&) = delete;

    // Paths of at most capacity polygons over a query of maxNodes search nodes.
    bool Init(int capacity, int maxNodes, const NavMeshTileSet* tileSet);
    void Release();

    // 0 when all slots are busy. The filter is copied: the caller's may go
    // away (the crowd's filters move when it grows) while the search runs.
    NavPathRequestHandle Submit(NavPolygonRef startRef, NavPolygonRef endRef, const float* start, const float* end,
                                const NavAreaFilter* filter);
    // At most budget search iterations over the pending requests.
    void Process(int budget);
    // 0 not started, else the search's status; kNavFailure for an unknown handle.
    NavMeshStatus GetStatus(NavPathRequestHandle handle) const;
    // Copies at most max polygons and frees the slot.
    NavMeshStatus TakeResult(NavPathRequestHandle handle, NavPolygonRef* path, int* count, int max);

    NavMeshPathQuery* GetQuery() const { return m_Query; }

private:
    struct Slot
    {
        NavPathRequestHandle handle;
        float start[3];
        float end[3];
        NavPolygonRef startRef;
        NavPolygonRef endRef;
        NavPolygonRef* path;
        int32_t pathCount;
        NavMeshStatus status;
        int32_t keepAlive;
        NavAreaFilter filter;
    };

    const Slot* FindSlot(NavPathRequestHandle handle) const;

    Slot m_Slots[kNavPathRequestSlots];
    NavPathRequestHandle m_NextHandle;
    int32_t m_Capacity;
    int32_t m_Head;
    NavMeshPathQuery* m_Query;
};
