#pragma once
// Shader keywords: names that choose between the compiled variants of a
// program. Each known keyword has an index below 64 and is one bit of a
// 64-bit keyword set; the current set is process-wide and every program
// picks its variant against it. Main thread only.

#include <cstdint>
#include <string>

typedef uint64_t ShaderKeywordSet;

enum
{
    kMaxShaderKeywords = 64,
    kBuiltinShaderKeywordCount = 19,
};

// The keyword's index. The index starts with the 19 built-in keywords
// ("SPOT" 0 ... "HDR_LIGHT_PREPASS_ON" 18); a new name gets the next index
// while fewer than 64 are known, else kMaxShaderKeywords and it is not kept.
// Names compare exactly.
int GetShaderKeyword(const std::string& name);

// The bit of an index; 0 for indices outside 0..63.
ShaderKeywordSet ShaderKeywordBit(int index);

ShaderKeywordSet GetShaderKeywordSet();
void SetShaderKeywordSet(ShaderKeywordSet keywords);
// Switch one keyword of the current set; indices of 64 or more change nothing.
void EnableShaderKeyword(int index);
void DisableShaderKeyword(int index);

// Frees the index and empties the current set (shader runtime shutdown).
void CleanupShaderKeywords();
