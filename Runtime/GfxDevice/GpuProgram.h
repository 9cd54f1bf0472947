#pragma once
// GPU programs made from the program texts of shader passes. The beginning
// of a text says what kind of program it is; the device makes objects only
// for the kinds its renderer runs (GLSL marked "!!GLES" on OpenGL ES 2.0).

#include <cstdint>
#include <string>

namespace ShaderLang
{
class SubProgram;
}
class ShaderErrors;

enum GpuProgramKind
{
    kGpuProgramUnknown = -1,
    kGpuProgramGLSL = 2,
};

class GpuProgram
{
public:
    GpuProgram();
    virtual ~GpuProgram();
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    GpuProgramKind GetKind() const { return m_Kind; }
    // False when building the program failed; its pass skips it.
    bool IsSupported() const { return !m_NotSupported; }
    // A program the device could build but cannot run (too many textures).
    void SetNotSupported() { m_NotSupported = true; }

protected:
    GpuProgramKind m_Kind;
    bool m_NotSupported;
};

// GL programs: the kept source text and one GL program name per fog mode
// (0 when not built).
class GpuProgramGL : public GpuProgram
{
public:
    enum
    {
        kFogModeCount = 4
    };
    GpuProgramGL();

    const std::string& GetSource() const { return m_Source; }
    uint32_t GetGLProgram(int fogMode) const { return m_Programs[fogMode]; }

protected:
    std::string m_Source;
    uint32_t m_Programs[kFogModeCount];
};

// Whether the device's renderer can run the text: GLES text on the OpenGL
// ES 2.0 renderers only, unknown texts yes, the other platforms' kinds no.
bool IsGpuProgramSupported(const std::string& source);

// The base body of GfxDevice::CreateGpuProgram: for the GLES text of an
// OpenGL ES 2.0 renderer the device's CreateGlslProgram, null for everything
// else. An empty or
// unrecognised text adds an error to the list; "!!error" prints a line.
GpuProgram* CreateGpuProgramForText(ShaderLang::SubProgram& owner, const std::string& source, ShaderErrors& errors);
