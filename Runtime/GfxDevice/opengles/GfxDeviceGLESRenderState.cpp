// Render state, lighting, material and fog of the OpenGL ES 1.1 device.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderStateGLTables.h"
#include "Runtime/GfxDevice/RenderSurfaceGLES.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// Engine state descriptors and fixed-function parameters become GL ES 1.1 calls here, and many
// calls that would repeat what m_State says GL already holds are left out. The Create functions
// prepare device state objects, and SetBlendState later applies one piece by piece. The colour,
// ambient and fog setters compare with a cached value, send on a difference and store what was
// sent. The cache must therefore change together with GL, and where GL alters a value by itself
// the cached copy has to be forgotten so that a later setter sends it again.
const GLenum kNoGLForm = 0xFFFFFFFFu;

// 1.1 blending has no colour-of-the-source factor as source nor
// colour-of-the-destination factors as destination.
const GLenum kSourceBlendGLES[kBlendModeCount] = {
    GL_ZERO,      GL_ONE,        GL_DST_COLOR, kNoGLForm, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA, kNoGLForm,
    GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA,
};
// Same index order as the source table, so a factor can be legal on one side only: index 2 has no
// form here but is GL_DST_COLOR as a source. Index 9 is empty because GL_SRC_ALPHA_SATURATE works
// only as a source factor.
const GLenum kDestinationBlendGLES[kBlendModeCount] = {
    GL_ZERO,      GL_ONE,        kNoGLForm, GL_SRC_COLOR, kNoGLForm, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR,
    GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, kNoGLForm, GL_ONE_MINUS_SRC_ALPHA,
};
// The wrapping operations do not exist on 1.1 and saturate instead.
const GLenum kStencilOpGLES[kStencilOpCount] = {
    GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR, GL_DECR,
};
// Indexed by fog mode; EnableFog turns away kFogDisabled and modes beyond kFogExp2 before reading
// it.
const GLenum kFogModeGLES[4] = {0, GL_LINEAR, GL_EXP, GL_EXP2};

// A factor without a 1.1 form and one out of range give the same marker, so SetBlendState has one
// failure to test. The marker cannot be 0, which is GL_ZERO, a valid factor.
GLenum BlendFactorGLES(const GLenum table[kBlendModeCount], uint32_t factor)
{
    return factor < kBlendModeCount ? table[factor] : kNoGLForm;
}

// An out-of-range function becomes GL_ALWAYS instead of a read past the table.
GLenum CompareFuncGLES(uint32_t function)
{
    return function < kFuncCount ? kCompareFuncGL[function] : GL_ALWAYS;
}

void SetCapability(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

void CopyColor(float to[4], const float from[4])
{
    for (int i = 0; i < 4; ++i)
        to[i] = from[i];
}
} // namespace

// The alpha function is stored in GL form here, which is why SetBlendState can cast the state to
// DeviceBlendStateGLES and send it as is. Blend factors stay in engine form and are looked up when
// applied.
DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
    return m_BlendStates.FindOrCreate(state, [](const GfxBlendState& descriptor) {
        DeviceBlendStateGLES made;
        made.sourceState = descriptor;
        made.alphaFunc = CompareFuncGLES(descriptor.alphaTest);
        return made;
    });
}

DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
    return m_DepthStates.FindOrCreate(state, [](const GfxDepthState& descriptor) {
        DeviceDepthStateGLES made;
        made.sourceState = descriptor;
        made.depthFunc = CompareFuncGLES(descriptor.depthFunc);
        // Never keeps the test on and passes nothing.
        made.depthTest = descriptor.depthFunc != kFuncDisabled;
        return made;
    });
}

DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
    return m_StencilStates.FindOrCreate(
        state, [](const GfxStencilState& d) { return MakeStencilState(d, kStencilOpGLES); });
}

// Null sends nothing but is remembered, so the next call with a real state gets past the early
// return.
void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (state == m_CurrBlendState && alphaRef == m_CurrAlphaRef)
        return;
    m_CurrBlendState = state;
    m_CurrAlphaRef = alphaRef;
    if (state == nullptr)
        return;
    const GfxBlendState& desc = state->sourceState;
    DeviceStateGLES& s = m_State;

    ApplyColorWriteMask(IsActiveTargetColor() ? int(desc.renderTargetWriteMask) : 0);

    const GLenum source = BlendFactorGLES(kSourceBlendGLES, desc.srcBlend);
    const GLenum destination = BlendFactorGLES(kDestinationBlendGLES, desc.dstBlend);
    // A factor without a GL form leaves blend false, so after the error the geometry is drawn
    // unblended. One and Zero for both colour and alpha merely copy the source, so blending is
    // switched off for them too.
    bool blend = false;
    if (destination == kNoGLForm)
        ErrorString("Blend mode not supported by OpenGLES! Check destination factor");
    else if (source == kNoGLForm)
        ErrorString("Blend mode not supported by OpenGLES! Check source factor");
    else if (!(desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero && desc.srcBlendAlpha == kBlendOne &&
               desc.dstBlendAlpha == kBlendZero))
    {
        blend = true;
        // glBlendFunc takes one factor pair for colour and alpha, so a change in the alpha factors
        // alone sends the same pair again. The cached factors stay valid while blending is off, as
        // GL keeps them too.
        if (int(desc.srcBlend) != s.srcBlend || int(desc.dstBlend) != s.dstBlend ||
            int(desc.srcBlendAlpha) != s.srcBlendAlpha || int(desc.dstBlendAlpha) != s.dstBlendAlpha)
        {
            glBlendFunc(source, destination);
            s.srcBlend = int(desc.srcBlend);
            s.dstBlend = int(desc.dstBlend);
            s.srcBlendAlpha = int(desc.srcBlendAlpha);
            s.dstBlendAlpha = int(desc.dstBlendAlpha);
        }
    }
    if (int(blend) != s.blending)
    {
        SetCapability(GL_BLEND, blend);
        s.blending = int(blend);
    }

    int alphaFunc = int(desc.alphaTest);
    // With buggyAlphaTest, Greater with a reference up to 0.01 runs without the alpha test, which
    // would have rejected only nearly transparent pixels.
    if (gGraphicsCaps.gles20.buggyAlphaTest && alphaFunc == kFuncGreater && alphaRef <= 0.01f)
        alphaFunc = kFuncDisabled;
    if (alphaFunc != s.alphaFunc || alphaRef != s.alphaValue)
    {
        if (alphaFunc != kFuncDisabled)
        {
            glAlphaFunc(static_cast<const DeviceBlendStateGLES*>(state)->alphaFunc, alphaRef);
            glEnable(GL_ALPHA_TEST);
        }
        else
            glDisable(GL_ALPHA_TEST);
        s.alphaFunc = alphaFunc;
        s.alphaValue = alphaRef;
    }
}

void GfxDeviceGLES::ApplyFrontFace()
{
    GfxDeviceCommonGLES::ApplyFrontFace();
    if (m_Shared.culling == kCullFront || m_Shared.culling == kCullBack)
    {
        // Re-sent so that culling follows the new winding.
        const DeviceRasterState* raster = m_CurrRasterState;
        // -1 is no cull mode and nullptr no state, so neither remembered value equals what is sent
        // again.
        m_Shared.culling = -1;
        SetRasterState(nullptr);
        SetRasterState(raster);
    }
}

// At most one of the two GL switches is on. GL_RESCALE_NORMAL applies one factor taken from the
// modelview matrix and so fits only uniform scale; GL_NORMALIZE works out the length of each
// normal. The winding is passed on at every call, since backface can change while mode does not.
void GfxDeviceGLES::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    if (int(mode) != m_State.normalization)
    {
        if (mode == kNormalizationDisabled)
        {
            glDisable(GL_NORMALIZE);
            glDisable(GL_RESCALE_NORMAL);
        }
        else if (mode == kNormalizationScale)
        {
            glDisable(GL_NORMALIZE);
            glEnable(GL_RESCALE_NORMAL);
        }
        else
        {
            glEnable(GL_NORMALIZE);
            glDisable(GL_RESCALE_NORMAL);
        }
        m_State.normalization = int(mode);
    }
    SetMirroredWinding(backface);
}

void GfxDeviceGLES::SetFFLighting(bool on, bool /*separateSpecular*/, ColorMaterialMode colorMaterial)
{
    DeviceStateGLES& s = m_State;
    if (int(on) != s.lighting)
    {
        SetCapability(GL_LIGHTING, on);
        s.lighting = int(on);
    }
    if (int(colorMaterial) == s.colorMaterial)
        return;
    // Colour material in 1.1 drives ambient and diffuse together and offers no choice, so another
    // mode is reported and then behaves like AmbientAndDiffuse.
    if (colorMaterial != kColorMatDisabled && colorMaterial != kColorMatAmbientAndDiffuse)
        ErrorString("Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!");
    if (colorMaterial != kColorMatDisabled)
        glEnable(GL_COLOR_MATERIAL);
    else
    {
        glDisable(GL_COLOR_MATERIAL);
        // GL left the vertex colours in the material.
        ForgetColorsGLES({s.matAmbient, s.matDiffuse});
    }
    s.colorMaterial = int(colorMaterial);
}

// Ambient, specular and emission go out with alpha 1, while diffuse keeps its own, because GL
// takes the alpha of a lit vertex from the diffuse material.
void GfxDeviceGLES::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                const float emission[4], float shininess)
{
    DeviceStateGLES& s = m_State;
    const auto sendOpaque = [](GLenum name, float cached[4], const float value[4]) {
        const float sent[4] = {value[0], value[1], value[2], 1.0f};
        if (!ColorChangedGLES(cached, sent))
            return;
        glMaterialfv(GL_FRONT_AND_BACK, name, sent);
        CopyColor(cached, sent);
    };
    sendOpaque(GL_AMBIENT, s.matAmbient, ambient);
    if (ColorChangedGLES(s.matDiffuse, diffuse))
    {
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        CopyColor(s.matDiffuse, diffuse);
    }
    sendOpaque(GL_SPECULAR, s.matSpecular, specular);
    sendOpaque(GL_EMISSION, s.matEmission, emission);
    // GL's exponent runs from 0 to 128: a shininess of 0.5 is sent as 64, and 2.0 is clamped to
    // 128.
    const float sentShininess = std::clamp(shininess, 0.0f, 1.0f) * 128.0f;
    if (sentShininess != s.matShininess)
    {
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, sentShininess);
        s.matShininess = sentShininess;
    }
    // Colour material overwrites these from the vertex colours.
    if (s.colorMaterial == kColorMatEmission)
        ForgetColorsGLES({s.matEmission});
    else if (s.colorMaterial == kColorMatDisabled || s.colorMaterial == kColorMatAmbientAndDiffuse)
    {
        ForgetColorsGLES({s.matAmbient, s.matDiffuse});
    }
}

void GfxDeviceGLES::SetColor(const float color[4])
{
    if (!ColorChangedGLES(m_State.color, color))
        return;
    glColor4f(color[0], color[1], color[2], color[3]);
    CopyColor(m_State.color, color);
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

void GfxDeviceGLES::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= kMaxLightsGLES)
        return;
    LightStateGLES& cached = m_State.lights[light];
    const GLenum name = GL_LIGHT0 + light;
    if (cached.enabled != 1)
    {
        glEnable(name);
        cached.enabled = 1;
    }
    // A directional light is given by its w of 0 and points towards the light.
    const bool directional = data.type == kLightDirectional;
    // For a directional light, position holds the way the light travels: (0, -1, 0), straight
    // down, is sent as (0, 1, 0, 0).
    float position[4] = {data.position[0], data.position[1], data.position[2], directional ? 0.0f : 1.0f};
    if (directional)
    {
        position[0] = -position[0];
        position[1] = -position[1];
        position[2] = -position[2];
    }
    // Sent at every call, because GL transforms the position by the modelview matrix current at
    // that moment: equal numbers can still mean a new place. The spot direction is transformed the
    // same way, so the right matrix must be loaded before SetLight.
    glLightfv(name, GL_POSITION, position);
    const bool spot = data.spotAngle > 0.0f;
    if (spot)
        glLightfv(name, GL_SPOT_DIRECTION, data.spotDirection);
    glLightfv(name, GL_DIFFUSE, data.color);
    glLightfv(name, GL_SPECULAR, data.color);
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glLightfv(name, GL_AMBIENT, black);
    if (data.quadAtten != cached.quadAtten)
    {
        glLightf(name, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(name, GL_QUADRATIC_ATTENUATION, data.quadAtten);
        cached.quadAtten = data.quadAtten;
    }
    // The spot angle is the full cone and GL wants half: 60 degrees gives a cutoff of 30 and an
    // exponent of 12. A cutoff of 180 shines in all directions; the cache marks it as -1, which no
    // spot can have, as its angle is above 0.
    const float angle = spot ? data.spotAngle : -1.0f;
    if (angle != cached.spotAngle)
    {
        if (!spot)
            glLightf(name, GL_SPOT_CUTOFF, 180.0f);
        else
        {
            glLightf(name, GL_SPOT_CUTOFF, angle * 0.5f);
            glLightf(name, GL_SPOT_EXPONENT, 18.0f - angle * 0.1f);
        }
        cached.spotAngle = angle;
    }
}

// Switches off the lights from startLight up; a negative start begins at 0. The black diffuse
// needs no undoing, because SetLight sends the colour at each call.
void GfxDeviceGLES::DisableLights(int startLight)
{
    const int end = std::min(int(kMaxLightsGLES), gGraphicsCaps.maxLights);
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int light = std::max(startLight, 0); light < end; ++light)
    {
        LightStateGLES& cached = m_State.lights[light];
        if (cached.enabled == 0)
            continue;
        glLightfv(GL_LIGHT0 + light, GL_DIFFUSE, black);
        glDisable(GL_LIGHT0 + light);
        cached.enabled = 0;
    }
}

void GfxDeviceGLES::SetAmbient(const float ambient[4])
{
    if (!ColorChangedGLES(m_State.ambient, ambient))
        return;
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    CopyColor(m_State.ambient, ambient);
}

// GL_FOG is enabled only along with a mode change. That suffices because DisableFog stores
// kFogDisabled, from which the next valid mode differs. A mode out of range turns fog off.
void GfxDeviceGLES::EnableFog(const FogParams& fog)
{
    FogParams& cached = GetFogParamsForWrite();
    if (fog.mode <= kFogDisabled || fog.mode > kFogExp2)
    {
        DisableFog();
        return;
    }
    if (fog.mode != cached.mode)
    {
        glFogf(GL_FOG_MODE, float(kFogModeGLES[fog.mode]));
        glEnable(GL_FOG);
        cached.mode = fog.mode;
    }
    if (fog.start != cached.start)
    {
        glFogf(GL_FOG_START, fog.start);
        cached.start = fog.start;
    }
    if (fog.end != cached.end)
    {
        glFogf(GL_FOG_END, fog.end);
        cached.end = fog.end;
    }
    if (fog.density != cached.density)
    {
        glFogf(GL_FOG_DENSITY, fog.density);
        cached.density = fog.density;
    }
    if (ColorChangedGLES(cached.color, fog.color))
    {
        glFogfv(GL_FOG_COLOR, fog.color);
        CopyColor(cached.color, fog.color);
    }
}

void GfxDeviceGLES::DisableFog()
{
    FogParams& cached = GetFogParamsForWrite();
    if (cached.mode == kFogDisabled)
        return;
    // Density is zeroed in GL and in the cache alike, so the next EnableFog with a nonzero density
    // sends it again.
    glFogf(GL_FOG_DENSITY, 0.0f);
    glDisable(GL_FOG);
    cached.mode = kFogDisabled;
    cached.density = 0.0f;
}
