#pragma once
// How the shader runtime finds another shader by name (fallbacks,
// dependencies, UsePass): the shader assets install the lookup when the
// first shader is made. Main thread only.

#include <string>

namespace ShaderLang
{
class IntShader;

// The runtime shader of the shader registered under the name (parsed first
// when it still waits for its parse), and its instance ID; null and 0 when
// none is found.
typedef IntShader* (*ShaderByNameLookup)(const std::string& name, int* instanceID);

// Null removes the lookup; every name is then not found.
void SetShaderByNameLookup(ShaderByNameLookup lookup);
IntShader* FindShaderByName(const std::string& name, int* instanceID);
} // namespace ShaderLang
