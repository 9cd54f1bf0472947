/*
 * Holds the part of the graphics device that does not depend on the GL version: default bodies for
 * virtual operations, the ring of vertex buffers, the draw statistics and the global pointer
 * through which callers find the device. Some defaults are built from the concrete device's own
 * operations, as SetWorldMatrixAndType is, while the hooks do nothing unless overridden.
 * SetGfxDevice installs the pointer, and the destructor clears it if it still names this device.
 * After a context loss RecreateVBOs rebuilds the buffers, and RecreateOwnedGfxResources then calls
 * the subsystems that own textures and render textures.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Platform/posix/SystemInfo.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <atomic>
#include <cstdlib>

GfxDevice* GfxDeviceDetail::gDevice = nullptr;

namespace
{
// Texture IDs may be made on the loading thread.
std::atomic<int32_t> g_TextureIDCounter(0);
} // namespace

// An entry slipped in ahead of the two fixed positions, or after the last one of either table,
// stops the build instead of silently shifting what the indices mean.
static_assert(kShaderVecScale == 40, "orrex_Scale index");
static_assert(kShaderVecNPOTScale == 62, "texel-size block index");
static_assert(kShaderVecFFFogParams == kShaderVecCount - 1, "vector table length");
static_assert(kShaderMatLightMatrix == kShaderMatCount - 1, "matrix table length");
static_assert(sizeof(GfxBlendState) == 36, "blend descriptor is nine words");

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    for (int i = 0; i < kShaderVecCount; ++i)
        vectorParams[i] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < kShaderMatCount; ++i)
        matrixParams[i].SetZero();
    // Relies on the four light positions being consecutive in the table. Each starts as (1, 0, 0,
    // 0), which has a length and so can be normalised, unlike a zero vector.
    for (int i = 0; i < 4; ++i)
        vectorParams[kShaderVecLightPosition0 + i].x = 1.0f;
}

// Takes the smaller format that covers the request: 16 bits give kDepthFormat16, 17 give
// kDepthFormat24. Anything above 24 also ends at kDepthFormat24, and zero or less means no depth
// buffer.
DepthBufferFormat DepthBufferFormatFromBits(int bits)
{
    if (bits <= 0)
        return kDepthFormatNone;
    if (bits <= 16)
        return kDepthFormat16;
    return kDepthFormat24;
}

GfxDevice::GfxDevice()
    : m_Renderer(0), m_ActiveRenderTexture(nullptr), m_UsesOpenGLTextureCoords(false), m_UsesHalfTexelOffset(false),
      m_MaxBufferedFrames(1)
{
    m_FogParams.mode = kFogDisabled;
    for (int i = 0; i < 4; ++i)
        m_FogParams.color[i] = 0.0f;
    m_FogParams.start = 0.0f;
    m_FogParams.end = 0.0f;
    m_FogParams.density = 0.0f;

    for (int i = 0; i < kGLStateMatrixCount; ++i)
    {
        m_DefaultMatrixIndices.entries[i].location = -1;
        m_DefaultMatrixIndices.entries[i].rows = 0;
        m_DefaultMatrixIndices.entries[i].cols = 0;
    }
    // Every stage points at the default table rather than at null, so readers need no null test;
    // SetBuiltinMatrixParamIndices keeps this up when it is handed null.
    for (int i = 0; i < kShaderStageCount; ++i)
        m_BuiltinMatrixIndices[i] = &m_DefaultMatrixIndices;

    m_Stats.ResetCounters();
    m_Stats.ResetClearCounters();
    m_SavedStats.ResetCounters();
    m_SavedStats.ResetClearCounters();
    m_VBOList = ORREX_NEW(List<VBO>, kMemRenderer)();
}

GfxDevice::~GfxDevice()
{
    // The buffers belong to their owners; only the ring goes.
    m_VBOList->clear();
    ORREX_DELETE(m_VBOList, kMemRenderer);
    // Another device may have been installed since, and its pointer must survive this destructor.
    if (GfxDeviceDetail::gDevice == this)
        GfxDeviceDetail::gDevice = nullptr;
}

void GfxDevice::SetRendererInfo(int renderer, bool openGLConventions, bool halfTexelOffset)
{
    m_Renderer = renderer;
    m_UsesOpenGLTextureCoords = openGLConventions;
    m_UsesHalfTexelOffset = halfTexelOffset;
}

void GfxDevice::SetBuiltinMatrixParamIndices(int stage, const BuiltinMatrixParamIndices* indices)
{
    // Only the pointer is kept, so the caller's table must outlive its use here. The stage must be
    // 0 to 2.
    m_BuiltinMatrixIndices[stage] = indices != nullptr ? indices : &m_DefaultMatrixIndices;
}

void GfxDevice::LinkVBO(VBO& vbo)
{
    m_VBOList->push_back(vbo.GetListNode());
}

void GfxDevice::UnlinkVBO(VBO& vbo)
{
    vbo.GetListNode().RemoveFromList();
}

int GfxDevice::GetVBOCount() const
{
    return (int)m_VBOList->size();
}

void GfxDevice::RecreateVBOs()
{
    for (List<VBO>::iterator it = m_VBOList->begin(); it != m_VBOList->end(); ++it)
        it->GetData()->RecreateBuffers();
    GetDynamicVBO().RecreateBuffers();
}

void GfxDevice::SetMaxBufferedFrames(int frames)
{
    m_MaxBufferedFrames = frames;
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    SetWorldMatrix(matrix);
    // The type bits are split in two: the scale bits become the normalization mode as they are,
    // the mirrored bit becomes the backface flag. Type 10 (8 + 2) gives mode 2 with backface true.
    SetNormalizationBackface((NormalizationMode)(transformType & (kUniformScaleTransform | kNonUniformScaleTransform)),
                             (transformType & kOddNegativeScaleTransform) != 0);
}

void GfxDevice::ApplyTextureUnit(int unit, const TextureUnitSetup& setup)
{
    const TextureDimension dimension = (TextureDimension)setup.GetDimension();
    SetTexture(unit, setup.texture, dimension);
    if (unit < 8)
        SetTextureTransform(unit, dimension, (TexGenMode)setup.GetTexGen(), setup.IsIdentity(), setup.matrix.GetPtr());
    SetTextureBias(unit, setup.mipBias);
}

void GfxDevice::SetInverseScale(float invScale)
{
    m_BuiltinParamValues.SetVectorParam(kShaderVecScale, Vector4f(0.0f, 0.0f, 0.0f, invScale));
}

bool GfxDevice::SetRenderTargetsWithFlags(int count, RenderSurfaceBase** colorSurfaces, RenderSurfaceBase* depthSurface,
                                          int mipLevel, int face, uint32_t /*flags*/)
{
    return SetRenderTargets(count, colorSurfaces, depthSurface, mipLevel, face);
}

void GfxDevice::DiscardContents(RenderSurfaceBase*& /*surface*/) {}
void GfxDevice::SurfaceHook(RenderSurfaceBase* /*surface*/) {}

bool GfxDevice::IsRenderTargetConfigSupported(int width, int height, int /*colorFormat*/, DepthBufferFormat /*depthFormat*/)
{
    // A side equal to the limit still passes. The formats play no part, so a device that restricts
    // them has to override this.
    return width <= gGraphicsCaps.maxRenderTextureSize && height <= gGraphicsCaps.maxRenderTextureSize;
}

void GfxDevice::SetSurfaceFlags(RenderSurfaceBase* /*surface*/, uint32_t /*flags*/, uint32_t /*mask*/) {}

TextureID GfxDevice::CreateTextureID()
{
    // fetch_add returns the value before the addition, so the first ID is 1 and 0 is not the first
    // one handed out. The atomic step gives two threads that ask at once different IDs.
    return g_TextureIDCounter.fetch_add(1, std::memory_order_acq_rel) + 1;
}

void GfxDevice::FreeTextureID(TextureID /*texture*/) {}

void GfxDevice::BeginFrameWithCamera(bool flag, int /*value*/)
{
    BeginFrame(flag);
}

bool GfxDevice::HandleInvalidState()
{
    return true;
}

void GfxDevice::DeviceHookA(int /*value*/) {}
uint32_t GfxDevice::TokenQueryA()
{
    return 0;
}
uint32_t GfxDevice::TokenQueryB()
{
    return 0;
}
void GfxDevice::ReleaseToken(uint32_t /*token*/) {}
void GfxDevice::DeviceHookB(int /*value*/) {}
void GfxDevice::DeviceHookC(int /*value*/) {}
void GfxDevice::DeviceHookD(int /*value*/) {}
void GfxDevice::DeviceHookE(int /*value*/) {}

void GfxDevice::ResetFrameStats()
{
    m_Stats.ResetCounters();
    m_Stats.ResetClearCounters();
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.inFrame = true;
    m_Stats.frameStartTime = GetTimeSinceStartup();
}

void GfxDevice::EndFrameStats()
{
    m_Stats.inFrame = false;
    // Added to the total rather than stored, so several begin and end pairs sum up.
    m_Stats.frameTime += (float)(GetTimeSinceStartup() - m_Stats.frameStartTime);
}

void GfxDevice::SaveDrawStats()
{
    // There is one saved copy, so save and restore pairs cannot nest: a second save overwrites the
    // first.
    m_SavedStats.CopyDrawStatsFrom(m_Stats);
}

void GfxDevice::RestoreDrawStats()
{
    m_Stats.CopyDrawStatsFrom(m_SavedStats);
}

void GfxDevice::DeviceHookF(int /*value*/) {}

int GfxDevice::GetDefaultRTFormat() const
{
    return 0;
}

int GfxDevice::GetDefaultHDRRTFormat() const
{
    return 2;
}

bool GfxDevice::DeviceHookG()
{
    return false;
}

void GfxDevice::IssuePluginEvent(int /*eventID*/) {}

GfxDeviceResourceOwners& GetGfxDeviceResourceOwners()
{
    // Starts with all entries null, so a step is skipped until its subsystem has filled it in.
    static GfxDeviceResourceOwners owners = {};
    return owners;
}

void RecreateOwnedGfxResources()
{
    const GfxDeviceResourceOwners& owners = GetGfxDeviceResourceOwners();
    if (owners.reuploadTextures != nullptr)
        owners.reuploadTextures();
    if (owners.releaseRenderTextures != nullptr)
        owners.releaseRenderTextures();
}

// A caller that reaches for the device before it exists (an object of a
// texture class made by a damaged start-up file, say) stops here with its
// reason rather than dereferencing null.
void GfxDeviceDetail::StopWithoutGfxDevice()
{
    LogMessage("The graphics device was asked for before it was created", 0, __FILE__, __LINE__, kFatalMode, 0, 0);
    // The function is declared noreturn, so it must end the process even if LogMessage returns.
    std::abort();
}

GfxDevice* GetGfxDevicePtr()
{
    return GfxDeviceDetail::gDevice;
}

GfxDevice& GetRealGfxDevice()
{
    if (GfxDeviceDetail::gDevice == nullptr)
        GfxDeviceDetail::StopWithoutGfxDevice();
    return *GfxDeviceDetail::gDevice;
}

void SetGfxDevice(GfxDevice* device)
{
    // The previous device is not deleted; its owner does that. Null leaves no device installed.
    GfxDeviceDetail::gDevice = device;
}

Matrix4x4f GetGPUProjectionMatrix(const Matrix4x4f& matrix, bool renderIntoTexture)
{
    if (GetRealGfxDevice().UsesOpenGLTextureCoords())
        return matrix;
    Matrix4x4f result = matrix;
    if (renderIntoTexture)
    {
        // Row 1 produces clip-space y, so negating it turns the image upside down.
        for (int column = 0; column < 4; ++column)
            result.Get(1, column) = -result.Get(1, column);
    }
    // Moves clip depth from the range -w to w into 0 to w by taking (z + w) / 2. With w = 1, z =
    // -1 becomes 0, z = 0 becomes 0.5 and z = 1 stays 1.
    for (int column = 0; column < 4; ++column)
        result.Get(2, column) = 0.5f * result.Get(2, column) + 0.5f * result.Get(3, column);
    return result;
}

namespace
{
// A plain flag, not a depth count: the last call wins, so a scope nested in another would have to
// set it back to true on leaving.
bool g_InsideRenderLoop = false;
} // namespace

void SetInsideRenderLoop(bool inside)
{
    g_InsideRenderLoop = inside;
}

bool IsInsideRenderLoop()
{
    return g_InsideRenderLoop;
}
