/*
 * Keeps the granted modes and carries one request at a time from question to answer.
 * RequestUserAuthorization records the wanted modes and a waiting operation, GetDialogBehaviour
 * makes the dialog while modes are requested, and ReplyToUserAuthorizationRequest settles the
 * modes, removes the dialog and finishes the operation. A request made before the reply gets an
 * operation that is already done.
 */
#include "Runtime/Settings/UserAuthorizationManager.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
const uint32_t kAllModes = 3;
} // namespace

bool UserAuthorizationManager::UserAuthorizationManagerOperation::IsDone()
{
    // A later request must not turn an answered operation back into a waiting one.
    return m_Answered || GetUserAuthorizationManager().GetRequestedModes() == 0;
}

UserAuthorizationManager::UserAuthorizationManager()
    : m_GrantedModes(kAllModes), m_RequestedModes(0), m_PendingOperation(nullptr), m_Dialog(0)
{
}

void UserAuthorizationManager::Reset()
{
    m_GrantedModes = kAllModes;
    if (m_PendingOperation != nullptr)
    {
        // Marked before the release, because the requester may hold its own reference and go on
        // asking IsDone.
        m_PendingOperation->MarkAnswered();
        m_PendingOperation->Release();
        m_PendingOperation = nullptr;
    }
    m_RequestedModes = 0;
}

AsyncOperation* UserAuthorizationManager::RequestUserAuthorization(int mode)
{
    if (m_PendingOperation != nullptr)
    {
        ErrorString("A RequestUserAuthorization is already pending.");
        return ORREX_NEW(UserAuthorizationManagerErrorOperation, kMemBaseObject)();
    }
    // The granted set starts full, so a request for mode 1, 2 or 3 skips this branch and gets an
    // operation that is done at once.
    if (!HasAuthorization(mode))
    {
        m_RequestedModes = uint32_t(mode);
        m_PendingOperation = ORREX_NEW(UserAuthorizationManagerOperation, kMemBaseObject)();
        // The reference from creation goes to the caller; this second one is the manager's, given
        // up on reply or reset.
        m_PendingOperation->Retain();
        return m_PendingOperation;
    }
    return ORREX_NEW(UserAuthorizationManagerErrorOperation, kMemBaseObject)();
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool granted, bool)
{
    if (granted)
        m_GrantedModes |= m_RequestedModes;
    // Cleared after the grant has used it and before the dialog goes, so that GetDialogBehaviour
    // makes no new dialog from here on.
    m_RequestedModes = 0;
    if (Object* dialog = FindLiveObjectByInstanceID(m_Dialog))
    {
        Orrex::GameObject* gameObject = DynamicObjectCast<Orrex::GameObject>(dialog);
        if (gameObject != nullptr && GetUserAuthorizationDialogHooks().retire != nullptr)
            GetUserAuthorizationDialogHooks().retire(*gameObject);
        else
            DestroyObjectImmediateChecked(dialog, true);
    }
    m_Dialog = 0;
    if (m_PendingOperation != nullptr)
    {
        UserAuthorizationManagerOperation* operation = m_PendingOperation;
        // Emptied before the callback runs: a callback that requests another mode is then not
        // refused as pending, and its new operation is not overwritten afterwards.
        m_PendingOperation = nullptr;
        operation->MarkAnswered();
        operation->InvokeFinishedCallback();
        operation->Release();
    }
}

Orrex::Component* UserAuthorizationManager::GetDialogBehaviour()
{
    if (m_RequestedModes == 0)
        return nullptr;
    // An instance ID is kept instead of a pointer, so a dialog destroyed elsewhere is not found
    // and is made again.
    Orrex::GameObject* dialog = DynamicObjectCast<Orrex::GameObject>(FindLiveObjectByInstanceID(m_Dialog));
    if (dialog == nullptr)
    {
        const char* const components[] = {"Transform", nullptr};
        dialog = &CreateGameObject("UserAuthorizationDialog", components);
        m_Dialog = dialog->GetInstanceID();
        dialog->SetHideFlags(kHideInHierarchy);
        if (GetUserAuthorizationDialogHooks().addBehaviour != nullptr)
            GetUserAuthorizationDialogHooks().addBehaviour(*dialog);
    }
    return dialog->QueryComponent(ClassID::MonoBehaviour);
}

UserAuthorizationDialogHooks& GetUserAuthorizationDialogHooks()
{
    static UserAuthorizationDialogHooks hooks;
    return hooks;
}

UserAuthorizationManager& GetUserAuthorizationManager()
{
    static UserAuthorizationManager manager;
    return manager;
}
