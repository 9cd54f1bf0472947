#pragma once
// Cameras drawing into render textures on the recording device: render
// textures on (any size), the temporary pool, a device that remembers the
// surfaces each target switch binds, and the built-in resources file with
// the engine's own shaders.

#include "CameraTestContext.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Texture/RenderBufferManager.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "tests/Runtime/GfxDevice/SurfaceRecordingGfxDevice.h"
#include "Support/TestPaths.h"

#include <algorithm>
#include <string>
#include <vector>

// Remembers the surfaces each target switch binds and every view matrix set.
class TargetRecordingDevice : public SurfaceRecordingGfxDevice
{
public:
    // Tests pick the texture conventions.
    using GfxDevice::SetRendererInfo;
    bool SetRenderTargets(int count, RenderSurfaceBase** colorSurfaces, RenderSurfaceBase* depthSurface, int mipLevel,
                          int face) override
    {
        lastColor = count > 0 ? colorSurfaces[0] : nullptr;
        lastDepth = depthSurface;
        return SurfaceRecordingGfxDevice::SetRenderTargets(count, colorSurfaces, depthSurface, mipLevel, face);
    }
    void SetViewMatrix(const Matrix4x4f& matrix) override
    {
        views.push_back(matrix);
        SurfaceRecordingGfxDevice::SetViewMatrix(matrix);
    }
    RenderSurfaceBase* lastColor = nullptr;
    RenderSurfaceBase* lastDepth = nullptr;
    std::vector<Matrix4x4f> views;
};

// The built data of the engine's own resources file, with the copy shader.
inline void LoadBuiltinResources()
{
    static PathNamePersistentManager* manager = nullptr;
    if (manager == nullptr && GetPersistentManager() == nullptr)
        manager = new PathNamePersistentManager(4);
    GetPersistentManager()->RemapPathName(kBuiltinResourcesPath, TestPath(ORREX_BUILTIN_RESOURCES_PATH));
    GetDefaultResourceStore().Build();
}

class OffscreenCameraTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        savedCaps = gGraphicsCaps;
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.hasRenderToCubemap = true;
        gGraphicsCaps.hasCubeMapTextures = true;
        gGraphicsCaps.npot = kNPOTFull;
        gGraphicsCaps.shaderCaps = 30;
        gGraphicsCaps.maxRenderTextureSize = 4096;
        for (bool& supported : gGraphicsCaps.supportsRenderTextureFormat)
            supported = true;
        SetGfxDevice(&device);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        CreateRenderBufferManager();
    }
    void TearDown() override
    {
        CameraTest::TearDown();
        DestroyRenderBufferManager();
        RenderTexture::SetEnabled(true);
        gGraphicsCaps = savedCaps;
        SetGfxDevice(nullptr);
    }
    RenderTexture& NewTexture(int width, int height, int depth)
    {
        RenderTexture* texture = GetRenderBufferManager().GetTempBuffer(width, height, DepthBufferFormat(depth),
                                                                        kRTFormatDefault, false, false, 1);
        EXPECT_NE(nullptr, texture);
        return *texture;
    }
    std::vector<std::string> Arguments(const char* call) const
    {
        std::vector<std::string> arguments;
        for (const RecordedGfxCall& recorded : device.GetCalls())
            if (recorded.name == call)
                arguments.push_back(recorded.arguments);
        return arguments;
    }

    TargetRecordingDevice device;
    GraphicsCaps savedCaps;
};
