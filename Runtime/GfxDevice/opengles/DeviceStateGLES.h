#pragma once
// The OpenGL ES 1.1 device's shadow copy of the GL state it keeps apart from
// the shared one (SharedStateGLES). Every value reads
// "invalid" (-1, -1.0 or -1000.0) after InvalidateState, so the next set call
// always reaches GL. Four-float values compare exactly, so a NaN component
// always counts as changed.

#include "Runtime/GfxDevice/GfxDeviceCommonGLES.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

enum
{
    kMaxTextureUnitsGLES = 8,
    kMaxLightsGLES = 8,
};

// The combine words are the ones last sent.
struct TextureUnitStateGLES : TextureUnitCommonGLES
{
    bool identityLoaded; // GL_TEXTURE holds the identity already
    bool enabled;        // GL_TEXTURE_2D on

    void Reset();
};

struct LightStateGLES
{
    int enabled; // -1 unknown
    float quadAtten;
    float spotAngle;
};

struct DeviceStateGLES
{
    TextureUnitStateGLES textures[kMaxTextureUnitsGLES];

    int blending;
    int srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha; // engine BlendMode values
    int alphaFunc;                                        // CompareFunction
    float alphaValue;

    Matrix4x4f world;
    Matrix4x4f view;
    Matrix4x4f projection;
    int normalization;

    int lighting;
    int colorMaterial;
    float matAmbient[4];
    float matDiffuse[4];
    float matSpecular[4];
    float matEmission[4];
    float matShininess;
    float ambient[4];
    LightStateGLES lights[kMaxLightsGLES];

    float color[4];
};

// Whether any component differs (exact comparison; NaN always differs).
bool ColorChangedGLES(const float cached[4], const float value[4]);
