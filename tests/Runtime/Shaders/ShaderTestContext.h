#pragma once
// Context of the shader-runtime tests: the test device (its built-in values
// are what built-in property IDs resolve to), the shader runtime set up, and
// a texture the sheets can be given.

#include "External/shaderlang/ShaderLang.h"
#include "Runtime/Shaders/TexturePropertySource.h"
#include "Support/TestGfxDevice.h"

#include <gtest/gtest.h>

class FakeTexture : public TexturePropertySource
{
public:
    FakeTexture(TextureID id, TextureDimension dimension) : id(id), dimension(dimension) {}
    TextureID GetTextureID() const override { return id; }
    TextureDimension GetDimension() const override { return dimension; }
    float GetUVScaleX() const override { return uvScale[0]; }
    float GetUVScaleY() const override { return uvScale[1]; }
    float GetMipBias() const override { return mipBias; }
    float GetTexelSizeX() const override { return 1.0f / width; }
    float GetTexelSizeY() const override { return 1.0f / height; }
    int GetDeviceWidth() const override { return width; }
    int GetDeviceHeight() const override { return height; }

    TextureID id;
    TextureDimension dimension;
    float uvScale[2] = {1.0f, 1.0f};
    float mipBias = 0.0f;
    int width = 64;
    int height = 32;
};

class ShaderRuntimeTest : public testing::Test
{
protected:
    void SetUp() override { InitShaderLang(); }
    void TearDown() override { CleanupShaderLang(); }

    BuiltinShaderParamValues& Builtins() { return m_Device.device.GetBuiltinParamValues(); }

    ScopedTestGfxDevice m_Device;
};
