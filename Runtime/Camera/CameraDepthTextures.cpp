// The depth textures a camera renders before its own image when scripts ask
// for them: the scene's depth, and depth with view-space normals, each drawn
// through a built-in replacement shader into a pool texture and published
// as a global shader texture until the camera's render ends.

#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/CullingDepth.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Texture/RenderBufferManager.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/TextAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// A supported built-in shader from the script mapper, else null.
Shader* FindSupportedShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Object* found = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    if (found == nullptr || !found->IsDerivedFrom(ClassID::Shader))
        return nullptr;
    Shader* shader = static_cast<Shader*>(found);
    return shader->IsSupported() ? shader : nullptr;
}

bool SoftParticlesOn()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && !quality->GetLevels().empty() && quality->GetCurrent().softParticles;
}

void GiveBack(RenderTexture*& texture)
{
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr(); pool != nullptr && texture != nullptr)
        pool->ReleaseTempBuffer(texture);
    texture = nullptr;
}
} // namespace

void Camera::RenderDepthTextures()
{
    // The static keeps the keyword number from the first call, so later renders skip the lookup by
    // name.
    static const int kSoftParticles = GetShaderKeyword("SOFTPARTICLES_ON");
    // Shader keywords are global state. Switching this one off ahead of every early return keeps a
    // camera that makes no depth texture from inheriting the setting of the camera before it.
    DisableShaderKeyword(kSoftParticles);
    if (m_DepthTextureMode == 0 || !RenderTexture::IsEnabled() || gGraphicsCaps.shaderCaps < 20 ||
        !gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth])
        return;
    // The keyword follows bit 1 alone: a mode of 2 draws depth with normals but leaves soft
    // particles off.
    if (SoftParticlesOn() && (m_DepthTextureMode & 1) != 0)
        EnableShaderKeyword(kSoftParticles);
    if (!IsValidToRender())
        return;
    // The mode is a set of bits, so 3 draws both textures, in two separate passes over the same
    // visible nodes.
    if ((m_DepthTextureMode & 1) != 0)
        RenderDepthTexture(m_DepthTexture, kRTFormatDepth, FindSupportedShader("Hidden/Camera-DepthTexture"),
                           ColorRGBAf(1, 1, 1, 1), "_CameraDepthTexture");
    if ((m_DepthTextureMode & 2) != 0)
        RenderDepthTexture(m_DepthNormalsTexture, kRTFormatARGB32,
                           FindSupportedShader("Hidden/Camera-DepthNormalTexture"), ColorRGBAf(0.5f, 0.5f, 1, 1),
                           "_CameraDepthNormalsTexture");
    RenderTexture::SetActive(nullptr);
}

void Camera::RenderDepthTexture(RenderTexture*& slot, int format, Shader* shader, const ColorRGBAf& clearColor,
                                const char* propertyName)
{
    if (shader == nullptr)
        return;
    // A texture still held from an earlier render goes back to the pool first; overwriting the
    // slot would lose the last pointer to it here.
    GiveBack(slot);
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return;
    const Rectf rect = GetPixelRect();
    // Adding 0.5 before the cast rounds to the nearest pixel: a width of 639.6 gives 640, where
    // the bare cast would give 639.
    slot = pool->GetTempBuffer(int(rect.width + 0.5f), int(rect.height + 0.5f), kDepthFormat24, format, false, false,
                               kRTReadWriteDefault);
    if (slot == nullptr)
        return;
    RenderTexture::SetActive(slot);
    GfxDevice& device = GetGfxDevice();
    device.Clear(kGfxClearAll, &clearColor[0], 1.0f, 0);
    // Flags of 0 leave out kRenderFlagSetRenderTarget, so this loads the camera's matrices and
    // shader constants while the slot stays the active target.
    SetupRender(0);
    SetCullingAndRenderingDepth(true);
    RenderWithReplacementShader(m_VisibleNodes, shader, "RenderType");
    SetCullingAndRenderingDepth(false);
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    slot->SetGlobalProperty(propertyName);
}

void Camera::ReleaseDepthTextures()
{
    // Render calls this last, after the image effects and the GUI layer, so both can still sample
    // the textures. GiveBack nulls the slots, which makes a second call harmless.
    GiveBack(m_DepthTexture);
    GiveBack(m_DepthNormalsTexture);
}
