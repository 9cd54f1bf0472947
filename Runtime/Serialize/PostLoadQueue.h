#pragma once
// Runs the post-load steps of objects that were loaded or cloned together in
// a fixed class order, so that what an object's step finds ready does not
// depend on the order of loading: assets and managers first, then rigid
// bodies, game objects and other components, terrain data, and scripts last.
// Main thread.

#include "Runtime/Core/Allocator/STLAllocator.h"

class Object;

class PostLoadQueue
{
public:
    enum
    {
        kQueueCount = 5
    };

    // Room for n objects in every queue.
    void Reserve(size_t n);
    void Add(Object& object);
    // Queue by queue, each sorted by ascending instance ID, then PostLoad(mode)
    // on each object that is still live. The queues are empty afterwards.
    void PostLoadAllSorted(int mode);
    // The same in the order of adding.
    void PostLoadAll(int mode);

    // 0 for queue 1 (run first) ... 4 for queue 5.
    static int QueueIndexForClass(int classID);

private:
    struct Item
    {
        int instanceID;
        int classID;
    };
    typedef vector_labeled<Item, kMemSerialization> Items;

    void Run(int mode, bool sorted);

    Items m_Queues[kQueueCount];
};
