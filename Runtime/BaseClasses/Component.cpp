#include "Runtime/BaseClasses/Component.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

using Orrex::Component;
IMPLEMENT_CLASS(Component)

namespace Orrex
{
IMPLEMENT_OBJECT_SERIALIZE(Component)

Component::Component(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode)
{
}

Component::~Component()
{
    if (NotificationManager* notifications = GetNotificationManager())
        notifications->PostNotification(kOnDestroyedComponent, this);
}

void Component::PostLoad(int)
{
    // A component its game object does not list is out of the scene's
    // reach (unloading unused assets would free it while its hierarchy still
    // links it); one that names a game object without a component of its
    // class is taken back by it.
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentIndex(this) >= 0)
        return;
    if (gameObject->FindComponentOfExactClass(GetClassID()) != nullptr)
    {
        // Its game object has one of its class already: this one lets go of
        // it, as it would outlive the game object's destruction still
        // pointing at it.
        ErrorStringWithInstanceID(FormatString("GameObject already has a component %s; another that names it is "
                                               "detached. Fixing.",
                                               GetClassName()),
                                  gameObject->GetInstanceID());
        SetGameObjectInternal(nullptr);
        Object::NoteRepairedAsLoaded(GetInstanceID());
        return;
    }
    ErrorStringWithInstanceID(FormatString("GameObject does not reference component %s. Fixing.", GetClassName()),
                              gameObject->GetInstanceID());
    gameObject->AddLoadedComponent(*this);
    Object::NoteRepairedAsLoaded(GetInstanceID());
}

GameObject* Component::GetGameObjectPtr() const
{
    return m_GameObject.Resolve();
}

int Component::GetGameObjectInstanceID() const
{
    return m_GameObject.GetInstanceID();
}

const char* Component::GetName() const
{
    if (GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return GetClassName();
}

void Component::SetName(const char* name)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
}

void Component::ClearReferences()
{
    Super::ClearReferences();
    m_GameObject.SetObject(nullptr);
}

uint32_t Component::GetSupportedMessages()
{
    return 0;
}

void Component::SupportedMessagesDidChange(uint32_t)
{
}

void Component::WillDestroyComponent()
{
}

void Component::Deactivate(int)
{
}

void Component::SendMessage(const MessageIdentifier& message, const MessagePayload& payload)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessage(message, payload);
}

bool Component::IsGameObjectActive() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

void Component::CheckConsistency()
{
    Super::CheckConsistency();
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        if (gameObject->GetComponentIndex(this) >= 0)
            return;
        ErrorStringWithInstanceID(
            FormatString("CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassName()),
            gameObject->GetInstanceID());
        gameObject->AddComponentInternal(this);
        return;
    }
    // Script behaviours may live without a game object.
    if (IsDerivedFrom(ClassID::Behaviour))
        return;
    Object::RecordError(GetInstanceID(), "GameObject pointer is invalid");
}
} // namespace Orrex
