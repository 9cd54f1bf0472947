// What happens between the render manager's call for one camera and the end
// of its frame: the cull, the set-up of target, viewport and matrices, the
// clear, the drawing and the callbacks around it; and a camera rendered on
// request from a script, with the device state saved around it.

#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/IntermediateRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/CameraRenderLayers.h"
#include "Runtime/Camera/CullingDepth.h"
#include "Runtime/Camera/Flare/FlareManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
const char* const kCameraSourceFile = "Runtime/Camera/Camera";

int GetCurrentAntiAliasing()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
}

bool IsHDRFormatSupported()
{
    const int format = GetGfxDevice().GetDefaultHDRRTFormat();
    // The range check comes first because the device's answer is used as an index into the
    // capability table.
    return format >= 0 && format < kGraphicsCapsRenderTextureFormatCount && gGraphicsCaps.supportsRenderTextureFormat[format];
}

bool HasEnabledFlareLayer(const Camera& camera)
{
    const Orrex::GameObject* gameObject = camera.GetGameObjectPtr();
    const Behaviour* layer =
        gameObject != nullptr ? static_cast<const Behaviour*>(gameObject->QueryComponent(ClassID::FlareLayer)) : nullptr;
    return layer != nullptr && layer->GetEnabled();
}

void RenderGUILayerOf(const Camera& camera)
{
    const CameraRenderLayerEntries& entries = GetCameraRenderLayerEntries();
    Orrex::GameObject* gameObject = camera.GetGameObjectPtr();
    if (entries.renderGUILayer == nullptr || gameObject == nullptr)
        return;
    Behaviour* layer = static_cast<Behaviour*>(gameObject->QueryComponent(ClassID::GUILayer));
    if (layer != nullptr && layer->GetEnabled())
        entries.renderGUILayer(*layer);
}
} // namespace

CameraRenderLayerEntries& GetCameraRenderLayerEntries()
{
    static CameraRenderLayerEntries entries = {};
    return entries;
}

// Picks which buffers a camera clears; 0 means that the clear is skipped altogether.
uint32_t GetCameraClearMask(int clearFlags, bool hasSkybox)
{
    switch (clearFlags)
    {
    case kCameraClearSkybox:
        // With a skybox the colour is left for the sky to fill. Without a skybox material the
        // camera falls back to a full clear, so that its background colour shows instead of old
        // pixels.
        return hasSkybox ? kGfxClearDepth | kGfxClearStencil : kGfxClearAll;
    case kCameraClearDepthOnly:
        return kGfxClearDepth | kGfxClearStencil;
    case kCameraClearNothing:
        return 0;
    default:
        return kGfxClearAll;
    }
}

void ClearCameraTarget(int clearFlags, const Rectf& rect, const ColorRGBAf* color, bool hasSkybox, float depth,
                       int stencil)
{
    const uint32_t mask = GetCameraClearMask(clearFlags, hasSkybox);
    if (mask == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    IntViewport area = RectfToViewport(rect);
    FlipScreenRectIfNeeded(device, area);
    // The scissor confines the clear to this camera's rectangle, which keeps what other cameras
    // drew elsewhere in the same target. It is taken off again below so that it can't cut later
    // drawing.
    device.SetScissorRect(area.x, area.y, area.width, area.height);
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const uint64_t start = GetGfxTicks();
    device.Clear(mask, color != nullptr ? &(*color)[0] : black, depth, stencil);
    device.GetFrameStats().clearTicks += GetGfxTicks() - start;
    device.DisableScissor();
}

void Camera::Cull()
{
    CullImpl(false);
}

void Camera::CullForced()
{
    CullImpl(true);
}

void Camera::CullImpl(bool forced)
{
    // A cull of this camera from inside its own cull is refused by the
    // culler; the first cull's nodes stand.
    if (!m_Culler.IsCulling())
        m_VisibleNodes.clear();
    // The node list has been emptied by now, so a camera that can't render doesn't keep the nodes
    // of an earlier frame.
    if (!IsValidToRender())
        return;
    SetCullingAndRenderingDepth(true);
    // The message goes out before the parameters are computed, so a script that moves the camera
    // or changes its mask in the callback affects this very cull.
    SendMessage(kOnPreCull, MessagePayload::None());
    CullingParameters parameters;
    CalculateCullingParameters(parameters, m_UseOcclusionCulling);
    if (m_CullingMask.m_Bits != 0)
        if (void (*cullTerrains)(uint32_t) = GetFrameSubsystems().cullTerrains)
            cullTerrains(m_CullingMask.m_Bits);
    // A forced cull also covers a disabled camera or an inactive object, which RenderOnRequest
    // relies on. Otherwise such a camera ends up with an empty list.
    if ((IsGameObjectActive() && GetEnabled()) || forced)
        m_Culler.Cull(parameters, &m_IntermediateRenderers, m_VisibleNodes);
    SetCullingAndRenderingDepth(false);
}

// Gathers what the culler needs: the frustum planes, the camera's basic values and a far distance
// for each of the 32 layers.
void Camera::CalculateCullingParameters(CullingParameters& parameters, bool useOcclusion) const
{
    parameters.worldToClipMatrix = GetWorldToClipMatrix();
    parameters.layerCullPosition = GetPosition();
    FrustumPlanesFromMatrix(parameters.worldToClipMatrix, parameters.cullingPlanes);
    float baseDistance;
    // An explicit view matrix need not match the transform, so the planes taken from the matrix
    // stay as they are. Taking the far clip off the far plane's distance leaves the base to which
    // layer distances are added.
    if (!m_ImplicitWorldToCamera)
        baseDistance = parameters.cullingPlanes[kPlaneFrustumFar].distance - m_FarClip;
    else
    {
        // Exact near and far planes from the camera's own axes.
        const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
        // Camera space looks down negative z, so the forward direction is the negated z axis.
        const Vector3f forward = -cameraToWorld.GetAxisZ();
        const Vector3f position = cameraToWorld.GetPosition();
        Plane& nearPlane = parameters.cullingPlanes[kPlaneFrustumNear];
        nearPlane.SetNormalAndPosition(forward, position);
        // The plane first passes through the camera and is then shifted along its normal. At the
        // origin with near 0.3 and far 1000, the near plane's distance becomes -0.3 and the far
        // plane's 1000.
        nearPlane.distance -= m_NearClip;
        Plane& farPlane = parameters.cullingPlanes[kPlaneFrustumFar];
        farPlane.SetNormalAndPosition(-forward, position);
        // Taken before the far clip is added, so that a layer's own distance can take the far
        // clip's place below.
        baseDistance = farPlane.distance;
        farPlane.distance += m_FarClip;
    }
    parameters.position = GetPosition();
    parameters.fieldOfView = m_FieldOfView;
    parameters.orthographicSize = m_OrthographicSize;
    parameters.cameraPixelHeight = static_cast<int32_t>(GetPixelRect().height);
    parameters.cullingPlaneCount = kPlaneFrustumNum;
    parameters.cullingMask = m_CullingMask.m_Bits;
    parameters.isOrthographic = m_Orthographic;
    parameters.useOcclusionCulling = useOcclusion;
    parameters.lodMasks = nullptr;
    parameters.occlusionBuffer = nullptr;
    if (m_LayerCullSpherical)
    {
        // Spherical distances are passed on as they are: a 0 stays 0 and is not replaced by the
        // far clip here.
        for (int i = 0; i < 32; ++i)
            parameters.layerFarCullDistances[i] = m_LayerCullDistances[i];
        parameters.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        // A layer set to 0 uses the far clip. With a base of 0 and a far clip of 1000, a layer
        // distance of 50 gives 50 and a layer distance of 0 gives 1000.
        for (int i = 0; i < 32; ++i)
            parameters.layerFarCullDistances[i] =
                baseDistance + (m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip);
        parameters.layerCullMode = kLayerCullPlanar;
    }
}

// Draws one camera from the nodes that the last cull left in m_VisibleNodes, so a cull has to come
// first. A shader passed in wins over the camera's own replacement shader. It also turns off the
// image filters, the pre-render and post-render messages and the GUI layer, which the camera's own
// replacement shader leaves on.
void Camera::Render(uint32_t flags, Shader* replacement, const std::string& tag)
{
    if (!IsValidToRender())
        return;
    const bool explicitShader = replacement != nullptr;
    Shader* shader = explicitShader ? replacement : static_cast<Shader*>(m_ReplacementShader);
    const std::string& shaderTag = explicitShader ? tag : m_ReplacementTag;

    SetCullingAndRenderingDepth(true);
    const Vector3f position = GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    // A move of 0.5 units with an inverse frame time of 50 gives a speed of 25 units per second.
    // Without a time manager the velocity is zero.
    m_Velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    m_LastPosition = position;
    GetRenderManager().SetCurrentCamera(this);

    // The depth textures activate targets of their own and run SetupRender themselves, so they
    // come before the set-up for the main image.
    RenderDepthTextures();
    SetupRender(flags | (explicitShader ? 0u : static_cast<uint32_t>(kRenderFlagPrepareImageFilters)));
    DoRender(explicitShader, shader, shaderTag);

    if ((flags & kRenderFlagStandalone) != 0 || GetEnabled())
    {
        // Flares and the render-object callbacks are skipped for either kind of replacement
        // shader, while the image effects below are skipped just for one passed in.
        if (shader == nullptr)
        {
            if (HasEnabledFlareLayer(*this))
                GetFlareManager().RenderFlares();
            GetRenderManager().InvokeOnRenderObjectCallbacks();
        }
        if (!explicitShader)
            GetRenderLoop().RunImageEffects(GetTargetTexture(), false);
    }
    // The effects have run, so the target goes from the filter chain's first texture back to the
    // camera's own, and GetRenderRectangle answers the pixel rectangle again for the GUI layer.
    m_CurrentTarget = GetTargetTexture();
    if (!explicitShader && ((flags & kRenderFlagStandalone) != 0 || GetEnabled()))
        RenderGUILayerOf(*this);
    SetCullingAndRenderingDepth(false);
    // The cull was given these renderers along with the scene, so they have to last until all
    // drawing from the node list is over.
    ClearIntermediateRenderers(m_IntermediateRenderers);
    ReleaseDepthTextures();
}

// Clears the target and draws the visible nodes, either through the replacement shader or through
// the render loop. SetupRender must have chosen m_CurrentTarget before.
void Camera::DoRender(bool explicitShader, Shader* shader, const std::string& tag)
{
    GfxDevice& device = GetGfxDevice();
    if (!explicitShader)
        SendMessage(kOnPreRender, MessagePayload::None());

    RenderTexture::SetSRGBWrite(m_CurrentTarget);
    // A replacement shader draws no sky, so the skybox clear mode then becomes a full clear with
    // the background colour.
    const bool hasSkybox = shader == nullptr && HasSkyboxMaterial();
    // In linear colour space the background is converted before the clear, since the stored colour
    // is a gamma value.
    const ColorRGBAf background =
        GetActiveColorSpace() == kLinearColorSpace ? GammaToLinearSpace(m_BackGroundColor) : m_BackGroundColor;
    ClearCameraTarget(static_cast<int>(m_ClearFlags), GetRenderRectangle(), &background, hasSkybox, 1.0f, 0);
    device.SetSRGBWrite(false);

    if (shader != nullptr)
        RenderWithReplacementShader(m_VisibleNodes, shader, tag);
    else
    {
        RenderLoop& loop = GetRenderLoop();
        DoRenderLoop(loop, GetActualRenderingPath(), m_VisibleNodes);
        loop.ReleaseTemporaries();
    }

    device.SetNormalizationBackface(kNormalizationDisabled, false);
    if (!explicitShader)
        SendMessage(kOnPostRender, MessagePayload::None());
}

// Chooses the target and loads the matrices and shader constants. Preparing the image filters and
// activating the target happen just when their flags are given, so a call with 0 refreshes the
// camera's state and leaves the active target alone.
void Camera::SetupRender(uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    RenderManager& manager = GetRenderManager();

    const bool opaqueEffects = UsesOpaqueImageEffects(*this);
    ImageFilters& filters = GetRenderLoop().imageFilters;
    if ((flags & kRenderFlagPrepareImageFilters) != 0)
        filters.Prepare(opaqueEffects, m_HDR && m_HDRUsable);
    // With effects the camera draws into the chain's first target.
    if (RendersDirectlyToScreen(*this, opaqueEffects))
        m_CurrentTarget = nullptr;
    else
        m_CurrentTarget = filters.GetFirstTarget() != nullptr ? filters.GetFirstTarget() : GetTargetTexture();
    // The manager gets the camera's own pixel rectangle even when the drawing goes into a filter
    // target of another size.
    manager.SetCurrentViewport(RectfToViewport(GetPixelRect()));

    if ((flags & kRenderFlagSetRenderTarget) != 0)
    {
        // The devices take a cube target's face in place of the mip level.
        const int face = m_CurrentTarget != nullptr && m_CurrentTarget->IsCubemap() ? m_CubemapFace : 0;
        // The old viewport is kept on activation because the right one is worked out and set just
        // below.
        RenderTexture::SetActive(m_CurrentTarget, face, kRTActivateKeepViewport);
        // A filter target is filled from its own corner: a camera at x 400 on the screen draws at
        // x 0 there. With no target the viewport recorded above is used.
        IntViewport viewport = m_CurrentTarget != nullptr ? RectfToViewport(GetRenderRectangle()) : manager.GetCurrentViewport();
        FlipScreenRectIfNeeded(device, viewport);
        device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    }

    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix());
    SetupShaderConstants();

    // With anti-aliasing at 4 and the forward path this is false; with anti-aliasing at 0 the
    // format support alone decides.
    m_HDRUsable = IsHDRFormatSupported() && !(GetCurrentAntiAliasing() != 0 && GetActualRenderingPath() != kRenderPathPrePass);
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    GetRenderLoop().imageFilters.AddImageFilter(filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    GetRenderLoop().imageFilters.RemoveImageFilter(filter);
}

const ImageFilters* Camera::GetImageFilters() const
{
    // Being const, this doesn't create the render loop as GetRenderLoop does. The result is null
    // until something else has needed the loop.
    return m_RenderLoop != nullptr ? &m_RenderLoop->imageFilters : nullptr;
}

RenderLoop& Camera::GetRenderLoop()
{
    if (m_RenderLoop == nullptr)
        m_RenderLoop = RenderLoop::Create(*this);
    return *m_RenderLoop;
}

bool Camera::HasSkyboxMaterial() const
{
    return GetCameraSkyboxMaterial(*this) != nullptr;
}

Rectf Camera::GetRenderRectangle() const
{
    // A target other than the camera's own belongs to the filter chain and is covered whole. The
    // camera's rectangle applies just to the screen or its own texture.
    if (m_CurrentTarget != nullptr && m_CurrentTarget != GetTargetTexture())
        return Rectf(0.0f, 0.0f, static_cast<float>(m_CurrentTarget->GetWidth()),
                     static_cast<float>(m_CurrentTarget->GetHeight()));
    return GetPixelRect();
}

int Camera::GetActualRenderingPath() const
{
    int path = m_RenderingPath;
    if (path == kRenderPathUsePlayerSettings)
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        // Without player settings the camera asks for the forward path, which the shader level
        // below may still lower to vertex lighting.
        path = settings != nullptr ? settings->m_RenderingPath : kRenderPathForward;
    }
    // Both GL ES devices have the per-pixel path; only the shader level
    // decides, and the deferred path is never available here.
    if (path == kRenderPathForward || path == kRenderPathPrePass)
        return gGraphicsCaps.shaderCaps >= 20 ? kRenderPathForward : kRenderPathVertexLit;
    return path;
}

void Camera::WarnAboutHDR() const
{
    // The two checks are independent, so one call can log both warnings.
    if (GetCurrentAntiAliasing() > 0 && GetActualRenderingPath() == kRenderPathForward)
        // The origin is the log line's own name, not this source file.
        LogMessageString("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera "
                         "will render without HDR buffers. Disable Antialiasing in the Quality settings if you want "
                         "to use HDR.",
                         0, kCameraSourceFile, __LINE__, kWarningMode, GetInstanceID());
    if (!IsHDRFormatSupported())
        // The origin is the log line's own name, not this source file.
        LogMessageString("HDR RenderTexture format is not supported on this platform. This camera will render without "
                         "HDR buffers.",
                         0, kCameraSourceFile, __LINE__, kWarningMode, GetInstanceID());
}

void Camera::DoClear()
{
    ClearCameraTarget(static_cast<int>(m_ClearFlags), GetRenderRectangle(), &m_BackGroundColor, HasSkyboxMaterial(),
                      1.0f, 0);
}

void Camera::SetReplacementShader(Shader* shader, const std::string& tag)
{
    // Stays in force for later renders until it is reset; Render uses it when no shader is passed
    // in.
    m_ReplacementShader = shader;
    m_ReplacementTag = tag;
}

void Camera::ResetReplacementShader()
{
    m_ReplacementShader = PPtr<Shader>();
    m_ReplacementTag.clear();
}

void Camera::PrepareOnRequest()
{
    // Makes the camera current and activates its target and matrices without culling or drawing,
    // so that the caller can draw with them.
    GetRenderManager().SetCurrentCamera(this);
    SetupRender(kRenderFlagStandalone | kRenderFlagSetRenderTarget);
}

// Culls and renders at once, whether or not the camera is enabled. Unless
// kRenderFlagDontRestoreRenderState is given, the device state, active texture and current camera
// are saved first and put back at the end.
void Camera::RenderOnRequest(uint32_t flags, Shader* replacement, const std::string& tag)
{
    const uint32_t f = flags | kRenderFlagStandalone;
    const bool restore = (f & kRenderFlagDontRestoreRenderState) == 0;
    SavedRenderState saved;
    if (restore)
        SaveRenderState(saved);
    GetRenderManager().SetCurrentCamera(this);
    // The aspect enters the projection and so the culling planes, which is why it is refreshed
    // before the cull.
    if (m_ImplicitAspect)
        ResetAspect();
    CullForced();
    GfxDevice& device = GetGfxDevice();
    // A request can come in the middle of a frame. The device's frame is opened and closed here
    // just when none is running, so that the outer frame isn't ended early.
    if (!device.IsInsideFrame())
    {
        device.BeginFrame(false);
        Render(f, replacement, tag);
        device.EndFrame();
    }
    else
        Render(f, replacement, tag);
    if (restore)
        RestoreRenderState(saved);
}

// Textures and cameras are kept by instance ID, not by pointer, so one destroyed during the render
// is looked up as null on restore. An ID of 0 stands for none.
void SaveRenderState(SavedRenderState& state)
{
    GfxDevice& device = GetGfxDevice();
    int viewport[4];
    device.GetViewport(viewport);
    for (int i = 0; i < 4; ++i)
        state.viewport[i] = viewport[i];
    const RenderTexture* active = RenderTexture::GetActive();
    state.renderTextureID = active != nullptr ? active->GetInstanceID() : 0;
    const Camera* current = GetRenderManager().GetCurrentCameraPtr();
    state.cameraID = current != nullptr ? current->GetInstanceID() : 0;
    state.world = device.GetWorldMatrix();
    state.view = device.GetViewMatrix();
    state.projection = device.GetProjectionMatrix();
}

void RestoreRenderState(const SavedRenderState& state)
{
    Camera* camera = PPtr<Camera>(state.cameraID);
    GetRenderManager().SetCurrentCamera(camera);
    // SetupRender loads the camera's matrices into the device, so it has to run before the saved
    // ones are set below; the other way round it would overwrite them.
    if (camera != nullptr)
        camera->SetupRender(0);
    // The texture is activated before the viewport is set, because activating a target can change
    // the viewport.
    RenderTexture::SetActive(PPtr<RenderTexture>(state.renderTextureID));
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]);
    device.SetViewMatrix(state.view);
    device.SetWorldMatrix(state.world);
    device.SetProjectionMatrix(state.projection);
}
