// The binding behind the PhysicMaterial constructors: a new native material
// whose wrapper is the managed object being constructed.
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedWrappers.h"

#include <string>

void OrrexEngine_PhysicMaterial_Internal_CreateDynamicsMaterial(MonoObject* mat, MonoString* name)
{
    PhysicMaterial* material = static_cast<PhysicMaterial*>(
        Object::CreateByClassID(ClassID::PhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
    // The awake step makes the kit material.
    material->Reset();
    material->PostLoad(0);
    material->SetName(ManagedStringToUtf8(name).c_str());
    AttachManagedWrapper(mat, material);
}
