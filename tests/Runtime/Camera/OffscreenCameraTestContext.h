#pragma once
// Cameras drawing into render textures on the recording device: render
// textures on (any size), the temporary pool, a device that remembers the
// surfaces each target switch binds, and the built-in resources file with
// the engine's own shaders.

#include "CameraTestContext.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"

#include <algorithm>
#include <string>
#include <vector>

// Makes surfaces that are only records, so that render textures are
// created and bound as on a real device, and remembers the surfaces each
// target switch binds and every view matrix set.
class TargetRecordingDevice : public RecordingGfxDevice
{
public:
    // Tests pick the texture conventions.
    using GfxDevice::SetRendererInfo;
    ~TargetRecordingDevice() override
    {
        for (RenderSurfaceBase* surface : m_Surfaces)
            delete surface;
    }
    RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int width, int height, int format,
                                                uint32_t flags) override
    {
        RecordingGfxDevice::CreateRenderColorSurface(texture, width, height, format, flags);
        return NewSurface(texture, width, height, true, format, flags);
    }
    RenderSurfaceBase* CreateRenderDepthSurface(TextureID texture, int width, int height,
                                                DepthBufferFormat format) override
    {
        RecordingGfxDevice::CreateRenderDepthSurface(texture, width, height, format);
        return NewSurface(texture, width, height, false, int(format), 0);
    }
    void DestroyRenderSurface(RenderSurfaceBase*& surface) override
    {
        m_Surfaces.erase(std::remove(m_Surfaces.begin(), m_Surfaces.end(), surface), m_Surfaces.end());
        delete surface;
        RecordingGfxDevice::DestroyRenderSurface(surface);
    }
    bool SetRenderTargets(int count, RenderSurfaceBase** colorSurfaces, RenderSurfaceBase* depthSurface, int mipLevel,
                          int face) override
    {
        lastColor = count > 0 ? colorSurfaces[0] : nullptr;
        lastDepth = depthSurface;
        return RecordingGfxDevice::SetRenderTargets(count, colorSurfaces, depthSurface, mipLevel, face);
    }
    void SetViewMatrix(const Matrix4x4f& matrix) override
    {
        views.push_back(matrix);
        RecordingGfxDevice::SetViewMatrix(matrix);
    }
    RenderSurfaceBase* lastColor = nullptr;
    RenderSurfaceBase* lastDepth = nullptr;
    std::vector<Matrix4x4f> views;

private:
    RenderSurfaceBase* NewSurface(TextureID texture, int width, int height, bool color, int format, uint32_t flags)
    {
        RenderSurfaceBase* surface = new RenderSurfaceBase{texture, width, height, color, 0, format, flags};
        m_Surfaces.push_back(surface);
        return surface;
    }
    std::vector<RenderSurfaceBase*> m_Surfaces;
};

// The built data of the engine's own resources file, with the copy shader.
inline void LoadBuiltinResources()
{
    static PathNamePersistentManager* manager = nullptr;
    if (manager == nullptr && GetPersistentManager() == nullptr)
        manager = new PathNamePersistentManager(4);
    GetPersistentManager()->RemapPathName(kBuiltinResourcesPath, ORREX_BUILTIN_RESOURCES_PATH);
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
