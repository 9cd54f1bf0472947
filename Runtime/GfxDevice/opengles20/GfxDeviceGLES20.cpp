/*
 * Creates the OpenGL ES 2.0 device, hands out its programs and vertex buffers, and brings its
 * cached state back to a known start. m_State mirrors the state set on the device, and
 * InvalidateState resets it together with the program cache, attribute arrays, transforms and
 * built-in shader values. m_SubProgram holds the active GLSL variant; while it is null no shader
 * is active and the texture generation queries answer from the texture units. RecreateResources
 * replaces what belonged to a lost context and finishes with the same reset.
 */
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include "Platform/gles/GLESContext.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/opengles20/DynamicVBOGLES20.h"
#include "Runtime/GfxDevice/opengles20/FixedFunctionProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/GraphicsCapsGLES20.h"
#include "Runtime/GfxDevice/opengles20/ProgramCacheGLES20.h"
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"
#include "Runtime/GfxDevice/opengles20/VertexArraysGLES20.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>

GfxDevice* CreateGfxDeviceGLES20()
{
    ProbeCapsGLES20();
    return ORREX_NEW(GfxDeviceGLES20, kMemRenderer)();
}

GfxDeviceGLES20::GfxDeviceGLES20()
    : m_SubProgram(nullptr)
{
    // Alpha factors are the only cache values the state reset keeps.
    m_State.srcBlendAlpha = -1;
    m_State.dstBlendAlpha = -1;
    StartDevice("Creating OpenGLES2.0 graphics device\n", kGfxRendererOpenGLES20);
}

GfxDeviceGLES20::~GfxDeviceGLES20()
{
    // The generated programs were made for this device's context.
    ClearFixedFunctionCaches();
    if (m_Immediate.quadIndexBuffer != 0)
        glDeleteBuffers(1, &m_Immediate.quadIndexBuffer);
}

void GfxDeviceGLES20::ReportUnavailable(const char* operation)
{
    // An operation already in the list is not logged again, so a call repeated every frame does
    // not flood the log.
    if (std::find(m_ReportedUnavailable.begin(), m_ReportedUnavailable.end(), operation) != m_ReportedUnavailable.end())
        return;
    m_ReportedUnavailable.push_back(operation);
    ErrorString(FormatString("%s is not available on the OpenGL ES 2.0 device", operation));
}

void GfxDeviceGLES20::InvalidateState()
{
    FogParams& fog = GetFogParamsForWrite();
    // The cached fog gets values that lie outside ordinary settings, so that a comparison with the
    // next real setting finds a difference. The -1 entries further down serve the same end.
    fog.mode = kFogUnknown;
    for (float& c : fog.color)
        c = -1.0f;
    fog.start = fog.end = fog.density = -1.0f;

    ResetSharedState();
    DeviceStateGLES20& s = m_State;
    s.lighting = false;
    s.separateSpecular = false;
    s.alphaValue = -1.0f;
    s.blending = -1;
    s.srcBlend = s.dstBlend = -1;
    s.blendOp = s.blendOpAlpha = -1;
    s.alphaTest = -1;
    s.normalization = -1;
    ForgetColorsGLES({s.matDiffuse, s.matAmbient, s.matSpecular, s.matEmissive, s.ambient, s.color});
    s.matShininess = -1.0f;
    s.colorMaterial = -1;
    for (TextureUnitStateGLES20& unit : s.textures)
        unit.Reset();
    s.textureUnitCount = 0;
    s.vertexLightCount = 0;
    for (int& type : s.lightType)
        type = kLightDirectional;
    glFrontFace(GL_CW);
    InvalidateProgramCacheGLES20();
    SetVertexColorPresentGLES20(true);
    m_SubProgram = nullptr;
    m_ProgramValues.Clear();
    m_Immediate.Invalidate();
    AttributeArraysGLES20().Reset();

    TransformStateGLES20& t = s.transform;
    t.world.SetIdentity();
    t.view.SetIdentity();
    t.projection.SetIdentity();
    t.deviceProjection.SetIdentity();
    t.worldView.SetIdentity();
    // The matrices are all identity now, but anything derived from the earlier ones is stale;
    // setting every dirty bit marks it for recomputation.
    t.dirty = TransformStateGLES20::kWorldDirty | TransformStateGLES20::kViewDirty |
              TransformStateGLES20::kProjectionDirty;

    BuiltinShaderParamValues& values = GetBuiltinParamValues();
    const Vector4f one(1.0f, 1.0f, 1.0f, 1.0f);
    const Vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    // The loop relies on the material entries being consecutive in the enum from emission to
    // shininess. The texture environment colours below likewise need one consecutive entry per
    // texture unit.
    for (int i = kShaderVecFFMatEmission; i <= kShaderVecFFMatShininess; ++i)
        values.vectorParams[i] = one;
    values.vectorParams[kShaderVecFFFogColor] = zero;
    values.vectorParams[kShaderVecFFFogParams] = zero;
    values.vectorParams[kShaderVecFFAlphaTestRef] = zero;
    values.vectorParams[kShaderVecFFColor] = one;
    for (int i = 0; i < kMaxTextureUnitsGLES20; ++i)
        values.vectorParams[kShaderVecFFTextureEnvColor0 + i] = zero;
}

void GfxDeviceGLES20::OnRenderLoopBegin(RenderLoop* /*loop*/, bool /*flag*/) {}

GpuProgram* GfxDeviceGLES20::CreateGlslProgram(ShaderLang::SubProgram& owner, const std::string& text)
{
    return ORREX_NEW(GlslGpuProgramGLES20, kMemRenderer)(owner, text);
}

void GfxDeviceGLES20::SetShaders(ShaderLang::SubProgram* vertex, ShaderLang::SubProgram* /*fragment*/,
                                 const GpuProgramValues* values)
{
    GpuProgram* program = vertex != nullptr ? vertex->GetGpuProgram() : nullptr;
    // Only a GLSL program makes the variant active. A null vertex variant, one without a program
    // or one of another kind leaves m_SubProgram null, and IsShaderActive then answers false.
    m_SubProgram = program != nullptr && program->GetKind() == kGpuProgramGLSL ? vertex : nullptr;
    // The values are replaced on every call, since those of the previous shader would otherwise
    // remain for the new one.
    if (values != nullptr)
        m_ProgramValues.CopyFrom(*values);
    else
        m_ProgramValues.Clear();
}

bool GfxDeviceGLES20::IsShaderActive() const
{
    return m_SubProgram != nullptr;
}

void GfxDeviceGLES20::DestroySubProgram(ShaderLang::SubProgram* subProgram)
{
    if (subProgram == nullptr)
        return;
    // A destroyed variant must not be drawn with.
    if (m_SubProgram == subProgram)
        m_SubProgram = nullptr;
    // The device deletes the variant itself, so the caller's pointer is dead after this call.
    ORREX_DELETE(subProgram, kMemRenderer);
}

VBO* GfxDeviceGLES20::NewVBO() const
{
    return ORREX_NEW(GLES2VBO, kMemVertexData)();
}

DynamicVBO* GfxDeviceGLES20::NewDynamicVBO() const
{
    return ORREX_NEW(DynamicGLES2VBO, kMemRenderer)();
}

void GfxDeviceGLES20::DeleteTexture(TextureID texture)
{
    GLuint name = (GLuint)texture;
    glDeleteTextures(1, &name);
    int units = std::min(gGraphicsCaps.maxTexImageUnits, (int)kMaxTextureUnitsGLES20);
    for (int unit = 0; unit < units; ++unit)
    {
        // GL may give the freed name to the next texture. A unit still holding it would then look
        // as if that new texture were already set, so every unit with this name is reset.
        if (m_State.textures[unit].texture == texture)
            m_State.textures[unit].Reset();
    }
}

bool GfxDeviceGLES20::IsInsideFrame() const
{
    return true;
}

bool GfxDeviceGLES20::IsPositionRequiredForTexGen(int unit) const
{
    // Units past the active count may hold leftover flags, and with a GLSL variant active the
    // fixed-function texture generation does not apply; both cases need no positions.
    if (unit >= m_State.textureUnitCount || m_SubProgram != nullptr)
        return false;
    return m_State.textures[unit].needsPosition;
}

bool GfxDeviceGLES20::IsNormalRequiredForTexGen(int unit) const
{
    if (unit >= m_State.textureUnitCount || m_SubProgram != nullptr)
        return false;
    return m_State.textures[unit].needsNormal;
}

void GfxDeviceGLES20::RecreateResources()
{
    // Framebuffer names belong to the lost context. The render textures
    // switch back to the host's framebuffer of the new context as they
    // release: what is bound now may still be one of the old names.
    m_RenderTargetFramebuffers.clear();
    RecreateContextResources();
    // The old programs and shaders are dropped before the state reset, so the next fixed-function
    // lookup compiles them in the new context. InvalidateState comes last so that whatever the
    // steps above bound or cached is forgotten before the next draw.
    ClearFixedFunctionCaches();
    InvalidateState();
}
