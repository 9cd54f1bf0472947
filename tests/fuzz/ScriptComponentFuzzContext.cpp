/*
 * Starts one engine for the whole process over a temporary data folder, then makes script
 * components on demand and moves their stored fields to and from byte vectors. StartEngine has to
 * return true first, because it fills the script table that NewBehaviour draws from. A behaviour
 * then goes through WriteRecord and ReadRecord as often as wanted and ends in DestroyBehaviour.
 * The class name table and the script table share one index.
 */
#include "ScriptComponentFuzzContext.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/ClassRegistry/RegisterAllClasses.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/SerializeTransfer/MemoryCacheReader.h"
#include "Runtime/SerializeTransfer/MemoryCacheWriter.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Support/TestPaths.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace ScriptComponentFuzz
{
// The order and the number of names decide what a stored input means: a first byte of 13 gives 13
// % 10 = 3, "References". Inserting or removing a name makes existing inputs exercise other
// scripts.
const char* const kScriptClasses[] = {
    "SampleKinds", // bool, int, string, list of ints
    "ValueKinds",  // double, matrix, colour, layer mask, enums, vector, bounds
    "Lists",       // lists and arrays of values, strings and nested classes
    "References",  // object references, alone and in arrays and lists
    "NullKinds",   // every kind that may be stored as null
    "CurveField",  // an AnimationCurve
    "SelfArray",   // a nested class holding arrays of itself
    "NineLevels",  // nesting beyond the depth limit
    "ShortEnumField",
    "Privacy",
};
const int kScriptClassCount = sizeof(kScriptClasses) / sizeof(kScriptClasses[0]);

namespace
{
std::string g_Folder;
// Slot i holds the script of kScriptClasses[i]; the slots are null until StartEngine has looked up
// the classes.
MonoScript* g_Scripts[sizeof(kScriptClasses) / sizeof(kScriptClasses[0])];

void RemoveFolder()
{
    DeleteFileOrDirectory(g_Folder);
}

// A symbolic link can be made to a file that does not exist, so success here does not show that
// the assembly has been built.
bool LinkAssembly(const char* directory, const char* name, const std::string& managed)
{
    const std::string source = AppendPathComponent(directory, name);
    if (symlink(source.c_str(), AppendPathComponent(managed, name).c_str()) == 0)
        return true;
    std::fprintf(stderr, "cannot link %s into %s\n", source.c_str(), managed.c_str());
    return false;
}
} // namespace

bool StartEngine()
{
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the six X characters in place, so the string's own buffer is passed and
    // g_Folder then holds the real path.
    g_Folder = std::string(tmp != nullptr ? tmp : "/tmp") + "/orrex-script-fuzz-XXXXXX";
    if (mkdtemp(&g_Folder[0]) == nullptr)
        return false;
    // Registered as soon as the folder exists, so a normal exit removes it even when a later step
    // fails.
    std::atexit(&RemoveFolder);
    const std::string managed = AppendPathComponent(g_Folder, "Managed");
    if (!CreateDirectory(managed) || !LinkAssembly(TestPath(ORREX_MANAGED_BUILD_DIR), "OrrexEngine.dll", managed) ||
        !LinkAssembly(TestPath(ORREX_SCRIPT_FIXTURES_DIR), "OrrexScriptFixtures.dll", managed))
        return false;
    SetBaseDirectory(g_Folder);

    ManagedSearchPaths paths;
    paths.push_back(managed);
    paths.push_back(ORREX_MONO_CLASS_LIBRARY_DIR);
    if (!StartManagedRuntime(paths, "/etc", &RegisterBindings))
        return false;
    // Static, so that the pointer given to SetGfxDevice stays valid after this function returns.
    static RecordingGfxDevice device;
    SetGfxDevice(&device);
    RegisterAllClasses();
    InitializeEngine();
    InitializeEngineGraphics();

    MonoManager* manager =
        static_cast<MonoManager*>(Object::CreateByClassID(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInTable(kMonoManagerIndex, manager);
    manager->GetAssemblyNames().push_back("OrrexEngine.dll");
    manager->GetAssemblyNames().push_back("OrrexScriptFixtures.dll");
    // The 2 matches the two assembly names added above, which must be in the list before the
    // reload.
    if (manager->ReloadAssembly(AssemblyMask(2, true)) != MonoManager::kEverythingLoaded)
    {
        std::fprintf(stderr, "the fixture scripts did not load\n");
        return false;
    }
    for (int index = 0; index < kScriptClassCount; ++index)
    {
        MonoClass* klass = manager->FindClassInImages("ScriptFixtures", kScriptClasses[index]);
        if (klass == nullptr)
        {
            std::fprintf(stderr, "ScriptFixtures.%s is missing\n", kScriptClasses[index]);
            return false;
        }
        // Reached only for classes that were found, so a missing one ends the start before any
        // behaviour can be made from it.
        g_Scripts[index] = CreateScriptForClass(klass);
    }
    return true;
}

// The index is not checked here; callers keep it within 0 to kScriptClassCount - 1. The game
// object owns the result, which is released through DestroyBehaviour.
MonoBehaviour* NewBehaviour(int index)
{
    const char* const components[] = {"Transform", nullptr};
    Orrex::GameObject& gameObject = CreateGameObjectWithHideFlags(kScriptClasses[index], true, 0, components);
    std::string error;
    Orrex::Component* added = AddComponent(gameObject, ClassID::MonoBehaviour, g_Scripts[index], &error);
    if (added == nullptr)
    {
        std::fprintf(stderr, "cannot add %s: %s\n", kScriptClasses[index], error.c_str());
        std::abort();
    }
    return static_cast<MonoBehaviour*>(added);
}

void DestroyBehaviour(MonoBehaviour& behaviour)
{
    DestroyObjectImmediateChecked(behaviour.GetGameObjectPtr(), true);
}

std::vector<uint8_t> WriteRecord(MonoBehaviour& behaviour)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().Init(&sink);
    behaviour.TransferWrite(transfer);
    // The cached writer may still hold bytes, so it is completed before the array is copied out.
    transfer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool ReadRecord(MonoBehaviour& behaviour, const std::vector<uint8_t>& record)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    bytes.assign(record.data(), record.data() + record.size());
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer(0);
    CachedBlockReader& cursor = transfer.GetCachedReader();
    cursor.InitResourceImages(nullptr);
    cursor.Init(&source, 0, bytes.size());
    behaviour.TransferRead(transfer);
    // Both tests are needed: a record too short for its fields reads out of bounds, while one with
    // 4 bytes left over stops at 36 of 40. A false result does not undo what the behaviour has
    // already taken in.
    return !cursor.HasReadOutOfBounds() && cursor.End() == bytes.size();
}
} // namespace ScriptComponentFuzz
