#pragma once
// Engine classes for the persistent manager's tests. They count themselves,
// record every post-load step on the main thread, and let a test hold the
// loading thread inside an object's threaded post-load step.
//
// The recorders take the class IDs that the post-load order depends on
// (GameObject, Transform, Texture2D, Rigidbody, MonoBehaviour, TerrainData),
// so this registration stands in for the engine's own classes: the test
// executable registers no other classes under those IDs.

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/SerializeTransfer/ResourceImage.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <vector>

struct PostLoadRecord
{
    int instanceID;
    int classID;
    int mode;
};

// Main thread only: post-load steps run there.
std::vector<PostLoadRecord>& PostLoadJournal();

// Objects of the fixture classes made and not yet destroyed, and made in all.
int LiveFixtureObjectCount();
int ConstructedFixtureObjectCount();

// Called from LoadedNodeFixture::PostLoadThreaded on the reading thread; null
// for none.
typedef void (*ThreadedPostLoadHook)(Object& object);
void SetThreadedPostLoadHook(ThreadedPostLoadHook hook);

// Counts itself in the fixture counters.
class FixtureObjectCounter
{
public:
    FixtureObjectCounter();
    ~FixtureObjectCounter();
};

// A value and a reference: the unit of most loading tests.
class LoadedNodeFixture : public NamedObject
{
public:
    typedef NamedObject Super;
    static constexpr int kClassID = 203;
    static constexpr const char* kClassName = "LoadedNodeFixture";
    int GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()

    LoadedNodeFixture(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_Value(0) {}
    void PostLoad(int mode) override;
    void PostLoadThreaded() override;

    int m_Value;
    PPtr<Object> m_Other;

protected:
    ~LoadedNodeFixture() override {}

private:
    FixtureObjectCounter m_Counter;
};

// Bytes kept in the serialized file's "res" companion.
class ResourceImageFixture : public NamedObject
{
public:
    typedef NamedObject Super;
    static constexpr int kClassID = 204;
    static constexpr const char* kClassName = "ResourceImageFixture";
    int GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()

    ResourceImageFixture(MemLabelId label, ObjectCreationMode mode);

    dynamic_array<uint8_t> m_Data;

protected:
    ~ResourceImageFixture() override {}
};

void RecordPostLoad(const Object& object, int mode);

// A class that records its post-load steps under another class's ID.
template<int ClassIDValue, class Base>
class PostLoadRecorder : public Base
{
public:
    typedef Base Super;
    static constexpr int kClassID = ClassIDValue;
    int GetClassID() const override { return kClassID; }

    PostLoadRecorder(MemLabelId label, ObjectCreationMode mode) : Base(label, mode) {}
    void PostLoad(int mode) override { RecordPostLoad(*this, mode); }

protected:
    ~PostLoadRecorder() override {}

private:
    FixtureObjectCounter m_Counter;
};

typedef PostLoadRecorder<ClassID::GameObject, EditorExtension> GameObjectRecorder;
typedef PostLoadRecorder<ClassID::Transform, Orrex::Component> TransformRecorder;
typedef PostLoadRecorder<ClassID::Texture2D, NamedObject> Texture2DRecorder;
typedef PostLoadRecorder<ClassID::Rigidbody, Orrex::Component> RigidbodyRecorder;
typedef PostLoadRecorder<ClassID::MonoBehaviour, Orrex::Component> MonoBehaviourRecorder;
typedef PostLoadRecorder<ClassID::TerrainData, NamedObject> TerrainDataRecorder;

// Registers every class above with its bases and finalises the class
// registry. Once per process, before any object is made.
void InitializeLoadingFixtureClasses();

template<class TransferFunction>
void LoadedNodeFixture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Other, "m_Other");
}

template<class TransferFunction>
void ResourceImageFixture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetActiveResourceImage(kResourceImageDefault);
    transfer.Transfer(m_Data, "m_Data");
}
