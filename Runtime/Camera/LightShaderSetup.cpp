/*
 * Loads the lights chosen for an object into the device's builtin shader parameters and shader
 * keywords. SetupForwardBaseLights consumes a whole ForwardLightsBlock: SH first, then the vertex
 * lights, then the main light. SetupForwardAddLight handles one further light and shares the
 * position and matrix step with it. SetupDeviceVertexLights bypasses shader parameters and fills
 * numbered device lights. The parameters outlive a draw, so unused colours are set to black and
 * unused device lights are switched off.
 */
#include "Runtime/Camera/LightShaderSetup.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/SceneLightList.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>

namespace
{
// The keyword is looked up by name on the first call only; later calls reuse the index.
int VertexLightKeyword()
{
    static const int index = GetShaderKeyword("VERTEXLIGHT_ON");
    return index;
}

Vector3f BackwardOf(const Light& light)
{
    return -light.GetForward();
}

// Starts from the stored matrix, so anything GetLightMatrix leaves unwritten keeps its earlier
// value.
void SetLightPositionAndMatrix(const Light& light, const Vector4f& position)
{
    BuiltinShaderParamValues& params = GetGfxDevice().GetBuiltinParamValues();
    params.SetVectorParam(kShaderVecWorldSpaceLightPos0, position);
    Matrix4x4f matrix = params.GetMatrixParam(kShaderMatLightMatrix);
    light.GetLightMatrix(light.GetWorldToLightMatrix(), matrix);
    params.SetMatrixParam(kShaderMatLightMatrix, matrix);
}
} // namespace

// Repacks the coefficients so a shader can evaluate them with dot products against the normal. The
// minus signs undo those in AddLightToSH's basis. Its z * z - 1/3 term is split: c4 carries the z
// * z part and c2, a third of c4, is taken off the constant in w.
void SetSHShaderConstants(const float sh[27], BuiltinShaderParamValues& params)
{
    const float c0 = 0.28209478f, c1 = 0.32573497f, c2 = 0.07884789f, c3 = 0.27313709f, c4 = 0.23654369f,
                c5 = 0.13656855f;
    for (int c = 0; c < 3; ++c)
    {
        params.SetVectorParam(BuiltinVectorParam(kShaderVecSHAr + c),
                              Vector4f(-c1 * sh[9 + c], -c1 * sh[3 + c], c1 * sh[6 + c], c0 * sh[c] - c2 * sh[18 + c]));
        params.SetVectorParam(BuiltinVectorParam(kShaderVecSHBr + c),
                              Vector4f(c3 * sh[12 + c], -c3 * sh[15 + c], c4 * sh[18 + c], -c3 * sh[21 + c]));
    }
    params.SetVectorParam(kShaderVecSHC, Vector4f(c5 * sh[24], c5 * sh[25], c5 * sh[26], 1.0f));
}

void SetupForwardBaseLights(const ForwardLightsBlock& block)
{
    BuiltinShaderParamValues& params = GetGfxDevice().GetBuiltinParamValues();
    SetSHShaderConstants(block.sh, params);

    const int v = block.vertexCount;
    Light* const* vertexLights = block.GetVertexLights();
    float posX[4], posY[4], posZ[4], atten[4];
    for (int j = 0; j < 4; ++j)
    {
        // An unused slot is harmless because its colour is black; zero position and attenuation 1
        // are just fillers. The colours are written even when there are no vertex lights.
        if (j >= v)
        {
            posX[j] = posY[j] = posZ[j] = 0.0f;
            atten[j] = 1.0f;
            params.SetVectorParam(BuiltinVectorParam(kShaderVecLightColor0 + j), Vector4f(0, 0, 0, 0));
            continue;
        }
        const Light& light = *vertexLights[j];
        // A positional light that SelectForwardLights moved into slot 0 gets the share its
        // per-pixel pass lacks: fade 0.7 leaves 0.3 here. The last slot takes the vertex fade
        // instead, and no slot gets both factors.
        float factor = 2.0f * light.GetIntensity();
        if (j == 0 && block.lastPixelLightFade != 1.0f)
            factor *= 1.0f - block.lastPixelLightFade;
        else if (j == v - 1)
            factor *= block.lastVertexLightFade;
        const ColorRGBAf color = ColorToActiveColorSpace(light.GetColor());
        params.SetVectorParam(BuiltinVectorParam(kShaderVecLightColor0 + j),
                              Vector4f(color.r * factor, color.g * factor, color.b * factor, color.a * factor));
        const Vector3f& position = light.GetWorldPosition();
        posX[j] = position.x;
        posY[j] = position.y;
        posZ[j] = position.z;
        atten[j] = LightQuadraticAttenuation(light.GetRange());
    }
    // Each vector holds one coordinate of all four lights. With no vertex lights the old positions
    // stay, and the keyword is turned off.
    if (v > 0)
    {
        params.SetVectorParam(kShaderVec4LightPosX0, Vector4f(posX[0], posX[1], posX[2], posX[3]));
        params.SetVectorParam(kShaderVec4LightPosY0, Vector4f(posY[0], posY[1], posY[2], posY[3]));
        params.SetVectorParam(kShaderVec4LightPosZ0, Vector4f(posZ[0], posZ[1], posZ[2], posZ[3]));
        params.SetVectorParam(kShaderVec4LightAtten0, Vector4f(atten[0], atten[1], atten[2], atten[3]));
        EnableShaderKeyword(VertexLightKeyword());
    }
    else
        DisableShaderKeyword(VertexLightKeyword());

    // Only the colour is cleared without a main light; the position, matrix and light keyword keep
    // what the previous setup left.
    if (block.mainLight == nullptr)
    {
        params.SetVectorParam(kShaderVecLightColor0Pixel, Vector4f(0, 0, 0, 0));
        return;
    }
    const Light& main = *block.mainLight;
    const Vector3f back = BackwardOf(main);
    SetLightPositionAndMatrix(main, Vector4f(back.x, back.y, back.z, 0.0f));
    main.SetLightKeyword();
    main.SetShaderColorAndCookie(1.0f);
}

void SetupForwardAddLight(const Light& light, float fade)
{
    // w tells the two cases apart: 0 marks a direction towards the light, 1 a world position.
    Vector4f position;
    if (light.GetType() == kLightKindDirectional)
    {
        const Vector3f back = BackwardOf(light);
        position = Vector4f(back.x, back.y, back.z, 0.0f);
    }
    else
    {
        const Vector3f& p = light.GetWorldPosition();
        position = Vector4f(p.x, p.y, p.z, 1.0f);
    }
    SetLightPositionAndMatrix(light, position);
    light.SetLightKeyword();
    light.SetShaderColorAndCookie(fade);
}

void SetupDeviceVertexLights(int count, Light* const* lights)
{
    const int n = std::min(count, gGraphicsCaps.maxLights);
    for (int i = 0; i < n; ++i)
        lights[i]->SetupVertexLight(i);
    // Lights from index n on are switched off. A negative count is clamped, so it turns off all of
    // them.
    GetGfxDevice().DisableLights(std::max(n, 0));
}
