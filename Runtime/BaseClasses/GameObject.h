#pragma once
// GameObject (class 1): a named container of components in insertion order,
// with a layer (0-31), a tag ID and an active flag. Every active game object
// sits in one of two process-wide lists: the tagged list (tag != 0) or the
// untagged list; each list is in order of the last (re)link. Messages reach
// the components in array order. Main thread only.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/SerializedLinks.h"
#include "Runtime/BaseClasses/TaggedObjectPtr.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <cstdint>
#include <utility>

class Transform;

namespace Orrex
{
// Why GameObject::Deactivate ran; handed on to Component::Deactivate.
enum DeactivateMode
{
    kDeactivateByScript = 0,
    kDeactivateForLevelLoad = 1,
    kDeactivateComponentDestroyed = 2,
    kDeactivateGameObjectDestroyed = 3,
};

// Bits of the supported-message mask.
enum SupportedMessageBits : uint32_t
{
    kWantsCollisionStay = 0x01,
    kWantsCollisionEnterExit = 0x02,
    kHandlesTransformChanged = 0x08,
    kWantsWillRenderObject = 0x10,
    // The mask needs recomputing.
    kSupportedMessagesStale = 0xFFFFFFFFu,
};

// PostLoad modes this class passes.
enum
{
    kPostLoadAddedToInactive = 0,
    kPostLoadActivated = 8,
};

class GameObject : public EditorExtension
{
public:
    DECLARE_OBJECT_CLASS(GameObject, EditorExtension)

    struct ComponentPair
    {
        // What the component's GetClassID answered when it was added.
        int classID;
        TaggedObjectPtr<Component> component;
    };
    typedef vector_labeled<ComponentPair, kMemBaseObject> Container;

    GameObject(MemLabelId label, ObjectCreationMode mode);

    // Version 3: "m_Component" (left out of clone copies), "m_Layer",
    // "m_Name", "m_Tag", "m_IsActive" as UInt8.
    DECLARE_OBJECT_SERIALIZE()

    // Recomputes the mask and (re)links into an active list.
    void PostLoad(int mode) override;
    // Repairs the component array after loading, each fix logged.
    void CheckConsistency() override;
    // The component array names only components that exist and name this
    // game object back (one that names none is given this one); each fix
    // logged. Run by PostLoad too.
    void CheckComponentLinks();
    // Layer 0 and tag 0; name and components stay.
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    // Empties the component array without touching the components.
    void ClearReferences() override;
    // Also passes the flags to every component.
    void SetHideFlags(int flags) override;

    // --- Components ---
    int GetComponentCount() const { return int(m_Component.size()); }
    Component* GetComponentAtIndex(int index) const;
    int GetComponentClassIDAtIndex(int index) const { return m_Component[index].classID; }
    // -1 when the component is not in the array.
    int GetComponentIndex(const Component* component) const;
    // First component whose stored class derives from classID.
    Component* QueryComponent(int classID) const;
    Component* FindComponentOfExactClass(int classID) const;
    Transform* GetTransformComponent() const;
    // The first component derived from Renderer (class 25).
    Component* QueryRendererComponent() const;
    int CountDerivedComponents(int classID) const;
    const Container& GetComponentContainer() const { return m_Component; }

    // The lowest level: no checks (AddComponent in ComponentAdding.h checks).
    void AddComponentInternal(Component* component);
    // A loaded component that names this game object without being listed:
    // listed now, with no post-load or message (it is being loaded).
    void AddLoadedComponent(Component& component);
    // Detaches without messages; the caller deactivated and warned the component.
    void RemoveComponentAtIndex(int index);
    // Cloning builds a copy's array directly: count entries of (0, none),
    // then each filled once; no post-load, no messages.
    void ResizeComponentsForCloning(int count);
    // Stores (classID, component) at index and links the component to this game object.
    void SetComponentAtIndexForCloning(int index, int classID, Component& component);

    // --- Supported messages ---
    uint32_t CalculateSupportedMessages();
    void SetSupportedMessagesDirty();
    // Recomputes a stale mask first.
    uint32_t GetSupportedMessages();
    bool IsSupportedMessagesStale() const { return m_SupportedMessages == kSupportedMessagesStale; }

    // --- Messages ---
    // To every component whose stored class receives the message, in array
    // order; a component added meanwhile is served in the same pass after
    // the others, one removed meanwhile is not.
    void SendMessage(const MessageIdentifier& message, const MessagePayload& payload);
    // Some component would handle the message (script behaviours through their probe).
    bool WillHandleMessage(const MessageIdentifier& message);

    // --- Layer and tag ---
    // Refuses 32 and above with an error.
    void SetLayer(uint32_t layer);
    uint32_t GetLayer() const { return m_Layer; }
    // Not validated; callers look names up first (TagManager.h).
    void SetTag(uint32_t tag);
    uint32_t GetTag() const { return m_Tag; }

    // --- Activation ---
    bool IsActive() const { return m_IsActive; }
    // The flag alone, for a copy that PostLoad links and activates later.
    void SetActiveFlagForCloning(bool active) { m_IsActive = active; }
    // Refuses persistent game objects.
    void Activate();
    void Deactivate(int mode);
    // The whole hierarchy below the transform, children first.
    void SetActiveRecursively(bool state);
    void UpdateActiveGONode();
    bool IsInActiveList() const { return m_ActiveGONode.IsInList(); }

    // --- Destruction ---
    // Sets the destroying flag, deactivates (mode 3) and warns every component.
    void WillDestroyGameObject();
    bool IsDestroying() const { return m_IsDestroying; }

protected:
    // Unlinks from the active list; the components are destroyed by the caller first.
    ~GameObject() override;

private:
    // Each component relinked to this game object and woken (mode 8).
    void ActivateComponents();
    void DeactivateComponents(int mode);

    Container m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    bool m_IsDestroying;
    uint32_t m_SupportedMessages;
    string_labeled<kMemSTL> m_Name;
    ListNode<GameObject> m_ActiveGONode;
};

typedef List<GameObject> GameObjectList;
struct ActiveGameObjectLists
{
    GameObjectList tagged;
    GameObjectList untagged;
};
// Created on first use.
ActiveGameObjectLists& GetActiveGameObjectLists();

template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if ((transfer.GetFlags() & kCloningCopy) == 0)
    {
        typedef std::pair<int32_t, PPtr<Component>> StoredPair;
        vector_labeled<StoredPair, kMemBaseObject> stored;
        stored.reserve(m_Component.size());
        for (const ComponentPair& pair : m_Component)
            stored.push_back(StoredPair(pair.classID, PPtr<Component>(pair.component.GetInstanceID())));
        transfer.Transfer(stored, "m_Component", kStrongObjectLinkMetaFlags);
        // A read replaces the array; a remap may change IDs; a write changes nothing.
        m_Component.resize(stored.size());
        for (size_t i = 0; i < stored.size(); ++i)
        {
            m_Component[i].classID = stored[i].first;
            StoreTransferredLink(m_Component[i].component, stored[i].second);
        }
    }
    transfer.Transfer(m_Layer, "m_Layer");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Tag, "m_Tag");
    uint8_t isActive = m_IsActive ? 1 : 0;
    transfer.Transfer(isActive, "m_IsActive");
    m_IsActive = isActive != 0;
}
} // namespace Orrex
