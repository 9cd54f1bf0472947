#pragma once
// Process-wide set-up and tear-down of the shader runtime: the global
// property sheet, the blank texture environments, the property-name tables,
// the tag registry and the keyword index. Main thread only.

// Creates the global sheet and the blank environments; nothing when already
// initialised. Graphics start-up calls it, and so does every shader made
// before start-up.
void InitShaderLang();
// Releases what InitShaderLang made, the property names, the tags and the
// keyword index.
void CleanupShaderLang();
bool IsShaderLangInitialized();

// The LOD above which subshaders are skipped; INT_MAX at program start and
// after InitShaderLang.
int GetGlobalMaximumShaderLOD();
void SetGlobalMaximumShaderLOD(int lod);
