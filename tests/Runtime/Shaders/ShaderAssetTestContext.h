#pragma once
// Shader and material assets as the engine makes them: every class
// registered once per executable, and after each test every shader,
// material, texture and mesh it made destroyed and the shader assets'
// shared state (the error shader, the runtime) freed while the test's
// device still exists.

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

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
