/*
 * Holds the one installed lookup function and passes name searches on to it.
 */
#include "External/shaderlang/ShaderLookup.h"

namespace ShaderLang
{
namespace
{
ShaderByNameLookup g_Lookup = nullptr;
}

void SetShaderByNameLookup(ShaderByNameLookup lookup)
{
    g_Lookup = lookup;
}

IntShader* FindShaderByName(const std::string& name, int* instanceID)
{
    // Cleared first, so the ID is 0 without a lookup too.
    if (instanceID != nullptr)
        *instanceID = 0;
    if (g_Lookup == nullptr)
        return nullptr;
    return g_Lookup(name, instanceID);
}
} // namespace ShaderLang
