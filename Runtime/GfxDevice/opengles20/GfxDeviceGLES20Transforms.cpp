/*
 * Stores transforms, material, lights, ambient and fog for later draws. Matrix setters mark what
 * changed, and the world-view product is worked out when it is asked for or at the next draw.
 * Lights are moved to eye space as they are set, so the view matrix must be set before them.
 * Material and fog wait in state until BeforeDrawCall, while light and ambient values go straight
 * into the shared built-in vectors.
 */
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/ScalarMath.h"

#include <algorithm>
#include <cmath>

void GfxDeviceGLES20::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_State.transform.world = matrix;
    m_State.transform.dirty |= TransformStateGLES20::kWorldDirty;
}

// Resets the world matrix to identity, so a world matrix has to be set after the view, not before.
void GfxDeviceGLES20::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_State.transform.view = matrix;
    m_State.transform.dirty |= TransformStateGLES20::kViewDirty;
    SetWorldMatrix(Matrix4x4f::identity);
}

void GfxDeviceGLES20::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_State.transform.projection = matrix;
    m_State.transform.deviceProjection = matrix;
    m_State.transform.dirty |= TransformStateGLES20::kProjectionDirty;
}

// Not const, because it may first have to recompute the cached product.
void GfxDeviceGLES20::GetWorldViewMatrix(Matrix4x4f& matrix)
{
    m_State.transform.UpdateWorldView();
    matrix = m_State.transform.worldView;
}

const Matrix4x4f& GfxDeviceGLES20::GetWorldMatrix() const
{
    return m_State.transform.world;
}

const Matrix4x4f& GfxDeviceGLES20::GetViewMatrix() const
{
    return m_State.transform.view;
}

const Matrix4x4f& GfxDeviceGLES20::GetProjectionMatrix() const
{
    return m_State.transform.projection;
}

const Matrix4x4f& GfxDeviceGLES20::GetDeviceProjectionMatrix() const
{
    return m_State.transform.projection;
}

void GfxDeviceGLES20::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    m_State.lighting = on;
    m_State.separateSpecular = separateSpecular;
    m_State.colorMaterial = colorMaterial;
}

// Only diffuse keeps the caller's alpha; the other colors get 1. Shininess is clamped to 0..1 and
// scaled to 0..128, so 0.5 gives 64 and 2 gives 128.
void GfxDeviceGLES20::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                  const float emission[4], float shininess)
{
    DeviceStateGLES20& s = m_State;
    for (int i = 0; i < 4; ++i)
        s.matDiffuse[i] = diffuse[i];
    for (int i = 0; i < 3; ++i)
    {
        s.matAmbient[i] = ambient[i];
        s.matSpecular[i] = specular[i];
        s.matEmissive[i] = emission[i];
    }
    s.matAmbient[3] = s.matSpecular[3] = s.matEmissive[3] = 1.0f;
    s.matShininess = std::clamp(shininess, 0.0f, 1.0f) * 128.0f;
}

void GfxDeviceGLES20::SetColor(const float color[4])
{
    for (int i = 0; i < 4; ++i)
        m_State.color[i] = color[i];
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

// startLight is the first light to turn off and so also the number left on. With 2, slots 2 and 3
// become black and get a unit direction with w 0, so no old light shows through.
void GfxDeviceGLES20::DisableLights(int startLight)
{
    int count = std::min(startLight, gGraphicsCaps.maxLights);
    m_State.vertexLightCount = count;
    BuiltinShaderParamValues& values = GetBuiltinParamValues();
    for (int i = std::max(count, 0); i < 4; ++i)
    {
        values.vectorParams[kShaderVecLightColor0 + i] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        values.vectorParams[kShaderVecLightPosition0 + i] = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
    }
}

// Lights outside 0..3 are ignored. The current view matrix is used, so a later view change needs
// the lights set again. vertexLightCount is left to DisableLights.
void GfxDeviceGLES20::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light > 3)
        return;
    const Matrix4x4f& view = m_State.transform.view;
    BuiltinShaderParamValues& values = GetBuiltinParamValues();
    m_State.lightType[light] = data.type;
    values.vectorParams[kShaderVecLightColor0 + light] =
        Vector4f(data.color[0], data.color[1], data.color[2], data.color[3]);

    Vector3f position(data.position[0], data.position[1], data.position[2]);
    if (data.type == kLightDirectional)
    {
        // For a directional light, position holds the direction it shines in; negated, it points
        // towards the light, and w 0 marks it as a direction.
        Vector3f d = view.MultiplyVector3(position);
        values.vectorParams[kShaderVecLightPosition0 + light] = Vector4f(-d.x, -d.y, -d.z, 0.0f);
    }
    else
    {
        Vector3f p = view.MultiplyPoint3(position);
        values.vectorParams[kShaderVecLightPosition0 + light] = Vector4f(p.x, p.y, p.z, 1.0f);
    }

    // No spot angle means no cone: the cut-off cosine of -1 is that of 180 degrees, which no
    // direction falls outside.
    if (data.spotAngle <= 0.0f)
    {
        values.vectorParams[kShaderVecLightSpotDirection0 + light] = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
        values.vectorParams[kShaderVecLightAtten0 + light] = Vector4f(-1.0f, 1.0f, data.quadAtten, 0.0f);
        return;
    }
    Vector3f spot = view.MultiplyVector3(Vector3f(data.spotDirection[0], data.spotDirection[1], data.spotDirection[2]));
    values.vectorParams[kShaderVecLightSpotDirection0 + light] = Vector4f(-spot.x, -spot.y, -spot.z, 0.0f);
    // spotAngle is the full cone in degrees. For 60, cosHalf is cos 30 = 0.866, the quarter angle
    // gives cos 15 = 0.966, and falloff is 1 / 0.1, about 10. Equal cosines, as with a tiny angle,
    // give 1 instead of a division by zero.
    float angle = data.spotAngle * 2.0f * kPI / 360.0f;
    float cosHalf = std::cos(angle * 0.5f);
    float difference = std::cos(angle * 0.25f) - cosHalf;
    float falloff = difference != 0.0f ? 1.0f / difference : 1.0f;
    values.vectorParams[kShaderVecLightAtten0 + light] = Vector4f(cosHalf, falloff, data.quadAtten, 0.0f);
}

void GfxDeviceGLES20::SetAmbient(const float ambient[4])
{
    for (int i = 0; i < 4; ++i)
        m_State.ambient[i] = ambient[i];
    GetBuiltinParamValues().vectorParams[kShaderVecLightModelAmbient] =
        Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]);
}

void GfxDeviceGLES20::EnableFog(const FogParams& fog)
{
    GetFogParamsForWrite() = fog;
}

void GfxDeviceGLES20::DisableFog()
{
    FogParams& fog = GetFogParamsForWrite();
    // Only mode and density are reset; the other fog settings keep their values.
    if (fog.mode != kFogDisabled)
    {
        fog.mode = kFogDisabled;
        fog.density = 0.0f;
    }
}
