#include "Runtime/Texture/TextureServices.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Texture/RenderBufferManager.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Texture/Texture.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Settings/QualityTargets.h"

namespace
{
class TextureQualityTargets : public RecordingQualityTargets
{
public:
    void SetAnisotropicFiltering(int mode) override { Texture::SetAnisotropicFiltering(mode); }
    void SetMasterTextureLimit(int limit, bool reload) override { Texture::SetMasterTextureLimit(limit, reload); }
};

TextureQualityTargets g_TextureQualityTargets;
} // namespace

void InstallTextureServices()
{
    SetQualityTargets(&g_TextureQualityTargets);
    GfxDeviceResourceOwners& owners = GetGfxDeviceResourceOwners();
    owners.reuploadTextures = &Texture::ReuploadAll;
    owners.releaseRenderTextures = &RenderTexture::ReleaseAll;
}

void InstallRenderTextureSteps(EngineServices& services, FrameSubsystems& frame)
{
    services.createRenderBufferManager = &CreateRenderBufferManager;
    services.destroyRenderBufferManager = &DestroyRenderBufferManager;
    services.releaseTemporaryRenderTextures = &CleanupTemporaryRenderTextures;
    services.releaseRenderTextureSurfaces = &RenderTexture::ReleaseAll;
    frame.cleanUpRenderBuffers = &GarbageCollectTemporaryRenderTextures;
}
