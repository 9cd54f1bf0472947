/*
 * Catches the strip that a line or trail renderer writes, in ordinary memory, so that a test can
 * read vertices and call order back. The device hands out one capturing buffer, and the fixture
 * installs that device and a current camera as globals, which is how a renderer under test reaches
 * them. Calls are logged as text in the order they arrive, and the log grows until a test clears
 * it.
 */
#pragma once
// Line and trail renderers on game objects in a level with a scene, drawn
// for a current camera over the recording device, whose dynamic buffer keeps
// the vertices of the last chunk.

#include "RendererTestContext.h"

#include "Runtime/LineRenderers/CameraFacingStrip.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Transform/Transform.h"

#include <string>
#include <vector>

class StripCapturingVBO : public DynamicVBO
{
public:
    bool LockChunk(uint32_t channels, uint32_t maxVertices, uint32_t maxIndices, ChunkTopology topology, void** outVB,
                   void**) override
    {
        calls.push_back("Lock " + std::to_string(channels) + " " + std::to_string(maxVertices) + " " +
                        std::to_string(maxIndices) + " " + std::to_string(int(topology)));
        // The request is logged before it is refused, so a test still sees the sizes asked for.
        // The out pointers stay unwritten.
        if (refuse)
            return false;
        // Room for the requested maximum, with every vertex reset, so nothing of the previous
        // chunk remains. The pointer given out holds until the next lock.
        vertices.assign(maxVertices, StripVertex());
        *outVB = vertices.data();
        return true;
    }
    void UnlockChunk(uint32_t actualVertices, uint32_t actualIndices) override
    {
        calls.push_back("Unlock " + std::to_string(actualVertices) + " " + std::to_string(actualIndices));
    }
    void DrawChunk(const ChannelAssigns&, uint32_t triangleCount) override
    {
        calls.push_back("Draw " + std::to_string(triangleCount));
    }
    std::vector<std::string> calls;
    std::vector<StripVertex> vertices;
    bool refuse = false;
};

class StripCapturingDevice : public RecordingGfxDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return vbo; }
    StripCapturingVBO vbo;
};

class LineRendererTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        SetGfxDevice(&m_Device);
        // At (0, 0, -10) looking along +z.
        Camera& camera = NewCamera("camera");
        TransformOf(*camera.GetGameObjectPtr()).SetPosition(Vector3f(0, 0, -10));
        GetRenderManager().SetCurrentCamera(&camera);
    }
    void TearDown() override
    {
        // The camera must stop being current before the base teardown, and the device goes last,
        // after that teardown has run.
        GetRenderManager().SetCurrentCamera(nullptr);
        RendererTest::TearDown();
        SetGfxDevice(nullptr);
    }
    StripCapturingDevice& Device() { return m_Device; }
    ChannelAssigns m_Channels;

private:
    StripCapturingDevice m_Device;
};
