#pragma once
// PhysicMaterial (class 134): a collider surface's friction, bounciness,
// their combine modes and an optional second friction pair along one
// direction. Each loaded material owns one kit material in the main scene
// and carries its index; the material the physics manager names as its
// default is also copied into kit material index 0. Main thread.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"

class PhysicsKitMaterial;
struct PhysicsKitMaterialDesc;

class PhysicMaterial : public NamedObject
{
public:
    DECLARE_OBJECT_CLASS(PhysicMaterial, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    PhysicMaterial(MemLabelId label, ObjectCreationMode mode);

    // The class's start-up: the field rename "bouncyness".
    static void InitializeClass();

    // Loads the settings into the kit material, making it in the main scene
    // first when there is none; then the anisotropy and, for the default
    // material, kit material index 0.
    void PostLoad(int mode) override;
    void Reset() override;

    float GetDynamicFriction() const { return m_DynamicFriction; }
    void SetDynamicFriction(float value);
    float GetStaticFriction() const { return m_StaticFriction; }
    void SetStaticFriction(float value);
    float GetBounciness() const { return m_Bounciness; }
    void SetBounciness(float value);
    int GetFrictionCombine() const { return m_FrictionCombine; }
    void SetFrictionCombine(int mode);
    int GetBounceCombine() const { return m_BounceCombine; }
    void SetBounceCombine(int mode);
    Vector3f GetFrictionDirection2() const { return m_FrictionDirection2; }
    void SetFrictionDirection2(const Vector3f& direction);
    float GetDynamicFriction2() const { return m_DynamicFriction2; }
    void SetDynamicFriction2(float value);
    float GetStaticFriction2() const { return m_StaticFriction2; }
    void SetStaticFriction2(float value);

    // -1 until the kit material exists.
    int GetMaterialIndex() const { return m_MaterialIndex; }
    PhysicsKitMaterial* GetKitMaterial() const { return m_Material; }
    // The physics manager's scene rebuild hands over a new kit material (or
    // none).
    void SetKitMaterial(PhysicsKitMaterial* material);
    // Instance ID of the collider this private copy was made for, else 0.
    int GetOwner() const { return m_Owner; }

    // The kit description of the settings (restitution clamped to 0..1).
    void BuildDescription(PhysicsKitMaterialDesc& desc) const;
    // Copies this material's kit material into index 0 when it is the
    // manager's default.
    void RefreshDefaultMaterial();

    // The collider's private copy: the material itself when it already is
    // one for that collider (owner = its instance ID, 0 for none), else a new
    // copy named "<name> (Instance)", or "Default (Instance)" with the
    // defaults when there is no material.
    static PhysicMaterial* GetInstantiatedMaterial(PhysicMaterial* material, int colliderInstanceID);

protected:
    ~PhysicMaterial() override;

private:
    void ApplyAnisotropy();

    float m_DynamicFriction;
    float m_StaticFriction;
    float m_Bounciness;
    int m_FrictionCombine;
    int m_BounceCombine;
    Vector3f m_FrictionDirection2;
    float m_DynamicFriction2;
    float m_StaticFriction2;

    int m_MaterialIndex;
    PhysicsKitMaterial* m_Material;
    int m_Owner;
};

template<class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DynamicFriction, "dynamicFriction", 0x800);
    transfer.Transfer(m_StaticFriction, "staticFriction", 0x800);
    transfer.Transfer(m_Bounciness, "bounciness", 0x800);
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
    transfer.Transfer(m_FrictionDirection2, "frictionDirection2");
    transfer.Transfer(m_DynamicFriction2, "dynamicFriction2");
    transfer.Transfer(m_StaticFriction2, "staticFriction2");
}
