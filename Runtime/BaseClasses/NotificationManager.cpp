/*
 * Numbers the notification messages and delivers posts to receivers registered for one object. The
 * constructor gives each such message its position in name order as ID, and that ID indexes a
 * vector of maps from target instance ID to receiver. Adding, removing and posting all go through
 * ReceiversOf, which rejects messages without a valid ID. A post therefore works only for
 * identifiers constructed before the manager, or copied after it numbered them.
 */
#include "Runtime/BaseClasses/NotificationManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <string>

IMPLEMENT_CLASS(NotificationManager)

NotificationManager::NotificationManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_NextSerial(0)
{
    const MessageIdentifier::SortedMessages notifications = MessageIdentifier::GetSortedMessages(true);
    m_Receivers.resize(notifications.size());
    // Walks the full list instead of the sorted set, because the set leaves out later identifiers
    // of a repeated name and those need the ID too. With "B", "A", "B" registered, "A" gets 0 and
    // both "B" identifiers get 1.
    for (MessageIdentifier* message : MessageIdentifier::GetRegisteredMessages())
    {
        if ((message->options & MessageIdentifier::kUseNotificationManager) == 0)
            continue;
        int position = 0;
        for (const MessageIdentifier* sorted : notifications)
        {
            if (std::strcmp(sorted->messageName, message->messageName) == 0)
            {
                message->messageID = position;
                break;
            }
            ++position;
        }
    }
}

NotificationManager::~NotificationManager()
{
}

NotificationManager::Receivers* NotificationManager::ReceiversOf(const MessageIdentifier& notification)
{
    // A copy taken before numbering still carries -1 and is refused here. The vector is sized once
    // in the constructor, so the returned pointer stays valid while callbacks run.
    if ((notification.options & MessageIdentifier::kUseNotificationManager) == 0 || notification.messageID < 0 ||
        size_t(notification.messageID) >= m_Receivers.size())
    {
        ErrorString(std::string("Not a notification message: ") + notification.messageName);
        return nullptr;
    }
    return &m_Receivers[notification.messageID];
}

void NotificationManager::AddReceiver(const MessageIdentifier& notification, ReceiverCallback callback, void* userData,
                                      Object* target)
{
    Receivers* receivers = ReceiversOf(notification);
    if (receivers == nullptr)
        return;
    const int key = target != nullptr ? target->GetInstanceID() : 0;
    // Equal keys go after the existing ones.
    receivers->insert(receivers->upper_bound(key), Receivers::value_type(key, Receiver{userData, callback, m_NextSerial++}));
}

bool NotificationManager::RemoveAllReceiversWithData(const MessageIdentifier& notification, void* userData)
{
    Receivers* receivers = ReceiversOf(notification);
    if (receivers == nullptr)
        return false;
    bool removed = false;
    // The map is ordered by target, not by userData, so the whole of it is scanned. erase returns
    // the next iterator, as the erased one can no longer be advanced.
    for (Receivers::iterator i = receivers->begin(); i != receivers->end();)
    {
        if (i->second.userData == userData)
        {
            i = receivers->erase(i);
            removed = true;
        }
        else
        {
            ++i;
        }
    }
    return removed;
}

void NotificationManager::PostNotification(const MessageIdentifier& notification, Object* object)
{
    Receivers* receivers = ReceiversOf(notification);
    if (receivers == nullptr || object == nullptr)
        return;
    const int key = object->GetInstanceID();

    // Every observer of the object hears about it: one that is left out would
    // keep a pointer to a destroyed object. Callbacks may change the map, so
    // work from a copy and skip receivers that an earlier callback removed.
    vector_labeled<Receiver> pending;
    auto range = receivers->equal_range(key);
    for (auto i = range.first; i != range.second; ++i)
        pending.push_back(i->second);

    for (const Receiver& receiver : pending)
    {
        // Serials are compared because callback and userData may be registered twice. If receivers
        // 4, 5 and 6 are pending and 4 removes 5 and adds 7, then 6 is called next and 7 waits for
        // a later post.
        bool stillRegistered = false;
        // Looked up anew for each receiver, since a callback may have erased the entries that the
        // earlier range pointed to.
        auto now = receivers->equal_range(key);
        for (auto i = now.first; i != now.second && !stillRegistered; ++i)
            stillRegistered = i->second.serial == receiver.serial;
        if (stillRegistered)
            receiver.callback(object, receiver.userData);
    }
}

NotificationManager* GetNotificationManager()
{
    return static_cast<NotificationManager*>(GetManagerFromTable(kNotificationManagerIndex));
}
