#pragma once
// Camera (class 20): the behaviour that looks at the scene. It holds the
// authored view settings, the viewport as fractions of its target and its
// clear settings, and joins the render manager, which keeps the cameras in
// depth order, while it is enabled on an active game object. Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/BitField.h"

#include <cstdint>

class RenderTexture;

enum CameraClearFlags
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepthOnly = 3,
    kCameraClearNothing = 4,
};

class Camera : public Behaviour
{
public:
    DECLARE_OBJECT_CLASS(Camera, Behaviour)

    Camera(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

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
    void SetNear(float value) { m_NearClip = value; }
    float GetFar() const { return m_FarClip; }
    void SetFar(float value) { m_FarClip = value; }
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float value) { m_FieldOfView = value; }
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value) { m_OrthographicSize = value; }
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

    // Settings a render can use: a non-empty viewport overlapping the
    // target, near below far, and a usable size or field of view.
    bool IsValidToRender() const;

protected:
    ~Camera() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // [Units: pixels] (0, 0, width, height) of the target texture or window.
    Rectf GetTargetRect() const;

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
    bool m_DirtyProjection;
    bool m_DirtyWorldToClip;
    bool m_DirtyWorldToCamera;
    bool m_Orthographic;
    bool m_HDR;
    PPtr<RenderTexture> m_TargetTexture;
};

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
