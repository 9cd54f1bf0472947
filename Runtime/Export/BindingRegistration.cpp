#include "Runtime/Export/BindingRegistration.h"

#include "Runtime/Mono/CompiledAssemblyImages.h"

namespace
{
// In the byte order of their file names: the class libraries, the engine's,
// the game's and the packs' assemblies (managed/packs).
const char* const kCompiledModules[] = {
    "Mono.Security.dll", "OrrexEngine.dll",   "OrrexGame.dll",  "OrrexGuiKit.dll", "OrrexNativeKit.dll",
    "OrrexSaveData.dll", "OrrexSpriteKit.dll", "OrrexTweens.dll", "System.Core.dll", "System.dll",
    "mscorlib.dll",
};
const int kCompiledModuleCount = int(sizeof(kCompiledModules) / sizeof(kCompiledModules[0]));

int g_RegisteredModuleCount = 0;
const char* g_RegisteredModules[kCompiledModuleCount];
} // namespace

void RegisterAotModules()
{
    SetScriptsLoadIntoRootDomain(true);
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
