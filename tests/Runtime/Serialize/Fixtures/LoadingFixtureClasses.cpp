/*
 * Counts fixture objects, journals their post-load steps and registers their classes for the
 * loading tests. An object that holds a FixtureObjectCounter moves the counters as it is made and
 * destroyed, and PostLoad appends to the journal. The counters and the hook are accessed
 * atomically because loading may run on another thread; the journal has no such guard and belongs
 * to one thread. Registration has to run before any object is made.
 */
#include "LoadingFixtureClasses.h"

#include "FixtureRegistration.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_OBJECT_SERIALIZE(LoadedNodeFixture)
IMPLEMENT_OBJECT_SERIALIZE(ResourceImageFixture)

namespace
{
int g_LiveFixtureObjects = 0;
int g_ConstructedFixtureObjects = 0;
ThreadedPostLoadHook g_ThreadedPostLoadHook = nullptr;

// Recorders stand in for engine classes under their names.
template<class T>
void RegisterRecorder()
{
    // The name comes from the class table row of T's ID, so T::kClassID must have a row there.
    RegisterFixtureType<T>(GetClassTableRow(FindClassTableRowIndex(T::kClassID)).name);
}
} // namespace

std::vector<PostLoadRecord>& PostLoadJournal()
{
    // Built on first use, then shared by all callers, so a test has to clear what earlier ones
    // recorded.
    static std::vector<PostLoadRecord> journal;
    return journal;
}

int LiveFixtureObjectCount()
{
    return AtomicLoad(&g_LiveFixtureObjects);
}

int ConstructedFixtureObjectCount()
{
    return AtomicLoad(&g_ConstructedFixtureObjects);
}

void SetThreadedPostLoadHook(ThreadedPostLoadHook hook)
{
    // Pairs with the atomic load in PostLoadThreaded, so the reading thread sees either the old
    // hook or the new one.
    __atomic_store_n(&g_ThreadedPostLoadHook, hook, __ATOMIC_SEQ_CST);
}

FixtureObjectCounter::FixtureObjectCounter()
{
    AtomicIncrement(&g_LiveFixtureObjects);
    AtomicIncrement(&g_ConstructedFixtureObjects);
}

FixtureObjectCounter::~FixtureObjectCounter()
{
    // Only the live count falls. After three objects are made and two destroyed, live is 1 and
    // constructed is 3.
    AtomicDecrement(&g_LiveFixtureObjects);
}

void RecordPostLoad(const Object& object, int mode)
{
    // Copies the IDs instead of keeping a pointer, so a record stays readable after its object is
    // gone.
    PostLoadJournal().push_back(PostLoadRecord{object.GetInstanceID(), object.GetClassID(), mode});
}

void LoadedNodeFixture::PostLoad(int mode)
{
    RecordPostLoad(*this, mode);
}

void LoadedNodeFixture::PostLoadThreaded()
{
    // The hook is read once into a local, so resetting it meanwhile cannot make this call go
    // through null.
    if (ThreadedPostLoadHook hook = __atomic_load_n(&g_ThreadedPostLoadHook, __ATOMIC_SEQ_CST))
        hook(*this);
}

ResourceImageFixture::ResourceImageFixture(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Data(kMemSerialization)
{
}

void InitializeLoadingFixtureClasses()
{
    RegisterMaximumClassID(kClassIDCount);
    RegisterClass_NamedObject();
    // Base of several recorders. RegisterFixtureType registers a base only when it has no record
    // yet, so either may be registered first.
    Object::RegisterClassCallbacks(ClassID::Component, &RegisterClassTypeOf<Orrex::Component>, nullptr, nullptr);
    Object::RegisterClassCallbacks(LoadedNodeFixture::kClassID, &RegisterNamedFixture<LoadedNodeFixture>, nullptr,
                                   nullptr);
    Object::RegisterClassCallbacks(ResourceImageFixture::kClassID, &RegisterNamedFixture<ResourceImageFixture>,
                                   nullptr, nullptr);
    Object::RegisterClassCallbacks(GameObjectRecorder::kClassID, &RegisterRecorder<GameObjectRecorder>, nullptr,
                                   nullptr);
    Object::RegisterClassCallbacks(TransformRecorder::kClassID, &RegisterRecorder<TransformRecorder>, nullptr, nullptr);
    Object::RegisterClassCallbacks(Texture2DRecorder::kClassID, &RegisterRecorder<Texture2DRecorder>, nullptr, nullptr);
    Object::RegisterClassCallbacks(RigidbodyRecorder::kClassID, &RegisterRecorder<RigidbodyRecorder>, nullptr, nullptr);
    Object::RegisterClassCallbacks(MonoBehaviourRecorder::kClassID, &RegisterRecorder<MonoBehaviourRecorder>, nullptr,
                                   nullptr);
    Object::RegisterClassCallbacks(TerrainDataRecorder::kClassID, &RegisterRecorder<TerrainDataRecorder>, nullptr,
                                   nullptr);
    Object::FinalizeClassRegistry();
}
