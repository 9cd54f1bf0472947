#include "Runtime/Serialize/PostLoadQueue.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"

#include <algorithm>

int PostLoadQueue::QueueIndexForClass(int classID)
{
    // Tested in this order so that rigid bodies and scripts, which are
    // components too, keep queues of their own.
    if (classID == ClassID::MonoBehaviour)
        return 4;
    if (classID == ClassID::TerrainData)
        return 3;
    if (classID == ClassID::Rigidbody)
        return 1;
    if (classID == ClassID::GameObject || Object::IsDerivedFromClassID(classID, ClassID::Component))
        return 2;
    return 0;
}

void PostLoadQueue::Reserve(size_t n)
{
    for (Items& queue : m_Queues)
        queue.reserve(n);
}

void PostLoadQueue::Add(Object& object)
{
    const int classID = object.GetClassID();
    m_Queues[QueueIndexForClass(classID)].push_back(Item{object.GetInstanceID(), classID});
}

void PostLoadQueue::PostLoadAllSorted(int mode)
{
    Run(mode, true);
}

void PostLoadQueue::PostLoadAll(int mode)
{
    Run(mode, false);
}

void PostLoadQueue::Run(int mode, bool sorted)
{
    for (Items& queue : m_Queues)
    {
        // Taken out first: a post-load step may queue objects of its own.
        Items items;
        items.swap(queue);
        if (sorted)
            std::sort(items.begin(), items.end(),
                      [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; });
        for (const Item& item : items)
        {
            // An earlier step may have destroyed it; it is not loaded again.
            if (Object* object = Object::FindByInstanceIDNoLock(item.instanceID))
                object->PostLoad(mode);
        }
    }
}
