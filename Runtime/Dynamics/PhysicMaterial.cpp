/*
 * Keeps a surface's friction and bounce settings and mirrors them into a kit material once a
 * physics scene exists. PostLoad loads or creates the kit material from the stored fields, and the
 * setters store first and then pass the value on if there is one. RefreshDefaultMaterial copies
 * from the kit material, not from the fields, so it has to follow the kit change.
 * GetInstantiatedMaterial gives a collider its own copy, recognised later by m_Owner.
 */
#include "Runtime/Dynamics/PhysicMaterial.h"

#include "Platform/physicskit/PhysicsKitDescriptions.h"
#include "Platform/physicskit/PhysicsKitMaterial.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/SerializeTransfer/TransferNameConversions.h"

#include <algorithm>
#include <cmath>
#include <string>

IMPLEMENT_CLASS_WITH_CALLBACKS(PhysicMaterial, &PhysicMaterial::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)

PhysicMaterial::PhysicMaterial(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_DynamicFriction(0.4f), m_StaticFriction(0.4f), m_Bounciness(0.0f),
      m_FrictionCombine(0), m_BounceCombine(0), m_DynamicFriction2(0.0f), m_StaticFriction2(0.0f),
      m_MaterialIndex(-1), m_Material(nullptr), m_Owner(0)
{
}

PhysicMaterial::~PhysicMaterial()
{
    // Kit materials are released through their scene, so without a scene there is nothing to call.
    if (m_Material != nullptr)
        if (PhysicsKitScene* scene = GetDynamicsScene())
            scene->releaseMaterial(*m_Material);
    m_Material = nullptr;
}

void PhysicMaterial::InitializeClass()
{
    // Serialization uses the name "bounciness"; the conversion lets data stored as "bouncyness"
    // reach the same field.
    RegisterFieldNameConversion("PhysicMaterial", "bouncyness", "bounciness");
}

void PhysicMaterial::Reset()
{
    Super::Reset();
    m_DynamicFriction = 0.4f;
    m_StaticFriction = 0.4f;
    m_Bounciness = 0.0f;
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_FrictionDirection2 = Vector3f(0.0f, 0.0f, 0.0f);
    m_DynamicFriction2 = 0.0f;
    m_StaticFriction2 = 0.0f;
}

void PhysicMaterial::BuildDescription(PhysicsKitMaterialDesc& desc) const
{
    desc = PhysicsKitMaterialDesc();
    desc.dynamicFriction = m_DynamicFriction;
    desc.staticFriction = m_StaticFriction;
    // A bounciness of 1.7 goes to the kit as 1 and -0.2 as 0; the stored field keeps its value.
    // The second friction direction is not filled in here, which is why PostLoad calls
    // ApplyAnisotropy after loading the description.
    desc.restitution = std::max(0.0f, std::min(1.0f, m_Bounciness));
    desc.dynamicFrictionV = m_DynamicFriction2;
    desc.staticFrictionV = m_StaticFriction2;
    desc.frictionCombineMode = m_FrictionCombine;
    desc.restitutionCombineMode = m_BounceCombine;
}

void PhysicMaterial::SetKitMaterial(PhysicsKitMaterial* material)
{
    // The pointer and index change together, so the index is -1 exactly when there is no kit
    // material. The former kit material is only forgotten here, not released.
    m_Material = material;
    m_MaterialIndex = material != nullptr ? material->getMaterialIndex() : -1;
}

void PhysicMaterial::PostLoad(int mode)
{
    Super::PostLoad(mode);
    PhysicsKitMaterialDesc desc;
    BuildDescription(desc);
    if (m_Material != nullptr)
        m_Material->loadFromDesc(desc);
    else if (PhysicsKitScene* scene = GetDynamicsScene())
        SetKitMaterial(scene->createMaterial(desc));
    // Without a scene the settings just stay in the fields, to be used when a kit material is
    // made.
    if (m_Material == nullptr)
        return;
    // The order matters: the default material's copy is taken from the kit material, so the
    // anisotropy must be in place first.
    ApplyAnisotropy();
    RefreshDefaultMaterial();
}

// Needs a kit material; both callers check for one. It normalizes the direction, or turns
// anisotropy off when the direction is too short to be meaningful.
void PhysicMaterial::ApplyAnisotropy()
{
    const Vector3f& d = m_FrictionDirection2;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A direction of (0.05, 0, 0) has length 0.05 and counts as none, which also keeps the
    // division below away from zero. (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    if (length < 0.1f)
    {
        m_Material->setDirOfAnisotropy(PhysicsKitVec3());
        // Only the anisotropic bit is cleared; the other flags keep their state.
        m_Material->setFlags(m_Material->getFlags() & ~kMaterialAnisotropic);
        return;
    }
    m_Material->setDirOfAnisotropy(PhysicsKitVec3{d.x / length, d.y / length, d.z / length});
    m_Material->setFlags(m_Material->getFlags() | kMaterialAnisotropic);
}

void PhysicMaterial::RefreshDefaultMaterial()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    PhysicsKitScene* scene = GetDynamicsScene();
    // For a material other than the manager's default this does nothing, so setters can call it
    // without checking.
    if (m_Material == nullptr || manager == nullptr || scene == nullptr || manager->GetCachedDefaultMaterial() != this)
        return;
    PhysicsKitMaterialDesc desc;
    m_Material->saveToDesc(desc);
    scene->getMaterialFromIndex(0)->loadFromDesc(desc);
}

void PhysicMaterial::SetDynamicFriction(float value)
{
    m_DynamicFriction = value;
    if (m_Material != nullptr)
        m_Material->setDynamicFriction(value);
}

void PhysicMaterial::SetStaticFriction(float value)
{
    m_StaticFriction = value;
    if (m_Material != nullptr)
        m_Material->setStaticFriction(value);
}

void PhysicMaterial::SetBounciness(float value)
{
    m_Bounciness = value;
    if (m_Material == nullptr)
        return;
    // The kit material is updated before the refresh, which would otherwise copy the old value to
    // index 0.
    m_Material->setRestitution(value);
    RefreshDefaultMaterial();
}

void PhysicMaterial::SetDynamicFriction2(float value)
{
    m_DynamicFriction2 = value;
    if (m_Material == nullptr)
        return;
    m_Material->setDynamicFrictionV(value);
    RefreshDefaultMaterial();
}

void PhysicMaterial::SetStaticFriction2(float value)
{
    m_StaticFriction2 = value;
    if (m_Material == nullptr)
        return;
    m_Material->setStaticFrictionV(value);
    RefreshDefaultMaterial();
}

void PhysicMaterial::SetFrictionCombine(int mode)
{
    m_FrictionCombine = mode;
    if (m_Material == nullptr)
        return;
    m_Material->setFrictionCombineMode(mode);
    RefreshDefaultMaterial();
}

void PhysicMaterial::SetBounceCombine(int mode)
{
    m_BounceCombine = mode;
    if (m_Material == nullptr)
        return;
    m_Material->setRestitutionCombineMode(mode);
    RefreshDefaultMaterial();
}

void PhysicMaterial::SetFrictionDirection2(const Vector3f& direction)
{
    m_FrictionDirection2 = direction;
    if (m_Material == nullptr)
        return;
    ApplyAnisotropy();
    RefreshDefaultMaterial();
}

PhysicMaterial* PhysicMaterial::GetInstantiatedMaterial(PhysicMaterial* material, int colliderInstanceID)
{
    // For collider 40, a material whose owner is 40 comes back unchanged, so repeated calls do not
    // pile up copies. Collider 52 would get a new copy of that same material.
    if (material != nullptr && material->m_Owner == colliderInstanceID)
        return material;
    PhysicMaterial* copy = static_cast<PhysicMaterial*>(
        Object::CreateByClassID(ClassID::PhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
    // Gives the copy its defaults, which are all it has when there is no source material.
    copy->Reset();
    if (material != nullptr)
    {
        copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
        // The fields are written directly, as the copy has no kit material yet; PostLoad below
        // makes one from them in a single step.
        copy->m_DynamicFriction = material->m_DynamicFriction;
        copy->m_StaticFriction = material->m_StaticFriction;
        copy->m_Bounciness = material->m_Bounciness;
        copy->m_FrictionCombine = material->m_FrictionCombine;
        copy->m_BounceCombine = material->m_BounceCombine;
        copy->m_FrictionDirection2 = material->m_FrictionDirection2;
        copy->m_DynamicFriction2 = material->m_DynamicFriction2;
        copy->m_StaticFriction2 = material->m_StaticFriction2;
    }
    else
        copy->SetName("Default (Instance)");
    // Marks the copy as this collider's, which the test at the top relies on in the next call.
    copy->m_Owner = colliderInstanceID;
    copy->PostLoad(0);
    return copy;
}
