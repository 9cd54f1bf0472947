// The class registry: class records by ID and by name, per-class callbacks,
// the derived-from matrix, creation by class ID and enumeration of live
// objects by class. Registration and queries of names run on the main thread;
// the matrix is immutable once finalised and read without a lock.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/InstanceIDMapStorage.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/BitVector.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace ObjectRegistryDetail
{
// Borrowed from g_DerivedFromMatrix: null, with a count of 0, until FinalizeClassRegistry
// publishes both.
const uint32_t* gDerivedFromWords = nullptr;
unsigned gDerivedFromCount = 0;
} // namespace ObjectRegistryDetail

namespace
{
// Compares the text, so a lookup finds a name through any pointer to equal characters; the default
// order would compare addresses.
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// Ordered by class ID, which lets FinalizeClassRegistry read the highest ID from the last entry.
typedef map_labeled<int, ClassTypeRecord> ClassRecords;
// The keys are the pointers given at registration, not copies, so a class name must live as long
// as the registry.
typedef map_labeled<const char*, int, kMemSTL, CStringLess> ClassNames;
typedef vector_labeled<ClassCallbacks> CallbackVector;

// Function-local statics: classes may register from any translation unit's
// start-up code.
ClassRecords& Records()
{
    static ClassRecords records;
    return records;
}

// The records of the IDs a file can name (0 to 32767) by index, beside the
// map: its lookup was a tenth of creating a small object
// (SerializedFileReadBench). Map entries never move or go.
const int kIndexedClassIDCount = 32768;
vector_labeled<const ClassTypeRecord*>& RecordIndex()
{
    static vector_labeled<const ClassTypeRecord*> index;
    return index;
}

ClassNames& Names()
{
    static ClassNames names;
    return names;
}

// Held by pointer and returned by reference, so that RunCleanupCallbacks can delete the vector and
// a later registration can start a new one.
CallbackVector*& Callbacks()
{
    static CallbackVector* callbacks = nullptr;
    return callbacks;
}

// 0 means no maximum was given, and FinalizeClassRegistry then uses the highest registered ID + 1.
unsigned g_MaximumClassIDCount = 0;
BitVector g_DerivedFromMatrix;
BitVector g_RegisteredClasses;

const unsigned kInstanceIDMapBucketHint = 131072;

// A slot with three null callbacks counts as vacant: it can be registered again, and
// GetClassCallbacks returns null for it.
bool HasAnyCallback(const ClassCallbacks& c)
{
    return c.typeRegistration != nullptr || c.postInit != nullptr || c.cleanup != nullptr;
}

// One body serves both kinds of output: the vector's element type selects instance IDs or object
// pointers at compile time. A null out only counts. Results are appended, and sorting covers the
// whole vector, including what it held before.
template<class Output>
int CollectDerivedObjects(int classID, Output* out, bool sorted)
{
    InstanceIDMap* map = Object::GetInstanceIDMap();
    if (map == nullptr)
        return 0;
    int count = 0;
    // Every object derives from Object: the unused-asset pass takes them all
    // twice a level load, and asking each one its class touched every one.
    const bool all = classID == ClassID::Object;
    if (all && out != nullptr)
        out->reserve(out->size() + map->Size());
    for (const InstanceIDMap::Bucket& entry : *map)
    {
        if (!all && !entry.value->IsDerivedFrom(classID))
            continue;
        if (out != nullptr)
        {
            if constexpr (std::is_same<typename Output::value_type, int>::value)
                out->push_back(entry.key);
            else
                out->push_back(entry.value);
        }
        ++count;
    }
    if (sorted && out != nullptr)
    {
        // Pointers sort by instance ID, so both kinds of output list the objects in the same
        // order.
        if constexpr (std::is_same<typename Output::value_type, int>::value)
            std::sort(out->begin(), out->end());
        else
            std::sort(out->begin(), out->end(),
                      [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    }
    return count;
}
} // namespace

// Takes effect at the next FinalizeClassRegistry, so call it before that.
void RegisterMaximumClassID(unsigned count)
{
    g_MaximumClassIDCount = count;
}

void Object::RegisterClassCallbacks(int classID, ClassCallbackFunction typeRegistration,
                                    ClassCallbackFunction postInit, ClassCallbackFunction cleanup)
{
    if (classID < 0)
    {
        ErrorString("Class callbacks need a class ID of 0 or more");
        return;
    }
    CallbackVector*& callbacks = Callbacks();
    if (callbacks == nullptr)
        callbacks = new CallbackVector();
    // Slots are indexed by class ID, with vacant ones filling the gaps: ID 20 as the first
    // registration makes 21 slots. Growing may move them, so a pointer from GetClassCallbacks does
    // not outlast a registration.
    if (callbacks->size() < size_t(classID) + 1)
        callbacks->resize(size_t(classID) + 1, ClassCallbacks{nullptr, nullptr, nullptr});
    ClassCallbacks& entry = (*callbacks)[classID];
    if (HasAnyCallback(entry))
    {
        char message[128];
        std::snprintf(message, sizeof(message), "ClassID: %d is already registered. ClassID's have to be unique", classID);
        FatalErrorString(message);
    }
    entry = ClassCallbacks{typeRegistration, postInit, cleanup};
}

const ClassCallbacks* Object::GetClassCallbacks(int classID)
{
    const CallbackVector* callbacks = Callbacks();
    if (callbacks == nullptr || classID < 0 || size_t(classID) >= callbacks->size())
        return nullptr;
    const ClassCallbacks& entry = (*callbacks)[classID];
    return HasAnyCallback(entry) ? &entry : nullptr;
}

void Object::RegisterClassType(int classID, int baseClassID, const char* name, int size,
                               ObjectFactoryFunction factory, bool isAbstract)
{
    ClassRecords& records = Records();
    // The first registration wins. A class may come here twice, once on behalf of a derived class
    // and once from its own callback.
    if (records.find(classID) != records.end())
        return;
    ClassTypeRecord record;
    // Looked up only now, so the base has to be registered already. Object passes -1, which finds
    // no record and leaves null.
    record.base = GetClassTypeRecord(baseClassID);
    record.factory = factory;
    record.classID = classID;
    record.className = name;
    record.size = size;
    record.isAbstract = isAbstract;
    // The address of the map's own entry, not of the local record, goes into the index and into
    // derived classes' base links.
    const ClassTypeRecord& stored = records.emplace(classID, record).first->second;
    Names().emplace(stored.className, classID);
    if (classID >= 0 && classID < kIndexedClassIDCount)
    {
        vector_labeled<const ClassTypeRecord*>& index = RecordIndex();
        if (index.size() <= size_t(classID))
            index.resize(size_t(classID) + 1, nullptr);
        index[size_t(classID)] = &stored;
    }
}

// Runs the type registrations, sizes the matrix from the resulting records, fills it and publishes
// it last. A class registered afterwards is not in the matrix until this runs again.
void Object::FinalizeClassRegistry()
{
    CreateInstanceIDMapIfMissing(kInstanceIDMapBucketHint);
    CallbackVector* callbacks = Callbacks();
    if (callbacks == nullptr)
        return;

    // Runs in ascending ID order, which need not put bases first; the registration callbacks
    // therefore register a missing base themselves.
    for (size_t i = 0; i < callbacks->size(); ++i)
        if ((*callbacks)[i].typeRegistration != nullptr)
            (*callbacks)[i].typeRegistration();

    const ClassRecords& records = Records();
    const unsigned highestPlusOne = records.empty() ? 0 : unsigned(records.rbegin()->first) + 1;
    unsigned count = g_MaximumClassIDCount;
    // A given maximum has to exceed the highest ID: with 100 given and class 115 registered, 100 <
    // 116 is fatal.
    if (count == 0)
        count = highestPlusOne;
    else if (count < highestPlusOne)
        FatalErrorString("Predefined maximum classID is too low. Please change RegisterMaximumClassID in "
                         "RegisterAllClasses to the highest possible classID used in a player + 1.");

    // Emptied first because resize keeps old bits, and under another count an old bit would stand
    // for a different pair of classes.
    g_DerivedFromMatrix.resize(0);
    // One bit for each pair of IDs: a count of 1000 takes 1,000,000 bits, or 31,250 words.
    g_DerivedFromMatrix.resize(count * count, false);
    g_RegisteredClasses.resize(0);
    g_RegisteredClasses.resize(count, false);

    for (const auto& entry : records)
        if (unsigned(entry.first) < count)
            g_RegisteredClasses.set(unsigned(entry.first));
    for (const auto& derived : records)
    {
        const unsigned k = unsigned(derived.first);
        if (k >= count)
            continue;
        // Starts at the class itself, so each class counts as derived from itself. Each derived
        // class has a row of count bits: with a count of 200, base 2 of class 4 is bit 2 + 4 * 200
        // = 802.
        for (const ClassTypeRecord* r = &derived.second; r != nullptr; r = r->base)
            if (unsigned(r->classID) < count)
                g_DerivedFromMatrix.set(unsigned(r->classID) + k * count);
    }

    ObjectRegistryDetail::gDerivedFromWords = g_DerivedFromMatrix.words();
    ObjectRegistryDetail::gDerivedFromCount = count;
}

// Goes by ascending class ID, whatever order the classes registered in.
void Object::RunPostInitCallbacks()
{
    const CallbackVector* callbacks = Callbacks();
    if (callbacks == nullptr)
        return;
    for (size_t i = 0; i < callbacks->size(); ++i)
        if ((*callbacks)[i].postInit != nullptr)
            (*callbacks)[i].postInit();
}

// The callbacks run while the instance ID map still exists, so it is destroyed last. Class
// records, names and the matrix stay.
void Object::RunCleanupCallbacks()
{
    CallbackVector*& callbacks = Callbacks();
    if (callbacks != nullptr)
    {
        for (size_t i = 0; i < callbacks->size(); ++i)
            if ((*callbacks)[i].cleanup != nullptr)
                (*callbacks)[i].cleanup();
        delete callbacks;
        callbacks = nullptr;
    }
    DestroyInstanceIDMap();
}

const ClassTypeRecord* Object::GetClassTypeRecord(int classID)
{
    const vector_labeled<const ClassTypeRecord*>& index = RecordIndex();
    // A miss in the index is final, as RegisterClassType enters these IDs in both places; only IDs
    // outside the range go to the map.
    if (classID >= 0 && classID < kIndexedClassIDCount)
        return size_t(classID) < index.size() ? index[size_t(classID)] : nullptr;
    const ClassRecords& records = Records();
    ClassRecords::const_iterator found = records.find(classID);
    return found != records.end() ? &found->second : nullptr;
}

const char* Object::GetClassNameByID(int classID)
{
    const ClassTypeRecord* record = GetClassTypeRecord(classID);
    return record != nullptr ? record->className : "";
}

// Returns -1 for an unknown name, since 0 is Object's ID.
int Object::GetClassIDByName(const char* name)
{
    const ClassNames& names = Names();
    ClassNames::const_iterator found = names.find(name);
    return found != names.end() ? found->second : -1;
}

int Object::GetClassIDByNameString(const string_labeled<kMemSTL>& name)
{
    return GetClassIDByName(name.c_str());
}

// Returns 0 for an unknown class and for Object itself as well as for classes directly under
// Object.
int Object::GetBaseClassID(int classID)
{
    const ClassTypeRecord* record = GetClassTypeRecord(classID);
    return record != nullptr && record->base != nullptr ? record->base->classID : 0;
}

// Appends to out in ascending ID order, without clearing it.
void Object::FindAllDerivedClasses(int classID, vector_labeled<int>& out, bool onlyNonAbstract)
{
    for (const auto& entry : Records())
    {
        if (onlyNonAbstract && entry.second.isAbstract)
            continue;
        if (IsDerivedFromClassID(entry.first, classID))
            out.push_back(entry.first);
    }
}

Object* Object::CreateByClassID(int classID, int instanceID, MemLabelId label, ObjectCreationMode mode)
{
    const ClassTypeRecord* record = GetClassTypeRecord(classID);
    // Abstract classes are registered without a factory, so they give null just as unknown IDs do.
    if (record == nullptr || record->factory == nullptr)
        return nullptr;
    Object* object = record->factory(label, mode);
    // A placeholder's factory returns null when no ancestor has a producer.
    if (object == nullptr)
        return nullptr;
    // A given ID is always set, but the object is entered under it only in the two default modes;
    // in another mode that is left to the caller. With 0 an ID is assigned here, and only
    // kCreateObjectDefaultNoLock takes the variant without the lock.
    if (instanceID != 0)
    {
        object->SetInstanceID(instanceID);
        if (mode == kCreateObjectDefault)
            RegisterInstanceID(object);
        else if (mode == kCreateObjectDefaultNoLock)
            RegisterInstanceIDNoLock(object);
    }
    else if (mode == kCreateObjectDefaultNoLock)
    {
        AssignRuntimeInstanceIDNoLock(object);
    }
    else
    {
        AssignRuntimeInstanceID(object);
    }
    return object;
}

int Object::FindAllDerivedObjects(int classID, vector_labeled<int>* out, bool sorted)
{
    return CollectDerivedObjects(classID, out, sorted);
}

int Object::FindAllDerivedObjectPointers(int classID, vector_labeled<Object*>* out, bool sorted)
{
    return CollectDerivedObjects(classID, out, sorted);
}
