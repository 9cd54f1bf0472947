#pragma once
// InteractiveCloth (class 160): a free cloth in world space made from
// m_Mesh, stepped in the main scene, colliding with the colliders, pushed by
// forces at positions, optionally filled with pressure, held by attachments
// to colliders, and able to tear. The cloth renderer draws it. Main thread.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/DeformableMesh.h"
#include "Runtime/GameCode/BehaviourManager.h"

#include <vector>


struct ClothAttachment
{
    PPtr<Collider> m_Collider;
    bool m_TwoWayInteraction = false;
    bool m_Tearable = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Collider, "m_Collider");
        transfer.Transfer(m_TwoWayInteraction, "m_TwoWayInteraction");
        transfer.Transfer(m_Tearable, "m_Tearable");
    }
    static const char* GetTypeString() { return "ClothAttachment"; }
};

class InteractiveCloth : public Orrex::Cloth
{
public:
    DECLARE_OBJECT_CLASS(InteractiveCloth, Orrex::Cloth)
    DECLARE_OBJECT_SERIALIZE()

    InteractiveCloth(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void PostLoad(int mode) override;
    void FixedUpdate() override;
    void UpdateRenderData() override;
    void Pause() override;
    void Resume() override;
    void Create() override;

    // Setters clamp (logged as the base's), store and reach the kit cloth.
    void SetFriction(float value);
    float GetFriction() const { return m_Friction; }
    // A density the kit cloth does not have builds a new one.
    void SetDensity(float value);
    float GetDensity() const { return m_Density; }
    // Stays off once the cloth has torn.
    void SetPressure(float value);
    float GetPressure() const { return m_Pressure; }
    void SetCollisionResponse(float value);
    float GetCollisionResponse() const { return m_CollisionResponse; }
    // Switching tearing on or off builds a new kit cloth.
    void SetTearFactor(float value);
    float GetTearFactor() const { return m_TearFactor; }
    void SetAttachmentTearFactor(float value);
    float GetAttachmentTearFactor() const { return m_AttachmentTearFactor; }
    void SetAttachmentResponse(float value);
    float GetAttachmentResponse() const { return m_AttachmentResponse; }
    void SetMesh(PPtr<Mesh> mesh);
    bool IsTeared() const { return m_Torn != 0; }
    std::vector<ClothAttachment>& GetAttachedColliders() { return m_AttachedColliders; }

    // Lasts as long as the current kit cloth (not stored).
    void AttachToCollider(Collider* collider, bool tearable, bool twoWay);
    void DetachFromCollider(Collider* collider);
    // mode: the kit's force modes.
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, float radius, int mode);

protected:
    ~InteractiveCloth() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void CheckTearing();

    float m_Friction;
    float m_Density;
    float m_Pressure;
    float m_CollisionResponse;
    float m_TearFactor;
    float m_AttachmentTearFactor;
    float m_AttachmentResponse;
    std::vector<ClothAttachment> m_AttachedColliders;
    uint8_t m_Torn;
    PPtr<Mesh> m_MeshInUse;
    BehaviourListNode m_FixedUpdateNode;
};

template<class TransferFunction>
void InteractiveCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_Pressure, "m_Pressure");
    transfer.Transfer(m_CollisionResponse, "m_CollisionResponse");
    transfer.Transfer(m_AttachmentTearFactor, "m_AttachmentTearFactor");
    transfer.Transfer(m_AttachmentResponse, "m_AttachmentResponse");
    transfer.Transfer(m_TearFactor, "m_TearFactor");
    transfer.Transfer(m_AttachedColliders, "m_AttachedColliders");
}
