/*
 * Runs script tests against a live managed runtime. A global environment starts the runtime and
 * loads the assemblies once, then each ScriptTest builds its own managers and takes them down
 * again. Scripts call in through the registered bindings, which turn a managed wrapper into its
 * native object and pass the call to the engine. One static ContextState joins the two sides:
 * tests set the hook and pending operation through the accessors, and the bindings read them. The
 * environment must have loaded the assemblies before a class is looked up, and SetUp must have
 * filled the manager slots before a frame runs.
 */
#include "ScriptTestContext.h"

#include "ManagedFolder.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/ClassRegistry/RegisterAllClasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Settings/AsyncOperation.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/ScriptingUtilities.h"
#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Support/TestPaths.h"

#include <map>
#include <unistd.h>

using Orrex::GameObject;

namespace
{
// The folder, manager and device last as long as the environment, while the hook, pending
// operation and script cache are reset for each test.
struct ContextState
{
    std::string dataFolder;
    MonoManager* manager = nullptr;
    RecordingDevice* device = nullptr;
    std::function<void(MonoBehaviour&)> hook;
    AsyncOperation* pendingOperation = nullptr;
    // Instance IDs rather than pointers, so a script destroyed in the meantime is found missing by
    // lookup instead of being reached through a stale pointer.
    std::map<std::string, int> scripts;
};

ContextState& State()
{
    // Built at first use, so callers don't depend on the order of static initialisation.
    static ContextState state;
    return state;
}

// The cast is checked, so an object of another class gives null and the callers below test for it
// before using the result.
template<class T>
T* Native(MonoObject* wrapper)
{
    return DynamicObjectCast<T>(NativeObjectOfWrapper(wrapper));
}

// --- ScriptFixtures.Native ---

void FixtureTrace(MonoString* entry)
{
    ScriptTestContext::Entries().push_back(ManagedStringToUtf8(entry));
}

void FixtureHook(MonoObject* behaviour)
{
    MonoBehaviour* native = Native<MonoBehaviour>(behaviour);
    // Calling an empty std::function throws, so a script may call Hook in a test that has set none
    // and nothing happens.
    if (native != nullptr && State().hook)
        State().hook(*native);
}

MonoObject* FixtureGameObjectOf(MonoObject* component)
{
    Orrex::Component* native = Native<Orrex::Component>(component);
    return native != nullptr ? GetOrCreateManagedWrapper(native->GetGameObjectPtr()) : nullptr;
}

void FixtureDestroyImmediate(MonoObject* target)
{
    ScriptDestroyObjectImmediate(NativeObjectOfWrapper(target));
}

void FixtureDestroy(MonoObject* target, float delay)
{
    Object* native = NativeObjectOfWrapper(target);
    ScriptDestroyObject(PPtr<Object>(native), delay);
}

MonoObject* FixtureStartCoroutine(MonoObject* behaviour, MonoString* name, MonoObject* value)
{
    MonoBehaviour* native = Native<MonoBehaviour>(behaviour);
    // The temporary string lives to the end of the full expression, which keeps the c_str()
    // pointer valid throughout the call.
    return native != nullptr ? native->StartCoroutineByName(ManagedStringToUtf8(name).c_str(), value) : nullptr;
}

MonoObject* FixtureStartCoroutineAuto(MonoObject* behaviour, MonoObject* routine)
{
    MonoBehaviour* native = Native<MonoBehaviour>(behaviour);
    return native != nullptr ? native->StartCoroutineFromEnumerator(routine) : nullptr;
}

void FixtureStopCoroutine(MonoObject* behaviour, MonoString* name)
{
    if (MonoBehaviour* native = Native<MonoBehaviour>(behaviour))
        native->StopCoroutineByName(ManagedStringToUtf8(name).c_str());
}

void FixtureStopAllCoroutines(MonoObject* behaviour)
{
    if (MonoBehaviour* native = Native<MonoBehaviour>(behaviour))
        native->StopAllCoroutines();
}

void FixtureInvokeRepeating(MonoObject* behaviour, MonoString* name, float time, float repeatRate)
{
    if (MonoBehaviour* native = Native<MonoBehaviour>(behaviour))
        InvokeDelayed(*native, ManagedStringToUtf8(name).c_str(), time, repeatRate);
}

int FixtureLookUpTag(MonoString* tag)
{
    return LookUpTagOrThrow(ManagedStringToUtf8(tag).c_str());
}

// A managed AsyncOperation holding a reference of its own, as the engine
// hands them to scripts.
MonoObject* FixturePendingOperation()
{
    AsyncOperation* operation = State().pendingOperation;
    if (operation == nullptr)
        return nullptr;
    MonoClass* klass = GetMonoManager().GetCommonClasses().asyncOperation;
    // mono_object_new runs no constructor and hands back zeroed memory, so m_Ptr is null until the
    // store below.
    MonoObject* wrapper = mono_object_new(mono_domain_get(), klass);
    // The offset is asked from the runtime, so the managed class may change its layout as long as
    // the field keeps this name.
    MonoClassField* field = mono_class_get_field_from_name(klass, "m_Ptr");
    // Paired with the Release in AsyncOperationInternalDestroy. Without it, finalising the wrapper
    // would give up a reference that belongs to the test.
    operation->Retain();
    *reinterpret_cast<AsyncOperation**>(reinterpret_cast<char*>(wrapper) + mono_field_get_offset(field)) = operation;
    return wrapper;
}

// --- The engine API's calls that managed objects make by themselves ---

void AsyncOperationInternalDestroy(MonoObject* self)
{
    // Looked up from the object's own class, which also finds the field when self is an instance
    // of a derived class.
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(self), "m_Ptr");
    AsyncOperation* operation =
        *reinterpret_cast<AsyncOperation**>(reinterpret_cast<char*>(self) + mono_field_get_offset(field));
    if (operation != nullptr)
        operation->Release();
}

// The names carry no parameter list, so nothing here compares a C++ signature with its managed
// declaration. Change both together.
void RegisterFixtureBindings()
{
    RegisterInternalCall("ScriptFixtures.Native::Trace", BindingEntry<&FixtureTrace>());
    RegisterInternalCall("ScriptFixtures.Native::Hook", BindingEntry<&FixtureHook>());
    RegisterInternalCall("ScriptFixtures.Native::GameObjectOf", BindingEntry<&FixtureGameObjectOf>());
    RegisterInternalCall("ScriptFixtures.Native::DestroyImmediate", BindingEntry<&FixtureDestroyImmediate>());
    RegisterInternalCall("ScriptFixtures.Native::Destroy", BindingEntry<&FixtureDestroy>());
    RegisterInternalCall("ScriptFixtures.Native::StartCoroutine", BindingEntry<&FixtureStartCoroutine>());
    RegisterInternalCall("ScriptFixtures.Native::StartCoroutineAuto", BindingEntry<&FixtureStartCoroutineAuto>());
    RegisterInternalCall("ScriptFixtures.Native::StopCoroutine", BindingEntry<&FixtureStopCoroutine>());
    RegisterInternalCall("ScriptFixtures.Native::StopAllCoroutines", BindingEntry<&FixtureStopAllCoroutines>());
    RegisterInternalCall("ScriptFixtures.Native::InvokeRepeating", BindingEntry<&FixtureInvokeRepeating>());
    RegisterInternalCall("ScriptFixtures.Native::LookUpTag", BindingEntry<&FixtureLookUpTag>());
    RegisterInternalCall("ScriptFixtures.Native::PendingOperation", BindingEntry<&FixturePendingOperation>());
    RegisterInternalCall("OrrexEngine.ScriptableObject::.ctor", BindingEntry<&CheckScriptableObjectConstruction>());
    RegisterInternalCall("OrrexEngine.Coroutine::ReleaseCoroutine", BindingEntry<&QueueCoroutineReleaseFromManaged>());
    RegisterInternalCall("OrrexEngine.AsyncOperation::InternalDestroy", BindingEntry<&AsyncOperationInternalDestroy>());
}

// googletest runs SetUp before the first test and TearDown after the last. A fatal failure in
// SetUp keeps the tests from running.
class ScriptEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // picked.
        char folder[] = "/tmp/orrex-scripts-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        ContextState& state = State();
        // Stored before the later steps can fail, since TearDown deletes the folder named here.
        state.dataFolder = folder;
        const std::string managed = AppendPathComponent(state.dataFolder, "Managed");
        ASSERT_TRUE(CreateDirectory(managed));
        LinkAssembly(TestPath(ORREX_MANAGED_BUILD_DIR), "OrrexEngine.dll", managed);
        LinkAssembly(TestPath(ORREX_SCRIPT_FIXTURES_DIR), "OrrexScriptFixtures.dll", managed);
        SetBaseDirectory(state.dataFolder);

        ManagedSearchPaths paths;
        paths.push_back(managed);
        paths.push_back(ORREX_MONO_CLASS_LIBRARY_DIR);
        ASSERT_TRUE(StartManagedRuntime(paths, "/etc", &RegisterBindings));
        state.device = new RecordingDevice();
        // Set before InitializeEngineGraphics, so graphics start with the recording device as the
        // current one.
        SetGfxDevice(state.device);
        // Registration comes before the first object made by class ID, which is the MonoManager
        // below.
        RegisterAllClasses();
        InitializeEngine();
        InitializeEngineGraphics();
        // Needs the started runtime, and comes before the reload that brings in the scripts
        // calling these functions.
        RegisterFixtureBindings();

        state.manager =
            static_cast<MonoManager*>(Object::CreateByClassID(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInTable(kMonoManagerIndex, state.manager);
        state.manager->GetAssemblyNames().push_back("OrrexEngine.dll");
        state.manager->GetAssemblyNames().push_back("OrrexScriptFixtures.dll");
        // One set flag for each name pushed above. A third assembly needs a mask of 3.
        ASSERT_EQ(state.manager->ReloadAssembly(AssemblyMask(2, true)), MonoManager::kEverythingLoaded);
    }

    void TearDown() override
    {
        // The runtime goes first, as its assemblies were loaded out of the folder deleted next.
        CleanupManagedRuntime();
        DeleteFileOrDirectory(State().dataFolder);
    }
};

// The initialiser does the work: it registers the environment before main runs, and googletest
// then owns the object.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new ScriptEnvironment);

// The class comes from T but the slot from the caller, so the two must be matched at each call.
template<class T>
T* CreateManager(int slot)
{
    T* manager = static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInTable(slot, manager);
    return manager;
}

// IDs are collected first and looked up again one at a time, because destroying one object can
// take others on the list with it. If a parent goes and takes its child along, the child's ID
// finds nothing and is passed over.
void DestroyLive(int classID)
{
    vector_labeled<int> ids;
    Object::FindAllDerivedObjects(classID, &ids, false);
    for (int id : ids)
        if (Object* object = Object::FindByInstanceIDNoLock(id))
        {
            if (GameObject* gameObject = DynamicObjectCast<GameObject>(object))
                DestroyObjectImmediateChecked(gameObject, true);
            else
                Object::DestroyLocked(object);
        }
}
} // namespace

namespace ScriptTestContext
{
Trace& Entries()
{
    return FrameTrace();
}

// Returned by reference so that a test can assign to it. SetUp and TearDown both clear it.
std::function<void(MonoBehaviour&)>& Hook()
{
    return State().hook;
}

// Assigning here takes no reference, so the test must keep the operation alive for as long as
// scripts may ask for it.
AsyncOperation*& PendingOperation()
{
    return State().pendingOperation;
}

// EXPECT_NE records the failure but does not leave the function, so the caller still receives the
// null class.
MonoClass* FixtureClass(const char* name)
{
    MonoClass* klass = State().manager->FindClassInImages("ScriptFixtures", name);
    EXPECT_NE(klass, nullptr) << "ScriptFixtures." << name << " is not loaded";
    return klass;
}

// A cached ID counts only while it still resolves to a MonoScript. If a test destroyed the script,
// the search falls through, a new one is made and its ID replaces the old entry.
MonoScript& ScriptFor(const char* className)
{
    std::map<std::string, int>& scripts = State().scripts;
    auto found = scripts.find(className);
    if (found != scripts.end())
        if (MonoScript* script = DynamicObjectCast<MonoScript>(Object::FindByInstanceIDNoLock(found->second)))
            return *script;
    MonoScript* script = CreateScriptForClass(FixtureClass(className));
    scripts[className] = script->GetInstanceID();
    return *script;
}

// Stores only names and bypasses the cache, so two calls with the same arguments give two separate
// scripts.
MonoScript& NewUnresolvedScript(const char* scriptName, const char* nameSpace, const char* className)
{
    MonoScript& script =
        *static_cast<MonoScript*>(Object::CreateByClassID(ClassID::MonoScript, 0, kMemBaseObject, kCreateObjectDefault));
    script.SetName(scriptName);
    script.SetClassIdentity(nameSpace, className, "OrrexScriptFixtures.dll");
    return script;
}

GameObject& NewGameObject(const char* name, bool active)
{
    // The null entry ends the list.
    const char* const components[] = {"Transform", nullptr};
    return CreateGameObjectWithHideFlags(name, active, 0, components);
}

// The class ID is the same for each fixture script; the MonoScript passed along selects the
// managed class.
MonoBehaviour& AddScript(GameObject& gameObject, const char* className)
{
    std::string error;
    Orrex::Component* added = AddComponent(gameObject, ClassID::MonoBehaviour, &ScriptFor(className), &error);
    EXPECT_NE(added, nullptr) << error;
    return *static_cast<MonoBehaviour*>(added);
}

MonoMethod* MethodOf(MonoBehaviour& behaviour, const char* name)
{
    MonoMethod* method = behaviour.FindMethod(name);
    EXPECT_NE(method, nullptr) << name << " is missing";
    return method;
}

// One clock serves the whole process. SetUp rewinds it and gives its address to each new
// TimeManager.
ManualTimeSource& Clock()
{
    static ManualTimeSource clock;
    return clock;
}

std::string FixtureSource(const char* fileName)
{
    return std::string(TestPath(ORREX_SCRIPT_FIXTURES_SOURCE_DIR)) + "/" + fileName;
}
} // namespace ScriptTestContext

void ScriptTest::SetUp()
{
    TimeManager* time = CreateManager<TimeManager>(kTimeManagerIndex);
    time->SetTimeSource(&ScriptTestContext::Clock());
    time->SetTimeScale(1.0f);
    time->SetFixedDeltaTime(0.02f);
    time->SetMaximumDeltaTime(1.0f / 3.0f);
    // Rewound before ResetTime, because the clock still holds the time at which the previous test
    // stopped.
    ScriptTestContext::Clock().now = 0.0;
    time->ResetTime();
    // The two nominal frames after a reset; from then on frames follow the clock.
    time->Update();
    time->Update();

    // Built by hand because CreateManager makes the class registered under T::kClassID, not this
    // recording one. The instance ID therefore has to be assigned explicitly.
    RecordingDelayedCallManager* delayedCalls = ORREX_NEW(RecordingDelayedCallManager, kMemBaseObject)();
    Object::AssignRuntimeInstanceID(delayedCalls);
    SetManagerInTable(kDelayedCallManagerIndex, delayedCalls);
    CreateManager<NotificationManager>(kNotificationManagerIndex);
    CreateManager<RenderManager>(kRenderManagerIndex);
    InstallFrameSubsystemRecorders();
    SetIsPlaying(true);
    ResetPlayerFrameState();
    State().hook = nullptr;
    State().pendingOperation = nullptr;
    State().scripts.clear();
    // Cleared last, so entries recorded during the set-up don't show up in the test's trace.
    FrameTrace().clear();
}

void ScriptTest::TearDown()
{
    // Cleared before anything is destroyed, since a script that calls Hook on its way out would
    // otherwise run a function whose captured locals are gone.
    State().hook = nullptr;
    // Game objects go first and take their components along. The next pass gets behaviours without
    // a game object, such as scriptable objects, and the scripts go once nothing is left that uses
    // them.
    DestroyLive(ClassID::GameObject);
    DestroyLive(ClassID::MonoBehaviour);
    DestroyLive(ClassID::MonoScript);
    ReleaseCoroutinesFinalizedByManaged();
    // The reverse of the order of creation in SetUp, and after the objects above, whose
    // destruction may still need a manager.
    for (int slot : {kRenderManagerIndex, kNotificationManagerIndex, kDelayedCallManagerIndex, kTimeManagerIndex})
    {
        Object::DestroyLocked(GetManagerPtrFromTable(slot));
        // Emptied at once so that the table doesn't keep a pointer to a destroyed manager.
        SetManagerInTable(slot, nullptr);
    }
    ClearFrameSubsystems();
    ReleasePreloadManager();
    SetIsPlaying(false);
}

void ScriptTest::Frame()
{
    // Moved before the loop so that this frame sees the step. At 0.02 it equals the fixed delta
    // time and stays well under the maximum of a third of a second, so it is not cut short.
    ScriptTestContext::Clock().now += 0.02;
    PlayerLoop(false, true, nullptr);
}

void ScriptTest::RunDelayedCalls(int mask)
{
    // The clock stays where it is, as only Frame advances it.
    GetDelayedCallManager().Update(mask);
}
