#include "Runtime/Mono/CompiledAssemblyImages.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Utilities/FileContents.h"

namespace
{
bool g_ScriptsLoadIntoRootDomain = false;
}

void SetScriptsLoadIntoRootDomain(bool enabled)
{
    g_ScriptsLoadIntoRootDomain = enabled;
}

bool ScriptsLoadIntoRootDomain()
{
    return g_ScriptsLoadIntoRootDomain;
}

std::string CompiledImagePath(const std::string& assemblyPath)
{
    return assemblyPath + ".so";
}

bool HasCurrentCompiledImage(const std::string& assemblyPath, MonoImage* image)
{
    const char* guid = image != nullptr ? mono_image_get_guid(image) : nullptr;
    if (guid == nullptr || *guid == '\0')
        return false;
    return FileContainsText(CompiledImagePath(assemblyPath), guid);
}
