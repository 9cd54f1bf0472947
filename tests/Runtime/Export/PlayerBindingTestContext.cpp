/*
 * Starts one player for the whole test program and gives the binding tests their way into managed
 * code. A global environment registers a test class and starts the bundle before the first test
 * runs. CallEngine finds a method by class, name and argument count, then CallMethod invokes it
 * and turns an exception into text in the CallOutcome, which StringResult and BoolResult unpack.
 * The fixture makes game objects and wrappers for those calls, and its TearDown clears them
 * between tests.
 */
#include "PlayerBindingTestContext.h"

#include "PlayerBundleHost.h"

#include "Runtime/BaseClasses/ClassPlaceholder.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ManagedOwnedNatives.h"
#include "Runtime/Core/Threads/CurrentThread.h"
#include "Support/TestPaths.h"

namespace
{
// A subclass of Light: a light answering its own class ID (code that finds
// lights by class treats it as one).
Object* ProduceTestSpotLight(MemLabelId label, ObjectCreationMode mode)
{
    return ProduceClassPlaceholder<Light>(kTestSpotLightClassID, label, mode);
}

void RegisterTestSpotLightType()
{
    // The size given must be that of the type ProduceTestSpotLight creates, so change the two
    // together.
    Object::RegisterClassType(kTestSpotLightClassID, ClassID::Light, "TestSpotLight",
                              int(sizeof(ClassPlaceholder<Light>)), &ProduceTestSpotLight, false);
}

class PlayerEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // The thread running the tests becomes the engine's main thread before the player starts
        // on it.
        SetMainThreadID(GetCurrentThreadID());
        Object::RegisterClassCallbacks(kTestSpotLightClassID, &RegisterTestSpotLightType, nullptr, nullptr);
        PlayerBundleSettings settings;
        settings.bundleFolder = TestPath(ORREX_SAMPLE_BUNDLE_DIR);
        // A fatal failure in a global SetUp makes the test framework skip the tests, so none runs
        // without a player.
        ASSERT_TRUE(StartPlayerBundle(settings));
    }

    // The player's quit releases what scripts' objects still own (a
    // keyboard's parameters) once no finaliser can run; this host keeps its
    // runtime to the end, so it takes that step alone.
    void TearDown() override { ReleaseEveryManagedOwnedNative(); }
};

// The variable exists for its initialiser, which registers the environment before main runs the
// tests. The framework owns the object and deletes it.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new PlayerEnvironment);

std::string DescribeException(MonoObject* exception)
{
    MonoClass* klass = mono_object_get_class(exception);
    // Looked up on the base exception class, then resolved for the actual object below, so an
    // overridden message is the one reported.
    MonoMethod* getMessage = mono_class_get_method_from_name(mono_get_exception_class(), "get_Message", 0);
    MonoObject* message = mono_runtime_invoke(mono_object_get_virtual_method(exception, getMessage), exception, nullptr, nullptr);
    // The class name carries no namespace, giving "ClassName: message"; tests compare raised with
    // this exact text.
    return std::string(mono_class_get_name(klass)) + ": " + ManagedStringToUtf8(reinterpret_cast<MonoString*>(message));
}
} // namespace

CallOutcome CallEngine(const char* className, const char* method, MonoObject* self, std::vector<void*> arguments)
{
    CallOutcome outcome;
    MonoClass* klass = GetMonoManager().FindEngineClassByName(className);
    // Overloads are told apart by argument count alone, not by type.
    MonoMethod* found = klass != nullptr ? mono_class_get_method_from_name(klass, method, int(arguments.size())) : nullptr;
    if (found == nullptr)
    {
        // Records the failure and carries on, because a function returning a value can't use a
        // fatal assertion. The non-empty raised text also fails callers that expect no exception.
        ADD_FAILURE() << "OrrexEngine." << className << "::" << method << " with " << arguments.size() << " arguments is missing";
        outcome.raised = "missing method";
        return outcome;
    }
    return CallMethod(found, self, arguments);
}

CallOutcome CallMethod(MonoMethod* method, MonoObject* self, std::vector<void*> arguments)
{
    CallOutcome outcome;
    MonoObject* exception = nullptr;
    // Each argument is an object reference, or the address of a value type. Passing &exception
    // makes the runtime hand a managed exception back here.
    outcome.result = mono_runtime_invoke(method, self, arguments.empty() ? nullptr : arguments.data(), &exception);
    if (exception != nullptr)
        outcome.raised = DescribeException(exception);
    return outcome;
}

std::string StringResult(const CallOutcome& outcome)
{
    // "<null>" marks a null reference and stays distinct from the string "null" that ToString
    // gives for a destroyed object.
    return outcome.result == nullptr ? "<null>" : ManagedStringToUtf8(reinterpret_cast<MonoString*>(outcome.result));
}

bool BoolResult(const CallOutcome& outcome)
{
    return outcome.result != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(outcome.result)) != 0;
}

void PlayerBindingTest::TearDown()
{
    vector_labeled<int> ids;
    Object::FindAllDerivedObjects(ClassID::GameObject, &ids, false);
    // IDs are looked up afresh because destroying one object may remove others in the list; an ID
    // that no longer resolves is skipped.
    for (int id : ids)
        if (Orrex::GameObject* gameObject = DynamicObjectCast<Orrex::GameObject>(Object::FindByInstanceIDNoLock(id)))
            if (!gameObject->IsPersistent())
                DestroyObjectImmediateChecked(gameObject, true);
}

Orrex::GameObject& PlayerBindingTest::NewGameObject(const char* name)
{
    // The null entry ends the list of component names.
    const char* const components[] = {"Transform", nullptr};
    return CreateGameObject(name, components);
}

MonoObject* PlayerBindingTest::Wrapper(Object& object)
{
    return GetOrCreateManagedWrapper(&object);
}

MonoObject* PlayerBindingTest::WrapperOfTransform(Orrex::GameObject& gameObject)
{
    return GetOrCreateManagedWrapper(gameObject.GetTransformComponent());
}

MonoObject* PlayerBindingTest::DestroyedGameObjectWrapper()
{
    Orrex::GameObject& gameObject = NewGameObject("Doomed");
    // The wrapper must be taken while the object is alive; it then outlasts the native object
    // destroyed next.
    MonoObject* wrapper = Wrapper(gameObject);
    DestroyObjectImmediateChecked(&gameObject, false);
    return wrapper;
}

MonoString* PlayerBindingTest::String(const char* text)
{
    return NewManagedString(text);
}

MonoObject* PlayerBindingTest::TypeObject(const char* className)
{
    // className must name an existing engine class, as the result is used directly.
    MonoClass* klass = GetMonoManager().FindEngineClassByName(className);
    return reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)));
}
