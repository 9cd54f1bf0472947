#pragma once
// Test context of the OpenGL ES 1.1 half: a real 1.1 context on Mesa with
// probed capabilities and the test device installed. Draws use the
// fixed-function pipeline with identity matrices and a flat colour.

#include "Platform/gles/GLESContext.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"
#include "Support/PixelReadback.h"
#include "Support/TestGfxDevice.h"
#include "Support/TestMeshes.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

class GLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GLESContextSettings settings = DefaultGLESContextSettings();
        settings.forceAPI1 = true;
        ASSERT_EQ(kGLESAPI1, CreateGLESContext(settings)) << GetGLESContextError();
        testing::internal::CaptureStdout();
        ProbeCapsGLES11();
        testing::internal::GetCapturedStdout();
        m_Device = new ScopedTestGfxDevice(TestGfxDevice::kVBOsGLES);
        // A fresh context has every array off; the device's state reset
        // brings the process-wide mask in line, as after a context loss.
        ClientArraysGLES().Reset();
        glViewport(0, 0, 480, 320);
        ClearToTestColor();
        glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    }
    void TearDown() override
    {
        delete m_Device;
        DestroyGLESContext();
    }

    TestGfxDevice& Device() { return m_Device->device; }

    static ChannelAssigns PositionOnly()
    {
        ChannelAssigns assigns;
        assigns.Bind(kShaderChannelVertex, kVertexCompVertex);
        return assigns;
    }

private:
    ScopedTestGfxDevice* m_Device = nullptr;
};
