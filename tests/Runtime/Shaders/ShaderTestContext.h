#pragma once
// Context of the shader-runtime tests: the test device (its built-in values
// are what built-in property IDs resolve to), the shader runtime set up, and
// real textures the sheets can be given (TestTexture).

#include "External/shaderlang/ShaderLang.h"
#include "Support/TestTexture.h"
#include "Support/TestGfxDevice.h"

#include <gtest/gtest.h>

class ShaderRuntimeTest : public testing::Test
{
protected:
    void SetUp() override { InitShaderLang(); }
    void TearDown() override { CleanupShaderLang(); }

    BuiltinShaderParamValues& Builtins() { return m_Device.device.GetBuiltinParamValues(); }

    ScopedTestGfxDevice m_Device;
};
