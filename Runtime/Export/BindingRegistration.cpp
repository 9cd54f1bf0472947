#include "Runtime/Export/BindingRegistration.h"

namespace
{
// The game's and the packs' modules join this list with their assemblies.
const char* const kCompiledModules[] = {
    "Mono.Security.dll", "OrrexEngine.dll", "System.Core.dll", "System.dll", "mscorlib.dll",
};
const int kCompiledModuleCount = int(sizeof(kCompiledModules) / sizeof(kCompiledModules[0]));

int g_RegisteredModuleCount = 0;
const char* g_RegisteredModules[kCompiledModuleCount];
} // namespace

void RegisterAotModules()
{
    g_RegisteredModuleCount = 0;
    for (const char* module : kCompiledModules)
        g_RegisteredModules[g_RegisteredModuleCount++] = module;
}

int GetRegisteredCompiledModuleCount()
{
    return g_RegisteredModuleCount;
}

const char* GetRegisteredCompiledModule(int index)
{
    if (index < 0 || index >= g_RegisteredModuleCount)
        return nullptr;
    return g_RegisteredModules[index];
}
