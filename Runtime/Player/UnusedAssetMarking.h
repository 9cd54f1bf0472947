#pragma once
// The mark half of the unused-asset unload: which objects the roots reach
// through persistent pointers. Marks live in each object's 8-bit reference
// marking field; a pass clears them first. Marking never loads an object:
// references to objects that are not in memory are ignored. Main thread.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/SerializeTransfer/PPtrRemapTransfer.h"

// Bits of the reference marking field during an unload.
enum UnusedAssetMark
{
    // Queued for tracing, or traced.
    kMarkReached = 1,
    // Traced, or needs no tracing: the object is kept.
    kMarkDone = 2,
    // A script behaviour whose managed instance did not survive the collection.
    kMarkManagedInstanceLost = 4,
    // Kept by a managed reference; statistics only.
    kMarkHeldByManaged = 8,
};

inline bool HasUnusedAssetMark(const Object& object, int bits)
{
    return (object.GetReferenceMarking() & bits) == bits;
}

inline void AddUnusedAssetMark(Object& object, int bits)
{
    object.SetReferenceMarking(object.GetReferenceMarking() | bits);
}

// Objects that are not saved are roots of the pass and are never unloaded
// by it.
inline bool IsNotSaved(const Object& object)
{
    return (object.GetHideFlags() & kDontSave) != 0;
}

// The player setting debugUnloadMode, read at each use; 0 before the player
// settings exist. 1 adds the statistics dump, 2 one line per object.
int GetDebugUnloadMode();

// The remap transfer's options for tracing.
enum
{
    kUnusedAssetTraceOptions = 0x2002000
};

class GarbageCollector : public GenerateIDFunctor
{
public:
    GarbageCollector();
    ~GarbageCollector() override;

    // Marks the live object of the ID when it is not reached yet; the ID is
    // returned unchanged.
    int RemapID(int instanceID, int metaFlags) override;

    // Objects that skip reference marking are done at once; others are
    // reached and queued.
    void Mark(Object& object);

    // Marks the roots and traces everything queued. With scene game objects
    // special, a non-persistent game object's own references are not traced,
    // its components are (its transform is done without tracing).
    void Trace(const vector_labeled<Object*>& roots, bool sceneGameObjectsAreSpecial);

private:
    vector_labeled<Object*, kMemGarbageCollector> m_Pending;
    Object* m_Current;
};
