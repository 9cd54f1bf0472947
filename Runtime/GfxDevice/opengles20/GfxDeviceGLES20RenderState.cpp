/*
 * Makes device blend, depth and stencil states from descriptors and puts the blend state into GL.
 * The Create methods go through caches, so equal descriptors share a device state and
 * SetBlendState can spot a repeat by comparing pointers. It then checks the values against the
 * shadow copy in m_State and sends GL just the differences. ES 2.0 has no alpha test switch, so
 * that setting stays in m_State for the draw to use.
 */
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

// A field added to GfxBlendState has to be copied here too, or descriptors that differ in it alone
// would share one device state.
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
        DeviceDepthStateGLES result;
        result.sourceState = d;
        // A function value past the table becomes GL_NEVER, and depthTest is false exactly when
        // the result is GL_NEVER.
        result.depthFunc = d.depthFunc < kFuncCount ? kCompareFuncGL[d.depthFunc] : GL_NEVER;
        result.depthTest = result.depthFunc != GL_NEVER;
        return result;
    });
}

DeviceStencilState* GfxDeviceGLES20::CreateStencilState(const GfxStencilState& state)
{
    // Copied field by field for the same reason as in CreateBlendState.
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
    return m_StencilStates.FindOrCreate(
        key, [](const GfxStencilState& d) { return MakeStencilState(d, kStencilOpGL); });
}

void GfxDeviceGLES20::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (state == m_CurrBlendState && alphaRef == m_State.alphaValue)
        return;
    m_CurrBlendState = state;
    // Null is remembered but sends nothing to GL; the next non-null state then gets past the test
    // above.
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
    // Source * 1 + destination * 0 is the source itself, so blending can be off.
    bool blendOff = desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero && desc.srcBlendAlpha == kBlendOne &&
                    desc.dstBlendAlpha == kBlendZero;

    int mask = IsActiveTargetColor() ? (int)desc.renderTargetWriteMask : 0;
    if (gGraphicsCaps.gles20.buggyColorMaskBlendMSAA && mask != 0 && mask != kColorWriteAll && !blendOff &&
        IsOffscreenTargetWithHostMultisampling())
        mask = kColorWriteAll;
    ApplyColorWriteMask(mask);

    if (!blendOff)
    {
        // Functions and equations are sent only while blending is on. The shadow values change
        // together with the GL call, so they keep matching what was last sent.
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
        // Compared with 1 here and with 0 below, so any third value makes either branch issue its
        // call.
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
    // Where the flag is set, a greater-than test with a reference of 0.01 or less is dropped,
    // while one of 0.5 stays.
    if (gGraphicsCaps.gles20.buggyAlphaTest && alphaTest == kFuncGreater && alphaRef <= 0.01f)
        alphaTest = kFuncDisabled;
    s.alphaTest = alphaTest;
    s.alphaValue = alphaRef;
}

// The mode takes effect at the next draw, where kNormalizationScale makes UploadBuiltinMatrices
// rescale the world-to-object and normal matrices.
void GfxDeviceGLES20::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    m_State.normalization = mode;
    SetMirroredWinding(backface);
}
