/*
 * Keeps a camera's view settings, turns its viewport fractions into a pixel rect and an aspect,
 * and decides whether the settings can be drawn. A change to the projection or the pose only marks
 * the cached matrices dirty; they are rebuilt when next asked for. The render manager holds
 * registered cameras in order, so a new depth or target takes the camera out and puts it back.
 * While the aspect is automatic, loading, registration, a new viewport and a window resize run
 * ResetAspect, which works from GetPixelRect and, below it, GetTargetRect. A camera can exist
 * without a render manager, hence the null checks.
 */
#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/IntermediateRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ScriptImageEffects.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

#include <cmath>

IMPLEMENT_CLASS_WITH_CALLBACKS(Camera, &Camera::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Camera)

Camera::Camera(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_ClearFlags(kCameraClearSkybox)
    , m_NormalizedViewPortRect(0.0f, 0.0f, 1.0f, 1.0f)
    , m_CullingMask(0xFFFFFFFFu)
    , m_Depth(0.0f)
    , m_OrthographicSize(100.0f)
    , m_FieldOfView(60.0f)
    , m_NearClip(0.3f)
    , m_FarClip(1000.0f)
    , m_RenderingPath(-1)
    , m_Aspect(1.0f)
    , m_ImplicitAspect(true)
    , m_ImplicitProjection(true)
    , m_ImplicitWorldToCamera(true)
    , m_DirtyProjection(true)
    , m_DirtyWorldToClip(true)
    , m_DirtyWorldToCamera(true)
    , m_Orthographic(false)
    , m_HDR(false)
    , m_CurrentTarget(nullptr)
    , m_LayerCullSpherical(false)
    , m_UseOcclusionCulling(true)
    , m_Velocity(Vector3f::zero)
    , m_LastPosition(Vector3f::zero)
    , m_HDRUsable(false)
{
    for (float& distance : m_LayerCullDistances)
        distance = 0.0f;
}

Camera::~Camera()
{
    ReleaseDepthTextures();
    RenderLoop::Destroy(m_RenderLoop);
    // The manager may already be gone when the last cameras are destroyed.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(this);
    ClearIntermediateRenderers(m_IntermediateRenderers);
}

// Settings not assigned here, such as the culling mask and the target texture, keep their values.
void Camera::Reset()
{
    Super::Reset();
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_Depth = 0.0f;
    m_Aspect = 1.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_RenderingPath = -1;
    m_Orthographic = false;
    m_HDR = false;
    m_OrthographicSize = 100.0f;
    m_FieldOfView = 60.0f;
    m_ClearFlags = kCameraClearSkybox;
    // The fields above were written directly, without the setters that mark matrices dirty, so
    // this has to follow them.
    MarkAllMatricesDirty();
}

void Camera::InitializeClass()
{
    InstallScriptImageEffects();
    RegisterMessageCallback(ClassID::Camera, kOnTransformChanged, &Camera::TransformChangedCallback,
                            kMessageParameterInt);
}

void Camera::TransformChangedCallback(Object* receiver, int, const MessagePayload&)
{
    // The cast holds because the callback is registered for the Camera class ID.
    static_cast<Camera*>(receiver)->OnTransformChanged();
}

void Camera::SetOrthographic(bool value)
{
    m_Orthographic = value;
    // The world-to-camera matrix depends on the pose alone and stays valid.
    m_DirtyProjection = m_DirtyWorldToClip = true;
}

namespace
{
// Clear-flag words of older files. There is no skybox component yet, so an
// out-of-range value never keeps the skybox for that reason.
uint32_t ConvertOldClearFlags(uint32_t flags)
{
    // Current values 1 to 4 pass through, so converting twice is harmless: 256 becomes 3, and 3
    // stays 3. Other unlisted words, such as 7, fall to the default.
    if (flags >= kCameraClearSkybox && flags <= kCameraClearNothing)
        return flags;
    switch (flags)
    {
    case 256:
        return kCameraClearDepthOnly;
    case 16384:
    case 16640:
        return kCameraClearSolidColor;
    case 0:
        return kCameraClearNothing;
    default:
        return kCameraClearSkybox;
    }
}
} // namespace

void Camera::PostLoad(int mode)
{
    Super::PostLoad(mode);
    RenderManager* manager = GetRenderManagerPtr();
    // Loading can change depth and target without their setters, so a registered camera is
    // inserted anew. Bit 0 of mode suppresses this.
    if ((mode & 1) == 0 && IsAddedToManager() && manager != nullptr)
    {
        manager->RemoveCamera(this);
        manager->AddCamera(this);
    }
    MarkAllMatricesDirty();
    // Viewport and target may have been loaded too; an aspect set explicitly is left alone.
    if (m_ImplicitAspect)
        ResetAspect();
    m_ClearFlags = ConvertOldClearFlags(m_ClearFlags);
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_RenderingPath < -1)
        m_RenderingPath = -1;
    if (m_RenderingPath > 2)
        m_RenderingPath = 2;
    // Only perspective needs a positive near plane; an orthographic camera may keep zero or a
    // negative one.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    // Must come after the near clamp: a perspective camera with near 0 and far 0 gets near 0.01
    // first, then far 0.02.
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    RenderManager* manager = GetRenderManagerPtr();
    // The new depth is stored first, so re-adding sorts by it. An unregistered camera must not be
    // added here; it is placed when AddToManager runs.
    if (IsAddedToManager() && manager != nullptr)
    {
        manager->RemoveCamera(this);
        manager->AddCamera(this);
    }
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    // From here on viewport and window changes leave the aspect alone, until ResetAspect.
    m_ImplicitAspect = false;
    m_DirtyProjection = m_DirtyWorldToClip = true;
}

void Camera::ResetAspect()
{
    // The rect is already clipped to the target, so only the visible part counts. On a 1920x1080
    // target a viewport of (0, 0, 0.5, 1) gives 960 / 1080, about 0.89.
    const Rectf rect = GetPixelRect();
    // An empty viewport keeps the last aspect rather than dividing by 0.
    if (rect.height > 0.0f)
        m_Aspect = rect.width / rect.height;
    // Set even when the height was 0, so the next viewport or window change computes the aspect
    // after all.
    m_ImplicitAspect = true;
    m_DirtyProjection = m_DirtyWorldToClip = true;
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
}

RenderTexture* Camera::GetTargetTexture() const
{
    return m_TargetTexture;
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    const PPtr<RenderTexture> target(texture);
    if (target == m_TargetTexture)
        return;
    RenderManager* manager = GetRenderManagerPtr();
    // Both flags are read before the target is replaced and the camera leaves the manager; later
    // they would describe the new state.
    const bool wasCurrent = manager != nullptr && manager->GetCurrentCameraPtr() == this;
    const bool hadTexture = GetTargetTexture() != nullptr;
    m_TargetTexture = target;
    if (manager == nullptr || !IsAddedToManager())
        return;
    manager->RemoveCamera(this);
    manager->AddCamera(this);
    // Current status is restored only for a switch from one texture to another, not when the
    // screen is the old or new target.
    if (wasCurrent && hadTexture && texture != nullptr)
        manager->SetCurrentCamera(this);
}

void Camera::CopyFrom(const Camera& other)
{
    Orrex::GameObject* from = other.GetGameObjectPtr();
    Orrex::GameObject* to = GetGameObjectPtr();
    // Pose and layer live on the game objects, so without both of them only the camera's own
    // fields are copied.
    if (from != nullptr && to != nullptr)
    {
        const Transform* source = from->GetTransformComponent();
        Transform* transform = to->GetTransformComponent();
        if (source != nullptr && transform != nullptr)
        {
            // Scale is copied in local terms, while position and rotation go through the
            // transform's non-local setters.
            transform->SetLocalScale(source->GetLocalScale());
            transform->SetPosition(source->GetPosition());
            transform->SetRotation(source->GetRotation());
        }
        to->SetLayer(from->GetLayer());
    }
    m_ClearFlags = other.m_ClearFlags;
    m_BackGroundColor = other.m_BackGroundColor;
    m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
    m_CullingMask = other.m_CullingMask;
    m_Depth = other.m_Depth;
    m_Velocity = other.m_Velocity;
    m_LastPosition = other.m_LastPosition;
    m_OrthographicSize = other.m_OrthographicSize;
    m_FieldOfView = other.m_FieldOfView;
    m_NearClip = other.m_NearClip;
    m_FarClip = other.m_FarClip;
    m_Aspect = other.m_Aspect;
    // The matrices with their flags, after the pose: the transform change
    // above marked them dirty.
    m_WorldToCameraMatrix = other.m_WorldToCameraMatrix;
    m_ProjectionMatrix = other.m_ProjectionMatrix;
    m_WorldToClipMatrix = other.m_WorldToClipMatrix;
    // A matrix the other camera had not rebuilt yet arrives stale; its flag comes along so that it
    // is rebuilt here on demand.
    m_DirtyWorldToCamera = other.m_DirtyWorldToCamera;
    m_DirtyProjection = other.m_DirtyProjection;
    m_DirtyWorldToClip = other.m_DirtyWorldToClip;
    m_ImplicitWorldToCamera = other.m_ImplicitWorldToCamera;
    m_ImplicitAspect = other.m_ImplicitAspect;
    m_Orthographic = other.m_Orthographic;
    m_TargetTexture = other.m_TargetTexture;
    m_CurrentTarget = other.m_CurrentTarget;
    m_ReplacementShader = other.m_ReplacementShader;
    m_ReplacementTag = other.m_ReplacementTag;
    m_DepthTextureMode = other.m_DepthTextureMode;
}

Rectf GetCameraOrWindowRect(const Camera* camera)
{
    if (camera != nullptr)
        return camera->GetPixelRect();
    const RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetWindowRect() : Rectf();
}

Rectf Camera::GetTargetRect() const
{
    if (const RenderTexture* target = GetTargetTexture())
        return Rectf(0.0f, 0.0f, static_cast<float>(target->GetWidth()), static_cast<float>(target->GetHeight()));
    const RenderManager* manager = GetRenderManagerPtr();
    // The empty rect carries on through GetPixelRect: ResetAspect then keeps the old aspect, and
    // SetPixelRect stores an empty viewport.
    if (manager == nullptr)
        return Rectf();
    return manager->GetWindowSizeRect();
}

Rectf Camera::GetPixelRect() const
{
    const Rectf target = GetTargetRect();
    const Rectf& n = m_NormalizedViewPortRect;
    // The target starts at (0, 0), so scaling needs no offset. On 800x600, (0.5, 0, 1, 1) becomes
    // (400, 0, 800, 600) and is clipped to (400, 0, 400, 600); the stored fractions stay
    // unclipped.
    Rectf pixels(n.x * target.width, n.y * target.height, n.width * target.width, n.height * target.height);
    pixels.Clamp(target);
    return pixels;
}

void Camera::SetPixelRect(const Rectf& pixels)
{
    const Rectf target = GetTargetRect();
    // Inverse of GetPixelRect's scaling: on 1920x1080, (960, 0, 960, 1080) is stored as (0.5, 0,
    // 0.5, 1). A target without area would divide by zero, so the viewport becomes empty, which
    // IsValidToRender rejects.
    if (target.width > 0.0f && target.height > 0.0f)
        SetNormalizedViewportRect(Rectf(pixels.x / target.width, pixels.y / target.height, pixels.width / target.width,
                                        pixels.height / target.height));
    else
        SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.0f, 0.0f));
}

bool Camera::IsValidToRender() const
{
    const Rectf& r = m_NormalizedViewPortRect;
    if (r.width <= 0.00001f || r.height <= 0.00001f)
        return false;
    // A viewport that merely touches the target's edge, such as x = 1 or x + width = 0, counts as
    // outside.
    if (r.x >= 1.0f || r.x + r.width <= 0.0f || r.y >= 1.0f || r.y + r.height <= 0.0f)
        return false;
    if (m_NearClip >= m_FarClip)
        return false;
    // The absolute value admits negative sizes; only those close to zero, which would collapse the
    // view, are refused.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 0.000001f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 0.000001f;
}

void Camera::AddToManager()
{
    // Without a render manager (no mainData loaded) the camera is only kept.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->AddCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();
    // Velocity comes from the movement between renders, so starting at the present position keeps
    // a move made while disabled from showing up as a burst of speed.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f::zero;
}

void Camera::WindowSizeHasChanged()
{
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::RemoveFromManager()
{
    // Ends the validity of the last cull's visible nodes; they must not be read after the camera
    // is removed.
    m_Culler.Flush();
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(this);
}

// The parameter is really a pointer, so the caller must supply all 32 entries.
void Camera::SetLayerCullDistances(const float distances[32])
{
    for (int i = 0; i < 32; ++i)
        m_LayerCullDistances[i] = distances[i];
}
