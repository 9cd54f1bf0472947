#pragma once
// A user GLSL program for OpenGL ES 2.0, built from one combined text whose
// "#ifdef VERTEX" and "#ifdef FRAGMENT" blocks hold the two stages. The
// program binds its attributes at the fixed locations, records its uniforms
// into the owning sub-program's parameter lists, and makes a fogged variant
// per fog mode the first time a draw needs one. Main thread only.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Math/Vector4.h"

#include <GLES2/gl2.h>

#include <string>

class GpuProgramValues;
namespace ShaderLang
{
class SubProgram;
} // namespace ShaderLang

class GlslGpuProgramGLES20 : public GpuProgramGL
{
public:
    // Builds the program; when that fails the object still exists and
    // reports itself unsupported.
    GlslGpuProgramGLES20(ShaderLang::SubProgram& owner, const std::string& source);
    ~GlslGpuProgramGLES20() override;

    // The program for the fog mode: the base program (0) for mode 0, for a
    // mode whose variant failed before, or when building it fails now.
    int GetFogVariant(int fogMode);

    ShaderLang::SubProgram& GetOwner() { return m_Owner; }
    GLint GetFogColorLocation(int fogMode) const { return m_FogColorLocations[fogMode]; }
    GLint GetFogParamsLocation(int fogMode) const { return m_FogParamsLocations[fogMode]; }
    bool HasFogVariantFailed(int fogMode) const { return m_FogFailed[fogMode] != 0; }

private:
    bool BuildBaseProgram(const std::string& source);
    // Creates and compiles a vertex shader, binding the attributes it uses
    // into the program and the owner's channel assignment.
    bool CompileVertexShader(GLuint program, const std::string& source, GLuint& shader);
    bool CompileFragmentShader(const std::string& source, GLuint& shader);
    void DeleteFogMode(int fogMode);

    ShaderLang::SubProgram& m_Owner;
    std::string m_VertexSource;
    GLuint m_VertexShaders[kFogModeCount];
    GLuint m_FragmentShaders[kFogModeCount];
    GLint m_FogColorLocations[kFogModeCount];
    GLint m_FogParamsLocations[kFogModeCount];
    uint8_t m_FogFailed[kFogModeCount];
};

// Binds the variant for the device's fog mode, uploads its parameters (the
// built-ins from the device, the rest from the pass's values), binds the
// textures the pass resolved for it and sets its fog uniforms. Returns the
// fog mode used; 0 when the program has no base program.
int ApplyGpuProgram(GlslGpuProgramGLES20& program, const GpuProgramValues& values);

// The fog-parameter uniform's value for the device's fog: (density *
// 1.2011224, density * 1.442695, -1 / (end - start), end / (end - start))
// for linear fog, the last two 0 for the others and for a range of 0.0001
// or less.
Vector4f ComputeFogParamsGLES20(const FogParams& fog);
