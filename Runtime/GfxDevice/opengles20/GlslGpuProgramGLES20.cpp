/*
 * Builds a GL program from a combined GLSL text, derives fogged variants from it on demand, and
 * applies the right one for a draw. The constructor splits, compiles and links the base program,
 * records its uniforms and keeps both stage texts. When a draw first meets a fog mode, those texts
 * are patched and built into a variant with its own parameter list; a failure is remembered and
 * the base program serves instead. Applying a program selects the variant, binds it, then uploads
 * values, textures and fog uniforms in that order.
 */
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramValues.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/opengles20/GlslBuiltinsGLES20.h"
#include "Runtime/GfxDevice/opengles20/GlslCompileGLES20.h"
#include "Runtime/GfxDevice/opengles20/GlslTextGLES20.h"
#include "Runtime/GfxDevice/opengles20/ProgramCacheGLES20.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cmath>
#include <vector>

namespace
{
const int kAttributeNameSize = 256;

// Counts without overlap by resuming after each match; the word must not be empty, or the search
// would not advance.
int CountOccurrences(const std::string& text, const char* word)
{
    int count = 0;
    size_t length = std::char_traits<char>::length(word);
    for (size_t pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos + length))
        ++count;
    return count;
}

std::string ReadShaderSource(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
    if (length <= 0)
        return std::string();
    // GL's length already includes the terminating null; the extra zeroed byte guarantees an end
    // for the string built from the buffer.
    std::vector<char> text((size_t)length + 1, '\0');
    glGetShaderSource(shader, length, nullptr, text.data());
    return std::string(text.data());
}

// Takes the handle by reference and zeroes it, so a second call does nothing.
void DeleteShader(GLuint& shader)
{
    if (shader != 0)
        glDeleteShader(shader);
    shader = 0;
}
} // namespace

GlslGpuProgramGLES20::GlslGpuProgramGLES20(ShaderLang::SubProgram& owner, const std::string& source) : m_Owner(owner)
{
    m_Kind = kGpuProgramGLSL;
    // Every slot starts empty, because cleanup relies on 0 for "no shader" and ApplyGpuProgram on
    // -1 for "no such uniform".
    for (int i = 0; i < kFogModeCount; ++i)
    {
        m_VertexShaders[i] = 0;
        m_FragmentShaders[i] = 0;
        m_FogColorLocations[i] = -1;
        m_FogParamsLocations[i] = -1;
        m_FogFailed[i] = 0;
    }
    m_Owner.SetFogVariants(true);
    // An empty text leaves the object without programs but does not mark it unsupported.
    if (source.empty())
        return;
    if (!BuildBaseProgram(source))
        m_NotSupported = true;
}

GlslGpuProgramGLES20::~GlslGpuProgramGLES20()
{
    for (int i = 0; i < kFogModeCount; ++i)
        DeleteFogMode(i);
}

void GlslGpuProgramGLES20::DeleteFogMode(int fogMode)
{
    DeleteShader(m_VertexShaders[fogMode]);
    DeleteShader(m_FragmentShaders[fogMode]);
    if (m_Programs[fogMode] != 0)
    {
        // GL may give a deleted program's number to a new one, so the cache must not go on naming
        // this one as current.
        if (GetCurrentProgramGLES20() == m_Programs[fogMode])
            InvalidateProgramCacheGLES20();
        glDeleteProgram(m_Programs[fogMode]);
    }
    m_Programs[fogMode] = 0;
}

// Bindings are made on the still unlinked program and take effect when the caller links it. The
// shader handle is set even on failure, and the caller then deletes it.
bool GlslGpuProgramGLES20::CompileVertexShader(GLuint program, const std::string& source, GLuint& shader)
{
    shader = glCreateShader(GL_VERTEX_SHADER);
    ChannelAssigns& channels = m_Owner.GetChannels();
    // Inputs whose attribute the source uses, channel or not: a tangent must
    // not share a location with one of them.
    uint32_t usedInputs = 0;
    for (const GlslAttribute& attribute : kGlslAttributes)
    {
        if (source.find(attribute.name) == std::string::npos)
            continue;
        if (attribute.location < 0)
            continue;
        usedInputs |= 1u << attribute.input;
        // Valid locations end at maxAttributes - 1: with a limit of 8, _glesMultiTexCoord5 at
        // location 8 is refused.
        if (attribute.location >= gGraphicsCaps.gles20.maxAttributes)
        {
            ErrorString("Shader uses too many vertex attributes for this platform");
            return false;
        }
        glBindAttribLocation(program, (GLuint)attribute.location, attribute.name);
        ShaderChannel channel = ChannelAssigns::ChannelNameToSource(attribute.channelName);
        if (channel != kShaderChannelNone)
            channels.Bind(channel, attribute.input);
    }
    // One mention, such as a declaration that nothing reads, is not enough to claim an input for
    // the tangent.
    if (CountOccurrences(source, "TANGENT") >= 2)
    {
        // The first free input wins; if all five are taken, no tangent is bound and compilation
        // still goes ahead.
        for (int input = kVertexCompTexCoord0 + 2; input <= kVertexCompTexCoord0 + 6; ++input)
        {
            if (channels.GetSourceForTarget((VertexComponent)input) != kShaderChannelNone ||
                (usedInputs & (1u << input)))
                continue;
            channels.Bind(kShaderChannelTangent, (VertexComponent)input);
            glBindAttribLocation(program, (GLuint)(input - kGlslTangentLocationOffset), kGlslTangentAttribute);
            break;
        }
    }
    if (!CompileGLSLShader(shader, source.c_str()))
    {
        ConsolePrintf("GLES20: failed to compile vertex shader:\n%s\n", source.c_str());
        return false;
    }
    return true;
}

bool GlslGpuProgramGLES20::CompileFragmentShader(const std::string& source, GLuint& shader)
{
    shader = glCreateShader(GL_FRAGMENT_SHADER);
    // GLSL ES has no default float precision in fragment shaders, so one must be declared ahead of
    // the source. The prefix is added on each compile and not stored in m_Source, so a fog variant
    // does not get it twice.
    std::string prefixed = gGraphicsCaps.gles20.isTegra ? "precision highp float;\n" : "precision mediump float;\n";
    prefixed += source;
    if (!CompileGLSLShader(shader, prefixed.c_str()))
    {
        ConsolePrintf("GLES20: failed to compile fragment shader:\n%s\n", prefixed.c_str());
        return false;
    }
    return true;
}

bool GlslGpuProgramGLES20::BuildBaseProgram(const std::string& source)
{
    // Without GLSL support this counts as success but leaves no program and empty texts, so
    // GetFogVariant returns 0 and ApplyGpuProgram stops early.
    if (!gGraphicsCaps.gles20.hasGLSL)
        return true;
    GLuint program = glCreateProgram();
    std::string vertexSource, fragmentSource;
    SplitGLSLSource(source, vertexSource, fragmentSource);

    // References into the member arrays, so the cleanup below also resets the stored handles. If
    // the vertex stage fails, the fragment handle is still 0 and DeleteShader ignores it.
    GLuint& vertex = m_VertexShaders[0];
    GLuint& fragment = m_FragmentShaders[0];
    bool built = CompileVertexShader(program, vertexSource, vertex) && CompileFragmentShader(fragmentSource, fragment);
    if (built)
    {
        built = LinkGLSLProgram(program, vertex, fragment);
        if (!built)
        {
            PrintGLSLLog(program, kGlslLogProgram, nullptr);
            ConsolePrintf("Vertex Shader:\n%s\n", ReadShaderSource(vertex).c_str());
            ConsolePrintf("Fragment Shader:\n%s\n", ReadShaderSource(fragment).c_str());
        }
    }
    if (!built)
    {
        glDeleteProgram(program);
        DeleteShader(vertex);
        DeleteShader(fragment);
        return false;
    }

    // The texts are stored only after a successful link; GetFogVariant takes an empty m_Source to
    // mean there is nothing to patch.
    m_Programs[0] = program;
    m_VertexSource = vertexSource;
    m_Source = fragmentSource;
    GpuProgramParameters& params = m_Owner.GetParams(0);
    RecordGlslUniforms(program, params);
    // Too many samplers makes the object unsupported although the link succeeded; the program
    // stays stored until the destructor deletes it. With 8 units, a ninth sampler fails here.
    return (int)params.GetTextureParams().size() <= gGraphicsCaps.maxTexUnits;
}

int GlslGpuProgramGLES20::GetFogVariant(int fogMode)
{
    // Mode 0, a mode out of range, an earlier failure and a missing base text all fall back to the
    // base program.
    if (fogMode <= 0 || fogMode >= kFogModeCount || m_FogFailed[fogMode] || m_Source.empty())
        return 0;
    if (m_Programs[fogMode] != 0)
        return fogMode;

    // Patching works on copies, so the stored texts stay unfogged for the other modes.
    std::string vertexSource = m_VertexSource;
    std::string fragmentSource = m_Source;
    if (!PatchGLSLFog(vertexSource, fragmentSource, fogMode))
    {
        m_FogFailed[fogMode] = 1;
        return 0;
    }

    GLuint program = glCreateProgram();
    GLuint& vertex = m_VertexShaders[fogMode];
    GLuint& fragment = m_FragmentShaders[fogMode];
    bool built = CompileVertexShader(program, vertexSource, vertex) && CompileFragmentShader(fragmentSource, fragment);
    if (built)
    {
        // The variant keeps the attribute locations of the base program.
        GLuint base = m_Programs[0];
        // Runs after CompileVertexShader, because a later binding of the same name replaces the
        // earlier one, and before the link that makes it count.
        GLint attributes = 0;
        glGetProgramiv(base, GL_ACTIVE_ATTRIBUTES, &attributes);
        for (GLint i = 0; i < attributes; ++i)
        {
            char name[kAttributeNameSize];
            GLsizei length = 0;
            GLint size = 0;
            GLenum type = 0;
            glGetActiveAttrib(base, (GLuint)i, kAttributeNameSize, &length, &size, &type, name);
            GLint location = glGetAttribLocation(base, name);
            if (location >= 0)
                glBindAttribLocation(program, (GLuint)location, name);
        }
        built = LinkGLSLProgram(program, vertex, fragment);
        if (!built)
            PrintGLSLLog(program, kGlslLogProgram, nullptr);
    }
    if (!built)
    {
        glDeleteProgram(program);
        DeleteShader(vertex);
        DeleteShader(fragment);
        // Remembered so that later draws with this mode do not compile and fail again.
        m_FogFailed[fogMode] = 1;
        return 0;
    }

    m_Programs[fogMode] = program;
    // Each variant records into its own list, since uniform locations belong to one linked
    // program.
    RecordGlslUniforms(program, m_Owner.GetParams(fogMode));
    m_FogParamsLocations[fogMode] = glGetUniformLocation(program, "_orrex_FogParams");
    m_FogColorLocations[fogMode] = glGetUniformLocation(program, "_orrex_FogColor");
    return fogMode;
}

Vector4f ComputeFogParamsGLES20(const FogParams& fog)
{
    float z = 0.0f, w = 0.0f;
    if (fog.mode == kFogLinear)
    {
        // With start 10 and end 60 the range is 50 and the inverse 0.02, so z is -0.02 and w is
        // 1.2; z * 35 + w is then 0.5, halfway through the fog. The threshold avoids dividing by a
        // range near zero.
        float range = fog.end - fog.start;
        float inverse = std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
        z = -inverse;
        w = fog.end * inverse;
    }
    return Vector4f(fog.density * 1.2011224f, fog.density * 1.442695f, z, w);
}

int ApplyGpuProgram(GlslGpuProgramGLES20& program, const GpuProgramValues& values)
{
    if (program.GetGLProgram(0) == 0)
        return 0;
    const FogParams& fog = GetRealGfxDevice().GetFogParams();
    // Has to come before the bind, because building a variant binds that variant's program while
    // recording its uniforms. The result may be 0 even when the device has fog on.
    int fogMode = program.GetFogVariant(fog.mode);
    UseProgramGLES20(program.GetGLProgram(fogMode));
    GpuProgramParameters& params = program.GetOwner().GetParams(fogMode);
    UploadParameterValues(params, &values);

    // A fog variant has the samplers of the base program, whose setups the
    // pass resolved; matched by name, as GL may list them in another order.
    const GpuProgramParameters::TextureParameters& textures = params.GetTextureParams();
    // The list index serves as the texture unit, matching the unit RecordGlslUniforms stored in
    // the n-th sampler. A texture without a setup leaves its unit as it was.
    for (size_t unit = 0; unit < textures.size(); ++unit)
    {
        const GpuProgramParameters::TextureParameter& texture = textures[unit];
        if (const TextureUnitSetup* setup = values.FindTexture(texture.name, texture.dimension))
            GetRealGfxDevice().ApplyTextureUnit((int)unit, *setup);
    }

    // A location of -1 means the linked variant has no such active uniform, so that upload is left
    // out.
    if (fogMode > 0)
    {
        if (program.GetFogColorLocation(fogMode) != -1)
            glUniform4fv(program.GetFogColorLocation(fogMode), 1, fog.color);
        if (program.GetFogParamsLocation(fogMode) != -1)
        {
            Vector4f params4 = ComputeFogParamsGLES20(fog);
            glUniform4fv(program.GetFogParamsLocation(fogMode), 1, &params4.x);
        }
    }
    return fogMode;
}
