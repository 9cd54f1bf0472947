#pragma once
// The detail shaders of content/Shaders/TerrainEngine, read from the source
// tree (ORREX_TERRAIN_SHADER_DIR) and listed in a script mapper as the
// bundles list them.

#include "Runtime/TextAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Support/TestPaths.h"

#include <fstream>
#include <sstream>
#include <string>

inline std::string ReadDetailShaderFile(const char* file)
{
    std::ifstream in(std::string(TestPath(ORREX_TERRAIN_SHADER_DIR)) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A new shader of the text, listed under its declared name; the caller
// destroys it.
inline Shader& AddListedShader(ScriptMapper& mapper, const std::string& text)
{
    Shader* shader = static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    shader->SetScript(text);
    mapper.AddShader(shader->GetInstanceID(), shader->GetDeclaredName());
    return *shader;
}
