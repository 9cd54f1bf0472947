#pragma once
// Camera (class 20): the behaviour that looks at the scene. It holds the
// authored view settings, the viewport as fractions of its target and its
// clear settings, and joins the render manager, which keeps the cameras in
// depth order, while it is enabled on an active game object. Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Core/Utilities/BitField.h"

#include <cstdint>
#include <string>

class Cubemap;
class ImageFilters;
class RenderTexture;
class Shader;
struct ImageFilter;

enum CameraClearFlags
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepthOnly = 3,
    kCameraClearNothing = 4,
};

// A camera's rendering path ("m_RenderingPath"). Pre-pass is deferred
// lighting, which this platform never draws: the actual path is 0 or 1.
enum RenderingPath
{
    kRenderPathUsePlayerSettings = -1,
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2,
};

// The render queues of a camera's loop: queues up to kOpaqueQueueLast draw
// in the opaque pass (before the skybox and the opaque image effects), the
// others from kTransparentQueueFirst up to kRenderQueueEnd in the
// transparent pass.
const int kOpaqueQueueLast = 2500;
const int kTransparentQueueFirst = 2501;
const int kRenderQueueEnd = 5000;

// Bits of the render flags passed to Camera::Render and Camera::SetupRender.
enum CameraRenderFlags
{
    // Flares, image effects and the GUI layer even for a disabled camera.
    kRenderFlagStandalone = 1,
    // Bind the camera's render target and set the viewport.
    kRenderFlagSetRenderTarget = 2,
    // Prepare the image-effect stage.
    kRenderFlagPrepareImageFilters = 4,
    // An on-request render that neither saves nor restores the device state.
    kRenderFlagDontRestoreRenderState = 8,
};

// The device state an on-request render puts back afterwards.
struct SavedRenderState
{
    int32_t viewport[4];
    int32_t cameraID;
    int32_t renderTextureID;
    Matrix4x4f world;
    Matrix4x4f view;
    Matrix4x4f projection;
};
void SaveRenderState(SavedRenderState& state);
void RestoreRenderState(const SavedRenderState& state);

// The clear of a camera's area: the device mask for the clear flags, through
// the scissor of the rounded and flipped rect; the time it takes goes into
// the device's frame statistics.
void ClearCameraTarget(int clearFlags, const Rectf& rect, const ColorRGBAf* color, bool hasSkybox, float depth,
                       int stencil);
// The device clear mask for clear flags (0 for "nothing").
uint32_t GetCameraClearMask(int clearFlags, bool hasSkybox);

class Camera : public Behaviour
{
public:
    DECLARE_OBJECT_CLASS(Camera, Behaviour)

    Camera(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // Registers for transform changes, which dirty the view matrices.
    static void InitializeClass();

    void Reset() override;
    // Re-sorts a registered camera and converts old clear-flag values.
    void PostLoad(int mode) override;
    // Clamps the rendering path and repairs near and far.
    void CheckConsistency() override;

    int GetClearFlags() const { return static_cast<int>(m_ClearFlags); }
    void SetClearFlags(int flags) { m_ClearFlags = static_cast<uint32_t>(flags); }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    float GetDepth() const { return m_Depth; }
    // A registered camera leaves and re-joins the render manager to re-sort.
    void SetDepth(float depth);
    float GetNear() const { return m_NearClip; }
    void SetNear(float value) { StoreProjectionSetting(m_NearClip, value); }
    float GetFar() const { return m_FarClip; }
    void SetFar(float value) { StoreProjectionSetting(m_FarClip, value); }
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float value) { StoreProjectionSetting(m_FieldOfView, value); }
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value) { StoreProjectionSetting(m_OrthographicSize, value); }
    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool value) { m_HDR = value; }
    float GetAspect() const { return m_Aspect; }
    void SetAspect(float aspect);
    // Width over height of the pixel rect; the aspect follows it again.
    void ResetAspect();

    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    // [Units: pixels of the target] The normalized rect scaled to the target
    // and clipped to it.
    Rectf GetPixelRect() const;
    void SetPixelRect(const Rectf& pixels);

    RenderTexture* GetTargetTexture() const;
    PPtr<RenderTexture> GetTargetTexturePPtr() const { return m_TargetTexture; }
    // A registered camera moves between the render manager's on-screen and
    // off-screen lists; a current camera drawing into textures stays current.
    void SetTargetTexture(RenderTexture* texture);

    // The other camera's pose, layer and view settings with its cached
    // matrices and targets; rendering path, layer culling, sort mode,
    // occlusion, HDR and an explicit projection stay this camera's own.
    void CopyFrom(const Camera& other);

    // Settings a render can use: a non-empty viewport overlapping the
    // target, near below far, and a usable size or field of view.
    bool IsValidToRender() const;

    // --- Matrices (CameraMatrices.cpp) ---------------------------------------
    // Cached and rebuilt on demand; an explicit matrix stays until its Reset.
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    const Matrix4x4f& GetWorldToClipMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    Matrix4x4f GetClipToWorldMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    // The projection the settings give, with other near and far planes.
    void GetImplicitProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const;
    // Near and far of the projection in use, read from an explicit
    // projection when it is not off-centre.
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    // The transform's world position (the origin without a game object).
    Vector3f GetPosition() const;

    // [Units: pixels of the target; viewport 0..1 across the pixel rect]
    Vector3f ViewportToScreenPoint(const Vector3f& p) const;
    Vector3f ScreenToViewportPoint(const Vector3f& p) const;
    // z of the result is the distance in front of the camera; false (and
    // zero) when the point lies in the camera plane.
    Vector3f WorldToScreenPoint(const Vector3f& p, bool* ok = nullptr) const;
    Vector3f WorldToViewportPoint(const Vector3f& p) const;
    // p.z is the distance in front of the camera.
    Vector3f ScreenToWorldPoint(const Vector3f& p) const;
    Vector3f ViewportToWorldPoint(const Vector3f& p) const;
    // From the near plane through the point; from the camera position along
    // (0, 0, 1) when the matrices cannot take the point back.
    Ray ScreenPointToRay(const Vector3f& p) const;
    Ray ViewportPointToRay(const Vector3f& p) const;
    // World width of the view at the far plane.
    float GetFarPlaneWidth() const;
    // The pixel rect rounded to the device's integer viewport.
    IntViewport GetScreenViewport() const;

    // --- Rendering (CameraRendering.cpp) -------------------------------------
    // Fills the visible nodes; only an enabled camera on an active game
    // object culls, CullForced culls a disabled one too. An invalid camera
    // culls nothing.
    void Cull();
    void CullForced();
    void CalculateCullingParameters(CullingParameters& parameters, bool useOcclusion) const;
    // The last cull's output, valid until the next cull or a flush.
    const VisibleNodes& GetVisibleNodes() const { return m_VisibleNodes; }
    // Transient renderers for this camera only; emptied after each render
    // and when the camera goes.
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    // [Units: world units; 0 uses the far plane] One distance per layer.
    void SetLayerCullDistances(const float distances[32]);
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    float GetLayerCullDistance(int layer) const { return m_LayerCullDistances[layer]; }
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    // 0 default (orthographic cameras by depth), 1 by distance, 2 by depth.
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }
    // The per-camera render-loop context, made on first use.
    struct RenderLoop& GetRenderLoop();
    bool GetUseOcclusionCulling() const { return m_UseOcclusionCulling; }
    void SetUseOcclusionCulling(bool value) { m_UseOcclusionCulling = value; }
    // Clears and draws the camera with flags of CameraRenderFlags; a
    // replacement shader (null for none) skips the camera's own callbacks.
    void Render(uint32_t flags, Shader* replacement, const std::string& tag);
    // Render target, viewport, matrices, shader constants and HDR state.
    void SetupRender(uint32_t flags);
    // A script's render of this camera, with the device state saved and put
    // back unless flags has kRenderFlagDontRestoreRenderState.
    void RenderOnRequest(uint32_t flags, Shader* replacement, const std::string& tag);
    // Makes the camera current and sets up its target and matrices.
    void PrepareOnRequest();
    // Clears the camera's area as the frame would, colour as stored.
    void DoClear();
    // [Units: pixels] The texture drawn into when it is not the target
    // texture (an image effect's), else the pixel rect.
    Rectf GetRenderRectangle() const;
    // The built-in per-camera values on the device and "_Reflection".
    void SetupShaderConstants();
    // Logs the HDR warnings that apply to this camera.
    void WarnAboutHDR() const;
    // The rendering path used this frame: 0 vertex lit, 1 forward.
    int GetActualRenderingPath() const;
    bool GetHDRUsable() const { return m_HDRUsable; }
    // [Units: world units per second] From the last two renders.
    const Vector3f& GetVelocity() const { return m_Velocity; }
    // Null while the camera draws to the screen.
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTarget; }
    // The texture the rest of the frame draws into (the opaque image-effect
    // stage's result).
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTarget = texture; }
    // Image effects of the camera's behaviours, kept in the render loop's chain.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    // Null until the render-loop context exists.
    const ImageFilters* GetImageFilters() const;
    // Bit 0 a depth texture, bit 1 a depth-and-normals texture, rendered
    // before the camera's own image.
    int GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode; }
    // Taken from the pool for one render; null otherwise.
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    int GetCubemapFace() const { return m_CubemapFace; }
    void SetReplacementShader(Shader* shader, const std::string& tag);
    void ResetReplacementShader();
    // The window size changed; an automatic aspect follows it.
    void WindowSizeHasChanged();

    // --- Depth textures and cube renders (CameraDepthTextures.cpp,
    // CameraCubemapRendering.cpp) -------------------------------------------
    // The requested depth textures as global shader textures, and the
    // "SOFTPARTICLES_ON" keyword; skipped silently without device support.
    void RenderDepthTextures();
    // One depth texture into slot through shader's "RenderType" subshaders.
    void RenderDepthTexture(RenderTexture*& slot, int format, Shader* shader, const ColorRGBAf& clearColor,
                            const char* propertyName);
    // Gives both depth textures back to the pool.
    void ReleaseDepthTextures();
    // The faces of faceMask (bit i face i: +X, -X, +Y, -Y, +Z, -Z) from the
    // camera's position; the camera's settings are put back. False, logged,
    // for a 2D texture, a null cubemap or a format other than ARGB32/RGB24;
    // false without device support.
    bool RenderToCubemap(RenderTexture* cube, int faceMask);
    bool RenderToCubemap(Cubemap* cubemap, int faceMask);

protected:
    ~Camera() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    struct CubeRenderSettings;
    void BeginCubeRender(CubeRenderSettings& saved, RenderTexture* target);
    void EndCubeRender(const CubeRenderSettings& saved);
    // [Units: pixels] (0, 0, width, height) of the target texture or window.
    Rectf GetTargetRect() const;
    void StoreProjectionSetting(float& field, float value)
    {
        field = value;
        m_DirtyProjection = m_DirtyWorldToClip = true;
    }
    void OnTransformChanged() { m_DirtyWorldToCamera = m_DirtyWorldToClip = true; }
    static void TransformChangedCallback(Object* receiver, int messageID, const MessagePayload& payload);
    void MarkAllMatricesDirty() { m_DirtyProjection = m_DirtyWorldToClip = m_DirtyWorldToCamera = true; }

    void DoRender(bool explicitShader, Shader* replacement, const std::string& tag);
    void CullImpl(bool forced);
    bool HasSkyboxMaterial() const;

    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;

    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    BitField m_CullingMask;
    float m_Depth;
    float m_OrthographicSize;
    float m_FieldOfView;
    float m_NearClip;
    float m_FarClip;
    int m_RenderingPath;
    float m_Aspect;
    bool m_ImplicitAspect;
    bool m_ImplicitProjection;
    bool m_ImplicitWorldToCamera;
    mutable bool m_DirtyProjection;
    mutable bool m_DirtyWorldToClip;
    mutable bool m_DirtyWorldToCamera;
    bool m_Orthographic;
    bool m_HDR;
    PPtr<RenderTexture> m_TargetTexture;

    RenderTexture* m_CurrentTarget;
    float m_LayerCullDistances[32];
    bool m_LayerCullSpherical;
    bool m_UseOcclusionCulling;
    VisibleNodes m_VisibleNodes;
    IntermediateRenderers m_IntermediateRenderers;
    // After the nodes it writes into, so it goes first.
    Culler m_Culler;
    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    bool m_HDRUsable;
    int m_TransparencySortMode = 0;
    struct RenderLoop* m_RenderLoop = nullptr;
    int m_DepthTextureMode = 0;
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
    int m_CubemapFace = 0;
};

// [Units: pixels] The camera's pixel rect, or the render manager's window
// rectangle without a camera (empty without a render manager).
Rectf GetCameraOrWindowRect(const Camera* camera);

// Meta flags of the fields scripts and the inspector animate.
constexpr int kCameraAnimatableMetaFlags = 2048;

template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", kCameraAnimatableMetaFlags);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", kCameraAnimatableMetaFlags);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", kCameraAnimatableMetaFlags);
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_HDR, "m_HDR");
}
