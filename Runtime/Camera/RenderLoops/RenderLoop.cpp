/*
 * Drives one camera frame in a fixed order: camera snapshot, sorting keys, opaque objects, skybox,
 * opaque image effects, transparent objects. DoRenderLoop is the entry; it calls PrepareFrame
 * first, because the keys it computes per material slot need the fresh matrix and position. The
 * RenderLoop struct is the shared state: the lighting loops receive it by reference along with one
 * of its two lists. The image-effect helpers decide whether the camera draws into a texture of the
 * effect chain or has its pixels grabbed afterwards. Temporaries collected on the struct go back
 * to their pool in ReleaseTemporaries, which the frame function itself does not call.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "External/shaderlang/GrabPass.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/LightingLoops.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Texture/RenderBufferManager.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cmath>

namespace
{
// One flag for the whole process, not per RenderLoop and not a counter: the last value set wins,
// so nested set and clear pairs would end the outer one early.
bool gRenderingInVertexLitLoop = false;

// Gives 0 when there are no quality settings or no levels, so callers comparing with > 1 treat
// both as no multisampling. The level list is tested before GetCurrent is called.
int CurrentAntiAliasing()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr && !settings->GetLevels().empty() ? settings->GetCurrent().antiAliasing : 0;
}
} // namespace

bool IsRenderingInVertexLitLoop()
{
    return gRenderingInVertexLitLoop;
}

void SetRenderingInVertexLitLoop(bool value)
{
    gRenderingInVertexLitLoop = value;
}

RenderLoop* RenderLoop::Create(Camera& camera)
{
    RenderLoop* loop = new RenderLoop();
    loop->camera = &camera;
    // Points into this same object, so a RenderLoop must not be copied or moved by value: the copy
    // would still refer to the first object's record.
    loop->shadowCullData = &loop->shadowCullRecord;
    loop->worldToCameraMatrix = Matrix4x4f::identity;
    loop->cameraPosition = Vector3f::zero;
    loop->sortOrthographic = false;
    loop->queueStart = 0;
    loop->queueEnd = kTransparentQueueFirst;
    loop->opaqueObjects.set_memory_label(kMemRenderer);
    loop->transparentObjects.set_memory_label(kMemRenderer);
    loop->forwardLoop = new ForwardLightingLoop();
    loop->vertexLoop = new VertexLightingLoop();
    loop->tempTextureCount = 0;
    return loop;
}

// Null is accepted. The camera is borrowed and stays alive; the two lighting loops are owned and
// go first, while their pointers can still be read. Pool textures are not returned here, so
// ReleaseTemporaries has to run before.
void RenderLoop::Destroy(RenderLoop* loop)
{
    if (loop == nullptr)
        return;
    delete loop->forwardLoop;
    delete loop->vertexLoop;
    delete loop;
}

void RenderLoop::PrepareFrame()
{
    worldToCameraMatrix = camera->GetWorldToCameraMatrix();
    cameraPosition = camera->GetPosition();
    const int sortMode = camera->GetTransparencySortMode();
    // Mode 1 forces perspective sorting and mode 2 orthographic; any other value follows the
    // camera's own projection.
    sortOrthographic = sortMode == 1 ? false : sortMode == 2 ? true : camera->GetOrthographic();
    // Needs cameraPosition, so the position must already have been read from the camera.
    SetupShadowCullData(*camera, cameraPosition, shadowCullRecord);
    opaqueObjects.clear();
    transparentObjects.clear();
}

// The tests are ordered by priority: the pre-pass path says yes even without filters, and active
// multisampling says no even with them. With 4x antialiasing on the forward path, a camera that
// has after-opaque filters therefore still gets false.
bool UsesOpaqueImageEffects(const Camera& camera)
{
    if (camera.GetActualRenderingPath() == kRenderPathPrePass)
        return true;
    if (gGraphicsCaps.hasMultiSample && CurrentAntiAliasing() > 1)
        return false;
    const ImageFilters* filters = camera.GetImageFilters();
    return filters != nullptr && !filters->GetAfterOpaque().empty();
}

bool RendersDirectlyToScreen(const Camera& camera, bool opaqueEffects)
{
    if (opaqueEffects || camera.GetTargetTexture() != nullptr)
        return false;
    if (gGraphicsCaps.hasMultiSample && CurrentAntiAliasing() > 1)
        return true;
    // Reached without multisampling: a camera clearing to skybox or solid colour starts from a
    // fresh image and can use a texture, while other clear flags keep what is already on the
    // screen, so it has to draw there.
    return camera.GetClearFlags() != kCameraClearSkybox && camera.GetClearFlags() != kCameraClearSolidColor;
}

void RenderLoop::RunImageEffects(RenderTexture* target, bool opaqueStage)
{
    const bool opaqueEffects = UsesOpaqueImageEffects(*camera);
    // RendersDirectlyToScreen gives false whenever opaqueEffects is set, so a grab happens only
    // for cameras without opaque effects.
    const bool direct = imageFilters.HasEffects() && RendersDirectlyToScreen(*camera, opaqueEffects);
    if (direct)
    {
        RenderTexture* fill =
            opaqueStage ? imageFilters.GetFirstTarget() : imageFilters.GetSourceTarget(opaqueEffects, true);
        // The grab has to come before DoRender, which reads the chain's input; a null target
        // simply skips it.
        if (fill != nullptr)
        {
            const IntViewport rect = RectfToViewport(camera->GetPixelRect());
            fill->GrabPixels(rect.x, rect.y, rect.width, rect.height);
            Texture::FixTexelHeightSign(*fill, true);
        }
    }
    const bool hdr = camera->GetHDR() && camera->GetHDRUsable();
    imageFilters.SetScreenRect(camera->GetPixelRect());
    imageFilters.DoRender(target, opaqueEffects, opaqueStage, direct, hdr);
    // Without a chain there is no texture to draw on into; the camera keeps
    // its target.
    if (opaqueStage && !direct)
        if (RenderTexture* source = imageFilters.GetSourceTarget(opaqueEffects, false))
            camera->SetCurrentTargetTexture(source);
}

// Only the first tempTextureCount slots are valid. The count returns to 0 even when the pool is
// already gone, so a second call releases no buffer twice.
void RenderLoop::ReleaseTemporaries()
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    for (int i = 0; i < tempTextureCount; ++i)
        if (pool != nullptr)
            pool->ReleaseTempBuffer(tempTextures[i]);
    tempTextureCount = 0;
    ShaderLang::ReleaseGrabTextures();
}

void SetLODFade(GfxDevice& device, float fade, float invScale)
{
    static const int kLODFadeKeyword = GetShaderKeyword("ENABLE_LOD_FADE");
    device.GetBuiltinParamValues().SetVectorParam(kShaderVecScale, Vector4f(0.0f, 0.0f, fade, invScale));
    // An exact float comparison, so callers must pass the literal 0.999f to turn the keyword off;
    // 1.0f or 0.998f both turn it on.
    if (fade != 0.999f)
        EnableShaderKeyword(kLODFadeKeyword);
    else
        DisableShaderKeyword(kLODFadeKeyword);
}

void DoRenderLoop(RenderLoop& loop, int renderingPath, const VisibleNodes& nodes)
{
    loop.PrepareFrame();
    RenderSettings* settings = GetRenderSettingsPtr();
    SceneLightList* lights = settings != nullptr ? &settings->GetLightList() : nullptr;
    // Opens the active light list before any drawing; the call at the end of this function closes
    // it under the same null test, so an early return in between would leave it open.
    if (lights != nullptr)
        lights->BeginActiveLights(*loop.shadowCullData, renderingPath == kRenderPathPrePass);

    // Camera-space z needs just the third matrix row: its dot product with the centre, plus the
    // translation in w.
    const Vector4f zRow = loop.worldToCameraMatrix.GetRow(2);
    for (const VisibleNode& node : nodes)
    {
        const Vector3f& c = node.worldAABB.m_Center;
        const float z = zRow.x * c.x + zRow.y * c.y + zRow.z * c.z + zRow.w;
        // Both keys shrink with distance. With an unrotated camera at the origin and a centre at
        // (3, 0, -4), z is -4 and the orthographic key is -4, while the perspective key is -(9 +
        // 16) = -25. Squared distance avoids a root but puts the fudge on another scale.
        const float key = loop.sortOrthographic ? z : -SqrMagnitude(c - loop.cameraPosition);
        BaseRenderer& renderer = *node.renderer;
        const float fudge = renderer.GetSortingFudge();
        const int materialCount = renderer.GetMaterialCount();
        const int staticBatchIndex = renderer.GetStaticBatchIndex();
        for (int i = 0; i < materialCount; ++i)
        {
            Orrex::Material* material = renderer.GetMaterial(i);
            // An empty slot is still drawn, with the shared plain material, so material is
            // non-null from here on.
            if (material == nullptr)
                material = Orrex::Material::GetSharedPlainMaterial();
            RenderObjectData data;
            data.material = material;
            data.shader = material->GetShader();
            data.queue = static_cast<int16_t>(material->GetRenderQueue());
            data.subsetIndex = static_cast<uint16_t>(renderer.GetSubsetIndex(i));
            data.materialIndex = static_cast<uint16_t>(i);
            data.lightmapIndex = static_cast<uint16_t>(renderer.GetLightmapIndexByte());
            data.staticBatchIndex = staticBatchIndex;
            // A positive fudge acts like extra distance: key -25 with fudge 2 gives -27.
            data.sortDistance = key - fudge;
            data.depth = -z;
            // Points into the caller's node list, which must not change or reallocate until both
            // lists have been drawn.
            data.visibleNode = &node;
            (data.queue <= kOpaqueQueueLast ? loop.opaqueObjects : loop.transparentObjects).push_back(data);
        }
    }

    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    loop.queueStart = 0;
    loop.queueEnd = kTransparentQueueFirst;
    if (renderingPath == kRenderPathPrePass)
        // The origin is the log line's own name, not this source file.
        LogMessageString("Pre-pass rendering loop should never happen on this platform!", 0,
                         "Runtime/Camera/RenderLoops/RenderLoopPrivate", 384, kErrorMode);
    else if (renderingPath == kRenderPathForward)
        loop.forwardLoop->Run(loop, loop.opaqueObjects, true, linear);
    else
        loop.vertexLoop->Run(loop, loop.opaqueObjects, true, linear);

    GfxDevice& device = GetGfxDevice();
    device.SetSRGBWrite(linear);
    if (loop.camera->GetClearFlags() == kCameraClearSkybox)
        RenderSkybox(GetCameraSkyboxMaterial(*loop.camera), *loop.camera);
    device.SetSRGBWrite(false);

    // Has to sit between the two lists, as it may switch the camera's target to the texture the
    // transparent objects are then drawn into.
    loop.RunImageEffects(loop.camera->GetTargetTexture(), true);

    loop.queueStart = kTransparentQueueFirst;
    loop.queueEnd = kRenderQueueEnd;
    if (renderingPath == kRenderPathVertexLit)
        loop.vertexLoop->Run(loop, loop.transparentObjects, false, linear);
    else
        loop.forwardLoop->Run(loop, loop.transparentObjects, false, linear);

    if (lights != nullptr)
        lights->EndActiveLights();
}
