#pragma once
// Generated fixed-function programs of OpenGL ES 2.0: the program object
// linked from a generated shader pair, and the process-wide caches that make
// each distinct key's program once. The shader caches own the GL shaders;
// programs of keys that differ only in fragment state share their vertex
// shader and the other way round. Main thread only.

#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <GLES2/gl2.h>

struct FixedFunctionKey;

struct FixedFunctionProgramGLES20
{
    GLuint program; // 0 when linking failed
    GLuint vertexShader;
    GLuint fragmentShader;
    GpuProgramParameters params;
};

// Links a generated pair: every attribute bound at its location, samplers
// u_sampler0..7 on units 0..7, value uniforms recorded.
FixedFunctionProgramGLES20* CreateFixedFunctionProgram(GLuint vertexShader, GLuint fragmentShader);
void DestroyFixedFunctionProgram(FixedFunctionProgramGLES20* program);

// Binds the program and uploads its value parameters, all of them built-in
// values of the device.
void ApplyFixedFunctionProgram(FixedFunctionProgramGLES20& program);

// The cached program of the key; generated, compiled and linked on a miss.
// A program that failed to build is cached too (its GL name is 0).
FixedFunctionProgramGLES20* GetFixedFunctionProgram(const FixedFunctionKey& key);
// Deletes every cached shader and program (context recreation).
void ClearFixedFunctionCaches();

struct FixedFunctionCacheSizes
{
    size_t programs;
    size_t vertexShaders;
    size_t fragmentShaders;
};
FixedFunctionCacheSizes GetFixedFunctionCacheSizes();
