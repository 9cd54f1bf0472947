#pragma once
// NotificationManager (class 52, manager slot 12): delivers notification
// messages (option kUseNotificationManager, here only "OnDestroyedComponent")
// to receivers that registered for one particular object. Receivers stay until
// their owner removes them. Main thread only; nothing is locked.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"

#include <cstdint>
#include <functional>
#include <map>

class MessageIdentifier;

class NotificationManager : public GlobalGameManager
{
public:
    DECLARE_OBJECT_CLASS(NotificationManager, GlobalGameManager)

    typedef void (*ReceiverCallback)(Object* postedObject, void* userData);

    // Numbers the notification messages by name, after every identifier exists.
    NotificationManager(MemLabelId label, ObjectCreationMode mode);

    // Keyed by the target's instance ID, 0 for no target; after any receivers
    // with the same key.
    void AddReceiver(const MessageIdentifier& notification, ReceiverCallback callback, void* userData, Object* target);
    // Removes every receiver of the notification carrying userData, whatever its target.
    bool RemoveAllReceiversWithData(const MessageIdentifier& notification, void* userData);
    // Calls every receiver registered for the object, in registration order.
    // A callback may add or remove receivers; one it removes is not called.
    void PostNotification(const MessageIdentifier& notification, Object* object);

protected:
    ~NotificationManager() override;

private:
    struct Receiver
    {
        void* userData;
        ReceiverCallback callback;
        // Tells receivers apart while a post runs.
        uint64_t serial;
    };
    typedef std::multimap<int, Receiver, std::less<int>, STLAllocator<std::pair<const int, Receiver>, kMemSTL>> Receivers;

    Receivers* ReceiversOf(const MessageIdentifier& notification);

    vector_labeled<Receivers> m_Receivers;
    uint64_t m_NextSerial;
};

NotificationManager* GetNotificationManager();
