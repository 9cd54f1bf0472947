/*
 * Supplies the constant name tables that the GLSL compile code reads, and two ways into the
 * uniform table. The vertex compile step walks the attribute table to see which attributes a
 * source mentions, then binds them at their fixed locations and ties mesh channels to their
 * inputs. The uniform recording steps look up active uniforms by name and register a match under
 * the name its entry gives. All of it is read-only data, so no setup or call order is needed, and
 * returned pointers and references stay valid for the life of the program.
 */
#include "Runtime/GfxDevice/opengles20/GlslBuiltinsGLES20.h"

#include <cstring>

// Locations run from 0 to 10 without a gap once the unused entry is left out; its -1 makes
// CompileVertexShader skip it before the number is used as a location. The texture coordinate rows
// add 0 to 7 to kVertexCompTexCoord0, so those enum values must stay consecutive.
const GlslAttribute kGlslAttributes[kGlslAttributeCount] = {
    {"_glesVertex", 0, "Vertex", kVertexCompVertex},
    {"_glesColor", 1, "Color", kVertexCompColor},
    {"_glesNormal", 2, "Normal", kVertexCompNormal},
    {"_gles_unused__", -1, "", kVertexCompTexCoord},
    {"_glesMultiTexCoord0", 3, "TexCoord", (VertexComponent)(kVertexCompTexCoord0 + 0)},
    {"_glesMultiTexCoord1", 4, "TexCoord1", (VertexComponent)(kVertexCompTexCoord0 + 1)},
    {"_glesMultiTexCoord2", 5, "TexCoord2", (VertexComponent)(kVertexCompTexCoord0 + 2)},
    {"_glesMultiTexCoord3", 6, "TexCoord3", (VertexComponent)(kVertexCompTexCoord0 + 3)},
    {"_glesMultiTexCoord4", 7, "TexCoord4", (VertexComponent)(kVertexCompTexCoord0 + 4)},
    {"_glesMultiTexCoord5", 8, "TexCoord5", (VertexComponent)(kVertexCompTexCoord0 + 5)},
    {"_glesMultiTexCoord6", 9, "TexCoord6", (VertexComponent)(kVertexCompTexCoord0 + 6)},
    {"_glesMultiTexCoord7", 10, "TexCoord7", (VertexComponent)(kVertexCompTexCoord0 + 7)},
};

// Kept out of the table because a tangent has no fixed location: CompileVertexShader picks the
// first free input among texture coordinates 2 to 6 and derives the location from it.
const char kGlslTangentAttribute[] = "_glesTANGENT";

namespace
{
// The position of an entry is the index GetBuiltinUniform takes, so reordering changes what an
// index returns. The initializers must fill all kGlslBuiltinUniformCount places: an entry left out
// would have a null glslName, which LookupBuiltinUniform passes to strcmp.
const GlslBuiltinUniform kBuiltinUniforms[kGlslBuiltinUniformCount] = {
    {"gl_ProjectionMatrix", "glstate_matrix_projection", kGlslUniformMatrix4},
    {"_glesNormalMatrix", nullptr, kGlslUniformMatrix3},
    {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp", kGlslUniformMatrix4},
    {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0", kGlslUniformMatrix4},
    {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0", kGlslUniformMatrix4},
    {"gl_ModelViewMatrix", "glstate_matrix_modelview0", kGlslUniformMatrix4},
    {"gl_TextureMatrix0", "glstate_matrix_texture0", kGlslUniformMatrix4},
    {"gl_TextureMatrix1", "glstate_matrix_texture1", kGlslUniformMatrix4},
    {"gl_TextureMatrix2", "glstate_matrix_texture2", kGlslUniformMatrix4},
    {"gl_TextureMatrix3", "glstate_matrix_texture3", kGlslUniformMatrix4},
    {"gl_TextureMatrix4", "glstate_matrix_texture4", kGlslUniformMatrix4},
    {"gl_TextureMatrix5", "glstate_matrix_texture5", kGlslUniformMatrix4},
    {"gl_TextureMatrix6", "glstate_matrix_texture6", kGlslUniformMatrix4},
    {"gl_TextureMatrix7", "glstate_matrix_texture7", kGlslUniformMatrix4},
    {"_glesAlphaTestReference", nullptr, kGlslUniformFloat},
    {"_glesLightSource[0].diffuse", "orrex_LightColor0", kGlslUniformVector},
    {"_glesLightSource[1].diffuse", "orrex_LightColor1", kGlslUniformVector},
    {"_glesLightSource[2].diffuse", "orrex_LightColor2", kGlslUniformVector},
    {"_glesLightSource[3].diffuse", "orrex_LightColor3", kGlslUniformVector},
    {"_glesLightSource[0].position", "orrex_LightPosition0", kGlslUniformVector},
    {"_glesLightSource[1].position", "orrex_LightPosition1", kGlslUniformVector},
    {"_glesLightSource[2].position", "orrex_LightPosition2", kGlslUniformVector},
    {"_glesLightSource[3].position", "orrex_LightPosition3", kGlslUniformVector},
    {"_glesLightSource[0].spotDirection", "glstate_light0_spotDirection", kGlslUniformVector},
    {"_glesLightSource[1].spotDirection", "glstate_light1_spotDirection", kGlslUniformVector},
    {"_glesLightSource[2].spotDirection", "glstate_light2_spotDirection", kGlslUniformVector},
    {"_glesLightSource[3].spotDirection", "glstate_light3_spotDirection", kGlslUniformVector},
    {"_glesLightSource[0].atten", "orrex_LightAtten0", kGlslUniformVector},
    {"_glesLightSource[1].atten", "orrex_LightAtten1", kGlslUniformVector},
    {"_glesLightSource[2].atten", "orrex_LightAtten2", kGlslUniformVector},
    {"_glesLightSource[3].atten", "orrex_LightAtten3", kGlslUniformVector},
    {"_glesLightModel.ambient", "glstate_lightmodel_ambient", kGlslUniformVector},
    {"_glesFrontMaterial.emission", nullptr, kGlslUniformVector},
    {"_glesFrontMaterial.ambient", nullptr, kGlslUniformVector},
    {"_glesFrontMaterial.diffuse", nullptr, kGlslUniformVector},
    {"_glesFrontMaterial.specular", nullptr, kGlslUniformVector},
    {"_glesFrontMaterial.shininess", nullptr, kGlslUniformFloat},
    {"_glesFogColor", nullptr, kGlslUniformVector},
    {"_glesFogParams", nullptr, kGlslUniformVector},
    {"_glesFFColor", nullptr, kGlslUniformVector},
    {"_glesTextureEnvColor0", nullptr, kGlslUniformVector},
    {"_glesTextureEnvColor1", nullptr, kGlslUniformVector},
    {"_glesTextureEnvColor2", nullptr, kGlslUniformVector},
    {"_glesTextureEnvColor3", nullptr, kGlslUniformVector},
    {"_glesTextureEnvColor4", nullptr, kGlslUniformVector},
    {"_glesTextureEnvColor5", nullptr, kGlslUniformVector},
    {"_glesTextureEnvColor6", nullptr, kGlslUniformVector},
    {"_glesTextureEnvColor7", nullptr, kGlslUniformVector},
};
} // namespace

// Accepts either spelling, so "gl_ModelViewProjectionMatrix" and "glstate_matrix_mvp" both lead to
// the same entry. The comparison is exact and case-sensitive, so names that merely share a prefix
// do not match.
const GlslBuiltinUniform* LookupBuiltinUniform(const char* name)
{
    for (const GlslBuiltinUniform& entry : kBuiltinUniforms)
    {
        // The null test has to come first, since strcmp must not be given a null engine name.
        if ((entry.engineName != nullptr && std::strcmp(entry.engineName, name) == 0) ||
            std::strcmp(entry.glslName, name) == 0)
            return &entry;
    }
    // A miss is normal for a material's own uniforms; the recording functions then keep the
    // uniform's own name.
    return nullptr;
}

// The index must lie from 0 to kGlslBuiltinUniformCount - 1; it is not checked here.
const GlslBuiltinUniform& GetBuiltinUniform(int index)
{
    return kBuiltinUniforms[index];
}
