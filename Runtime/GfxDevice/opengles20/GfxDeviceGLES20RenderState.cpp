#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderStateGLTables.h"
#include "Runtime/GfxDevice/RenderSurfaceGLES.h"

namespace
{
// The host's multisampled surface is never one of the device's own
// framebuffers, which are the only ones it asks about.
bool IsOffscreenTargetWithHostMultisampling()
{
    return false;
}
} // namespace

DeviceBlendState* GfxDeviceGLES20::CreateBlendState(const GfxBlendState& state)
{
    // Copied field by field over a default, so bytes no field covers never
    // tell two descriptors apart.
    GfxBlendState key;
    key.srcBlend = state.srcBlend;
    key.dstBlend = state.dstBlend;
    key.srcBlendAlpha = state.srcBlendAlpha;
    key.dstBlendAlpha = state.dstBlendAlpha;
    key.blendOp = state.blendOp;
    key.blendOpAlpha = state.blendOpAlpha;
    key.renderTargetWriteMask = state.renderTargetWriteMask;
    key.alphaTest = state.alphaTest;
    key.alphaToMask = state.alphaToMask;
    return m_BlendStates.FindOrCreate(key, [](const GfxBlendState& d) { return DeviceBlendState{d}; });
}

DeviceDepthState* GfxDeviceGLES20::CreateDepthState(const GfxDepthState& state)
{
    return m_DepthStates.FindOrCreate(state, [](const GfxDepthState& d) {
        DeviceDepthStateGLES20 result;
        result.sourceState = d;
        result.depthFunc = d.depthFunc < kFuncCount ? kCompareFuncGL[d.depthFunc] : GL_NEVER;
        return result;
    });
}

DeviceStencilState* GfxDeviceGLES20::CreateStencilState(const GfxStencilState& state)
{
    GfxStencilState key;
    key.stencilEnable = state.stencilEnable;
    key.readMask = state.readMask;
    key.writeMask = state.writeMask;
    key.stencilFuncFront = state.stencilFuncFront;
    key.stencilFailOpFront = state.stencilFailOpFront;
    key.depthFailOpFront = state.depthFailOpFront;
    key.stencilPassOpFront = state.stencilPassOpFront;
    key.stencilFuncBack = state.stencilFuncBack;
    key.stencilFailOpBack = state.stencilFailOpBack;
    key.depthFailOpBack = state.depthFailOpBack;
    key.stencilPassOpBack = state.stencilPassOpBack;
    return m_StencilStates.FindOrCreate(key, [](const GfxStencilState& d) {
        auto func = [](uint32_t f) { return f < kFuncCount ? kCompareFuncGL[f] : (uint32_t)GL_ALWAYS; };
        auto op = [](uint32_t o) { return o < kStencilOpCount ? kStencilOpGL[o] : (uint32_t)GL_KEEP; };
        DeviceStencilStateGLES20 result;
        result.sourceState = d;
        result.stencilFuncFront = func(d.stencilFuncFront);
        result.stencilFailOpFront = op(d.stencilFailOpFront);
        result.depthFailOpFront = op(d.depthFailOpFront);
        result.depthPassOpFront = op(d.stencilPassOpFront);
        result.stencilFuncBack = func(d.stencilFuncBack);
        result.stencilFailOpBack = op(d.stencilFailOpBack);
        result.depthFailOpBack = op(d.depthFailOpBack);
        result.depthPassOpBack = op(d.stencilPassOpBack);
        return result;
    });
}

DeviceRasterState* GfxDeviceGLES20::CreateRasterState(const GfxRasterState& state)
{
    return m_RasterStates.FindOrCreate(state, [](const GfxRasterState& d) { return DeviceRasterState{d}; });
}

void GfxDeviceGLES20::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (state == m_CurrBlendState && alphaRef == m_State.alphaValue)
        return;
    m_CurrBlendState = state;
    if (state == nullptr)
        return;
    const GfxBlendState& desc = state->sourceState;
    DeviceStateGLES20& s = m_State;

    int src = (int)kBlendModeGL[desc.srcBlend];
    int dst = (int)kBlendModeGL[desc.dstBlend];
    int srcAlpha = (int)kBlendModeGL[desc.srcBlendAlpha];
    int dstAlpha = (int)kBlendModeGL[desc.dstBlendAlpha];
    int op = (int)kBlendOpGL[desc.blendOp];
    int opAlpha = (int)kBlendOpGL[desc.blendOpAlpha];
    bool blendOff = desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero && desc.srcBlendAlpha == kBlendOne &&
                    desc.dstBlendAlpha == kBlendZero;

    int mask = IsActiveTargetColor() ? (int)desc.renderTargetWriteMask : 0;
    if (gGraphicsCaps.gles20.buggyColorMaskBlendMSAA && mask != 0 && mask != kColorWriteAll && !blendOff &&
        IsOffscreenTargetWithHostMultisampling())
        mask = kColorWriteAll;
    if (mask != s.colorWriteMask)
    {
        glColorMask((mask & kColorWriteR) != 0, (mask & kColorWriteG) != 0, (mask & kColorWriteB) != 0,
                    (mask & kColorWriteA) != 0);
        s.colorWriteMask = mask;
    }

    if (!blendOff)
    {
        if (src != s.srcBlend || dst != s.dstBlend || srcAlpha != s.srcBlendAlpha || dstAlpha != s.dstBlendAlpha)
        {
            glBlendFuncSeparate(src, dst, srcAlpha, dstAlpha);
            s.srcBlend = src;
            s.dstBlend = dst;
            s.srcBlendAlpha = srcAlpha;
            s.dstBlendAlpha = dstAlpha;
        }
        if (gGraphicsCaps.hasBlendOps && (op != s.blendOp || opAlpha != s.blendOpAlpha))
        {
            glBlendEquationSeparate(op, opAlpha);
            s.blendOp = op;
            s.blendOpAlpha = opAlpha;
        }
        if (s.blending != 1)
        {
            glEnable(GL_BLEND);
            s.blending = 1;
        }
    }
    else if (s.blending != 0)
    {
        glDisable(GL_BLEND);
        s.blending = 0;
    }

    int alphaTest = (int)desc.alphaTest;
    if (gGraphicsCaps.gles20.buggyAlphaTest && alphaTest == kFuncGreater && alphaRef <= 0.01f)
        alphaTest = kFuncDisabled;
    s.alphaTest = alphaTest;
    s.alphaValue = alphaRef;
}

void GfxDeviceGLES20::SetRasterState(const DeviceRasterState* state)
{
    m_CurrRasterState = state;
    if (state == nullptr)
        return;
    const GfxRasterState& desc = state->sourceState;
    DeviceStateGLES20& s = m_State;
    int cull = (int)desc.cullMode;
    if (cull != s.culling)
    {
        if (cull == kCullFront || cull == kCullBack)
        {
            glCullFace(cull == kCullFront ? GL_FRONT : GL_BACK);
            glEnable(GL_CULL_FACE);
        }
        else
        {
            glDisable(GL_CULL_FACE);
        }
        s.culling = cull;
    }
    float factor = desc.slopeScaledDepthBias;
    float units = (float)desc.depthBias;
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

void GfxDeviceGLES20::SetDepthState(const DeviceDepthState* state)
{
    if (state == m_CurrDepthState)
        return;
    m_CurrDepthState = state;
    if (state == nullptr)
        return;
    const DeviceDepthStateGLES20& depth = static_cast<const DeviceDepthStateGLES20&>(*state);
    DeviceStateGLES20& s = m_State;
    if ((int)depth.depthFunc != s.depthFunc)
    {
        if (depth.depthFunc == GL_NEVER)
        {
            glDisable(GL_DEPTH_TEST);
        }
        else
        {
            glDepthFunc(depth.depthFunc);
            glEnable(GL_DEPTH_TEST);
        }
        s.depthFunc = (int)depth.depthFunc;
    }
    int write = depth.sourceState.depthWrite ? 1 : 0;
    if (write != s.depthWrite)
    {
        glDepthMask(write ? GL_TRUE : GL_FALSE);
        s.depthWrite = write;
    }
}

void GfxDeviceGLES20::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (state == m_CurrStencilState && stencilRef == m_CurrStencilRef)
        return;
    m_CurrStencilState = state;
    if (state == nullptr)
        return;
    const DeviceStencilStateGLES20& stencil = static_cast<const DeviceStencilStateGLES20&>(*state);
    const GfxStencilState& desc = stencil.sourceState;
    if (desc.stencilEnable)
        glEnable(GL_STENCIL_TEST);
    else
        glDisable(GL_STENCIL_TEST);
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
    m_CurrStencilRef = stencilRef;
}

void GfxDeviceGLES20::ApplyFrontFace()
{
    glFrontFace(m_State.appBackfaceMode != m_State.userBackfaceMode ? GL_CCW : GL_CW);
}

void GfxDeviceGLES20::SetUserBackfaceMode(bool enable)
{
    if (m_State.userBackfaceMode == enable)
        return;
    m_State.userBackfaceMode = enable;
    ApplyFrontFace();
}

void GfxDeviceGLES20::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    m_State.normalization = mode;
    if (m_State.appBackfaceMode == backface)
        return;
    m_State.appBackfaceMode = backface;
    ApplyFrontFace();
}

void GfxDeviceGLES20::SetViewport(int x, int y, int width, int height)
{
    m_State.viewport[0] = x;
    m_State.viewport[1] = y;
    m_State.viewport[2] = width;
    m_State.viewport[3] = height;
    glViewport(x, y, width, height);
}

void GfxDeviceGLES20::GetViewport(int values[4]) const
{
    for (int i = 0; i < 4; ++i)
        values[i] = m_State.viewport[i];
}

void GfxDeviceGLES20::SetScissorRect(int x, int y, int width, int height)
{
    if (m_State.scissor != 1)
    {
        glEnable(GL_SCISSOR_TEST);
        m_State.scissor = 1;
    }
    m_State.scissorRect[0] = x;
    m_State.scissorRect[1] = y;
    m_State.scissorRect[2] = width;
    m_State.scissorRect[3] = height;
    glScissor(x, y, width, height);
}

void GfxDeviceGLES20::DisableScissor()
{
    if (m_State.scissor == 1)
    {
        glDisable(GL_SCISSOR_TEST);
        m_State.scissor = 0;
    }
}

bool GfxDeviceGLES20::IsScissorEnabled() const
{
    return m_State.scissor == 1;
}

void GfxDeviceGLES20::GetScissorRect(int values[4]) const
{
    for (int i = 0; i < 4; ++i)
        values[i] = m_State.scissorRect[i];
}
