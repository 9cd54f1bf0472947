#pragma once
// What the device takes for texture units and for the texture stages of a
// fixed-function pass: values resolved by the shader state, once per pass.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

// The most texture stages a pass hands the device values for.
const int kMaxTextureStageValues = 8;
// What the device binds on one texture unit.
struct TextureUnitSetup
{
    TextureID texture;
    float mipBias;
    uint8_t dimensionAndTexGen; // dimension in the low 4 bits, generation mode in the high 4
    uint8_t flags;              // bit 0: the matrix is the identity
    Matrix4x4f matrix;

    int GetDimension() const { return dimensionAndTexGen & 15; }
    int GetTexGen() const { return dimensionAndTexGen >> 4; }
    bool IsIdentity() const { return (flags & 1) != 0; }
};
// One stage of a fixed-function pass as the device keeps it: the packed
// combine words, whether the stage has a constant colour, and the bound
// dimension of the texture its property showed when the stages were made.
struct TextureCombinerStage
{
    uint32_t colorCombiner;
    uint32_t alphaCombiner;
    bool hasConstantColor;
    int textureDimension;
};
// What one stage resolved to for a pass: its texture unit and constant colour.
struct TextureStageValues
{
    TextureUnitSetup unit;
    float constantColor[4];
};
