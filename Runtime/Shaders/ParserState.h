#pragma once
// The render state a shader text sets with its commands, inherited from
// block to block: a Category, SubShader, Pass, Material or Fog block starts
// from a copy of the state around it. The parser keeps a stack of them; a
// parsed pass holds the state as its block left it, and a built pass takes
// its own state from it (PassState.h). Plain data, filled by the shader
// language (External/shaderlang), which builds on this library.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Shaders/ShaderParams.h"

#include <string>

namespace ShaderLang
{
// Tag-name ID to tag-value ID (ShaderTags.h).
typedef map_labeled<int, int, kMemRenderer> ShaderTagMap;

// Which mesh channel a text binds to which shader input.
typedef ChannelAssigns ParserChannelBindings;

struct ParserState
{
    std::string name; // upper case
    int depthFunc = 4;     // CompareFunction, 0 off
    int alphaTestFunc = 0; // CompareFunction, 0 off
    ShaderFloatParam alphaRef;
    ShaderFloatParam shininess;
    int cullMode = 2; // 0 off, 1 front, 2 back
    bool depthWrite = true;
    bool lighting = false;
    bool alphaToMask = false;
    int srcBlend = 1;
    int dstBlend = 0;
    int srcBlendAlpha = 1;
    int dstBlendAlpha = 0;
    int blendOp = 0;
    int blendOpAlpha = 0;
    int colorMask = 15; // 8 red, 4 green, 2 blue, 1 alpha
    ShaderVectorParam color = ShaderVectorParam(0.0f, 0.0f, 0.0f, 1.0f);
    ShaderVectorParam diffuse = ShaderVectorParam(0.0f, 0.0f, 0.0f, 1.0f);
    ShaderVectorParam ambient = ShaderVectorParam(0.0f, 0.0f, 0.0f, 1.0f);
    ShaderVectorParam specular = ShaderVectorParam(0.0f, 0.0f, 0.0f, 1.0f);
    ShaderVectorParam emission = ShaderVectorParam(0.0f, 0.0f, 0.0f, 1.0f);
    bool separateSpecular = false;
    ShaderFloatParam fogStart;
    ShaderFloatParam fogEnd;
    ShaderFloatParam fogDensity;
    ShaderVectorParam fogColor;
    int fogMode = -1; // -1 global, 0 off, 1 linear, 2 exp, 3 exp2
    float offsetFactor = 0.0f;
    float offsetUnits = 0.0f;
    int colorMaterial = 0; // 0 none, 1 emission, 2 ambient and diffuse
    ParserChannelBindings channels;
    ShaderTagMap tags;
    int lod = 0;

    // The state at the bottom of every parse: the defaults above, with fog
    // taken from the properties "orrex_FogStart", "orrex_FogEnd",
    // "orrex_FogDensity" and "orrex_FogColor".
    static ParserState Root();
};

inline ParserState ParserState::Root()
{
    ParserState root;
    root.fogStart.name = FastPropertyName("orrex_FogStart");
    root.fogEnd.name = FastPropertyName("orrex_FogEnd");
    root.fogDensity.name = FastPropertyName("orrex_FogDensity");
    root.fogColor.name = FastPropertyName("orrex_FogColor");
    return root;
}
} // namespace ShaderLang
