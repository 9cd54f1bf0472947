/*
 * Keeps the initialised flag and the LOD limit, and runs the set-up and tear-down of the shader
 * runtime's shared tables.
 */
#include "External/shaderlang/ShaderLang.h"

#include "External/shaderlang/GrabPass.h"

#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <climits>

namespace
{
bool g_Initialized = false;
int g_GlobalMaximumLOD = INT_MAX;
} // namespace

void InitShaderLang()
{
    // A repeated call leaves a limit set since the first one untouched.
    if (g_Initialized)
        return;
    g_Initialized = true;
    g_GlobalMaximumLOD = INT_MAX;
    ShaderLang::CreateGlobalShaderProperties();
}

void CleanupShaderLang()
{
    ShaderLang::ForgetGrabTextures();
    ShaderLang::DestroyGlobalShaderProperties();
    // The name tables go only after the global sheet, whose properties are keyed by those names.
    FastPropertyName::Cleanup();
    ClearShaderTags();
    CleanupShaderKeywords();
    g_Initialized = false;
}

bool IsShaderLangInitialized()
{
    return g_Initialized;
}

int GetGlobalMaximumShaderLOD()
{
    return g_GlobalMaximumLOD;
}

void SetGlobalMaximumShaderLOD(int lod)
{
    g_GlobalMaximumLOD = lod;
}
