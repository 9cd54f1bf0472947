#pragma once
// GLSL texts of the generated fixed-function programs of OpenGL ES 2.0: a
// vertex shader for transforms, texture coordinates, vertex lighting and
// fog, and a fragment shader for the texture combiner stages, fog and the
// alpha test. The texts depend only on the key.

#include <string>

struct FixedFunctionKey;

std::string GenerateVertexShaderGLES20(const FixedFunctionKey& key);
std::string GenerateFragmentShaderGLES20(const FixedFunctionKey& key);

// The statement of one combiner word of a stage: channel 0 the whole colour,
// 1 ".rgb", 2 ".a". Empty for a dot3 word on the alpha channel.
std::string GenerateCombinerLineGLES20(int stage, int channel, unsigned int word);
