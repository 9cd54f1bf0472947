#pragma once
// Indices of the built-in shader parameters whose values the device holds,
// and the record of those values. The parameter names belong to the property
// names of the shader runtime; the order here is theirs.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/TexEnv.h"

#include <cstdint>

enum BuiltinVectorParam
{
    kShaderVecLightColor0 = 0, // 0..3
    kShaderVecLightPosition0 = 4, // 4..7
    kShaderVecLightSpotDirection0 = 8, // 8..11
    kShaderVecLightAtten0 = 12, // 12..15
    kShaderVecLightModelAmbient = 16,
    kShaderVecWorldSpaceLightPos0,
    kShaderVecLightColor0Pixel,
    kShaderVecWorldSpaceCameraPos,
    kShaderVecProjectionParams,
    kShaderVecScreenParams,
    kShaderVecZBufferParams,
    kShaderVecLightPositionRange,
    kShaderVecAmbient,
    kShaderVecLightmapFade,
    kShaderVecShadowOffsets0, // 26..29
    kShaderVecLightShadowData = 30,
    kShaderVecLightShadowBias,
    kShaderVecLightSplitsNear,
    kShaderVecLightSplitsFar,
    kShaderVecShadowSplitSpheres0, // 34..37
    kShaderVecShadowSplitSqRadii = 38,
    kShaderVecShadowFadeCenterAndType,
    kShaderVecScale = 40,
    kShaderVecSHAr,
    kShaderVecSHAg,
    kShaderVecSHAb,
    kShaderVecSHBr,
    kShaderVecSHBg,
    kShaderVecSHBb,
    kShaderVecSHC,
    kShaderVecTime,
    kShaderVecSinTime,
    kShaderVecCosTime,
    kShaderVecPiTime,
    kShaderVec4LightPosX0,
    kShaderVec4LightPosY0,
    kShaderVec4LightPosZ0,
    kShaderVec4LightAtten0,
    kShaderVecLightmapST,
    kShaderVecFogStart,
    kShaderVecFogEnd,
    kShaderVecFogDensity,
    kShaderVecFogColor,
    kShaderVecColorSpaceGrey,
    kShaderVecNPOTScale,
    kShaderVecWhiteTexelSize = 63, // 63..78: texel sizes of the built-in textures
    kShaderVecFFColor = 79,
    kShaderVecFFTextureEnvColor0 = 80, // 80..87
    kShaderVecFFMatEmission = 88,
    kShaderVecFFMatAmbient,
    kShaderVecFFMatDiffuse,
    kShaderVecFFMatSpecular,
    kShaderVecFFMatShininess,
    kShaderVecFFAlphaTestRef,
    kShaderVecFFFogColor,
    kShaderVecFFFogParams,
    kShaderVecCount = 96
};

enum BuiltinMatrixParam
{
    kShaderMatWorldToCamera = 0,
    kShaderMatCameraToWorld,
    kShaderMatWorldToShadow, // 2..5
    kShaderMatLightmapMatrix = 6,
    kShaderMatProjector,
    kShaderMatProjectorDistance,
    kShaderMatProjectorClip,
    kShaderMatGUIClip,
    kShaderMatLightMatrix,
    kShaderMatCount = 12
};

enum BuiltinTexEnvParam
{
    kShaderTexEnvWhite = 0,
    kShaderTexEnvBlack,
    kShaderTexEnvRed,
    kShaderTexEnvGray,
    kShaderTexEnvGrey,
    kShaderTexEnvGrayscaleRamp,
    kShaderTexEnvGreyscaleRamp,
    kShaderTexEnvBump,
    kShaderTexEnvLightmap,
    kShaderTexEnvOrrexLightmap,
    kShaderTexEnvOrrexLightmapInd,
    kShaderTexEnvOrrexLightmapThird,
    kShaderTexEnvDitherMaskLOD,
    kShaderTexEnvRandomRotation16,
    kShaderTexEnvCount = 14
};

enum GLStateMatrixParam
{
    kGLStateMatrixMVP = 0,
    kGLStateMatrixModelView0,
    kGLStateMatrixObject2World,
    kGLStateMatrixProjection,
    kGLStateMatrixWorld2Object,
    kGLStateMatrixTransposeModelView0,
    kGLStateMatrixInvTransModelView0,
    kGLStateMatrixTexture0, // 7..14
    kGLStateMatrixNormalMatrix = 15,
    kGLStateMatrixCount = 16
};

// Where a bound program wants one GL-state matrix: the uniform location (-1
// when unused) and its shape.
struct BuiltinMatrixParamIndex
{
    int32_t location;
    uint16_t rows;
    uint16_t cols;
};

struct BuiltinMatrixParamIndices
{
    BuiltinMatrixParamIndex entries[kGLStateMatrixCount];
};

// Values the device writes for shaders to read by name, and the texture
// environments of the built-in textures (filled by the code that makes them).
struct BuiltinShaderParamValues
{
    Vector4f vectorParams[kShaderVecCount];
    Matrix4x4f matrixParams[kShaderMatCount];
    ShaderLang::TexEnv texEnvParams[kShaderTexEnvCount];

    // All vectors and matrices zero, then the x of the four light positions 1.
    BuiltinShaderParamValues();

    const Vector4f& GetVectorParam(BuiltinVectorParam param) const { return vectorParams[param]; }
    void SetVectorParam(BuiltinVectorParam param, const Vector4f& value) { vectorParams[param] = value; }
    const Matrix4x4f& GetMatrixParam(BuiltinMatrixParam param) const { return matrixParams[param]; }
    void SetMatrixParam(BuiltinMatrixParam param, const Matrix4x4f& value) { matrixParams[param] = value; }
};
