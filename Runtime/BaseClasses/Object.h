#pragma once
// Object: root of every engine object that is serialized, referenced by
// instance ID or seen by scripts. It carries the instance ID, the memory label
// it was allocated with, the persistent flag, hide flags and the handle of its
// managed twin. Objects are made by class ID (CreateByClassID) and destroyed
// through the engine (Destroy, DestroyLocked, DeleteObject), never by delete.
//
// The registry half of this class (class records, the derived-from matrix,
// creation by class ID) is in ClassRegistry.cpp; the instance-ID half in
// InstanceIDs.cpp.

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/HideFlags.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"

#include <cstdint>

// The four transfer kinds (Runtime/Serialize).
class BinaryWriteTransfer;
class BinaryReadTransfer;
class PPtrRemapTransfer;
class TypeTreeTransfer;

class Object;
class MessageIdentifier;

// The scripting runtime's object type; Runtime/Mono includes the real header.
typedef struct _MonoObject MonoObject;

enum ObjectCreationMode
{
    // Main thread: a given instance ID is entered into the map under its lock.
    kCreateObjectDefault = 0,
    // Loading thread: the persistent manager enters the ID itself later.
    kCreateObjectFromNonMainThread = 1,
    // The caller already holds the instance-ID lock.
    kCreateObjectDefaultNoLock = 2,
};

// Allocates with the label and runs the constructor; the result is not yet in
// the instance-ID map.
typedef Object* (*ObjectFactoryFunction)(MemLabelId label, ObjectCreationMode mode);
typedef void (*ClassCallbackFunction)();

struct ClassTypeRecord
{
    const ClassTypeRecord* base; // null for Object
    ObjectFactoryFunction factory; // null (or producing null) for abstract classes
    int classID;
    const char* className; // static storage
    int size;
    bool isAbstract;
};

struct ClassCallbacks
{
    ClassCallbackFunction typeRegistration;
    ClassCallbackFunction postInit;
    ClassCallbackFunction cleanup;
};

struct ObjectErrorRecord
{
    int instanceID;
    string_labeled<kMemSTL> message;
};

namespace ObjectRegistryDetail
{
// Published by FinalizeClassRegistry so that the derived-from test is inline.
extern const uint32_t* gDerivedFromWords;
extern unsigned gDerivedFromCount;
// The process-wide instance-ID map; inline lookups read it.
extern InstanceIDMap* gInstanceIDMap;
} // namespace ObjectRegistryDetail

class Object
{
public:
    static constexpr int kClassID = ClassID::Object;

    enum
    {
        kPersistentFlag = 1 << 0,
        // Marks, during one level switch, the objects that survive it.
        kKeepAcrossLevelLoadsMark = 1 << 2,
    };
    enum
    {
        kHideFlagsMask = kAllHideFlags,
        kReferenceMarkingShift = 4,
        kReferenceMarkingMask = 0x0FF0,
    };

    Object(MemLabelId label, ObjectCreationMode mode);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Virtual operations, in slot order. Slots 1 and 2 are the destructor.
protected:
    // Teardown: erases the ID from the instance-ID map (callers hold the lock),
    // drops the managed twin, sets the ID to 0.
    virtual ~Object();

public:
    // After a load, clone or creation once the fields are set; mode is the
    // caller's bit set (1 main-thread load, 3 threaded integration, 4 copy, 8 activation).
    virtual void PostLoad(int mode);
    // The part of post-load work that may run on the loading thread.
    virtual void PostLoadThreaded();
    virtual void CheckConsistency();
    virtual void Reset();
    virtual void ResetHook();
    virtual const char* GetName() const;
    virtual void SetName(const char* name);
    virtual void ClearReferences();
    virtual bool SkipsReferenceMarking() const;
    virtual int GetClassID() const;
    virtual void SetHideFlags(int flags);
    virtual int GetObjectMemorySize() const;
    virtual bool IsMonoBehaviourInstance() const;
    // One entry point per transfer kind; each runs the class's one Transfer
    // routine (ObjectDefines.h). Object itself transfers nothing.
    virtual void TransferWrite(BinaryWriteTransfer& transfer);
    virtual void TransferRead(BinaryReadTransfer& transfer);
    virtual void TransferRemap(PPtrRemapTransfer& transfer);
    virtual void TransferTypeTree(TypeTreeTransfer& transfer);

    // Object's field list: empty. Subclasses start theirs with Super::Transfer.
    template<class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }

    int GetInstanceID() const { return m_InstanceID; }
    // For the persistent manager and CreateByClassID; does not touch the map.
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    MemLabelId GetMemoryLabel() const { return m_MemLabel; }

    bool IsPersistent() const { return (m_Flags & kPersistentFlag) != 0; }
    void SetPersistentFlag(bool persistent);
    bool HasKeepAcrossLevelLoadsMark() const { return (m_Flags & kKeepAcrossLevelLoadsMark) != 0; }
    void SetKeepAcrossLevelLoadsMark(bool mark);

    int GetHideFlags() const { return m_HideFlagsAndMarking & kHideFlagsMask; }
    // Owned by the unloading of unused assets.
    int GetReferenceMarking() const { return (m_HideFlagsAndMarking & kReferenceMarkingMask) >> kReferenceMarkingShift; }
    void SetReferenceMarking(int marking);

    // Registered name of this object's class.
    const char* GetClassName() const;
    bool IsDerivedFrom(int classID) const { return IsDerivedFromClassID(GetClassID(), classID); }

    // Managed twin. A non-null twin is held by a pinned strong GC handle. Null
    // drops the twin: the dropped wrapper's native pointer is cleared so that it
    // can no longer reach this object, and the handle is freed.
    void SetManagedTwin(MonoObject* managed);
    // Turns a weak handle back into a strong one; false when the twin was collected.
    bool StrengthenManagedTwin();
    // Keeps only a weak, resurrection-tracking handle; the wrapper loses its native pointer.
    void WeakenManagedTwin();
    MonoObject* GetCachedManagedTwin() const { return m_ManagedObject; }
    uint32_t GetManagedHandle() const { return m_ManagedHandle; }
    // GetClassID without the virtual call, kept since a managed twin was first
    // attached; -1 before. Bound calls reach their objects through the twins
    // and test the class on every call.
    int GetClassIDOfTwinnedObject() const { return m_TwinnedClassID; }

    // --- Class registry (start-up, main thread) ---

    // Stores the callbacks of one class. A class ID that already has callbacks
    // logs a fatal message and is overwritten.
    static void RegisterClassCallbacks(int classID, ClassCallbackFunction typeRegistration,
                                       ClassCallbackFunction postInit, ClassCallbackFunction cleanup);
    // First registration of an ID wins; later ones are ignored. name must be static.
    static void RegisterClassType(int classID, int baseClassID, const char* name, int size,
                                  ObjectFactoryFunction factory, bool isAbstract);
    // Creates the instance-ID map, runs every type-registration callback and
    // builds the derived-from matrix.
    static void FinalizeClassRegistry();
    static void RunPostInitCallbacks();
    // Runs the cleanup callbacks, then frees the callback vector and the instance-ID map.
    static void RunCleanupCallbacks();
    // Null when the class ID has no callbacks.
    static const ClassCallbacks* GetClassCallbacks(int classID);

    // --- Class queries ---
    static const ClassTypeRecord* GetClassTypeRecord(int classID);
    // "" for unregistered IDs.
    static const char* GetClassNameByID(int classID);
    // -1 when no class has the name.
    static int GetClassIDByName(const char* name);
    static int GetClassIDByNameString(const string_labeled<kMemSTL>& name);
    // 0 when the class has no base (or is not registered).
    static int GetBaseClassID(int classID);
    // One bit test. IDs outside the matrix derive from nothing.
    static bool IsDerivedFromClassID(int derivedClassID, int baseClassID);
    // Appends, ascending, every registered class derived from classID (itself included).
    static void FindAllDerivedClasses(int classID, vector_labeled<int>& out, bool onlyNonAbstract);

    // --- Creation and destruction ---

    // instanceID 0 assigns a fresh run-time ID. Null for unregistered or abstract classes.
    static Object* CreateByClassID(int classID, int instanceID, MemLabelId label, ObjectCreationMode mode);
    // Live objects derived from classID, in map order or sorted by instance ID.
    // The walk takes no lock: main thread only.
    static int FindAllDerivedObjects(int classID, vector_labeled<int>* out, bool sorted);
    static int FindAllDerivedObjectPointers(int classID, vector_labeled<Object*>* out, bool sorted);

    // DeleteObject under the instance-ID lock. Null does nothing.
    static void DestroyLocked(Object* object);
    // Detaches a persistent object from its file first, then DestroyLocked.
    static void Destroy(Object* object);
    static void DestroyByInstanceID(int instanceID);
    // Live, or the persistent manager can produce it.
    static bool InstanceIDExists(int instanceID);

    // Raised by the physics step while contact callbacks run; immediate
    // destruction is refused while it is set.
    static void SetImmediateDestroyBlocked(bool blocked);
    static bool IsImmediateDestroyBlocked();

    // The object-inconsistency register: at most one message per object; the
    // entry goes away when the object posts "OnDestroyedComponent".
    static void RecordError(int instanceID, const char* message);
    static const vector_labeled<ObjectErrorRecord>& GetErrorRecords();
    // An object whose stored links disagreed and were mended as it loaded
    // (a post-load step), or the target of a reference of the wrong class;
    // the loader takes the list after its post-load steps to name the
    // files. Any thread.
    static void NoteRepairedAsLoaded(int instanceID);
    static void TakeRepairedAsLoaded(vector_labeled<int>& instanceIDs);

    // --- Instance IDs (InstanceIDs.cpp) ---
    // The instance-ID lock: recursive, and always the last one taken. Code
    // that also needs the persistent manager takes the manager's mutexes
    // first (PersistentManager.h); while holding this lock it calls nothing
    // that takes them.
    static void LockInstanceIDMap();
    static void UnlockInstanceIDMap();
    // Counter -= 2, the object takes it and enters the map.
    static void AssignRuntimeInstanceID(Object* object);
    static void AssignRuntimeInstanceIDNoLock(Object* object);
    // Enters (ID -> object); an ID already present keeps its first object.
    static void RegisterInstanceID(Object* object);
    static void RegisterInstanceIDNoLock(Object* object);
    // Main-thread lookups: no lock, no loading.
    static Object* FindByInstanceIDNoLock(int instanceID);
    static Object* FindByInstanceIDLocked(int instanceID);
    // Positive IDs load through the persistent manager; others give null.
    static Object* LoadByInstanceID(int instanceID);
    // Lowers the run-time counter so that the next ID is below floor; never raises it.
    static void EnsureRuntimeInstanceIDFloor(int floor);
    // Zeroes every ID in the array that is live. Caller holds the lock.
    static void ClearLiveInstanceIDs(int* instanceIDs, int count);
    // Room in the map for count objects about to be entered (a file's), kept
    // until the next call (InstanceIDMap::Reserve). Main thread: it may
    // move every entry. Takes the lock.
    static void ReserveInstanceIDs(size_t count);
    // Null before FinalizeClassRegistry and after RunCleanupCallbacks.
    static InstanceIDMap* GetInstanceIDMap();

private:
    friend void DeleteObject(Object* object);

    void ReleaseManagedTwin();

    int m_InstanceID;
    uint8_t m_Flags;
    MemLabelId m_MemLabel;
    uint16_t m_HideFlagsAndMarking;
    uint32_t m_ManagedHandle;
    int m_TwinnedClassID;
    MonoObject* m_ManagedObject;
};

// Runs the in-place destructor and frees with the object's own label. Callers
// outside destruction paths that hold the lock use Object::Destroy.
void DeleteObject(Object* object);

// Map lookup without lock or loading; same as Object::FindByInstanceIDNoLock.
inline Object* FindLiveObjectByInstanceID(int instanceID);
// Main thread: dereference with loading. Other threads: locked lookup, then the
// persistent manager's loading-thread path.
Object* FindObjectByInstanceIDAnyThread(int instanceID);

// The class count the derived-from matrix is built with; set before any class
// is registered.
void RegisterMaximumClassID(unsigned count);

// Null input gives null; otherwise the object when it derives from T.
template<class T>
T* DynamicObjectCast(Object* object)
{
    if (object != nullptr && object->IsDerivedFrom(T::kClassID))
        return static_cast<T*>(object);
    return nullptr;
}

inline Object* Object::FindByInstanceIDNoLock(int instanceID)
{
    InstanceIDMap* map = ObjectRegistryDetail::gInstanceIDMap;
    return map != nullptr ? map->Find(instanceID) : nullptr;
}

inline Object* FindLiveObjectByInstanceID(int instanceID)
{
    return Object::FindByInstanceIDNoLock(instanceID);
}

inline bool Object::IsDerivedFromClassID(int derivedClassID, int baseClassID)
{
    const unsigned count = ObjectRegistryDetail::gDerivedFromCount;
    if (unsigned(derivedClassID) >= count || unsigned(baseClassID) >= count)
        return false;
    const unsigned bit = unsigned(baseClassID) + unsigned(derivedClassID) * count;
    return (ObjectRegistryDetail::gDerivedFromWords[bit >> 5] >> (bit & 31)) & 1u;
}
