/*
 * Tests a queue that spreads path searches over several calls, on small meshes made of unit
 * squares. A request enters through Submit, which gives a handle; Process spends a budget of
 * search iterations on the waiting requests, GetStatus tells how far one has come, and TakeResult
 * copies the path out and frees the slot. The tests also cover running out of slots, dropping a
 * result that nobody takes, copying the filter and giving memory back to the navigation allocator.
 */
#include "NavMeshTestContext.h"

#include "External/Detour/Include/DetourAlloc.h"
#include "External/DetourCrowd/Include/NavAgentCorridor.h"
#include "External/DetourCrowd/Include/NavPathRequestQueue.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

#include <vector>

namespace
{
// Each reference has to name the polygon under its position, since a search gets both.
struct Request
{
    NavPolygonRef startRef;
    NavPolygonRef endRef;
    float start[3];
    float end[3];
};

Request Along(TestNavMesh& mesh, float fromX, float toX)
{
    Request request = {mesh.PolygonAt(fromX, 0, 0.5f), mesh.PolygonAt(toX, 0, 0.5f), {fromX, 0, 0.5f}, {toX, 0, 0.5f}};
    return request;
}

NavPathRequestHandle Submit(NavPathRequestQueue& queue, const Request& r, const NavAreaFilter* filter)
{
    return queue.Submit(r.startRef, r.endRef, r.start, r.end, filter);
}
} // namespace

TEST(NavPathRequestQueue, EightSlotsAndUnknownHandles)
{
    TestNavMesh mesh(CorridorSoup(4));
    NavPathRequestQueue queue;
    ASSERT_TRUE(queue.Init(16, 64, &mesh.TileSet()));
    const Request r = Along(mesh, 0.5f, 3.5f);
    // Handles count up from 1, which leaves 0 free to mean that no slot was available.
    for (NavPathRequestHandle expected = 1; expected <= 8; ++expected)
        EXPECT_EQ(expected, Submit(queue, r, &mesh.filter));
    EXPECT_EQ(0u, Submit(queue, r, &mesh.filter));
    // Status 0 is a request still waiting: Process has not run yet.
    EXPECT_EQ(0u, queue.GetStatus(8));

    NavPolygonRef path[4];
    // Starts above zero so that the check below proves the failed call wrote the count.
    int count = 5;
    EXPECT_EQ(kNavFailure, queue.GetStatus(9));
    EXPECT_EQ(kNavFailure, queue.GetStatus(0));
    EXPECT_EQ(kNavFailure, queue.TakeResult(9, path, &count, 4));
    EXPECT_EQ(0, count);

    // A freed slot takes the next handle.
    EXPECT_EQ(kNavSuccess, queue.TakeResult(3, path, &count, 4));
    EXPECT_EQ(kNavFailure, queue.GetStatus(3));
    // The one free slot is the one handle 3 had, yet the new handle is 9, so a handle is not a
    // slot index.
    EXPECT_EQ(9u, Submit(queue, r, &mesh.filter));
}

TEST(NavPathRequestQueue, AnUntakenResultLastsTwoFurtherCalls)
{
    TestNavMesh mesh(CorridorSoup(4));
    NavPathRequestQueue queue;
    ASSERT_TRUE(queue.Init(16, 64, &mesh.TileSet()));
    const NavPathRequestHandle handle = Submit(queue, Along(mesh, 0.5f, 3.5f), &mesh.filter);
    queue.Process(100);
    ASSERT_EQ(kNavSuccess, queue.GetStatus(handle));
    queue.Process(100);
    EXPECT_EQ(kNavSuccess, queue.GetStatus(handle));
    queue.Process(100);
    EXPECT_EQ(kNavSuccess, queue.GetStatus(handle));
    // The first call finished the search and the next two kept the result; this fourth one drops
    // it and the handle becomes unknown.
    queue.Process(100);
    EXPECT_EQ(kNavFailure, queue.GetStatus(handle));
}

TEST(NavPathRequestQueue, BudgetSpreadsALongSearchAndLaterSlotsWait)
{
    // Each corridor square costs the search one iteration.
    const int length = 250;
    TestNavMesh mesh(CorridorSoup(length));
    const Request longRequest = Along(mesh, 0.5f, length - 0.5f);
    {
        int done = 0;
        // The same search is run directly first to measure it. More than 200 iterations means two
        // calls of 100 cannot finish it, and at most 300 means a third can.
        ASSERT_EQ(kNavInProgress, mesh.Query().BeginPathSearch(longRequest.startRef, longRequest.endRef, longRequest.start,
                                                               longRequest.end, &mesh.filter));
        ASSERT_EQ(kNavSuccess, mesh.Query().ContinuePathSearch(65535, &done));
        ASSERT_GT(done, 200);
        ASSERT_LE(done, 300);
    }

    NavPathRequestQueue queue;
    ASSERT_TRUE(queue.Init(256, 4096, &mesh.TileSet()));
    const NavPathRequestHandle first = Submit(queue, longRequest, &mesh.filter);
    const NavPathRequestHandle second = Submit(queue, Along(mesh, 0.5f, 2.5f), &mesh.filter);
    for (int call = 1; call <= 2; ++call)
    {
        SCOPED_TRACE(call);
        queue.Process(100);
        EXPECT_EQ(kNavInProgress, queue.GetStatus(first));
        // The long search used up the whole budget, so the second request has not even started.
        EXPECT_EQ(0u, queue.GetStatus(second));
    }
    // At about 250 iterations, some 50 are left over in this call, enough for the three squares of
    // the second request.
    queue.Process(100);
    EXPECT_EQ(kNavSuccess, queue.GetStatus(first));
    EXPECT_EQ(kNavSuccess, queue.GetStatus(second));

    // A short buffer gets the first polygons.
    NavPolygonRef path[3];
    int count = 0;
    EXPECT_EQ(kNavSuccess, queue.TakeResult(first, path, &count, 3));
    ASSERT_EQ(3, count);
    EXPECT_EQ(longRequest.startRef, path[0]);
    EXPECT_EQ(mesh.PolygonAt(2.5f, 0, 0.5f), path[2]);
    std::vector<NavPolygonRef> whole(256);
    EXPECT_EQ(kNavSuccess, queue.TakeResult(second, whole.data(), &count, 256));
    EXPECT_EQ(3, count);
}

TEST(NavPathRequestQueue, TheSearchKeepsItsOwnCopyOfTheFilter)
{
    // The middle square is flagged 2; a filter excluding it cannot reach the end.
    Json polygons = Json::array({Square(0, 0, 1), Square(1, 0, 1), Square(2, 0, 1)});
    polygons[1]["flags"] = 2;
    TestNavMesh mesh(Soup(3, 1, polygons));
    NavPathRequestQueue queue;
    ASSERT_TRUE(queue.Init(16, 64, &mesh.TileSet()));

    // The caller's filter memory is reused before the search runs, as the
    // crowd's filter array is when it grows.
    NavAreaFilter* filter = NavNew<NavAreaFilter>();
    filter->SetExcludeMask(2);
    const NavPathRequestHandle handle = Submit(queue, Along(mesh, 0.5f, 2.5f), filter);
    // Mask 2 shuts out the middle square and mask 0 lets it through. If the queue had kept the
    // pointer, the search would now reach the end with three polygons instead of stopping after
    // one.
    filter->SetExcludeMask(0);
    queue.Process(100);
    NavDelete(filter);
    EXPECT_EQ(kNavSuccess | kNavPartialResult, queue.GetStatus(handle));
    NavPolygonRef path[4];
    int count = 0;
    // The partial flag is in the status but not in what TakeResult returns, and taking the result
    // ends the handle, so a caller must ask for the status first.
    EXPECT_EQ(kNavSuccess, queue.TakeResult(handle, path, &count, 4));
    ASSERT_EQ(1, count);
    EXPECT_EQ(mesh.PolygonAt(0.5f, 0, 0.5f), path[0]);
}

TEST(NavPathRequestQueue, QueueAndCorridorMemoryIsNavigationMemoryAndIsGivenBack)
{
    TestNavMesh mesh(CorridorSoup(4));
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemNavigation);
    ASSERT_NE(nullptr, allocator);
    // Measured after the mesh is built, so the mesh is part of the baseline.
    const size_t bytesBefore = allocator->GetAllocatedBytes();
    const unsigned blocksBefore = allocator->GetNumberOfAllocations();
    {
        NavPathRequestQueue queue;
        ASSERT_TRUE(queue.Init(256, 4096, &mesh.TileSet()));
        EXPECT_TRUE(allocator->Contains(queue.GetQuery()));
        NavAgentCorridor corridor;
        ASSERT_TRUE(corridor.Init(&mesh.TileSet(), 256));
        EXPECT_TRUE(allocator->Contains(corridor.GetPath()));
        // Eight request slots and one corridor hold 256 references each, which makes nine arrays.
        EXPECT_GT(allocator->GetAllocatedBytes(), bytesBefore + 9 * 256 * sizeof(NavPolygonRef));
        // Initialising again gives the first arrays back.
        ASSERT_TRUE(queue.Init(256, 4096, &mesh.TileSet()));
        ASSERT_TRUE(corridor.Init(&mesh.TileSet(), 256));
    }
    EXPECT_EQ(bytesBefore, allocator->GetAllocatedBytes());
    EXPECT_EQ(blocksBefore, allocator->GetNumberOfAllocations());
}
