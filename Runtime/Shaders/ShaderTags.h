#pragma once
// Shader tag names and values (the words of TAGS blocks) as small integer
// IDs, so tags are stored and compared as integers. One registry, one ID
// space for names and values; names compare without regard to ASCII case
// and keep the text of their first registration. Main thread only.

#include <string>

// The name's ID; a new name gets the number of names registered before it.
int GetShaderTagID(const std::string& name);
// The name registered with the ID; "<unknown tag>" when none has it.
std::string GetShaderTagName(int id);
// Empties the registry (shader runtime shutdown); IDs start at 0 again.
void ClearShaderTags();
