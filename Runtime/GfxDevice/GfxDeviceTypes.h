#pragma once
// Value sets and plain records of the graphics device interface: render-state
// descriptors and their enumerations, fog parameters, light data, and the
// small enumerations the device operations take. Stand-alone: callers that
// only describe state include this, not GfxDevice.h.

#include "Runtime/Math/TransformType.h"

#include <cstdint>

typedef int32_t TextureID;

enum BlendMode
{
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendDstColor = 2,
    kBlendSrcColor = 3,
    kBlendOneMinusDstColor = 4,
    kBlendSrcAlpha = 5,
    kBlendOneMinusSrcColor = 6,
    kBlendDstAlpha = 7,
    kBlendOneMinusDstAlpha = 8,
    kBlendSrcAlphaSaturate = 9,
    kBlendOneMinusSrcAlpha = 10,
    kBlendModeCount
};

enum BlendOp
{
    kBlendOpAdd = 0,
    kBlendOpSub = 1,
    kBlendOpRevSub = 2,
    kBlendOpMin = 3,
    kBlendOpMax = 4,
    kBlendOpCount
};

enum CompareFunction
{
    kFuncDisabled = 0,
    kFuncNever = 1,
    kFuncLess = 2,
    kFuncEqual = 3,
    kFuncLEqual = 4,
    kFuncGreater = 5,
    kFuncNotEqual = 6,
    kFuncGEqual = 7,
    kFuncAlways = 8,
    kFuncCount
};

enum StencilOp
{
    kStencilOpKeep = 0,
    kStencilOpZero = 1,
    kStencilOpReplace = 2,
    kStencilOpIncrSat = 3,
    kStencilOpDecrSat = 4,
    kStencilOpInvert = 5,
    kStencilOpIncrWrap = 6,
    kStencilOpDecrWrap = 7,
    kStencilOpCount
};

enum CullMode
{
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
};

// Write-mask bits of a blend descriptor.
enum ColorWriteMask
{
    kColorWriteA = 1,
    kColorWriteB = 2,
    kColorWriteG = 4,
    kColorWriteR = 8,
    kColorWriteAll = 15,
};

enum GfxClearFlags
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

enum GfxPrimitiveType
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStripDeprecated = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
};

// Any stored value converts; the devices refuse the ones they do not take.
enum TextureDimension : int
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDimAny = 5,
};


// How lighting treats normals of a scaled object.
enum NormalizationMode
{
    kNormalizationDisabled = 0,
    kNormalizationScale = 2,
    kNormalizationFull = 4,
};

enum ColorMaterialMode
{
    kColorMatDisabled = 0,
    kColorMatEmission = 1,
    kColorMatAmbientAndDiffuse = 2,
};

enum FogMode
{
    kFogUnknown = -1, // cached value invalid after a state reset
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3,
};

enum TexGenMode
{
    kTexGenDisabled = 0,
    kTexGenSphereMap = 1,
    kTexGenObject = 2,
    kTexGenEyeLinear = 3,
    kTexGenCubeReflect = 4,
    kTexGenCubeNormal = 5,
};

enum TextureFilterMode
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2,
};

enum TextureWrapMode
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1,
};

enum DepthBufferFormat
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2,
};

// Bits of a requested depth buffer to its format: 0 or less none, up to 16
// 16-bit, more 24-bit.
DepthBufferFormat DepthBufferFormatFromBits(int bits);

// Colour format of a render texture. The reserved values have no GL ES
// support; 2 is the base device's answer for the default HDR format.
enum RenderTextureFormat
{
    kRTFormatARGB32 = 0, // red, green, blue, alpha bytes on the GL ES devices
    kRTFormatDepth = 1,  // depth only
    kRTFormatReserved2 = 2,
    kRTFormatShadowMap = 3, // depth for shadows
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefault = 7, // replaced by GetDefaultRTFormat
    kRTFormatReserved8 = 8,
    kRTFormatDefaultHDR = 9, // replaced by GetDefaultHDRRTFormat
    kRTFormatReserved10 = 10,
    kRTFormatCount = 11
};

inline bool IsDepthRenderTextureFormat(int format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

// Render-state descriptors. The device keeps one state object per distinct
// descriptor, compared byte for byte, so every byte is a field or a zeroed
// pad; build descriptors from their constructors. Blend and stencil start at
// their defaults; depth and raster start zeroed and the caller fills them.

struct GfxBlendState
{
    uint32_t srcBlend;
    uint32_t dstBlend;
    uint32_t srcBlendAlpha;
    uint32_t dstBlendAlpha;
    uint32_t blendOp;
    uint32_t blendOpAlpha;
    uint32_t renderTargetWriteMask;
    uint32_t alphaTest;
    uint8_t alphaToMask;
    uint8_t padding[3];

    GfxBlendState()
        : srcBlend(kBlendOne), dstBlend(kBlendZero), srcBlendAlpha(kBlendOne), dstBlendAlpha(kBlendZero),
          blendOp(kBlendOpAdd), blendOpAlpha(kBlendOpAdd), renderTargetWriteMask(kColorWriteAll),
          alphaTest(kFuncDisabled), alphaToMask(0), padding{0, 0, 0}
    {
    }
};

struct GfxDepthState
{
    uint8_t depthWrite;
    uint8_t padding[3];
    uint32_t depthFunc;

    GfxDepthState() : depthWrite(0), padding{0, 0, 0}, depthFunc(kFuncDisabled) {}
};

struct GfxStencilState
{
    uint8_t stencilEnable;
    uint8_t readMask;
    uint8_t writeMask;
    uint8_t padding;
    uint32_t stencilFuncFront;
    uint32_t stencilFailOpFront;
    uint32_t depthFailOpFront;
    uint32_t stencilPassOpFront;
    uint32_t stencilFuncBack;
    uint32_t stencilFailOpBack;
    uint32_t depthFailOpBack;
    uint32_t stencilPassOpBack;

    GfxStencilState()
        : stencilEnable(0), readMask(255), writeMask(255), padding(0), stencilFuncFront(kFuncAlways),
          stencilFailOpFront(kStencilOpKeep), depthFailOpFront(kStencilOpKeep), stencilPassOpFront(kStencilOpKeep),
          stencilFuncBack(kFuncAlways), stencilFailOpBack(kStencilOpKeep), depthFailOpBack(kStencilOpKeep),
          stencilPassOpBack(kStencilOpKeep)
    {
    }
};

struct GfxRasterState
{
    uint32_t cullMode;
    int32_t depthBias;          // polygon offset units
    float slopeScaledDepthBias; // polygon offset factor

    GfxRasterState() : cullMode(kCullOff), depthBias(0), slopeScaledDepthBias(0.0f) {}
};

// State objects handed out by the device; a device extends them with its GL
// values. Owned by the device for its whole life, compared by pointer.
struct DeviceBlendState
{
    GfxBlendState sourceState;
};
struct DeviceDepthState
{
    GfxDepthState sourceState;
};
struct DeviceStencilState
{
    GfxStencilState sourceState;
};
struct DeviceRasterState
{
    GfxRasterState sourceState;
};

struct FogParams
{
    int32_t mode; // FogMode
    float color[4];
    float start;
    float end;
    float density;
};

// One fixed-function light as the render loops hand it to SetLight.
struct GfxVertexLight
{
    float position[3];      // position, or direction for a directional light
    float spotDirection[3];
    float color[4];
    float range;            // not read by the GL ES devices
    float quadAtten;        // quadratic attenuation factor
    float spotAngle;        // degrees; 0 or less for no spot
    int32_t type;           // kLightDirectional for directional lights
};

enum LightType
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
};
