#pragma once
// Component (class 2): base of everything a game object holds (transforms,
// renderers, colliders, script behaviours). A component belongs to at most one
// game object; GameObject::AddComponentInternal and RemoveComponentAtIndex set
// and clear the link, and GameObject::Activate re-establishes it. Components
// are added only through AddComponent and destroyed immediately only through
// DestroyObjectImmediateChecked (ComponentAdding.h, ImmediateDestruction.h).
// Main thread only.

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/SerializedLinks.h"
#include "Runtime/BaseClasses/TaggedObjectPtr.h"

#include <cstdint>

namespace Orrex
{
class GameObject;

class Component : public EditorExtension
{
public:
    DECLARE_OBJECT_CLASS(Component, EditorExtension)

    Component(MemLabelId label, ObjectCreationMode mode);

    // "m_GameObject", left out of clone copies (kCloningCopy).
    DECLARE_OBJECT_SERIALIZE()

    void PostLoad(int mode) override;
    void CheckConsistency() override;
    // The game object's name; the class name without a game object.
    const char* GetName() const override;
    void SetName(const char* name) override;
    void ClearReferences() override;

    // The bits this component adds to its game object's supported-message mask.
    virtual uint32_t GetSupportedMessages();
    // The game object's mask changed to mask.
    virtual void SupportedMessagesDidChange(uint32_t mask);
    // The component, or its game object, is about to be destroyed.
    virtual void WillDestroyComponent();
    // The game object was deactivated (kDeactivate* modes in GameObject.h).
    virtual void Deactivate(int mode);

    // What the object model asks of a game object's hierarchy component (the
    // Transform, which builds on this library) when it activates or destroys
    // a hierarchy: its children's game objects in order, null for a child
    // that has none or names another father, and leaving its father. Other
    // components have no children.
    virtual int GetHierarchyChildCount() const { return 0; }
    virtual GameObject* GetHierarchyChildGameObject(int) const { return nullptr; }
    virtual void RemoveFromHierarchyParent() {}

    // Null while the component belongs to no game object.
    GameObject* GetGameObjectPtr() const;
    // The reference as stored (possibly an unresolved instance ID).
    int GetGameObjectInstanceID() const;

    // To the game object's components; nothing without a game object.
    void SendMessage(const MessageIdentifier& message, const MessagePayload& payload);
    bool IsGameObjectActive() const;

protected:
    // Posts "OnDestroyedComponent" to the component's observers.
    ~Component() override;

private:
    friend class GameObject;
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject.SetObject(gameObject); }

    // Resolved on first use; reading resolves, hence mutable.
    mutable TaggedObjectPtr<GameObject> m_GameObject;
};

template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if ((transfer.GetFlags() & kCloningCopy) != 0)
        return;
    PPtr<GameObject> gameObject(m_GameObject.GetInstanceID());
    transfer.Transfer(gameObject, "m_GameObject", kStrongObjectLinkMetaFlags);
    StoreTransferredLink(m_GameObject, gameObject);
}
} // namespace Orrex
