#pragma once
// The OpenGL ES 2.0 device's shadow copy of the GL state it keeps apart from
// the shared one (SharedStateGLES), and of the fixed-function state it
// emulates. Every value reads "invalid" (-1, -1.0 or
// -1000.0) after InvalidateState, so the next set call always reaches GL.

#include "Runtime/GfxDevice/GfxDeviceCommonGLES.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

// The combine words are the stage's; the mip bias is stored, not sent to GL.
struct TextureUnitStateGLES20 : TextureUnitCommonGLES
{
    int dimension; // 2 two-dimensional, 4 cube
    float constantColor[4];

    void Reset();
};

struct TransformStateGLES20
{
    enum DirtyBits
    {
        kWorldDirty = 1,
        kViewDirty = 2,
        kProjectionDirty = 4,
    };

    Matrix4x4f world;
    Matrix4x4f view;
    Matrix4x4f deviceProjection;
    Matrix4x4f projection;
    Matrix4x4f worldView;
    uint32_t dirty;

    // Recomputes view x world when the world or the view changed.
    void UpdateWorldView();
};

enum
{
    kMaxTextureUnitsGLES20 = 8,
    kMaxLightsGLES20 = 8,
};

struct DeviceStateGLES20
{
    int blending;
    int srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha; // GL enums
    int blendOp, blendOpAlpha;                            // GL enums
    int alphaTest;                                        // CompareFunction
    float alphaValue;

    int normalization;

    bool lighting;
    bool separateSpecular;

    float matDiffuse[4];
    float matAmbient[4];
    float matSpecular[4];
    float matEmissive[4];
    float ambient[4]; // the scene ambient of SetAmbient
    float matShininess; // already multiplied by 128

    int colorMaterial;
    float color[4]; // fixed-function constant colour

    TextureUnitStateGLES20 textures[kMaxTextureUnitsGLES20];
    int textureUnitCount;
    int vertexLightCount;
    int lightType[kMaxLightsGLES20]; // 1 directional

    TransformStateGLES20 transform;
};
