/*
 * Forwards anisotropic filtering and the texture limit to Texture and points the device's
 * re-upload hook at Texture::ReuploadAll; the target is a global, so the address handed over stays
 * valid after the call.
 */
#include "Runtime/Graphics/TextureServices.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/QualityTargets.h"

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
    GetGfxDeviceResourceOwners().reuploadTextures = &Texture::ReuploadAll;
}
