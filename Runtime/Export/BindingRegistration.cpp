/*
 * Records the linked ahead-of-time modules and passes them to the Mono runtime: the count picks
 * the mode, each module's globals table is registered in order, and the file names go on as the
 * linked assemblies.
 */
#include "Runtime/Export/BindingRegistration.h"

#include "Runtime/Mono/CompiledAssemblyImages.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <string>
#include <vector>

namespace
{
const CompiledModule* g_Modules = nullptr;
int g_ModuleCount = 0;
} // namespace

void RegisterCompiledModules(const CompiledModule* modules, int count)
{
    // A build without modules (-DORREX_AOT=OFF) has no mscorlib code to run.
    SetAheadOfTimeOnly(count > 0);
    SetUseCompiledScriptEntries(count > 0);
    SetScriptsLoadIntoRootDomain(true);
    // Only the pointer is kept, so the modules array must outlive every later lookup.
    g_Modules = modules;
    g_ModuleCount = count;
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
    {
        mono_aot_register_module(static_cast<void**>(*modules[i].globals));
        names.push_back(modules[i].fileName);
    }
    SetLinkedAssemblies(names);
}

int GetRegisteredCompiledModuleCount()
{
    return g_ModuleCount;
}

const char* GetRegisteredCompiledModule(int index)
{
    if (index < 0 || index >= g_ModuleCount)
        return nullptr;
    return g_Modules[index].fileName;
}
