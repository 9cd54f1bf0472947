#pragma once
// The built-in parameters: their indices, which also index the value arrays
// of the graphics device (BuiltinShaderParams.h), and their names. The name
// of an index always comes from here; aliases only map texts to indices.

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

extern const char* const kGLStateMatrixParamNames[kGLStateMatrixCount];
extern const char* const kBuiltinVectorParamNames[kShaderVecCount];
extern const char* const kBuiltinMatrixParamNames[kShaderMatCount];
extern const char* const kBuiltinTexEnvParamNames[kShaderTexEnvCount];

// Index of the name in a built-in table, aliases included; -1 when absent.
// The four tables are built on first use (thread-safe).
int FindGLStateMatrixParam(const char* name);
int FindBuiltinVectorParam(const char* name);
int FindBuiltinMatrixParam(const char* name);
int FindBuiltinTexEnvParam(const char* name);

// Frees the sorted lookup tables; the next lookup builds them again.
void CleanupBuiltinPropertyTables();
