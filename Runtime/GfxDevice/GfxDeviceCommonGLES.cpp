/*
 * Holds the part of the GL ES device that does not depend on the renderer: presenting, raster,
 * depth and stencil state, viewport and scissor, render target bookkeeping and buffer ownership.
 * Much of the state passes through a cache in m_Shared, and GL is called only when a value differs
 * from the cached one. The cache is right only while GL changes go through these setters; after GL
 * state is lost or changed elsewhere, ResetSharedState must make it forget. The active render
 * targets live apart, in the state GetRenderTargetStateGLES returns. Surfaces and VBOs must leave
 * these records before they are destroyed.
 */
#include "Runtime/GfxDevice/GfxDeviceCommonGLES.h"

#include "Platform/gles/GLESContext.h"
#include "Platform/gles/GLESFence.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ClearGLES.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/RenderStateGLTables.h"
#include "Runtime/GfxDevice/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/TextureUploadGLES.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>

void GfxDeviceCommonGLES::PresentFrame()
{
    // A swap of the drawable does not wait for the GL, so without a bound the
    // main thread queues frames faster than llvmpipe draws them, and each
    // queued frame keeps its binned geometry until llvmpipe reuses its scene:
    // the game's full play-through with --gles1, whose present has no copy
    // that waits, peaked at 1.87 GB on a 600 x 1000 screen against 187 MB on
    // 2.0 (bench/README.md, DeviceMemoryBench). As a phone's present does,
    // this one waits for the frame before it; without fences, for this one.
    WaitForGLESFence(m_FrameFence);
    // A host that supplies presentFrame replaces the device's own present. Both paths lie between
    // the wait above and the new fence below, so the limit on queued frames holds for either.
    const GfxDeviceHost* host = GetGfxDeviceHost();
    if (host != nullptr && host->presentFrame != nullptr)
        host->presentFrame();
    else
        PresentRenderbuffer();
    if (!InsertGLESFence(m_FrameFence))
        glFinish();
}

bool GfxDeviceCommonGLES::IsValidState()
{
    return true;
}

void GfxDeviceCommonGLES::FinishRendering()
{
    glFinish();
}

// Reads from the framebuffer bound at the time, with left and bottom counted from GL's lower left
// corner. The caller's buffer must hold width * height * 4 bytes: a 100 x 50 area takes 20000.
bool GfxDeviceCommonGLES::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return true;
}

bool GfxDeviceCommonGLES::ReadbackImage(ImageView& image, int left, int bottom, int width, int height, int destX,
                                        int destY)
{
    return ReadbackImageGLES(image, left, bottom, width, height, destX, destY);
}

// The index is ignored because a single colour surface is tracked.
RenderSurfaceBase* GfxDeviceCommonGLES::GetActiveRenderColorSurface(int /*index*/)
{
    return GetRenderTargetStateGLES().activeColor;
}

RenderSurfaceBase* GfxDeviceCommonGLES::GetActiveRenderDepthSurface()
{
    return GetRenderTargetStateGLES().activeDepth;
}

// No separate HDR format is offered, so HDR targets get the ordinary default.
int GfxDeviceCommonGLES::GetDefaultHDRRTFormat() const
{
    return GetDefaultRTFormat();
}

// Each pointer must lead to four floats. Since -1 lies outside the 0 to 1 range of ordinary
// colours, a remembered colour no longer equals any such colour.
void ForgetColorsGLES(std::initializer_list<float*> colors)
{
    for (float* color : colors)
        for (int i = 0; i < 4; ++i)
            color[i] = -1.0f;
}

// Puts the record of one texture unit into a known state without calling GL. The matrix and
// identityMatrix are set together because they have to agree, and both need flags are cleared
// along with the texgen mode.
void TextureUnitCommonGLES::ResetCommon()
{
    texture = -1;
    colorCombiner = alphaCombiner = 0xFFFFFFFFu;
    texGen = -1;
    textureMatrix.SetIdentity();
    mipBias = 1000000.0f;
    identityMatrix = true;
    needsPosition = false;
    needsNormal = false;
}

// Object and eye linear modes generate coordinates from the vertex position, so the position need
// follows from the mode. The normal need is decided by the caller.
void TextureUnitCommonGLES::SetTexGen(int mode, bool fromNormal)
{
    needsPosition = mode == kTexGenObject || mode == kTexGenEyeLinear;
    needsNormal = fromNormal;
    texGen = mode;
}

GfxDeviceCommonGLES::GfxDeviceCommonGLES() : m_DynamicVBO(nullptr)
{
    ResetSharedState();
}

// Waits for the last presented frame before the dynamic VBO goes, so GL has finished with that
// frame's geometry.
GfxDeviceCommonGLES::~GfxDeviceCommonGLES()
{
    WaitForGLESFence(m_FrameFence);
    DropDynamicVBO();
}

void GfxDeviceCommonGLES::StartDevice(const char* message, int renderer)
{
    ConsolePrintf("%s", message);
    ResetRenderTargetStateGLES();
    GetFrameStats().ResetCounters();
    GetFrameStats().ResetClearCounters();
    InvalidateState();
    SetRendererInfo(renderer, true, false);
}

// A new context has none of the old one's objects or state. The default framebuffer is therefore
// asked for again, the back buffer format is forgotten, and the buffers and other owned resources
// are rebuilt.
void GfxDeviceCommonGLES::RecreateContextResources()
{
    RenderTargetStateGLES& targets = GetRenderTargetStateGLES();
    targets.defaultFramebuffer = int(GetDefaultFramebufferGLES());
    targets.backBufferFormat = -1;
    RecreateVBOs();
    InvalidateState();
    RecreateOwnedGfxResources();
}

// Makes the cache forget without calling GL, so what GL holds stays as it is until the setters run
// again.
void GfxDeviceCommonGLES::ResetSharedState()
{
    SharedStateGLES& s = m_Shared;
    // These values match no real setting. A depthFunc of -1, for instance, differs both from 0,
    // which SetDepthState uses for a disabled test, and from every GL compare function, so the
    // next state is sent either way.
    s.depthFunc = -1;
    s.depthWrite = -1;
    s.colorWriteMask = -1;
    s.culling = -1;
    s.userBackface = false;
    s.mirroredWinding = false;
    s.offsetFactor = s.offsetUnits = -1000.0f;
    s.scissorEnabled = false;
    for (int i = 0; i < 4; ++i)
        s.viewport[i] = s.scissorRect[i] = 0;
    // With -1 even unit 0 counts as a change, so the next ActivateTextureUnit reaches GL.
    s.activeTextureUnit = -1;
    s.positionTexGen = s.normalTexGen = 0;
    // The state objects last applied are forgotten too: with only the values
    // invalid, the same depth state would be skipped by its pointer test and
    // never reach GL again.
    m_CurrBlendState = nullptr;
    m_CurrDepthState = nullptr;
    m_CurrStencilState = nullptr;
    m_CurrStencilRef = -1;
    m_CurrRasterState = nullptr;
}

// The cached write masks and current states go along because glClear obeys the colour and depth
// write masks: a buffer whose writes are off would otherwise not be cleared.
void GfxDeviceCommonGLES::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    ClearBuffersGLES(clearFlags, color, depth, stencil, IsActiveTargetColor(),
                     {m_Shared.colorWriteMask, m_Shared.depthWrite, m_CurrBlendState, m_CurrDepthState});
}

void GfxDeviceCommonGLES::SetInvertProjection(bool /*invert*/) {}

bool GfxDeviceCommonGLES::GetInvertProjection() const
{
    return false;
}

void GfxDeviceCommonGLES::SetSRGBWrite(bool /*enable*/) {}

bool GfxDeviceCommonGLES::GetSRGBWrite()
{
    return false;
}

// The lambda merely wraps the description; its translation to GL calls waits until SetRasterState.
DeviceRasterState* GfxDeviceCommonGLES::CreateRasterState(const GfxRasterState& state)
{
    return m_RasterStates.FindOrCreate(state, [](const GfxRasterState& d) { return DeviceRasterState{d}; });
}

// Has no pointer test, unlike the depth and stencil setters; it compares the cull mode and the
// offsets by value instead. A null state is recorded and leaves GL unchanged.
void GfxDeviceCommonGLES::SetRasterState(const DeviceRasterState* state)
{
    m_CurrRasterState = state;
    if (state == nullptr)
        return;
    const GfxRasterState& desc = state->sourceState;
    SharedStateGLES& s = m_Shared;
    const int cull = int(desc.cullMode);
    if (cull != s.culling)
    {
        // Any mode other than front or back turns culling off.
        if (cull == kCullFront || cull == kCullBack)
        {
            glCullFace(cull == kCullFront ? GL_FRONT : GL_BACK);
            glEnable(GL_CULL_FACE);
        }
        else
            glDisable(GL_CULL_FACE);
        s.culling = cull;
    }
    const float factor = desc.slopeScaledDepthBias;
    const float units = float(desc.depthBias);
    // Both numbers are compared together because glPolygonOffset takes them in one call. After a
    // reset the cache holds -1000 for each, so even a state with no bias is sent once, and the
    // offset is then disabled.
    if (factor != s.offsetFactor || units != s.offsetUnits)
    {
        glPolygonOffset(factor, units);
        if (factor != 0.0f || units != 0.0f)
            glEnable(GL_POLYGON_OFFSET_FILL);
        else
            glDisable(GL_POLYGON_OFFSET_FILL);
        s.offsetFactor = factor;
        s.offsetUnits = units;
    }
}

// Filters twice: first by pointer, then by value, so two different state objects with equal
// settings cost no GL call. The state must be a DeviceDepthStateGLES, as the cast below is
// unchecked.
void GfxDeviceCommonGLES::SetDepthState(const DeviceDepthState* state)
{
    if (state == m_CurrDepthState)
        return;
    m_CurrDepthState = state;
    if (state == nullptr)
        return;
    const DeviceDepthStateGLES& depth = static_cast<const DeviceDepthStateGLES&>(*state);
    SharedStateGLES& s = m_Shared;
    // 0 stands for a disabled test and cannot clash with a GL compare function, since those start
    // at 0x0200. Two states with the test off thus compare equal whatever their functions are.
    const int func = depth.depthTest ? int(depth.depthFunc) : 0;
    if (func != s.depthFunc)
    {
        if (depth.depthTest)
        {
            glDepthFunc(depth.depthFunc);
            glEnable(GL_DEPTH_TEST);
        }
        else
            glDisable(GL_DEPTH_TEST);
        s.depthFunc = func;
    }
    // The mask is kept up to date even when the test is off, because glClear obeys it too.
    const int write = depth.sourceState.depthWrite != 0 ? 1 : 0;
    if (write != s.depthWrite)
    {
        glDepthMask(write != 0 ? GL_TRUE : GL_FALSE);
        s.depthWrite = write;
    }
}

// The reference value is part of the test because GL takes it in the same call as the compare
// function: the same state with a new reference must be sent again. Past that test everything is
// sent, with no comparison by value.
void GfxDeviceCommonGLES::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (state == m_CurrStencilState && stencilRef == m_CurrStencilRef)
        return;
    m_CurrStencilState = state;
    m_CurrStencilRef = stencilRef;
    if (state == nullptr)
        return;
    const DeviceStencilStateGLES& stencil = static_cast<const DeviceStencilStateGLES&>(*state);
    const GfxStencilState& desc = stencil.sourceState;
    if (desc.stencilEnable != 0)
        glEnable(GL_STENCIL_TEST);
    else
        glDisable(GL_STENCIL_TEST);
    // Without two-sided stencil, the front settings serve both faces and the back ones go unused.
    if (gGraphicsCaps.hasTwoSidedStencil)
    {
        glStencilFuncSeparate(GL_FRONT, stencil.stencilFuncFront, stencilRef, desc.readMask);
        glStencilOpSeparate(GL_FRONT, stencil.stencilFailOpFront, stencil.depthFailOpFront, stencil.depthPassOpFront);
        glStencilFuncSeparate(GL_BACK, stencil.stencilFuncBack, stencilRef, desc.readMask);
        glStencilOpSeparate(GL_BACK, stencil.stencilFailOpBack, stencil.depthFailOpBack, stencil.depthPassOpBack);
    }
    else
    {
        glStencilFunc(stencil.stencilFuncFront, stencilRef, desc.readMask);
        glStencilOp(stencil.stencilFailOpFront, stencil.depthFailOpFront, stencil.depthPassOpFront);
    }
    glStencilMask(desc.writeMask);
}

void GfxDeviceCommonGLES::SetUserBackfaceMode(bool enable)
{
    if (m_Shared.userBackface == enable)
        return;
    m_Shared.userBackface = enable;
    ApplyFrontFace();
}

// The two flags cancel out: exactly one set gives GL_CCW, both or neither gives GL_CW. Either
// setter can therefore change its own flag and call this without asking about the other.
void GfxDeviceCommonGLES::ApplyFrontFace()
{
    glFrontFace(m_Shared.userBackface != m_Shared.mirroredWinding ? GL_CCW : GL_CW);
}

void GfxDeviceCommonGLES::SetMirroredWinding(bool mirrored)
{
    if (m_Shared.mirroredWinding == mirrored)
        return;
    m_Shared.mirroredWinding = mirrored;
    ApplyFrontFace();
}

// Texgen belongs to the fixed-function pipeline, so the recorded unit bits count only while no
// shader is active. The bits themselves are kept and count again once the shader is gone.
bool GfxDeviceCommonGLES::IsPositionRequiredForAnyTexGen() const
{
    return m_Shared.positionTexGen != 0 && !IsShaderActive();
}

bool GfxDeviceCommonGLES::IsNormalRequiredForAnyTexGen() const
{
    return m_Shared.normalTexGen != 0 && !IsShaderActive();
}

// Sent to GL on each call, with no comparison; the stored copy is there for GetViewport.
void GfxDeviceCommonGLES::SetViewport(int x, int y, int width, int height)
{
    m_Shared.viewport[0] = x;
    m_Shared.viewport[1] = y;
    m_Shared.viewport[2] = width;
    m_Shared.viewport[3] = height;
    glViewport(x, y, width, height);
}

// The size is taken from the member because values is really a pointer here, and its sizeof would
// be that of a pointer. The caller must provide room for four ints.
void GfxDeviceCommonGLES::GetViewport(int values[4]) const
{
    std::memcpy(values, m_Shared.viewport, sizeof(m_Shared.viewport));
}

// Only the enable is filtered through the cache; the rectangle goes to GL on each call.
void GfxDeviceCommonGLES::SetScissorRect(int x, int y, int width, int height)
{
    if (!m_Shared.scissorEnabled)
    {
        glEnable(GL_SCISSOR_TEST);
        m_Shared.scissorEnabled = true;
    }
    m_Shared.scissorRect[0] = x;
    m_Shared.scissorRect[1] = y;
    m_Shared.scissorRect[2] = width;
    m_Shared.scissorRect[3] = height;
    glScissor(x, y, width, height);
}

// Leaves the stored rectangle alone, so GetScissorRect still returns the last one;
// IsScissorEnabled tells whether it applies.
void GfxDeviceCommonGLES::DisableScissor()
{
    if (!m_Shared.scissorEnabled)
        return;
    glDisable(GL_SCISSOR_TEST);
    m_Shared.scissorEnabled = false;
}

bool GfxDeviceCommonGLES::IsScissorEnabled() const
{
    return m_Shared.scissorEnabled;
}

void GfxDeviceCommonGLES::GetScissorRect(int values[4]) const
{
    std::memcpy(values, m_Shared.scissorRect, sizeof(m_Shared.scissorRect));
}

// The upload code is shared by the renderers, and the gles11 option tells it when it runs on the
// GL ES 1.1 one. The data size, upload flags, lightmap format and colour space are not used.
void GfxDeviceCommonGLES::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data,
                                          int /*dataSize*/, int width, int height, int format, int mipCount,
                                          uint32_t /*uploadFlags*/, int masterTextureLimit, int /*lightmapFormat*/,
                                          int /*colorSpace*/)
{
    TextureUploadGLESOptions options;
    options.gles11 = GetRenderer() == kGfxRendererOpenGLES;
    UploadTexture2DGLES(*this, texture, dim, data, width, height, format, mipCount, masterTextureLimit, options);
}

void GfxDeviceCommonGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x, int y,
                                                 int width, int height, int format)
{
    UploadTextureSubData2DGLES(*this, texture, data, mipLevel, x, y, width, height, format);
}

void GfxDeviceCommonGLES::UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int)
{
    ErrorString("3D textures are not supported by OpenGLES!");
}

// Each VBO made here is linked to the device and has to be released through DeleteVBO, which
// unlinks it first.
VBO* GfxDeviceCommonGLES::CreateVBO()
{
    VBO* vbo = NewVBO();
    LinkVBO(*vbo);
    return vbo;
}

// Created on first use, so a device that never draws dynamic geometry never makes one.
DynamicVBO& GfxDeviceCommonGLES::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = NewDynamicVBO();
    return *m_DynamicVBO;
}

// The pointer is cleared so that the next GetDynamicVBO builds a new buffer. A reference obtained
// earlier is dead after this call.
void GfxDeviceCommonGLES::DropDynamicVBO()
{
    ORREX_DELETE(m_DynamicVBO, kMemRenderer);
    m_DynamicVBO = nullptr;
}

// The stages are copied, so the caller's array may go away afterwards. The set is allocated under
// kMemRenderer and must be released by DeleteCombinerSet, which uses the same label.
TextureCombinersGLES* GfxDeviceCommonGLES::NewCombinerSet(int count, const TextureCombinerStage* stages)
{
    TextureCombinersGLES* combiners = ORREX_NEW(TextureCombinersGLES, kMemRenderer)();
    combiners->count = count;
    std::copy(stages, stages + std::max(0, std::min(count, int(kMaxTextureStagesGLES))), combiners->stages);
    return combiners;
}

// The cast restores the type the set was allocated as, and the caller's pointer is cleared through
// the reference.
void GfxDeviceCommonGLES::DeleteCombinerSet(TextureCombiners*& combiners)
{
    ORREX_DELETE(static_cast<TextureCombinersGLES*>(combiners), kMemRenderer);
    combiners = nullptr;
}

RenderSurfaceBase* GfxDeviceCommonGLES::FirstColorSurface(int count, RenderSurfaceBase** colorSurfaces)
{
    return count > 0 && colorSurfaces != nullptr ? colorSurfaces[0] : nullptr;
}

// Compares against what RecordRenderTargetSwitch stored last, where the mip level is kept in
// activeFace.
bool GfxDeviceCommonGLES::IsRenderTargetSet(const RenderSurfaceBase* color, const RenderSurfaceBase* depth,
                                            int mipLevel)
{
    const RenderTargetStateGLES& state = GetRenderTargetStateGLES();
    return color == state.activeColor && depth == state.activeDepth && mipLevel == state.activeFace;
}

// Finishes the target being left, then records the new one. The old surface has to be read before
// activeColor is overwritten, or its mipmaps would never be generated.
void GfxDeviceCommonGLES::RecordRenderTargetSwitch(RenderSurfaceBase* color, RenderSurfaceBase* depth, int mipLevel)
{
    GetFrameStats().renderTargetSwitches++;
    RenderTargetStateGLES& state = GetRenderTargetStateGLES();
    RenderSurfaceBase* previous = state.activeColor;
    if (previous != nullptr && (previous->flags & kSurfaceCreateMipmap) != 0)
    {
        // The surface was only rendered to, so its texture must be bound before the lower levels
        // can be built from it. This replaces the binding of unit 0.
        SetTexture(0, previous->textureID, kTexDim2D);
        GenerateMipmap2D();
    }
    state.activeColor = color;
    state.activeDepth = depth;
    state.activeFace = mipLevel;
    // Forgotten so that the next blend state is not mistaken for the one already applied.
    m_CurrBlendState = nullptr;
}

// Destroying a surface that is still the target would leave a dangling pointer in the target
// state. If it is active as colour or depth, rendering moves to the back buffer first; otherwise
// nothing changes.
void GfxDeviceCommonGLES::LeaveSurfaceBeforeDestroy(RenderSurfaceBase* surface)
{
    const RenderTargetStateGLES& state = GetRenderTargetStateGLES();
    if (surface != state.activeColor && surface != state.activeDepth)
        return;
    LogString("RenderTexture warning: Destroying active render texture. Switching to main context.");
    RenderSurfaceBase* backBuffer = nullptr;
    SetRenderTargets(1, &backBuffer, nullptr, -1, 0);
}

// Unlinking comes first so that the device's list never holds a deleted buffer. Null is accepted
// and ignored.
void GfxDeviceCommonGLES::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    UnlinkVBO(*vbo);
    ORREX_DELETE(vbo, kMemVertexData);
}

void GfxDeviceCommonGLES::BeginFrame(bool /*flag*/) {}
void GfxDeviceCommonGLES::EndFrame() {}

void GfxDeviceCommonGLES::ActivateTextureUnit(int unit)
{
    if (m_Shared.activeTextureUnit == unit)
        return;
    glActiveTexture(GL_TEXTURE0 + unit);
    m_Shared.activeTextureUnit = unit;
}

// Keeps one bit per unit in each mask. Turning position on for unit 2 changes a mask of 1 to 5,
// and turning it off again gives 1. The unit must be below 32 for the shift to be valid.
void GfxDeviceCommonGLES::SetTexGenMaskBits(int unit, bool position, bool normal)
{
    const uint32_t bit = 1u << unit;
    m_Shared.positionTexGen = position ? (m_Shared.positionTexGen | bit) : (m_Shared.positionTexGen & ~bit);
    m_Shared.normalTexGen = normal ? (m_Shared.normalTexGen | bit) : (m_Shared.normalTexGen & ~bit);
}

// Translates the description to GL values once, so that SetStencilState can pass them straight on.
// The operation table comes from the caller and needs kStencilOpCount entries.
DeviceStencilStateGLES GfxDeviceCommonGLES::MakeStencilState(const GfxStencilState& desc,
                                                             const uint32_t stencilOps[kStencilOpCount])
{
    // Values outside the tables fall back to GL_ALWAYS and GL_KEEP, which let every pixel pass and
    // leave the stencil buffer unchanged.
    const auto func = [](uint32_t f) { return f < kFuncCount ? kCompareFuncGL[f] : uint32_t(GL_ALWAYS); };
    const auto op = [stencilOps](uint32_t o) { return o < kStencilOpCount ? stencilOps[o] : uint32_t(GL_KEEP); };
    DeviceStencilStateGLES made;
    made.sourceState = desc;
    made.stencilFuncFront = func(desc.stencilFuncFront);
    made.stencilFailOpFront = op(desc.stencilFailOpFront);
    made.depthFailOpFront = op(desc.depthFailOpFront);
    made.depthPassOpFront = op(desc.stencilPassOpFront);
    made.stencilFuncBack = func(desc.stencilFuncBack);
    made.stencilFailOpBack = op(desc.stencilFailOpBack);
    made.depthFailOpBack = op(desc.depthFailOpBack);
    made.depthPassOpBack = op(desc.stencilPassOpBack);
    return made;
}

// Compares the whole mask at once, as glColorMask sets all four channels together. After
// ResetSharedState the cached -1 matches no combination of the channel bits, so the next mask is
// sent.
void GfxDeviceCommonGLES::ApplyColorWriteMask(int mask)
{
    if (mask == m_Shared.colorWriteMask)
        return;
    glColorMask((mask & kColorWriteR) != 0, (mask & kColorWriteG) != 0, (mask & kColorWriteB) != 0,
                (mask & kColorWriteA) != 0);
    m_Shared.colorWriteMask = mask;
}
