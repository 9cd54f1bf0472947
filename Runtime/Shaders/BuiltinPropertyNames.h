#pragma once
// Declaration lists of the built-in parameter names, indexed like the value
// arrays of the graphics device (BuiltinShaderParams.h). The name of an index
// always comes from here; aliases only map texts to indices.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

extern const char* const kGLStateMatrixParamNames[kGLStateMatrixCount];
extern const char* const kBuiltinVectorParamNames[kShaderVecCount];
extern const char* const kBuiltinMatrixParamNames[kShaderMatCount];
extern const char* const kBuiltinTexEnvParamNames[kShaderTexEnvCount];

// Index of the name in a built-in table, aliases included; -1 when absent.
// The four tables are built on first use (thread-safe).
int FindGLStateMatrixParam(const char* name);
int FindBuiltinVectorParam(const char* name);
int FindBuiltinMatrixParam(const char* name);
int FindBuiltinTexEnvParam(const char* name);

// Frees the sorted lookup tables; the next lookup builds them again.
void CleanupBuiltinPropertyTables();
