#pragma once
// Mesh renderers as the engine brings them up, with their real message
// handlers: every class registered, a recording graphics device, a scene in
// its slot and build settings with dynamic batching on. Game objects carry a
// Transform, a MeshFilter and a MeshRenderer; meshes are made from code.

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/MeshRenderer/MeshRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Settings/BuildSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class Transform;

// A mesh description: a grid of vertexCount vertices on the x axis with the
// given channels, and one submesh per index list.
struct MeshSpec
{
    uint32_t vertexCount = 4;
    uint32_t channels = kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0;
    std::vector<std::vector<uint32_t>> subMeshes = {{0, 1, 2, 2, 1, 3}};
    bool strips = false;
};

class MeshRendererTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Vertices (i, i % 2, 0) and uv0 (i, 0) for the other channels' defaults.
    Mesh& NewMesh(const MeshSpec& spec = MeshSpec());
    // A game object at the origin with a filter and renderer drawing mesh.
    MeshRenderer& NewMeshRenderer(Mesh* mesh, const char* name = "object");
    Transform& TransformOf(MeshRenderer& renderer);
    // A pass binding each channel of the mask to its natural input.
    static ChannelAssigns PassFor(uint32_t channels);

    RecordingGfxDevice& Device() { return m_Device; }
    BuildSettings& Settings() { return *m_BuildSettings; }
    // The names of the recorded draws and batch brackets, one per line.
    std::string DrawCalls() const;

private:
    RecordingGfxDevice m_Device;
    BuildSettings* m_BuildSettings = nullptr;
    Object* m_Scene = nullptr;
};
