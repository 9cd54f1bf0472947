#pragma once
// Shader property names from scripts as the engine's property IDs, and the
// global property sheet the static Shader setters write.

#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/PropertySheet.h"

// The name's ID through FastPropertyName::Init; -1 for a null string. Short
// names are remembered per thread until FastPropertyName's next Cleanup;
// names below 256 characters are converted on the stack.
int PropertyNameToID(MonoString* name);

inline FastPropertyName ScriptPropertyName(MonoString* name)
{
    return FastPropertyName(PropertyNameToID(name));
}

// Null outside the shader runtime's lifetime.
inline ShaderLang::PropertySheet* GlobalShaderProperties()
{
    return ShaderLang::GetGlobalProperties();
}
