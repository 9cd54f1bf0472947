#pragma once
// Names shared by every GLSL program of OpenGL ES 2.0: the vertex attributes
// at their fixed locations with the mesh channels that feed them, and the
// GL-style built-in uniform names mapped to the engine's parameter names.

#include "Runtime/GfxDevice/ChannelAssigns.h"

struct GlslAttribute
{
    const char* name;
    int location;            // -1: never bound
    const char* channelName; // looked up with ChannelNameToSource
    VertexComponent input;
};

enum
{
    kGlslAttributeCount = 12,
    kGlslTangentLocationOffset = 2, // a tangent on input i is bound at location i - 2
};
extern const GlslAttribute kGlslAttributes[kGlslAttributeCount];
extern const char kGlslTangentAttribute[]; // "_glesTANGENT"

enum GlslBuiltinUniformKind
{
    kGlslUniformFloat = 0,
    kGlslUniformVector = 1,
    kGlslUniformMatrix4 = 2,
    kGlslUniformMatrix3 = 3,
};

struct GlslBuiltinUniform
{
    const char* glslName;
    const char* engineName; // null: the same as the GLSL name
    GlslBuiltinUniformKind kind;

    const char* RegistrationName() const { return engineName != nullptr ? engineName : glslName; }
};

enum
{
    kGlslBuiltinUniformCount = 48
};

// The first entry whose engine or GLSL name equals the name, else null.
const GlslBuiltinUniform* LookupBuiltinUniform(const char* name);
const GlslBuiltinUniform& GetBuiltinUniform(int index);
