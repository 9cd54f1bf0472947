/*
 * Registers the engine's classes, starts the managed runtime and returns a MonoManager whose
 * assembly list is filled, leaving the load to the caller.
 */
#include "Runtime/Mono/ScriptingHostStartup.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/ClassRegistry/RegisterAllClasses.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Core/Utilities/PathNames.h"

MonoManager* StartScriptingHost(const ScriptingHostSettings& settings)
{
    RegisterAllClasses();
    if (settings.registerClasses != nullptr)
        settings.registerClasses();
    Object::FinalizeClassRegistry();
    ResolveManagerClassIDs();
    Object::RunPostInitCallbacks();
    SetBaseDirectory(settings.dataFolder);

    ManagedSearchPaths paths;
    paths.push_back(AppendPathComponent(settings.dataFolder, "Managed"));
    paths.push_back(ORREX_MONO_CLASS_LIBRARY_DIR);
    // A failed start returns before a manager exists, so the manager slot is not touched, though
    // the classes remain registered.
    if (!StartManagedRuntime(paths, "/etc", &RegisterBindings))
        return nullptr;

    MonoManager* manager =
        static_cast<MonoManager*>(Object::CreateByClassID(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInTable(kMonoManagerIndex, manager);
    // The engine assembly takes index 0 and the given names follow from 1 in their order.
    manager->GetAssemblyNames().push_back("OrrexEngine.dll");
    for (const std::string& name : settings.assemblyNames)
        manager->GetAssemblyNames().push_back(name);
    return manager;
}
