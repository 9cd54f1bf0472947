#pragma once
// Projector (class 119): casts its material onto the renderers inside its
// frustum that the camera sees, drawing their geometry once more with the
// matrices "_Projector", "_ProjectorDistance" and "_ProjectorClip". A
// custom renderable of the render manager at the queue its material had
// when it was enabled. Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/BitField.h"

namespace Orrex
{
class Material;
}
using Orrex::Material;
class Camera;

class Projector : public Behaviour, public Renderable
{
public:
    DECLARE_OBJECT_CLASS(Projector, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    Projector(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void RenderRenderable(const Camera& camera) override;

    // The queue it joins: its material's, 2000 moved past the opaque range
    // to 2501; 2501 without a material.
    int ComputeRenderQueue() const;
    // The clip range with the perspective clamps.
    void GetEffectiveClipPlanes(float& nearPlane, float& farPlane) const;
    Matrix4x4f GetProjectionMatrix() const;
    // Projector, distance and clip matrices, each taking world points.
    void ComputeMatrices(Matrix4x4f& projector, Matrix4x4f& distance, Matrix4x4f& clip) const;

    void SetNearClipPlane(float value) { m_NearClipPlane = value; }
    void SetFarClipPlane(float value) { m_FarClipPlane = value; }
    void SetFieldOfView(float value) { m_FieldOfView = value; }
    void SetAspectRatio(float value) { m_AspectRatio = value; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    void SetOrthographicSize(float value) { m_OrthographicSize = value; }
    void SetMaterial(PPtr<Material> material) { m_Material = material; }
    void SetIgnoreLayers(uint32_t mask) { m_IgnoreLayers.m_Bits = mask; }
    float GetNearClipPlane() const { return m_NearClipPlane; }
    float GetFarClipPlane() const { return m_FarClipPlane; }
    float GetFieldOfView() const { return m_FieldOfView; }
    float GetAspectRatio() const { return m_AspectRatio; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    bool GetOrthographic() const { return m_Orthographic; }
    PPtr<Material> GetMaterial() const { return m_Material; }
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }

protected:
    ~Projector() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    float m_NearClipPlane;
    float m_FarClipPlane;
    float m_FieldOfView;
    float m_AspectRatio;
    bool m_Orthographic;
    float m_OrthographicSize;
    PPtr<Material> m_Material;
    BitField m_IgnoreLayers;
};

template<class TransferFunction>
void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane");
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane");
    transfer.Transfer(m_FieldOfView, "m_FieldOfView");
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
}
