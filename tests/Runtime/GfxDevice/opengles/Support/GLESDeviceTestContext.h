#pragma once
// Test context of the OpenGL ES 1.1 device: a real 1.1 context on Mesa
// (480 x 320 off-screen), the engine's own device made by its factory and
// installed as the global one, and the shader runtime initialised.

#include "External/shaderlang/ShaderLang.h"
#include "Platform/gles/GLESContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Texture/Texture.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TextureStage.h"
#include "Runtime/Shaders/PassState.h"
#include "Support/PixelReadback.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <vector>

class GLESDeviceTest : public testing::Test
{
protected:
    enum
    {
        kWidth = 480,
        kHeight = 320
    };

    void SetUp() override
    {
        GLESContextSettings settings = DefaultGLESContextSettings();
        settings.forceAPI1 = true;
        ASSERT_EQ(kGLESAPI1, CreateGLESContext(settings)) << GetGLESContextError();
        InitShaderLang();
        testing::internal::CaptureStdout();
        m_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceForAPI(kGLESAPI1));
        m_DeviceOutput = testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, m_Device);
        SetGfxDevice(m_Device);
        m_Device->SetViewport(0, 0, kWidth, kHeight);
    }

    void TearDown() override
    {
        SetGfxDevice(nullptr);
        ORREX_DELETE(m_Device, kMemRenderer);
        m_Device = nullptr;
        CleanupShaderLang();
        DestroyGLESContext();
    }

    GfxDeviceGLES& Device() { return *m_Device; }
    const std::string& DeviceCreationOutput() const { return m_DeviceOutput; }

    void ClearTo(float r, float g, float b, float a)
    {
        const float color[4] = {r, g, b, a};
        m_Device->Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
    }

    // No texture stages: units a surface creation or upload bound are off.
    void DisableTextureStages()
    {
        TextureCombiners* none = ShaderLang::CreatePassTextureCombiners(*m_Device, nullptr, 0, nullptr);
        ShaderLang::SetPassTextureCombiners(*m_Device, none, nullptr, 0, nullptr);
        m_Device->DeleteTextureCombiners(none);
    }

    void DrawQuad(float x0, float y0, float x1, float y1, float r, float g, float b)
    {
        DisableTextureStages();
        m_Device->ImmediateBegin(kPrimitiveQuads);
        m_Device->ImmediateColor(r, g, b, 1.0f);
        m_Device->ImmediateVertex(x0, y0, 0.0f);
        m_Device->ImmediateVertex(x0, y1, 0.0f);
        m_Device->ImmediateVertex(x1, y1, 0.0f);
        m_Device->ImmediateVertex(x1, y0, 0.0f);
        m_Device->ImmediateEnd();
    }

    // The texture over the whole drawable through one stage with the given
    // combine words (default: the texture's colour and alpha), texture
    // coordinates 0 to 1 bottom-left to top-right, in the current
    // immediate colour.
    void DrawTextureFullScreen(Texture& texture, uint32_t colorWord = 0x01010000, uint32_t alphaWord = 0x01050004)
    {
        ShaderLang::PropertySheet* sheet = ORREX_NEW(ShaderLang::PropertySheet, kMemRenderer)();
        ShaderLang::TextureStage stage;
        stage.texture = FastPropertyName("_MainTex");
        stage.colorCombiner = colorWord;
        stage.alphaCombiner = alphaWord;
        sheet->SetTexture(stage.texture, &texture);
        TextureCombiners* combiners = ShaderLang::CreatePassTextureCombiners(*m_Device, &stage, 1, sheet);
        ASSERT_NE(nullptr, combiners);
        ShaderLang::SetPassTextureCombiners(*m_Device, combiners, &stage, 1, sheet);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        m_Device->ImmediateBegin(kPrimitiveQuads);
        for (const float* corner : corners)
        {
            m_Device->ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
            m_Device->ImmediateVertex(corner[0] * 2.0f - 1.0f, corner[1] * 2.0f - 1.0f, 0.0f);
        }
        m_Device->ImmediateEnd();
        m_Device->DeleteTextureCombiners(combiners);
        sheet->Release();
    }

    // The texel of a width x height texture that point sampling shows at
    // pixel (x, y) of the full-screen draw.
    static void TexelUnderPixel(int x, int y, int width, int height, int* texelX, int* texelY)
    {
        *texelX = (2 * x + 1) * width / (2 * kWidth);
        *texelY = (2 * y + 1) * height / (2 * kHeight);
    }

private:
    GfxDeviceGLES* m_Device = nullptr;
    std::string m_DeviceOutput;
};
