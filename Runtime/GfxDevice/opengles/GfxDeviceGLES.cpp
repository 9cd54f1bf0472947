/*
 * Creates the fixed-function device, holds its matrices and brings the shadow state back into step
 * with GL. ResetStateCache only marks the shadow as unknown, while InvalidateState also sends GL a
 * set of known values and records them. RecreateResources ends with InvalidateState, because a new
 * context shares nothing with the old shadow. World and view share GL's one modelview matrix, so
 * the view has to be set before the world.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Platform/gles/GLESContext.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengles/DynamicVBOGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/VBOGLES.h"
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

GfxDevice* CreateGfxDeviceGLES()
{
    // The probe comes first so that the device finds its limits filled in; InvalidateState, for
    // one, loops up to gGraphicsCaps.maxTexImageUnits.
    ProbeCapsGLES11();
    return ORREX_NEW(GfxDeviceGLES, kMemRenderer)();
}

void TextureUnitStateGLES::Reset()
{
    ResetCommon();
    identityLoaded = false;
    enabled = false;
}

bool ColorChangedGLES(const float cached[4], const float value[4])
{
    for (int i = 0; i < 4; ++i)
        if (!(cached[i] == value[i]))
            return true;
    return false;
}

GfxDeviceGLES::GfxDeviceGLES()
    : m_CurrAlphaRef(-1.0f), m_CurrCombiners(nullptr),
      m_ImmediateMode(kPrimitiveTriangles), m_ImmediateVertices(kMemImmediateGeometry),
      m_QuadIndices(nullptr), m_ScratchFramebuffer(0)
{
    ResetStateCache();
    std::memset(&m_ImmediateCurrent, 0, sizeof(m_ImmediateCurrent));
    // Six indices for each of 256 quads, two bytes each: 3072 bytes. The pointer stays null if the
    // allocation fails.
    m_QuadIndices = static_cast<uint16_t*>(ORREX_MALLOC(kMemRenderer, kImmediateQuads * 6 * sizeof(uint16_t)));
    if (m_QuadIndices != nullptr)
        FillQuadIndices(m_QuadIndices, kImmediateQuads);
    StartDevice("Creating OpenGLES1.x graphics device\n", kGfxRendererOpenGLES);
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    if (m_QuadIndices != nullptr)
        ORREX_FREE(kMemRenderer, m_QuadIndices);
}

void GfxDeviceGLES::ResetStateCache()
{
    ResetSharedState();
    DeviceStateGLES& s = m_State;
    for (TextureUnitStateGLES& unit : s.textures)
        unit.Reset();
    s.blending = -1;
    s.srcBlend = s.dstBlend = s.srcBlendAlpha = s.dstBlendAlpha = -1;
    s.alphaFunc = -1;
    s.alphaValue = -1.0f;
    ForgetColorsGLES({s.matAmbient, s.matDiffuse, s.matSpecular, s.matEmission, s.ambient, s.color});
    // The matrices have no "unknown" value and need none: their setters load GL without comparing
    // first.
    s.world.SetIdentity();
    s.view.SetIdentity();
    s.projection.SetIdentity();
    s.normalization = -1;
    s.lighting = -1;
    s.colorMaterial = -1;
    s.matShininess = -1.0f;
    for (LightStateGLES& light : s.lights)
    {
        light.enabled = -1;
        light.quadAtten = -1.0f;
        light.spotAngle = -1000.0f;
    }
    m_CurrAlphaRef = -1.0f;
    m_CurrCombiners = nullptr;
}

void GfxDeviceGLES::InvalidateState()
{
    // Fog mode and density are sent to GL and recorded to match, while colour, start and end are
    // only marked with -1.
    FogParams& fog = GetFogParamsForWrite();
    for (float& c : fog.color)
        c = -1.0f;
    fog.start = fog.end = -1.0f;
    glFogf(GL_FOG_DENSITY, 0.0f);
    glDisable(GL_FOG);
    fog.mode = kFogDisabled;
    fog.density = 0.0f;

    // Has to run before the calls below, which record what GL then holds, such as 0 for lighting.
    // Run after them, it would turn those values back to unknown.
    ResetStateCache();
    // The shadow has room for eight units, so a driver that reports 16 is cut to 8 here and the
    // index stays inside the array.
    const int units = std::min(gGraphicsCaps.maxTexImageUnits, int(kMaxTextureUnitsGLES));
    for (int unit = 0; unit < units; ++unit)
    {
        ActivateTextureUnit(unit);
        glDisable(GL_TEXTURE_2D);
        m_State.textures[unit].Reset();
    }
    ActivateTextureUnit(0);
    for (int light = 0; light < kMaxLightsGLES; ++light)
    {
        glDisable(GL_LIGHT0 + light);
        m_State.lights[light].enabled = 0;
    }
    glDisable(GL_LIGHTING);
    m_State.lighting = 0;
    glHint(GL_FOG_HINT, GL_NICEST);
    glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0.0f);
    ApplyFrontFace();
    // A new dynamic buffer is made on the next GetDynamicVBO.
    DropDynamicVBO();
    // Also unbinds any vertex array object, so later client-memory draws start from loose arrays
    // with none enabled.
    ClientArraysGLES().Reset();
}

void GfxDeviceGLES::OnRenderLoopBegin(RenderLoop* /*loop*/, bool /*flag*/)
{
    // Forgetting the last combiners keeps the first set of the new loop from being taken for one
    // already applied.
    m_CurrCombiners = nullptr;
}

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_State.world = matrix;
    LoadWorldView();
}

void GfxDeviceGLES::LoadWorldView()
{
    Matrix4x4f worldView;
    // The product is view times world: a vertex goes through the world matrix first, then the
    // view.
    MultiplyMatrices4x4(&m_State.view, &m_State.world, &worldView);
    glLoadMatrixf(worldView.GetPtr());
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    glLoadMatrixf(matrix.GetPtr());
    m_State.view = matrix;
    // GL now holds the view alone, which equals view times an identity world. A world matrix set
    // earlier is lost and must be set again.
    m_State.world.SetIdentity();
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_State.projection = matrix;
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(matrix.GetPtr());
    // The world and view setters load without choosing a matrix mode, so modelview has to be
    // current again on leaving.
    glMatrixMode(GL_MODELVIEW);
}

void GfxDeviceGLES::GetWorldViewMatrix(Matrix4x4f& matrix)
{
    // Read back from GL rather than multiplied from the shadow copies.
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix.GetPtr());
}

const Matrix4x4f& GfxDeviceGLES::GetWorldMatrix() const
{
    return m_State.world;
}

const Matrix4x4f& GfxDeviceGLES::GetViewMatrix() const
{
    return m_State.view;
}

const Matrix4x4f& GfxDeviceGLES::GetProjectionMatrix() const
{
    return m_State.projection;
}

const Matrix4x4f& GfxDeviceGLES::GetDeviceProjectionMatrix() const
{
    // The projection goes to GL unchanged, so the device's matrix is the same one.
    return m_State.projection;
}

void GfxDeviceGLES::SetMaterialProperties(const MaterialPropertyBlock& /*block*/) {}

void GfxDeviceGLES::SetShaders(ShaderLang::SubProgram* vertex, ShaderLang::SubProgram* fragment,
                               const GpuProgramValues* /*values*/)
{
    // Null for both passes silently; a program in either place is reported and otherwise ignored.
    if (vertex != nullptr || fragment != nullptr)
        ErrorString("Shaders are not supported by OpenGLES!");
}

bool GfxDeviceGLES::IsShaderActive() const
{
    return false;
}

void GfxDeviceGLES::DestroySubProgram(ShaderLang::SubProgram* subProgram)
{
    if (subProgram != nullptr)
        ORREX_DELETE(subProgram, kMemRenderer);
}

VBO* GfxDeviceGLES::NewVBO() const
{
    return ORREX_NEW(GLESVBO, kMemVertexData)();
}

DynamicVBO* GfxDeviceGLES::NewDynamicVBO() const
{
    return ORREX_NEW(DynamicGLESVBO, kMemRenderer)();
}

bool GfxDeviceGLES::IsInsideFrame() const
{
    return false;
}

void GfxDeviceGLES::RecreateResources()
{
    // Framebuffer names belong to the lost context.
    m_ScratchFramebuffer = 0;
    RecreateContextResources();
    // Comes last, so the new context gets the known values and the shadow stops describing the
    // lost one.
    InvalidateState();
}
