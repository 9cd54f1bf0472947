/*
 * Copies the current camera's frame into pooled textures and publishes them as global shader
 * properties. The functions are internal and are reached through the pointers that
 * InstallGrabPassTextures hands over. A grab without a valid name replaces the one shared texture;
 * a grab with a name copies the frame once and reuses that copy until Release or Forget. Both
 * kinds end in Publish. Release returns the textures to the pool, while Forget just drops the
 * references.
 */
#include "Runtime/Camera/GrabPassTextures.h"

#include "External/shaderlang/GrabPass.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Texture/RenderBufferManager.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
// Instance IDs, so that a texture destroyed meanwhile is only missed.
PPtr<RenderTexture> g_SharedGrab;
std::vector<std::pair<FastPropertyName, PPtr<RenderTexture>>> g_NamedGrabs;

// The reference is cleared even if the texture or the pool is gone, so a second call has nothing
// to release.
void GiveBack(PPtr<RenderTexture>& texture)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (RenderTexture* live = texture; live != nullptr && pool != nullptr)
        pool->ReleaseTempBuffer(live);
    texture = PPtr<RenderTexture>();
}

RenderTexture* TakeTexture(const Camera& camera)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return nullptr;
    int width, height;
    if (const RenderTexture* active = RenderTexture::GetActive())
    {
        width = active->GetWidth();
        height = active->GetHeight();
    }
    else
    {
        // Without an active render texture the camera's rectangle sets the size: 639.6 becomes
        // 640.
        const Rectf viewport = camera.GetPixelRect();
        width = int(viewport.width + 0.5f);
        height = int(viewport.height + 0.5f);
    }
    const bool hdr = camera.GetHDR() && camera.GetHDRUsable();
    return pool->GetTempBuffer(width, height, kDepthFormat24, hdr ? kRTFormatDefaultHDR : kRTFormatDefault, false,
                               false, kRTReadWriteDefault);
}

// The camera's rectangle of the frame: the whole target texture when it
// draws into one, else its pixel rect rounded to whole pixels.
void Fill(RenderTexture& texture, const Camera& camera)
{
    if (const RenderTexture* target = camera.GetTargetTexture())
    {
        texture.GrabPixels(0, 0, target->GetWidth(), target->GetHeight());
        return;
    }
    // The position uses floor because a cast alone rounds towards zero: -0.8 + 0.5 must give -1,
    // not 0.
    const Rectf rect = camera.GetPixelRect();
    texture.GrabPixels(int(std::floor(rect.x + 0.5f)), int(std::floor(rect.y + 0.5f)), int(rect.width + 0.5f),
                       int(rect.height + 0.5f));
}

// The texture as a global property whose coordinates come from the eye
// position through the camera's projection into 0..1.
void Publish(RenderTexture& texture, FastPropertyName name, const Camera& camera)
{
    texture.SetFilterMode(kTexFilterBilinear);
    ShaderLang::PropertySheet* global = ShaderLang::GetGlobalProperties();
    if (global == nullptr)
        return;
    ShaderLang::TexEnv* env = global->SetTextureWithPlacement(name, &texture, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    if (env == nullptr)
        return;
    // Both OpenGL ES devices keep OpenGL conventions, so y is not flipped.
    Matrix4x4f toTexture;
    // Scale and offset by a half take -1..1 to 0..1: -1 * 0.5 + 0.5 is 0 and 1 * 0.5 + 0.5 is 1.
    // The offsets sit in the fourth column, so they are scaled by w and still hold after the
    // perspective divide.
    toTexture.SetIdentity();
    toTexture.Get(0, 0) = 0.5f;
    toTexture.Get(1, 1) = 0.5f;
    toTexture.Get(2, 2) = 0.5f;
    toTexture.Get(0, 3) = 0.5f;
    toTexture.Get(1, 3) = 0.5f;
    toTexture.Get(2, 3) = 0.5f;
    Matrix4x4f matrix;
    MultiplyMatrices4x4(&toTexture, &camera.GetProjectionMatrix(), &matrix);
    env->SetMatrix(matrix);
    env->SetTexGen(kTexGenEyeLinear);
}

void Grab(FastPropertyName name)
{
    const RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (camera == nullptr)
        return;
    static const FastPropertyName kSharedName("_GrabTexture");
    RenderTexture* texture = nullptr;
    if (!name.IsValid())
    {
        // Given back before the next request, so the pool may hand the same texture out again; the
        // earlier grab's picture is not kept.
        GiveBack(g_SharedGrab);
        texture = TakeTexture(*camera);
        if (texture == nullptr)
            return;
        g_SharedGrab = texture;
        Fill(*texture, *camera);
        name = kSharedName;
    }
    else
    {
        std::pair<FastPropertyName, PPtr<RenderTexture>>* entry = nullptr;
        for (auto& named : g_NamedGrabs)
            if (named.first == name)
                entry = &named;
        // Null for a new name and also for an entry whose texture was destroyed; that entry is
        // then refilled instead of added twice.
        texture = entry != nullptr ? static_cast<RenderTexture*>(entry->second) : nullptr;
        if (texture == nullptr)
        {
            // A name whose earlier request failed tries again.
            texture = TakeTexture(*camera);
            if (texture == nullptr)
                return;
            if (entry != nullptr)
                entry->second = texture;
            else
                g_NamedGrabs.push_back({name, PPtr<RenderTexture>(texture)});
            Fill(*texture, *camera);
        }
    }
    // Runs for a reused copy too, as the matrix depends on the current camera.
    Publish(*texture, name, *camera);
}

void Release()
{
    GiveBack(g_SharedGrab);
    for (auto& named : g_NamedGrabs)
        GiveBack(named.second);
    g_NamedGrabs.clear();
}

void Forget()
{
    g_SharedGrab = PPtr<RenderTexture>();
    g_NamedGrabs.clear();
}
} // namespace

void InstallGrabPassTextures()
{
    ShaderLang::GrabPassServices services;
    services.renderTexturesEnabled = &RenderTexture::IsEnabled;
    services.grab = &Grab;
    services.release = &Release;
    services.forget = &Forget;
    ShaderLang::SetGrabPassServices(services);
}
