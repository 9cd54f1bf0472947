#pragma once
// SkinnedCloth (class 163): a skinned mesh that moves as cloth while tied to
// its skin. Each frame the skinned mesh renderer hands the skinned vertices
// over (the renderer's cloth pass); they become the kit cloth's constraint
// positions, each vertex free to move away by its own max distance times the
// fading weight; after its cloth scene's step the simulated vertices are
// written back into the renderer's skinning output. The root's motion through
// the world reaches the cloth as an extra acceleration. Main thread, but
// WriteSimulatedVertices runs in its cloth scene's job.

#include "Runtime/Dynamics/DeformableMesh.h"
#include "Runtime/SkinnedMesh/SkinnedMeshRenderer.h"
#include "Runtime/MeshSkinning/SkinnedMeshCloth.h"
#include "Runtime/GameCode/BehaviourManager.h"

#include <vector>

class Transform;

// The managed "ClothSkinningCoefficient" layout; the kit reads it at a
// stride of 16 bytes.
struct ClothConstrainCoefficients
{
    float maxDistance = 0.05f;
    float maxDistanceBias = 0.0f;
    float collisionSphereRadius = 0.5f;
    float collisionSphereDistance = 0.0f;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxDistance, "maxDistance");
        transfer.Transfer(maxDistanceBias, "maxDistanceBias");
        transfer.Transfer(collisionSphereRadius, "collisionSphereRadius");
        transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
    }
    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
};
static_assert(sizeof(ClothConstrainCoefficients) == 16, "the kit reads coefficients 16 bytes apart");

class SkinnedCloth : public Orrex::Cloth, public SkinnedMeshCloth
{
public:
    DECLARE_OBJECT_CLASS(SkinnedCloth, Orrex::Cloth)
    DECLARE_OBJECT_SERIALIZE()

    SkinnedCloth(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void SetEnabled(bool enabled) override;
    void LateUpdate() override;
    void Create() override;
    void Cleanup() override;

    // The renderer's cloth interface.
    int GetRendererPauseCount() const override { return GetPauseCount(); }
    void SetRendererVisible(bool hidden) override { Cloth::SetRendererVisible(hidden); }
    void SetSkinnedVertices(const void* positions, const void* normals, const void* tangents, int stride) override;
    // In the cloth scene's job, after its step.
    void WriteSimulatedVertices();

    // Fades the weight to 1 (enabling) or 0 over time seconds; at 0 the
    // component disables itself.
    void SetEnabledFading(bool enabled, float time);
    const std::vector<ClothConstrainCoefficients>& GetCoefficients() const { return m_Coefficients; }
    // count must equal the coefficients' count (else logged, nothing changes).
    bool SetCoefficients(const ClothConstrainCoefficients* coefficients, size_t count);
    float GetWorldVelocityScale() const { return m_WorldVelocityScale; }
    void SetWorldVelocityScale(float value) { m_WorldVelocityScale = value; }
    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
    void SetWorldAccelerationScale(float value) { m_WorldAccelerationScale = value; }
    float GetCurrentWeight() const { return m_CurrentWeight; }

protected:
    ~SkinnedCloth() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    SkinnedMeshRenderer* FindRenderer() const;
    Transform* RootTransform(const SkinnedMeshRenderer& renderer) const;
    void UpdateCoefficients();
    // Tells the renderer (by reference, so a renderer already gone is
    // skipped) that this cloth is or is no longer its cloth.
    void AttachToRenderer(SkinnedMeshRenderer* renderer);
    void DetachFromRenderer();

    float m_CurrentWeight;
    float m_TargetWeight;
    float m_FadeTime;
    bool m_FirstFrame;
    uint8_t* m_SkinPositions;
    uint8_t* m_SkinNormals;
    uint8_t* m_SkinTangents;
    int m_SkinStride;
    Vector3f m_LastWorldPosition;
    Vector3f m_LastWorldVelocity;
    float m_WorldVelocityScale;
    float m_WorldAccelerationScale;
    BehaviourListNode m_LateUpdateNode;
    std::vector<ClothConstrainCoefficients> m_Coefficients;
    PPtr<SkinnedMeshRenderer> m_ClothedRenderer;
};

template<class TransferFunction>
void SkinnedCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Coefficients, "m_Coefficients", 1);
}
