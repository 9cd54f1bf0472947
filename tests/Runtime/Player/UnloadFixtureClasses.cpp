/*
 * Registers three fixture classes, a texture, a material and a renderer, in the engine's class
 * table. A static initialiser stores one registration function per class; engine start-up calls
 * them later, and each first makes sure that the base classes are registered.
 */
#include "UnloadFixtureClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_OBJECT_SERIALIZE(UnloadTestMaterial)
IMPLEMENT_OBJECT_SERIALIZE(UnloadTestRenderer)

namespace
{
// Factory handed to RegisterClassType for each class. The label serves twice: for the allocation
// and as the constructor's argument.
template<class T>
Object* Produce(MemLabelId label, ObjectCreationMode mode)
{
    return ORREX_NEW(T, label)(label, mode);
}

// Type registrations run in class-ID order, so the bases come first.
void RegisterBases()
{
    // All three registration functions come through here, so each base is registered only if it
    // has no type record yet.
    if (Object::GetClassTypeRecord(ClassID::NamedObject) == nullptr)
        RegisterClassTypeOf<NamedObject>();
    if (Object::GetClassTypeRecord(ClassID::Component) == nullptr)
        RegisterClassTypeOf<Orrex::Component>();
}

void RegisterTexture()
{
    RegisterBases();
    Object::RegisterClassType(UnloadTestTexture::kClassID, ClassID::NamedObject, "UnloadTestTexture",
                              int(sizeof(UnloadTestTexture)), &Produce<UnloadTestTexture>, false);
}

void RegisterMaterial()
{
    RegisterBases();
    Object::RegisterClassType(UnloadTestMaterial::kClassID, ClassID::NamedObject, "UnloadTestMaterial",
                              int(sizeof(UnloadTestMaterial)), &Produce<UnloadTestMaterial>, false);
}

void RegisterRenderer()
{
    RegisterBases();
    Object::RegisterClassType(UnloadTestRenderer::kClassID, ClassID::Component, "UnloadTestRenderer",
                              int(sizeof(UnloadTestRenderer)), &Produce<UnloadTestRenderer>, false);
}

// Before main, so that engine start-up in the test environment finds them.
const bool g_Registered = [] {
    // Only stores the function pointers; the type records are made when the callbacks run.
    Object::RegisterClassCallbacks(UnloadTestTexture::kClassID, &RegisterTexture, nullptr, nullptr);
    Object::RegisterClassCallbacks(UnloadTestMaterial::kClassID, &RegisterMaterial, nullptr, nullptr);
    Object::RegisterClassCallbacks(UnloadTestRenderer::kClassID, &RegisterRenderer, nullptr, nullptr);
    return true;
}();
} // namespace
