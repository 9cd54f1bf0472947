/*
 * Checks which allocator the process-wide memory manager picks for a label, and which one gets a
 * block back when it is freed or resized under another label. The tests go through MallocLabeled,
 * ReallocLabeled and FreeLabeled, then ask an allocator with Contains whether it owns the address.
 * The manager is shared with the rest of the program, so byte and block counts are compared with
 * values read beforehand. Temp memory also depends on the calling thread, which is why one test
 * runs its checks on a thread of its own.
 */
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/STLAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace
{
// Compares text, since the left operand is a std::string, so it does not matter which pointer
// GetName returns. An unknown name gives null, which callers do not test for; the names they pass
// are those pinned by the first test below.
BaseAllocator* AllocatorNamed(const std::string& name)
{
    MemoryManager& manager = GetMemoryManager();
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
        if (name == manager.GetAllocatorAt(i)->GetName())
            return manager.GetAllocatorAt(i);
    return nullptr;
}

// __FILE__ and __LINE__ expand here, so a failure report names this helper and not the test that
// called it. Alignment is fixed at 16.
void* Malloc(size_t size, MemLabelId label)
{
    return MallocLabeled(size, 16, label, kAllocateOptionNone, __FILE__, __LINE__);
}
} // namespace

TEST(MemoryManager, HasSixAllocatorsInCreationOrder)
{
    const char* const names[] = {"ALLOC_TEMP_THREAD", "ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER"};
    MemoryManager& manager = GetMemoryManager();
    // Stops the test on a wrong count, so the loop cannot index past a shorter list.
    ASSERT_EQ(6, manager.GetAllocatorCount());
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_STREQ(names[i], manager.GetAllocatorAt(i)->GetName());
        // Identifiers start at 16 and follow creation order: ALLOC_TEMP_THREAD at index 0 has 16
        // and ALLOC_PROFILER at index 5 has 21.
        EXPECT_EQ(16 + i, manager.GetAllocatorAt(i)->GetAllocatorIdentifier());
    }
}

TEST(MemoryManager, EachLabelIsServedByTheAllocatorItMapsTo)
{
    struct Case
    {
        MemLabelId label;
        const char* allocator;
    };
    // The last five rows, from kMemLabelSeperator on, go to the thread's temp allocator.
    // kMemTempOverflow does not: it belongs to the general heap, where the stack allocator puts
    // what its arena cannot hold.
    const Case cases[] = {
        {kMemDefault, "ALLOC_DEFAULT"},
        {kMemPermanent, "ALLOC_DEFAULT"},
        {kMemNewDelete, "IOS new_delete"},
        {kMemBaseObject, "ALLOC_GAMEOBJECT"},
        {kMemDynamicGeometry, "ALLOC_GFX"},
        {kMemVertexData, "ALLOC_GFX"},
        {kMemImmediateGeometry, "ALLOC_GFX"},
        {kMemGeometry, "ALLOC_GFX"},
        {kMemBatchedGeometry, "ALLOC_GFX"},
        {kMemParticles, "ALLOC_DEFAULT"},
        {kMemTexture, "ALLOC_GFX"},
        {kMemTextureCache, "ALLOC_DEFAULT"},
        {kMemTempOverflow, "ALLOC_DEFAULT"},
        {kMemProfiler, "ALLOC_PROFILER"},
        {kMemMemoryProfiler, "ALLOC_PROFILER"},
        {kMemMemoryProfilerString, "ALLOC_PROFILER"},
        {kMemSkinning, "ALLOC_DEFAULT"},
        {kMemPS3RSXBuffers, "ALLOC_DEFAULT"},
        {kMemLabelSeperator, "ALLOC_TEMP_THREAD"},
        {kMemDefaultTemp, "ALLOC_TEMP_THREAD"},
        {kMemNewDeleteTemp, "ALLOC_TEMP_THREAD"},
        {kMemTextureTemp, "ALLOC_TEMP_THREAD"},
        {kMemPS3RSXBuffersTemp, "ALLOC_TEMP_THREAD"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(GetMemLabelName(c.label));
        BaseAllocator* allocator = GetMemoryManager().GetAllocator(c.label);
        ASSERT_NE(nullptr, allocator);
        EXPECT_STREQ(c.allocator, allocator->GetName());

        size_t before = allocator->GetAllocatedBytes();
        void* ptr = Malloc(48, c.label);
        ASSERT_NE(nullptr, ptr);
        EXPECT_TRUE(allocator->Contains(ptr));
        EXPECT_EQ(48u, allocator->GetBlockSize(ptr));
        // This allocator is left out of the growth check because its byte count does not follow
        // allocations; its line in the memory overview reads 0B. The comparison after the free
        // holds for it all the same.
        bool countsBytes = allocator != AllocatorNamed("IOS new_delete");
        if (countsBytes)
        {
            EXPECT_EQ(before + 48, allocator->GetAllocatedBytes());
        }
        FreeLabeled(ptr, c.label);
        EXPECT_EQ(before, allocator->GetAllocatedBytes());
    }
}

TEST(MemoryManager, LabelsWithoutAnAllocatorFallBackToTheGeneralHeap)
{
    BaseAllocator* heap = AllocatorNamed("ALLOC_DEFAULT");
    const MemLabelId labels[] = {kMemLabelCount, 500, -1};
    for (MemLabelId label : labels)
    {
        SCOPED_TRACE(label);
        // The lookup itself gives null; the fallback happens in the allocation, which still
        // succeeds. The free under the same label then has to find the heap from the pointer.
        EXPECT_EQ(nullptr, GetMemoryManager().GetAllocator(label));
        void* ptr = Malloc(32, label);
        ASSERT_NE(nullptr, ptr);
        EXPECT_TRUE(heap->Contains(ptr));
        FreeLabeled(ptr, label);
        EXPECT_FALSE(heap->Contains(ptr));
    }
}

TEST(MemoryManager, TempMemoryOnAThreadWithoutAStackAllocatorComesFromDefault)
{
    BaseAllocator* heap = AllocatorNamed("ALLOC_DEFAULT");
    BaseAllocator* temp = AllocatorNamed("ALLOC_TEMP_THREAD");
    // One temp allocator object answers for all threads, but by the calling thread: its reserved
    // size is 0 here at first, while the main thread's arena exists.
    std::thread thread([&] {
        EXPECT_EQ(heap, GetMemoryManager().GetAllocator(kMemDefaultTemp));
        EXPECT_EQ(0u, temp->GetReservedBytes());
        void* ptr = Malloc(64, kMemDefaultTemp);
        EXPECT_TRUE(heap->Contains(ptr));
        // Growing from 64 to 128 bytes under the temp label must leave the block with the heap
        // that owns it.
        ptr = ReallocLabeled(ptr, 128, 16, kMemDefaultTemp, kAllocateOptionNone, __FILE__, __LINE__);
        EXPECT_TRUE(heap->Contains(ptr));
        FreeLabeled(ptr, kMemDefaultTemp);
        EXPECT_FALSE(heap->Contains(ptr));

        // Its own stack allocator takes over once it has one, and only until released.
        GetMemoryManager().InitializeThreadTempAllocator(8192);
        EXPECT_EQ(temp, GetMemoryManager().GetAllocator(kMemDefaultTemp));
        EXPECT_EQ(8192u, temp->GetReservedBytes());
        GetMemoryManager().InitializeThreadTempAllocator(65536);
        EXPECT_EQ(8192u, temp->GetReservedBytes()) << "a second call keeps the first allocator";
        void* block = Malloc(64, kMemDefaultTemp);
        EXPECT_TRUE(temp->Contains(block));
        // Freed before the thread gives up its stack allocator, because the block lies in that
        // arena.
        FreeLabeled(block, kMemDefaultTemp);
        GetMemoryManager().ReleaseThreadTempAllocator();
        EXPECT_EQ(heap, GetMemoryManager().GetAllocator(kMemDefaultTemp));
    });
    // Joining first means the size below is read after the other thread's release, which shows
    // that the release touched only its own arena.
    thread.join();
    EXPECT_EQ(kMainThreadTempAllocatorSize, temp->GetReservedBytes()) << "the main thread keeps its own";
}

TEST(MemoryManager, FreeingUnderTheWrongLabelFreesThroughTheOwner)
{
    struct Case
    {
        const char* name;
        MemLabelId allocateLabel;
        MemLabelId freeLabel;
    };
    const Case cases[] = {
        {"gfx block freed as Default", kMemTexture, kMemDefault},
        {"default block freed as Texture", kMemDefault, kMemTexture},
        {"game object block freed as NewDelete", kMemBaseObject, kMemNewDelete},
        {"new_delete block freed as Profiler", kMemNewDelete, kMemProfiler},
        {"temp block freed as Default", kMemDefaultTemp, kMemDefault},
        {"default block freed as temp", kMemDefault, kMemSTLTemp},
        {"gfx block freed under a custom label", kMemVertexData, 300},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The owner follows from the allocating label alone; the freeing label must have no effect
        // on where the block goes.
        BaseAllocator* owner = GetMemoryManager().GetAllocator(c.allocateLabel);
        unsigned before = owner->GetNumberOfAllocations();
        size_t bytesBefore = owner->GetAllocatedBytes();
        void* ptr = Malloc(80, c.allocateLabel);
        ASSERT_TRUE(owner->Contains(ptr));
        FreeLabeled(ptr, c.freeLabel);
        // A free through the wrong allocator, or the system free of an
        // engine block, would show here or crash the process.
        EXPECT_EQ(before, owner->GetNumberOfAllocations());
        EXPECT_EQ(bytesBefore, owner->GetAllocatedBytes());
    }
}

TEST(MemoryManager, MemoryNoAllocatorOwnsGoesBackToTheSystem)
{
    // A plain system block, unknown to the manager's allocators, so the free must end in the
    // system's free whatever the label says.
    void* fromMalloc = malloc(40);
    memset(fromMalloc, 1, 40);
    FreeLabeled(fromMalloc, kMemDefault);

    void* grown = malloc(40);
    memset(grown, 2, 40);
    // The label would lead a new block to ALLOC_GFX, but the owner of the old one decides. Byte 39
    // is the last of the old 40, so it proves the whole content came along.
    grown = ReallocLabeled(grown, 4000, 16, kMemTexture, kAllocateOptionNone, __FILE__, __LINE__);
    ASSERT_NE(nullptr, grown);
    EXPECT_EQ(2, static_cast<char*>(grown)[39]);
    EXPECT_FALSE(GetMemoryManager().GetAllocator(kMemTexture)->Contains(grown)) << "stays a system block";
    free(grown);

    FreeLabeled(nullptr, kMemDefault);
}

TEST(MemoryManager, ReallocateUnderTheWrongLabelStaysWithTheOwner)
{
    BaseAllocator* gfx = AllocatorNamed("ALLOC_GFX");
    char* ptr = static_cast<char*>(Malloc(32, kMemTexture));
    strcpy(ptr, "pixels");
    // Grows a 32-byte graphics block far beyond its size under the label of another heap. The text
    // must survive and the block must remain in ALLOC_GFX.
    ptr = static_cast<char*>(ReallocLabeled(ptr, 100000, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__));
    ASSERT_NE(nullptr, ptr);
    EXPECT_STREQ("pixels", ptr);
    EXPECT_TRUE(gfx->Contains(ptr));
    FreeLabeled(ptr, kMemTexture);

    // A null pointer has no owner, so here the label decides and the call acts as a fresh
    // allocation.
    void* fresh = ReallocLabeled(nullptr, 64, 16, kMemGeometry, kAllocateOptionNone, __FILE__, __LINE__);
    EXPECT_TRUE(gfx->Contains(fresh));
    FreeLabeled(fresh, kMemGeometry);
    // Zero bytes give null, unlike operator new, which must return a block.
    EXPECT_EQ(nullptr, MallocLabeled(0, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__));
}

TEST(MemoryManager, StandardContainersAllocateUnderTheirLabel)
{
    BaseAllocator* heap = AllocatorNamed("ALLOC_DEFAULT");
    size_t before = heap->GetAllocatedBytes();
    {
        // The inner scope destroys both vectors before the final comparison, so that their memory
        // has gone back by then.
        vector_labeled<int> numbers;
        numbers.assign(1000, 7);
        EXPECT_TRUE(heap->Contains(numbers.data()));
        // 1000 ints of 4 bytes are 4000 bytes; it is a lower bound because a vector may take more
        // capacity than it needs.
        EXPECT_GE(heap->GetAllocatedBytes(), before + 4000);
        vector_labeled<int, kMemTexture> pixels(10, 1);
        EXPECT_TRUE(AllocatorNamed("ALLOC_GFX")->Contains(pixels.data()));
    }
    EXPECT_EQ(before, heap->GetAllocatedBytes());
}

TEST(MemoryManager, FrameMaintenanceLeavesTheAllocatorsAlone)
{
    BaseAllocator* temp = AllocatorNamed("ALLOC_TEMP_THREAD");
    // A live temp block is held across the call, so a reset of the temp arena would show as a
    // changed byte count.
    void* block = Malloc(100, kMemDefaultTemp);
    size_t used = temp->GetAllocatedBytes();
    GetMemoryManager().FrameMaintenance();
    EXPECT_EQ(used, temp->GetAllocatedBytes());
    FreeLabeled(block, kMemDefaultTemp);
}
