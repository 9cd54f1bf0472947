#pragma once
// Shader and material assets as the engine makes them: every class
// registered once per executable, and after each test every shader,
// material, texture and mesh it made destroyed and the shader assets'
// shared state (the error shader, the runtime) freed while the test's
// device still exists.

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/TextAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"

#include <gtest/gtest.h>

namespace ShaderAssetTestContext
{
// Destroys every live object of the classes above, then Shader::Cleanup.
void DestroyShaderAssets();
// A material of the text; fails the test when it is not made.
Orrex::Material& NewMaterial(const std::string& shaderText);
// A mesh made from code with the four corners (bottom-left, bottom-right,
// top-left, top-right), uv0 from (0,0) to (1,1), and triangles (0, 1, 2),
// (2, 1, 3) (counter-clockwise), or reversed (clockwise) when backFacing.
Mesh& NewQuad(const Vector3f corners[4], bool backFacing = false);
} // namespace ShaderAssetTestContext

// Shaders on the recording device, with a script mapper installed so that
// shaders find each other by name.
class ShaderAssetTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A shader made from code with the text, registered under its declared
    // name unless registered is false.
    Shader& NewShader(const std::string& text, bool registered = true);
    RecordingGfxDevice& Device() { return m_Device; }
    ScriptMapper& Mapper() { return *m_Mapper; }

private:
    RecordingGfxDevice m_Device;
    ScriptMapper* m_Mapper = nullptr;
};
