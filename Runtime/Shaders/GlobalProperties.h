#pragma once
// The shader runtime's process-wide state that drawing reads: the global
// property sheet (what scripts set with the global-property calls), six
// blank texture environments, one per dimension 0 to 5, and the
// environments of the built-in textures. They exist from InitShaderLang to
// CleanupShaderLang. Main thread only.

namespace ShaderLang
{
class PropertySheet;
class TexEnv;

// Null outside InitShaderLang .. CleanupShaderLang.
PropertySheet* GetGlobalProperties();
// [Limit: dimension 0..5] Other values give the "any" environment.
TexEnv& GetBlankTexEnv(int dimension);
// [Limit: index 0..kShaderTexEnvCount-1, a BuiltinTexEnvParam] Filled by the
// code that makes the built-in textures and, per object, by lightmap set-up.
TexEnv& GetBuiltinTexEnv(int index);

// Both are run by the shader runtime's set-up and tear-down.
void CreateGlobalShaderProperties();
void DestroyGlobalShaderProperties();
} // namespace ShaderLang
