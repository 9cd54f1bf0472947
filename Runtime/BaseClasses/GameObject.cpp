/*
 * Keeps a game object's component list, its active state, layer and tag, and passes messages to
 * its components. Each list entry pairs a class ID with an object pointer; lookups filter by the
 * stored ID before resolving the pointer, so the two must agree, and PostLoad repairs entries that
 * do not. Adding or removing a component marks the combined message mask stale. An active game
 * object is linked into one of two global lists, tagged or untagged, and has to be filed again
 * when its tag or active state changes.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <string>
#include <utility>

using Orrex::GameObject;
IMPLEMENT_CLASS(GameObject)

namespace Orrex
{
IMPLEMENT_OBJECT_SERIALIZE(GameObject)

ActiveGameObjectLists& GetActiveGameObjectLists()
{
    static ActiveGameObjectLists lists;
    return lists;
}

GameObject::GameObject(MemLabelId label, ObjectCreationMode mode)
    : EditorExtension(label, mode)
    , m_Layer(0)
    , m_Tag(0)
    , m_IsActive(false)
    , m_IsDestroying(false)
    , m_SupportedMessages(0)
    , m_ActiveGONode(this)
{
}

GameObject::~GameObject()
{
    // The list node is a member of this object, so it must be unlinked before the memory goes
    // away.
    m_ActiveGONode.RemoveFromList();
}

void GameObject::PostLoad(int)
{
    // Destroying walks the components through their game object and back:
    // a component that names another game object (or none) must not stay.
    CheckComponentLinks();
    // Follows the link check because the mask is gathered from the components that survived it.
    SetSupportedMessagesDirty();
    UpdateActiveGONode();
}

void GameObject::Reset()
{
    Super::Reset();
    const bool wasTagged = m_Tag != 0;
    m_Layer = 0;
    m_Tag = 0;
    // An active game object with tag 0 belongs in the untagged list.
    if (wasTagged && m_ActiveGONode.IsInList())
        UpdateActiveGONode();
}

void GameObject::SetName(const char* name)
{
    m_Name = name != nullptr ? name : "";
}

void GameObject::ClearReferences()
{
    Super::ClearReferences();
    // Only the entries are dropped; the components are neither destroyed nor told.
    m_Component.clear();
}

void GameObject::SetHideFlags(int flags)
{
    Super::SetHideFlags(flags);
    // Covers the components attached now; later ones copy the flags in AddComponentInternal.
    for (int i = 0; i < GetComponentCount(); ++i)
        if (Component* component = GetComponentAtIndex(i))
            component->SetHideFlags(flags);
}

Component* GameObject::GetComponentAtIndex(int index) const
{
    // Resolve is not const, while the lookups that come through here are, hence the cast. The
    // index is not checked and must lie within the list. Null is a normal answer for an entry
    // whose component cannot be resolved, so callers test for it.
    return const_cast<TaggedObjectPtr<Component>&>(m_Component[index].component).Resolve();
}

// Gives the first position of the component, which CheckComponentLinks relies on to recognise a
// second listing.
int GameObject::GetComponentIndex(const Component* component) const
{
    for (int i = 0; i < GetComponentCount(); ++i)
        if (GetComponentAtIndex(i) == component)
            return i;
    return -1;
}

// The stored class IDs only repeat the components' own, but a damaged file
// can make them disagree: a lookup answers only a component of that class,
// so callers may cast what it returns.
Component* GameObject::QueryComponent(int classID) const
{
    for (int i = 0; i < GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(m_Component[i].classID, classID))
            continue;
        Component* component = GetComponentAtIndex(i);
        if (component == nullptr || component->IsDerivedFrom(classID))
            return component;
    }
    return nullptr;
}

// Does not accept subclasses. As in QueryComponent, an entry whose component turns out to be of
// another class is passed over and the search goes on.
Component* GameObject::FindComponentOfExactClass(int classID) const
{
    for (int i = 0; i < GetComponentCount(); ++i)
    {
        if (m_Component[i].classID != classID)
            continue;
        Component* component = GetComponentAtIndex(i);
        if (component == nullptr || component->GetClassID() == classID)
            return component;
    }
    return nullptr;
}

Component* GameObject::QueryRendererComponent() const
{
    return QueryComponent(ClassID::Renderer);
}

// Works on the stored IDs without resolving any pointer, so an entry whose component cannot be
// loaded is counted too.
int GameObject::CountDerivedComponents(int classID) const
{
    int count = 0;
    for (const ComponentPair& pair : m_Component)
        if (Object::IsDerivedFromClassID(pair.classID, classID))
            ++count;
    return count;
}

void GameObject::AddComponentInternal(Component* component)
{
    ComponentPair pair;
    pair.classID = component->GetClassID();
    pair.component.SetObject(component);
    // Listed and linked before PostLoad and the message, so that code run by either can already
    // find the component through its game object and the other way round.
    m_Component.push_back(pair);
    component->SetHideFlags(GetHideFlags());
    component->SetGameObjectInternal(this);
    component->PostLoad(m_IsActive ? kPostLoadActivated : kPostLoadAddedToInactive);
    // Goes through the normal dispatch, so the new component receives the message as well if its
    // class handles it.
    SendMessage(kOnDidAddComponent, MessagePayload::Pointer(ClassID::Component, component));
    SetSupportedMessagesDirty();
}

// Only records the entry. The link back to this game object, the hide flags and PostLoad are not
// touched here; a component with no owner is adopted later by CheckComponentLinks.
void GameObject::AddLoadedComponent(Component& component)
{
    ComponentPair pair;
    pair.classID = component.GetClassID();
    pair.component.SetObject(&component);
    m_Component.push_back(pair);
    SetSupportedMessagesDirty();
}

void GameObject::RemoveComponentAtIndex(int index)
{
    // Resolved before the erase, after which the index belongs to the next entry. The component is
    // unlinked but not destroyed.
    Component* component = GetComponentAtIndex(index);
    m_Component.erase(m_Component.begin() + index);
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);
    SetSupportedMessagesDirty();
}

void GameObject::ResizeComponentsForCloning(int count)
{
    // Each entry starts with class ID 0 and no component, to be filled through
    // SetComponentAtIndexForCloning.
    m_Component.assign(size_t(count), ComponentPair{0, TaggedObjectPtr<Component>()});
}

// Fills an existing entry, so ResizeComponentsForCloning must have made room for the index.
// PostLoad, hide flags and the message mask are left alone.
void GameObject::SetComponentAtIndexForCloning(int index, int classID, Component& component)
{
    m_Component[index].classID = classID;
    m_Component[index].component.SetObject(&component);
    component.SetGameObjectInternal(this);
}

// Combines the masks of the components bit by bit: masks 1 and 4 give 5. Unresolved entries add
// nothing.
uint32_t GameObject::CalculateSupportedMessages()
{
    uint32_t mask = 0;
    for (int i = 0; i < GetComponentCount(); ++i)
        if (Component* component = GetComponentAtIndex(i))
            mask |= component->GetSupportedMessages();
    m_SupportedMessages = mask;
    return mask;
}

void GameObject::SetSupportedMessagesDirty()
{
    const uint32_t oldMask = m_SupportedMessages;
    // Marked stale before the early return, so an inactive or dying game object pays for the
    // calculation only when GetSupportedMessages is asked.
    m_SupportedMessages = kSupportedMessagesStale;
    if (m_IsDestroying || !m_IsActive)
        return;
    const uint32_t newMask = CalculateSupportedMessages();
    // Components are told only of a real change: going from 1 to 5 calls them, a recalculated 5
    // after 5 does not.
    if (newMask == oldMask)
        return;
    for (int i = 0; i < GetComponentCount(); ++i)
        if (Component* component = GetComponentAtIndex(i))
            component->SupportedMessagesDidChange(newMask);
}

uint32_t GameObject::GetSupportedMessages()
{
    if (m_SupportedMessages == kSupportedMessagesStale)
        return CalculateSupportedMessages();
    return m_SupportedMessages;
}

void GameObject::SendMessage(const MessageIdentifier& message, const MessagePayload& payload)
{
    const MessageHandler& handler = GetMessageHandler();
    // Receivers are taken by instance ID and looked up again before each
    // call: a receiver (a script) that destroys components makes the walk
    // neither skip one nor reach a freed one. Components added meanwhile are
    // served after those that were there, in the same pass.
    struct Receiver
    {
        int instanceID;
        int classID; // as stored
    };
    // Sent for every transform change: the lists start on the stack, which
    // holds the receivers of most objects.
    const size_t kRoom = 8;
    Receiver pendingRoom[kRoom];
    int servedRoom[kRoom];
    dynamic_array<Receiver> pending(pendingRoom, kRoom, kMemDefaultTemp);
    dynamic_array<int> served(servedRoom, kRoom, kMemDefaultTemp);
    // The search below must see only IDs that were really served, not the unset contents of
    // servedRoom.
    served.clear();
    // Each round collects the receivers not served yet, and a round that finds none ends the walk.
    // If A and B are present and A adds C, round one serves A and B, round two serves C, and round
    // three returns, provided all three handle the message.
    for (;;)
    {
        pending.clear();
        for (const ComponentPair& pair : m_Component)
        {
            if (!handler.HasMessageCallback(pair.classID, message.messageID))
                continue;
            const int instanceID = pair.component.GetInstanceID();
            if (std::find(served.begin(), served.end(), instanceID) == served.end())
                pending.push_back(Receiver{instanceID, pair.classID});
        }
        if (pending.empty())
            return;
        // Read before any receiver runs, because this object may be gone when the ID is needed for
        // the check below.
        const int selfID = GetInstanceID();
        for (const Receiver& receiver : pending)
        {
            // Entered whether or not the call below takes place, so a receiver that is skipped is
            // not collected again in every following round.
            served.push_back(receiver.instanceID);
            Component* component = DynamicObjectCast<Component>(Object::FindByInstanceIDNoLock(receiver.instanceID));
            // The component may have been destroyed or moved to another game object by an earlier
            // receiver. The class must equal the stored one because the handler picks the callback
            // by that ID.
            if (component != nullptr && component->GetGameObjectPtr() == this && component->GetClassID() == receiver.classID)
                handler.HandleMessage(receiver.classID, component, message.messageID, payload);
            // A receiver may destroy this game object.
            if (Object::FindByInstanceIDNoLock(selfID) != this)
                return;
        }
    }
}

// Only asks and delivers nothing. The class must have a callback and the component itself must
// agree; the first that does settles the answer.
bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    const MessageHandler& handler = GetMessageHandler();
    for (int i = 0; i < GetComponentCount(); ++i)
    {
        const int classID = m_Component[i].classID;
        if (!handler.HasMessageCallback(classID, message.messageID))
            continue;
        Component* component = GetComponentAtIndex(i);
        if (component != nullptr && component->GetClassID() == classID &&
            handler.WillHandleMessage(classID, component, message.messageID))
            return true;
    }
    return false;
}

void GameObject::SetLayer(uint32_t layer)
{
    // Layers 0 to 31 pass. The parameter is unsigned, so a negative number arrives as a huge one
    // and is refused too, with the old layer kept and no message sent.
    if (layer >= 32)
    {
        ErrorStringWithInstanceID("A game object can only be in one layer. The layer needs to be in the range [0...31]",
                                  GetInstanceID());
        return;
    }
    m_Layer = layer;
    SendMessage(kOnLayersChanged, MessagePayload::None());
}

void GameObject::SetTag(uint32_t tag)
{
    m_Tag = uint16_t(tag);
    // Filed again before the message goes out, so receivers already find the object in the right
    // list. Tag changes use the same message as layer changes, and a receiver cannot tell which of
    // the two happened.
    UpdateActiveGONode();
    SendMessage(kOnLayersChanged, MessagePayload::None());
}

void GameObject::ActivateComponents()
{
    for (int i = 0; i < GetComponentCount(); ++i)
    {
        if (Component* component = GetComponentAtIndex(i))
        {
            // The owner is set again before PostLoad, which may look up the game object. The loop
            // reads the count each time, so a component appended during the walk is reached as
            // well.
            component->SetGameObjectInternal(this);
            component->PostLoad(kPostLoadActivated);
        }
    }
}

void GameObject::Activate()
{
    if (m_IsActive)
        return;
    if (IsPersistent())
    {
        ErrorStringWithInstanceID(FormatString("GameObjects stored in assets can not be made active! (%s)", GetName()),
                                  GetInstanceID());
        return;
    }
    // Set first: components may query the state during PostLoad, and UpdateActiveGONode files
    // nothing while the flag is false.
    m_IsActive = true;
    ActivateComponents();
    UpdateActiveGONode();
}

void GameObject::DeactivateComponents(int mode)
{
    for (int i = 0; i < GetComponentCount(); ++i)
        if (Component* component = GetComponentAtIndex(i))
            component->Deactivate(mode);
}

void GameObject::Deactivate(int mode)
{
    if (!m_IsActive)
        return;
    // Cleared before the components are called, so they already see an inactive game object. A
    // second call returns above and does not deactivate them twice.
    m_IsActive = false;
    DeactivateComponents(mode);
    m_ActiveGONode.RemoveFromList();
}

namespace
{
// Children first, then the game object itself.
void SetActiveFlagsRecursively(GameObject& gameObject, bool state, vector_labeled<GameObject*>& postOrder)
{
    if (Component* transform = gameObject.FindComponentOfExactClass(ClassID::Transform))
    {
        // Goes depth first and only collects; the flags are changed by the caller. A root with
        // children A and B yields A, B, root. A game object without a Transform yields just
        // itself.
        for (int i = 0; i < transform->GetHierarchyChildCount(); ++i)
        {
            if (GameObject* childObject = transform->GetHierarchyChildGameObject(i))
                SetActiveFlagsRecursively(*childObject, state, postOrder);
        }
    }
    postOrder.push_back(&gameObject);
}
} // namespace

void GameObject::SetActiveRecursively(bool state)
{
    // Pass 1 sets every flag, so that each component of the hierarchy sees
    // the final flags when pass 2 calls it.
    vector_labeled<GameObject*> postOrder;
    SetActiveFlagsRecursively(*this, state, postOrder);
    for (GameObject* gameObject : postOrder)
        gameObject->m_IsActive = state;

    // Unlike Activate and Deactivate, this does not test whether an object already had the state,
    // so components of an already active object get PostLoad again.
    for (GameObject* gameObject : postOrder)
    {
        if (state)
        {
            gameObject->ActivateComponents();
            gameObject->UpdateActiveGONode();
        }
        else
        {
            gameObject->DeactivateComponents(kDeactivateByScript);
            gameObject->m_ActiveGONode.RemoveFromList();
        }
    }
}

void GameObject::UpdateActiveGONode()
{
    // Always unlinked first, so the node is in at most one list and repeated calls do no harm. It
    // also means that a call moves the object to the end of its list.
    m_ActiveGONode.RemoveFromList();
    if (!m_IsActive)
        return;
    ActiveGameObjectLists& lists = GetActiveGameObjectLists();
    if (m_Tag != 0)
        lists.tagged.push_back(m_ActiveGONode);
    else
        lists.untagged.push_back(m_ActiveGONode);
}

void GameObject::WillDestroyGameObject()
{
    // Set before deactivation, so that a component removed meanwhile does not make
    // SetSupportedMessagesDirty recalculate and notify the rest.
    m_IsDestroying = true;
    Deactivate(kDeactivateGameObjectDestroyed);
    // Runs after every component has been deactivated, and also for a game object that was
    // inactive, where Deactivate does nothing.
    for (int i = 0; i < GetComponentCount(); ++i)
        if (Component* component = GetComponentAtIndex(i))
            component->WillDestroyComponent();
}

// Works in three passes: drop entries whose ID has no object, resolve the remaining pointers, then
// check each component's class and owner. Each repair writes an error line and is passed to
// NoteRepairedAsLoaded.
void GameObject::CheckComponentLinks()
{
    const int instanceID = GetInstanceID();

    // The index advances only when the entry stays. After an erase the next entry has moved into
    // the same position and would otherwise be skipped.
    for (size_t i = 0; i < m_Component.size();)
    {
        const int componentID = m_Component[i].component.GetInstanceID();
        if (Object::InstanceIDExists(componentID))
        {
            ++i;
            continue;
        }
        ErrorStringWithInstanceID(FormatString("Component %s could not be loaded when loading game object. Cleaning up!",
                                               Object::GetClassNameByID(m_Component[i].classID)),
                                  instanceID);
        Object::NoteRepairedAsLoaded(instanceID);
        m_Component.erase(m_Component.begin() + i);
    }

    // The results are dropped on purpose; the calls resolve every pointer before the next pass
    // compares owners and positions.
    for (int i = 0; i < GetComponentCount(); ++i)
        GetComponentAtIndex(i);

    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = GetComponentAtIndex(int(i));
        // Named only in a log line: every load passes here.
        const std::string className = component == nullptr || component->GetGameObjectPtr() != this
                                          ? Object::GetClassNameByID(m_Component[i].classID)
                                          : std::string();
        if (component == nullptr)
        {
            ErrorStringWithInstanceID("Failed to load component (" + className + ")! Removing it!", instanceID);
            Object::NoteRepairedAsLoaded(instanceID);
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        GameObject* owner = component->GetGameObjectPtr();
        // An index below i means an earlier entry holds the same component. Listed at 0 and 2, it
        // is found at 0 when i is 2, and entry 2 is erased while the first stays.
        if (owner == this && GetComponentIndex(component) < int(i))
        {
            // Listed twice, it would be destroyed twice.
            ErrorStringWithInstanceID("Component (" + std::string(component->GetClassName()) +
                                          ") is listed twice. Removing the second!",
                                      instanceID);
            Object::NoteRepairedAsLoaded(instanceID);
            m_Component.erase(m_Component.begin() + i);
        }
        else if (owner == this)
        {
            // Lookups by class trust the stored class: a component stored
            // under another would be missed by them, and destroyed while its
            // hierarchy still links it.
            if (m_Component[i].classID != component->GetClassID())
            {
                ErrorStringWithInstanceID(FormatString("Component (%s) is stored with the class ID %d. Fixing!",
                                                       component->GetClassName(), m_Component[i].classID),
                                          instanceID);
                m_Component[i].classID = component->GetClassID();
                Object::NoteRepairedAsLoaded(instanceID);
            }
            ++i;
        }
        else if (owner == nullptr)
        {
            // No other game object claims the component, so the list is believed and the link
            // restored.
            component->SetGameObjectInternal(this);
            ErrorStringWithInstanceID("Component (" + className + ") has a broken GameObject reference. Fixing!",
                                      instanceID);
            Object::NoteRepairedAsLoaded(instanceID);
            ++i;
        }
        else
        {
            ErrorStringWithInstanceID("Failed to load component (" + className + ")! Removing it!", instanceID);
            Object::NoteRepairedAsLoaded(instanceID);
            // The component stays alive with its other game object.
            component->SetHideFlags(kHideAndDontSave);
            m_Component.erase(m_Component.begin() + i);
        }
    }
}

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    // Runs before the Transform test, so an entry whose Transform could not be loaded is already
    // gone and gets a replacement.
    CheckComponentLinks();

    if (FindComponentOfExactClass(ClassID::Transform) == nullptr)
    {
        ErrorStringWithInstanceID("Transform component could not be found on game object. Adding one!", GetInstanceID());
        // Attaches directly, without the duplicate, editability and requirement checks of
        // AddComponent.
        ProduceComponent(*this, ClassID::Transform, nullptr, nullptr);
    }
    // CheckComponentLinks may have erased entries without refreshing the mask, so it is renewed
    // here even if no Transform was added.
    SetSupportedMessagesDirty();
}
} // namespace Orrex
