#pragma once
// Test context of the OpenGL ES 2.0 half: a real ES 2.0 context on Mesa with
// probed capabilities, the test device installed, minimal GLSL programs
// written here (the engine's own programs are not needed to draw), and pixel
// read-back.

#include "Platform/gles/GLESContext.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GraphicsCapsGLES20.h"
#include "Runtime/GfxDevice/opengles20/VertexArraysGLES20.h"
#include "Support/PixelReadback.h"
#include "Support/TestGfxDevice.h"
#include "Support/TestMeshes.h"
#include "opengles20/Support/TestShaderProgram.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

// Attributes at the engine's fixed locations.
enum TestProgramKind
{
    kFlatColorProgram,   // u_color
    kVertexColorProgram, // colour attribute 1
    kTexCoordProgram,    // texture coordinates 0 (attribute 3) as the colour
};

class GLES20Test : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(kGLESAPI2, CreateGLESContext(DefaultGLESContextSettings())) << GetGLESContextError();
        testing::internal::CaptureStdout();
        ProbeCapsGLES20();
        testing::internal::GetCapturedStdout();
        m_Device = new ScopedTestGfxDevice(TestGfxDevice::kVBOsGLES20);
        // A fresh context has every array off; the device's state reset
        // brings the process-wide mask in line, as after a context loss.
        AttributeArraysGLES20().Reset();
        glViewport(0, 0, 480, 320);
        ClearToTestColor();
    }
    void TearDown() override
    {
        delete m_Device;
        for (GLuint program : m_Programs)
            if (program != 0)
                glDeleteProgram(program);
        DestroyGLESContext();
    }

    TestGfxDevice& Device() { return m_Device->device; }

    void UseProgram(TestProgramKind kind, float r = 0.0f, float g = 1.0f, float b = 0.0f)
    {
        GLuint& program = m_Programs[kind];
        if (program == 0)
            program = BuildProgram(kind);
        glUseProgram(program);
        if (kind == kFlatColorProgram)
            glUniform4f(glGetUniformLocation(program, "u_color"), r, g, b, 1.0f);
    }

    void Clear() { ClearToTestColor(); }

    static ChannelAssigns PositionOnly()
    {
        ChannelAssigns assigns;
        assigns.Bind(kShaderChannelVertex, kVertexCompVertex);
        return assigns;
    }

private:
    static GLuint BuildProgram(TestProgramKind kind)
    {
        const char* vertex =
            "attribute vec4 a_position; attribute vec4 a_color; attribute vec4 a_texcoord0;\n"
            "varying vec4 v_color;\n"
            "void main() {\n"
            "  v_color = KIND == 1 ? a_color : a_texcoord0;\n"
            "  gl_Position = a_position;\n"
            "}\n";
        const char* fragment =
            "precision mediump float; uniform vec4 u_color; varying vec4 v_color;\n"
            "void main() { gl_FragColor = KIND == 0 ? u_color : vec4(v_color.rgb, 1.0); }\n";
        std::string define = "#define KIND " + std::to_string((int)kind) + "\n";
        std::string vs = define + vertex;
        std::string fs = define + fragment;
        return LinkTestProgram(vs.c_str(), fs.c_str(), {{0, "a_position"}, {1, "a_color"}, {3, "a_texcoord0"}});
    }

    ScopedTestGfxDevice* m_Device = nullptr;
    GLuint m_Programs[3] = {0, 0, 0};
};
