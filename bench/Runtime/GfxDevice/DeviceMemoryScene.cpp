// DeviceMemoryBench's scene, one device a process (a process has one GL
// context):
//   DeviceMemoryScene gles1|gles2 FRAMES WIDTH HEIGHT
// draws FRAMES frames of a 2D game's kind on the engine's device of that API
// over an off-screen drawable of WIDTH x HEIGHT pixels: a backdrop mesh over
// the whole drawable, 200 sprite meshes each at its own world matrix, and
// 200 alpha-blended quads of the dynamic buffer, each frame presented through
// the device. It prints the process's peak resident size after a sixth of
// the frames and at the end ("peak_kib FRAME KIB"), and exits 1 when no
// context or device can be made.
#include "External/shaderlang/ShaderLang.h"
#include "Platform/gles/GLESContext.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/CurrentThread.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Sprite meshes use indices 0 to 199 in SpritePosition and the dynamic quads 200 to 399, so the
// two groups follow different paths.
const int kSpriteMeshes = 200;
const int kDynamicQuads = 200;
const float kSpriteSize = 64.0f;

// The dynamic chunk is filled through this struct, so its layout must match the interleaving of
// the two channels in chunkChannels: three floats of position, then four color bytes, 16 bytes in
// all.
struct SceneVertex
{
    float position[3];
    uint8_t color[4];
};

// VmHWM of /proc/self/status; -1 when unreadable.
long PeakResidentKiB()
{
    // VmHWM is the high-water mark of resident memory, so it doesn't fall when memory is freed,
    // and a later reading is at least as large as an earlier one.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        // The six compared characters are the label. strtol skips the blanks after it and stops at
        // the unit, so a line ending in "51200 kB" gives 51200.
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// Builds a one-color quad from the origin to (width, height). The corners go around the edge, so
// the indices 0,1,2 and 0,2,3 give two triangles sharing the diagonal. The caller owns the result
// and hands it back through DeleteVBO.
VBO* MakeQuadMesh(GfxDevice& device, float width, float height, const uint8_t color[4], const uint16_t* indices)
{
    SceneVertex vertices[4] = {{{0, 0, 0}, {}}, {{0, height, 0}, {}}, {{width, height, 0}, {}}, {{width, 0, 0}, {}}};
    for (SceneVertex& vertex : vertices)
        std::memcpy(vertex.color, color, 4);
    VertexBufferData data;
    // Zeroing leaves the other channel pointers null, so the mesh has position and color alone.
    // Each pointer set below addresses the first vertex, and vertexSize is the step to the next.
    std::memset(&data, 0, sizeof(data));
    data.channelData[kShaderChannelVertex] = &vertices[0].position;
    data.channelData[kShaderChannelColor] = &vertices[0].color;
    data.vertexSize = sizeof(SceneVertex);
    data.vertexCount = 4;
    VBO* vbo = device.CreateVBO();
    vbo->SetVertexData(data);
    vbo->SetIndexData({const_cast<uint16_t*>(indices), 2, 6});
    return vbo;
}

// Where sprite i is in frame f: a slow drift over the drawable.
void SpritePosition(int i, int frame, int width, int height, float* x, float* y)
{
    // Sine and cosine keep the sprite's center between 5% and 95% of the drawable. Sprite 0 at
    // frame 0 has phase 0: on 320 x 480 its corner is x = 160 - 32 = 128 and y = 456 - 32 = 424,
    // so its 64 pixels reach 488, a little over the edge.
    const float phase = float(i) * 0.37f + float(frame) * 0.02f;
    *x = (0.5f + 0.45f * std::sin(phase * 1.3f)) * float(width) - kSpriteSize * 0.5f;
    *y = (0.5f + 0.45f * std::cos(phase * 0.7f + float(i))) * float(height) - kSpriteSize * 0.5f;
}
} // namespace

int main(int argc, char** argv)
{
    // Bad arguments exit with 2, apart from the 1 used when no context or device can be made.
    if (argc != 5 || (std::strcmp(argv[1], "gles1") != 0 && std::strcmp(argv[1], "gles2") != 0))
    {
        std::fprintf(stderr, "usage: DeviceMemoryScene gles1|gles2 FRAMES WIDTH HEIGHT\n");
        return 2;
    }
    const bool gles1 = std::strcmp(argv[1], "gles1") == 0;
    const int frames = std::atoi(argv[2]);
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    // atoi gives 0 for text that isn't a number, so this test rejects that too.
    if (frames <= 0 || width <= 0 || height <= 0)
    {
        std::fprintf(stderr, "frames and size must be positive\n");
        return 2;
    }
    SetMainThreadID(GetCurrentThreadID());
    GetMemoryManager().InitializeThreadTempAllocator(kMainThreadTempAllocatorSize);

    GLESContextSettings settings = DefaultGLESContextSettings();
    settings.forceAPI1 = gles1;
    settings.width = width;
    settings.height = height;
    // The API returned must be the one asked for. A context of the other API counts as a failure,
    // so a run can't report the memory of the wrong device.
    if (CreateGLESContext(settings) != (gles1 ? kGLESAPI1 : kGLESAPI2))
    {
        std::fprintf(stderr, "no OpenGL ES %s context: %s\n", gles1 ? "1.1" : "2.0", GetGLESContextError());
        return 1;
    }
    InitShaderLang();
    GfxDevice* made = gles1 ? CreateGfxDeviceGLES() : CreateGfxDeviceGLES20();
    if (made == nullptr)
        return 1;
    GfxDevice& device = *made;
    SetGfxDevice(&device);

    static const uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
    const uint8_t backdropColor[4] = {40, 120, 90, 255};
    VBO* backdrop = MakeQuadMesh(device, float(width), float(height), backdropColor, kQuadIndices);
    std::vector<VBO*> sprites;
    for (int i = 0; i < kSpriteMeshes; ++i)
    {
        // The modulos keep each component within a byte: red 60 to 249, green 51 to 200, blue 0 to
        // 254. Sprite 199 gets (69, 151, 118).
        const uint8_t color[4] = {uint8_t(60 + i % 190), uint8_t(200 - i % 150), uint8_t(i * 7 % 255), 255};
        sprites.push_back(MakeQuadMesh(device, kSpriteSize, kSpriteSize, color, kQuadIndices));
    }
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    // The same two channels as the bindings above, as a bit mask for LockChunk.
    const uint32_t chunkChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);

    GfxBlendState opaqueDesc;
    const DeviceBlendState* opaque = device.CreateBlendState(opaqueDesc);
    GfxBlendState blendedDesc;
    blendedDesc.srcBlend = blendedDesc.srcBlendAlpha = kBlendSrcAlpha;
    blendedDesc.dstBlend = blendedDesc.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    const DeviceBlendState* blended = device.CreateBlendState(blendedDesc);
    // With depth testing and writes off, draw order alone decides what is on top: backdrop, then
    // sprites, then blended quads.
    GfxDepthState depthDesc;
    depthDesc.depthFunc = kFuncDisabled;
    depthDesc.depthWrite = 0;
    const DeviceDepthState* depth = device.CreateDepthState(depthDesc);
    GfxRasterState rasterDesc;
    const DeviceRasterState* raster = device.CreateRasterState(rasterDesc);

    Matrix4x4f projection;
    // One world unit is one pixel, with the origin at the lower left corner.
    projection.SetOrtho(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    // 600 frames give an early reading at frame 100. Below six frames the division gives 0, so
    // frame 1 is used instead.
    const int earlyFrame = frames / 6 > 0 ? frames / 6 : 1;
    for (int frame = 1; frame <= frames; ++frame)
    {
        device.BeginFrame(false);
        device.SetViewport(0, 0, width, height);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(identity);
        const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        device.Clear(kGfxClearColor | kGfxClearDepth, clear, 1.0f, 0);
        device.SetDepthState(depth);
        device.SetRasterState(raster);
        device.SetBlendState(opaque, 0.0f);
        device.SetWorldMatrix(identity);
        backdrop->DrawIndexed(channels, 0, 6, kVBOTopologyTriangles, 2, 0, 4, 0);
        for (int i = 0; i < kSpriteMeshes; ++i)
        {
            float x = 0, y = 0;
            SpritePosition(i, frame, width, height, &x, &y);
            Matrix4x4f world;
            world.SetTranslate(Vector3f(x, y, 0.0f));
            device.SetWorldMatrix(world);
            sprites[i]->DrawIndexed(channels, 0, 6, kVBOTopologyTriangles, 2, 0, 4, 0);
        }

        device.SetBlendState(blended, 0.0f);
        // The quads' vertices are already in drawable coordinates, so the last sprite's world
        // matrix must be replaced first.
        device.SetWorldMatrix(identity);
        DynamicVBO& chunk = device.GetDynamicVBO();
        void* vertexMemory = nullptr;
        // Asks for 800 vertices and no indices, hence the null index pointer. If the lock fails,
        // the frame goes on without the quads and is still presented.
        if (chunk.LockChunk(chunkChannels, kDynamicQuads * 4, 0, kChunkQuads, &vertexMemory, nullptr))
        {
            SceneVertex* vertex = static_cast<SceneVertex*>(vertexMemory);
            for (int i = 0; i < kDynamicQuads; ++i)
            {
                float x = 0, y = 0;
                SpritePosition(i + kSpriteMeshes, frame, width, height, &x, &y);
                const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
                for (const float* corner : corners)
                {
                    *vertex = {{x + corner[0] * kSpriteSize, y + corner[1] * kSpriteSize, 0.0f},
                               {255, uint8_t(i % 255), 64, 128}};
                    ++vertex;
                }
            }
            // The chunk is unlocked with the counts really written before it is drawn. 200 quads
            // make 400 triangles.
            chunk.UnlockChunk(kDynamicQuads * 4, 0);
            chunk.DrawChunk(channels, kDynamicQuads * 2);
        }
        device.EndFrame();
        device.PresentFrame();
        // Read after the present, so the memory this frame's present took is part of the early
        // figure.
        if (frame == earlyFrame)
            std::printf("peak_kib %d %ld\n", frame, PeakResidentKiB());
    }
    // Finishing comes before the last reading, so memory it needs counts in the final peak.
    device.FinishRendering();
    std::printf("peak_kib %d %ld\n", frames, PeakResidentKiB());

    // Teardown runs in reverse: meshes go while their device exists, the global device pointer is
    // cleared before the device is deleted, and the context goes last because deleting GL objects
    // needs it.
    for (VBO* sprite : sprites)
        device.DeleteVBO(sprite);
    device.DeleteVBO(backdrop);
    SetGfxDevice(nullptr);
    ORREX_DELETE(made, kMemRenderer);
    CleanupShaderLang();
    DestroyGLESContext();
    return 0;
}
