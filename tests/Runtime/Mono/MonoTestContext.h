#pragma once
// The scripting host as the player brings it up, once per test executable
// (the runtime starts only once in a process): the engine classes registered
// with a test class, a data folder whose "Managed" folder holds
// OrrexEngine.dll and the test's assemblies, the runtime started on it, and a
// MonoManager in manager slot 5 listing those assemblies. Each test reloads
// the assemblies it needs into a fresh child domain.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoTypes.h"

#include <string>
#include <vector>

// A named asset class with no managed class of its own (its wrappers are
// OrrexEngine.Object), registered at an ID the engine leaves free.
class TestNamedObject : public NamedObject
{
public:
    typedef NamedObject Super;
    static constexpr int kClassID = 7;
    int GetClassID() const override { return kClassID; }

    TestNamedObject(MemLabelId label, ObjectCreationMode mode);

    static int s_Destroyed;

protected:
    ~TestNamedObject() override;
};

namespace MonoTestContext
{
// Installs the environment: call once, at static initialisation, with the
// folder of the test assemblies and their file names, which follow
// OrrexEngine.dll in the manager's assembly names. An empty name lists
// "Missing.dll", an assembly that does not exist.
void Install(const std::string& assemblyDirectory, const std::vector<std::string>& assemblyNames);

// What StartManagedRuntime printed.
const std::string& StartupConsole();
const std::string& DataFolder();
MonoManager& Manager();

// Reloads as PostLoad does: the first two assemblies and every other one that exists.
MonoManager::AssemblyLoadResult ReloadAll();

// A class of the loaded test assemblies; fails the test when missing.
MonoClass* TestClass(const char* nameSpace, const char* name);
MonoMethod* TestMethod(MonoClass* klass, const char* name, int parameterCount);
// Invokes a static method; a thrown exception fails the test.
MonoObject* InvokeStatic(MonoMethod* method, void** arguments);
std::string InvokeStaticString(MonoMethod* method, void** arguments);

TestNamedObject* CreateNamedObject(const char* name);
// The line of the first source line of a test assembly's file that contains marker.
int SourceLineOf(const std::string& sourceFile, const std::string& marker);
} // namespace MonoTestContext
