#pragma once
// Permission requests for the capture devices (camera, microphone): the
// granted modes, at most one pending request with its operation, and the
// hidden dialog object that shows the request and to which GUI events go
// while it is pending. One process-wide instance. Main thread.

#include "Runtime/Settings/AsyncOperation.h"

#include <cstdint>

namespace Orrex
{
class Component;
class GameObject;
} // namespace Orrex

// What the manager needs of the scripting host, which fills these when it
// starts; empty entries leave the dialog without a behaviour and make a
// reply destroy the dialog object at once.
struct UserAuthorizationDialogHooks
{
    // Adds the prompt's script behaviour to a new dialog object.
    void (*addBehaviour)(Orrex::GameObject& dialog) = nullptr;
    // After a reply: takes the dialog out of the GUI now and destroys it
    // once the frame's scripts are done with it (the reply may come from the
    // dialog's own Start or OnGUI).
    void (*retire)(Orrex::GameObject& dialog) = nullptr;
};
UserAuthorizationDialogHooks& GetUserAuthorizationDialogHooks();

class UserAuthorizationManager
{
public:
    // Done once nothing is requested any more, or once the manager has let
    // go of it (reply or reset), whichever comes first; progress 0.
    class UserAuthorizationManagerOperation : public AsyncOperation
    {
    public:
        bool IsDone() override;
        float GetProgress() override { return 0.0f; }
        void MarkAnswered() { m_Answered = true; }

    private:
        bool m_Answered = false;
    };

    // A refused or needless request: done at once; progress 0.
    class UserAuthorizationManagerErrorOperation : public AsyncOperation
    {
    public:
        bool IsDone() override { return true; }
        float GetProgress() override { return 0.0f; }
    };

    UserAuthorizationManager();

    // Everything granted, nothing requested, the pending operation released.
    void Reset();
    // The caller owns one reference to the result.
    AsyncOperation* RequestUserAuthorization(int mode);
    // remember has no effect.
    void ReplyToUserAuthorizationRequest(bool granted, bool remember);
    int GetRequestedModes() const { return int(m_RequestedModes); }
    // Every bit of mode is granted.
    bool HasAuthorization(int mode) const { return (uint32_t(mode) & m_GrantedModes) == uint32_t(mode); }
    // Null when nothing is requested (also from a reply on); otherwise the
    // dialog's script behaviour, the dialog being made on first need (null
    // while it has none).
    Orrex::Component* GetDialogBehaviour();

    int GetDialogInstanceID() const { return m_Dialog; }

private:
    // Bit 1: the microphone, checked by audio before recording.
    uint32_t m_GrantedModes;
    uint32_t m_RequestedModes;
    UserAuthorizationManagerOperation* m_PendingOperation;
    int m_Dialog;
};

UserAuthorizationManager& GetUserAuthorizationManager();
