/*
 * Brings the wind to a tree's shader by message. The class registers a callback for the
 * will-render message and each tree asks for that message; the callback passes it on to the tree,
 * which samples the wind at its renderer's bounds and stores it in the renderer's property block.
 */
#include "Runtime/Terrain/Tree.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/PropertyNames/MaterialPropertyBlock.h"
#include "Runtime/Terrain/WindZone.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(Tree, &Tree::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Tree)

namespace
{
void WillRenderCallback(Object* receiver, int, const MessagePayload&)
{
    // The cast holds because the callback is registered for ClassID::Tree.
    static_cast<Tree*>(receiver)->OnWillRenderObject();
}
} // namespace

Tree::Tree(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

Tree::~Tree() {}

void Tree::InitializeClass()
{
    RegisterMessageCallback(ClassID::Tree, kOnWillRenderObject, &WillRenderCallback, kMessageParameterNone);
}

uint32_t Tree::GetSupportedMessages()
{
    return Orrex::kWantsWillRenderObject;
}

void Tree::OnWillRenderObject()
{
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    Renderer* renderer = gameObject != nullptr ? static_cast<Renderer*>(gameObject->QueryComponent(ClassID::MeshRenderer)) : nullptr;
    if (renderer == nullptr)
        return;
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    const Vector4f wind = GetWindManager().ComputeWindForce(bounds);
    MaterialPropertyBlock& block = renderer->GetOrCreatePropertyBlock();
    // Keeps the block at one entry however often it is drawn; values put there earlier are lost.
    block.Clear();
    block.AddVector(FastPropertyName("_Wind"), wind);
}
