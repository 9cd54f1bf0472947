/*
 * Keeps one process-wide record of the managed runtime, which the start fills and the other
 * functions read. The start checks its input, links the managed folder into a temporary data
 * folder, makes that the base directory, starts the runtime and then loads the assemblies through
 * a MonoManager. The compiled images and the assembly record are worked out from the folder and
 * names kept then, so both need a start first. Where images are made, they must exist before the
 * record is formatted, since it reads them too.
 */
#include "DataToolScripting.h"

#include "CompiledImageMaking.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/AssemblyRecord.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Runtime/Core/Utilities/PathNames.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace
{
const char* const kEngineAssembly = "OrrexEngine.dll";

struct ScriptingState
{
    // Set as soon as the runtime is up, before the assemblies load, so that StopDataToolScripting
    // still cleans up after a failed load.
    bool started = false;
    std::string managedDir;
    // The engine assembly first and no name twice; a name's index here is also its image's index
    // in the manager.
    std::vector<std::string> assemblyNames;
    std::string dataFolder;
    // The base directory before the runtime's data folder replaced it.
    std::string baseDirectory;
};

ScriptingState& State()
{
    static ScriptingState state;
    return state;
}

// The given order is kept after the engine: {"A.dll", "OrrexEngine.dll", "A.dll"} gives
// {"OrrexEngine.dll", "A.dll"}.
std::vector<std::string> ListedAssemblies(const std::vector<std::string>& names)
{
    std::vector<std::string> listed{kEngineAssembly};
    for (const std::string& name : names)
    {
        if (std::find(listed.begin(), listed.end(), name) == listed.end())
            listed.push_back(name);
    }
    return listed;
}
} // namespace

bool StartDataToolScripting(const std::string& managedDir, const std::vector<std::string>& assemblyNames,
                            std::string* error)
{
    namespace fs = std::filesystem;
    ScriptingState& state = State();
    std::error_code failure;
    // Absolute because it becomes the symlink's target, and a relative target would resolve from
    // inside the temporary folder.
    const std::string folder = fs::absolute(managedDir, failure).lexically_normal().string();
    const std::vector<std::string> listed = ListedAssemblies(assemblyNames);
    if (state.started)
    {
        if (folder == state.managedDir && listed == state.assemblyNames)
            return true;
        *error = "the managed runtime is already running with other assemblies";
        return false;
    }
    if (!fs::is_regular_file(fs::path(folder) / kEngineAssembly, failure))
    {
        *error = "the managed folder \"" + managedDir + "\" has no " + kEngineAssembly;
        return false;
    }
    for (const std::string& name : listed)
    {
        // Names are joined to the managed folder, so a separator or ".." would lead out of it.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        {
            *error = "the assembly name \"" + name + "\" is not a plain file name";
            return false;
        }
    }

    std::string dataFolder = (fs::temp_directory_path(failure) / "orrex-data-managed-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so dataFolder holds the real path
    // afterwards.
    if (mkdtemp(&dataFolder[0]) == nullptr)
    {
        *error = std::string("cannot create a data folder for the managed runtime: ") + std::strerror(errno);
        return false;
    }
    const fs::path managedLink = fs::path(dataFolder) / "Managed";
    fs::create_directory_symlink(folder, managedLink, failure);
    if (failure)
    {
        fs::remove_all(dataFolder, failure);
        *error = "cannot link the managed folder: " + failure.message();
        return false;
    }
    state.dataFolder = dataFolder;
    // Must be read before the next call replaces it; a failed runtime start and the stop both
    // restore it.
    state.baseDirectory = GetBaseDirectory();
    SetBaseDirectory(dataFolder);

    ManagedSearchPaths paths;
    paths.push_back(managedLink.string());
    paths.push_back(ORREX_MONO_CLASS_LIBRARY_DIR);
    if (!StartManagedRuntime(paths, ORREX_MONO_CONFIG_DIR, RegisterBindings))
    {
        SetBaseDirectory(state.baseDirectory);
        fs::remove_all(dataFolder, failure);
        *error = "the managed runtime did not start";
        return false;
    }
    state.started = true;
    state.managedDir = folder;
    state.assemblyNames = listed;

    MonoManager* manager =
        static_cast<MonoManager*>(Object::CreateByClassID(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInTable(kMonoManagerIndex, manager);
    for (const std::string& name : listed)
        manager->GetAssemblyNames().push_back(name);
    // The mask has one set entry for each listed name, asking for all of them.
    if (manager->ReloadAssembly(AssemblyMask(listed.size(), true)) != MonoManager::kEverythingLoaded)
    {
        // The reload gives one result for the whole list, so the first missing image tells which
        // assembly to name.
        for (size_t i = 0; i < listed.size(); ++i)
        {
            if (manager->GetImage(int(i)) == nullptr)
            {
                *error = "the assembly \"" + listed[i] + "\" does not load from \"" + managedDir + "\"";
                return false;
            }
        }
        *error = "the script assemblies do not load";
        return false;
    }
    return true;
}

bool IsDataToolScriptingStarted()
{
    return State().started;
}

bool MakeDataToolCompiledImages(std::string* error)
{
    const ScriptingState& state = State();
    return MakeCompiledImages(state.managedDir, state.assemblyNames, error);
}

bool FormatDataToolAssemblyRecord(std::string* text, std::string* error)
{
    const ScriptingState& state = State();
    AssemblyRecord record;
    std::vector<std::string> files;
    for (const std::string& name : state.assemblyNames)
    {
        if (IsRecordedAssemblyName(name))
            files.push_back(name);
    }
    // The images' lines follow the assemblies'.
    const size_t assemblies = files.size();
    // The bound is the count taken before the loop, as files grows inside it: A.dll and a
    // player-linked B.dll become A.dll, B.dll, A.dll.so.
    for (size_t i = 0; i < assemblies && DataToolMakesCompiledImages(); ++i)
    {
        if (!IsPlayerLinkedAssembly(files[i]))
            files.push_back(files[i] + ".so");
    }
    for (const std::string& name : files)
    {
        const std::string path = (std::filesystem::path(state.managedDir) / name).string();
        std::string bytes;
        if (!ReadStringFromFile(&bytes, path))
        {
            *error = "cannot read \"" + path + "\" to record it";
            return false;
        }
        record.push_back(MakeAssemblyRecordEntry(name, bytes));
    }
    *text = FormatAssemblyRecord(record);
    return true;
}

void StopDataToolScripting()
{
    ScriptingState& state = State();
    // A call without a start, or a second call, does nothing.
    if (!state.started)
        return;
    CleanupManagedRuntime();
    std::error_code ignored;
    // Follows the runtime's shutdown, since the runtime searches this folder. Removal deletes the
    // "Managed" link itself, not the folder it points to.
    std::filesystem::remove_all(state.dataFolder, ignored);
    SetBaseDirectory(state.baseDirectory);
    state.started = false;
}

void ResolveDataToolScript(MonoScript& script)
{
    // Without a manager the script is left unresolved.
    if (GetMonoManagerPtr() != nullptr)
        script.ResolveClass();
}
