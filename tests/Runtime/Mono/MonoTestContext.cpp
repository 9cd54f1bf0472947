/*
 * Brings the scripting host up once for a whole test executable and gives tests short calls for
 * reaching managed classes and methods in it. Install only records the assembly folder and names
 * and hands gtest an environment; the host itself starts in that environment's SetUp, from a
 * temporary data folder into which the assemblies are linked. Everything shares one function-local
 * ContextState, so the manager can be used only once SetUp has succeeded. The lookup and invoke
 * helpers report a failed expectation and return null, which the next helper in the chain accepts.
 */
#include "Runtime/Mono/MonoTestContext.h"

#include "ManagedFolder.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptingHostStartup.h"
#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/PathNames.h"

#include "Support/SourceLines.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

// Counts over the whole process and is not reset between tests here, so a test has to compare it
// with a value it took or set itself.
int TestNamedObject::s_Destroyed = 0;

TestNamedObject::TestNamedObject(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

TestNamedObject::~TestNamedObject()
{
    ++s_Destroyed;
}

namespace
{
// Install runs during static initialisation, so the state lives in a
// function-local static.
struct ContextState
{
    std::string assemblyDirectory;
    std::vector<std::string> assemblyNames;
    std::string startupConsole;
    std::string dataFolder;
    MonoManager* manager = nullptr;
};

ContextState& State()
{
    static ContextState state;
    return state;
}

Object* ProduceTestNamedObject(MemLabelId label, ObjectCreationMode mode)
{
    return ORREX_NEW(TestNamedObject, label)(label, mode);
}

// The lookup keeps the base from being registered a second time when another registration already
// brought it in.
void RegisterTestNamedObjectType()
{
    // Type registrations run in class-ID order; the base must be there first.
    if (Object::GetClassTypeRecord(ClassID::NamedObject) == nullptr)
        RegisterClassTypeOf<NamedObject>();
    Object::RegisterClassType(TestNamedObject::kClassID, ClassID::NamedObject, "TestNamedObject", int(sizeof(TestNamedObject)),
                              &ProduceTestNamedObject, false);
}

void RegisterTestClasses()
{
    Object::RegisterClassCallbacks(TestNamedObject::kClassID, &RegisterTestNamedObjectType, nullptr, nullptr);
}

class MonoEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/orrex-mono-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        State().dataFolder = folder;
        const std::string managed = AppendPathComponent(State().dataFolder, "Managed");
        ASSERT_TRUE(CreateDirectory(managed));
        LinkAssembly(TestPath(ORREX_MANAGED_BUILD_DIR), "OrrexEngine.dll", managed);
        ScriptingHostSettings settings;
        settings.dataFolder = State().dataFolder;
        settings.registerClasses = &RegisterTestClasses;
        for (const std::string& name : State().assemblyNames)
        {
            // An empty name links nothing but still takes a slot, so later assemblies keep their
            // index: {"OrrexHostTests.dll", ""} lists OrrexHostTests.dll and then Missing.dll.
            if (!name.empty())
                LinkAssembly(State().assemblyDirectory, name, managed);
            settings.assemblyNames.push_back(name.empty() ? "Missing.dll" : name);
        }

        testing::internal::CaptureStdout();
        State().manager = StartScriptingHost(settings);
        // The capture ends before the assertion below, so a failed start does not leave standard
        // output redirected.
        State().startupConsole = testing::internal::GetCapturedStdout();
        ASSERT_NE(State().manager, nullptr);
    }

    void TearDown() override
    {
        // The runtime goes down first, since its assemblies were loaded from the folder deleted
        // next.
        CleanupManagedRuntime();
        DeleteFileOrDirectory(State().dataFolder);
    }
};
} // namespace

namespace MonoTestContext
{
void Install(const std::string& assemblyDirectory, const std::vector<std::string>& assemblyNames)
{
    State().assemblyDirectory = assemblyDirectory;
    State().assemblyNames = assemblyNames;
    // gtest takes ownership of the environment and deletes it; it must be added before the tests
    // are run.
    testing::AddGlobalTestEnvironment(new MonoEnvironment);
}

const std::string& StartupConsole()
{
    return State().startupConsole;
}

const std::string& DataFolder()
{
    return State().dataFolder;
}

MonoManager& Manager()
{
    return *State().manager;
}

MonoManager::AssemblyLoadResult ReloadAll()
{
    return State().manager->ReloadAssembly(State().manager->GetAvailableAssemblyMask());
}

MonoClass* TestClass(const char* nameSpace, const char* name)
{
    MonoClass* klass = State().manager->FindClassInImages(nameSpace, name);
    // The ASSERT macros need a function returning void, so a missing class is reported here and
    // null goes on to the caller.
    EXPECT_NE(klass, nullptr) << nameSpace << "." << name << " is not loaded";
    return klass;
}

MonoMethod* TestMethod(MonoClass* klass, const char* name, int parameterCount)
{
    MonoMethod* method = klass ? mono_class_get_method_from_name(klass, name, parameterCount) : nullptr;
    EXPECT_NE(method, nullptr) << name << " is missing";
    return method;
}

MonoObject* InvokeStatic(MonoMethod* method, void** arguments)
{
    // TestMethod has already reported a null method, so no second failure is added.
    if (method == nullptr)
        return nullptr;
    MonoObject* exception = nullptr;
    // With somewhere to put it, mono hands a managed exception back instead of treating it as
    // unhandled.
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        MonoString* text = mono_object_to_string(exception, nullptr);
        ADD_FAILURE() << "managed exception: " << ManagedStringToUtf8(text);
        return nullptr;
    }
    return result;
}

std::string InvokeStaticString(MonoMethod* method, void** arguments)
{
    return ManagedStringToUtf8(reinterpret_cast<MonoString*>(InvokeStatic(method, arguments)));
}

TestNamedObject* CreateNamedObject(const char* name)
{
    Object* object = Object::CreateByClassID(TestNamedObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    object->SetName(name);
    return static_cast<TestNamedObject*>(object);
}

int SourceLineOf(const std::string& sourceFile, const std::string& marker)
{
    // The leading :: picks the global helper; without it the function would call itself.
    return ::SourceLineOf(sourceFile, marker);
}
} // namespace MonoTestContext
