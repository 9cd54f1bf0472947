/*
 * Keeps received local and remote notifications in two independent lists, which the add, count,
 * get and clear functions reach through LocalList and RemoteList.
 */
#include "PlatformDependent/iPhonePlayer/ReceivedNotifications.h"

#include <vector>

namespace
{
std::vector<std::shared_ptr<UILocalNotification>>& LocalList()
{
    static std::vector<std::shared_ptr<UILocalNotification>> list;
    return list;
}

std::vector<RemoteNotificationRecord>& RemoteList()
{
    static std::vector<RemoteNotificationRecord> list;
    return list;
}
} // namespace

void AddReceivedLocalNotification(const UILocalNotification& notification)
{
    // The list keeps its own copy, so it does not depend on how long the caller's object lives.
    LocalList().push_back(notification.Copy());
}

void AddReceivedRemoteNotification(const PropertyListValue& payload)
{
    RemoteList().push_back(ParseRemoteNotification(payload));
}

int GetReceivedLocalNotificationCount()
{
    return int(LocalList().size());
}

int GetReceivedRemoteNotificationCount()
{
    return int(RemoteList().size());
}

std::shared_ptr<UILocalNotification> GetReceivedLocalNotification(int index)
{
    return LocalList()[size_t(index)];
}

RemoteNotificationRecord GetReceivedRemoteNotification(int index)
{
    return RemoteList()[size_t(index)];
}

void ClearReceivedLocalNotifications()
{
    // Drops only the list's references; a notification a caller still holds stays alive.
    LocalList().clear();
}

void ClearReceivedRemoteNotifications()
{
    RemoteList().clear();
}
