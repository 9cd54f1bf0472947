#include "PlatformDependent/iPhonePlayer/ReceivedNotifications.h"

#include <vector>

namespace
{
std::vector<LocalNotificationCell>& LocalList()
{
    static std::vector<LocalNotificationCell> list;
    return list;
}

std::vector<std::string>& RemoteList()
{
    static std::vector<std::string> list;
    return list;
}
} // namespace

void AddReceivedLocalNotification(const UILocalNotification& notification)
{
    LocalList().push_back(std::make_shared<const UILocalNotification>(notification));
}

void AddReceivedRemoteNotification(const std::string& payload)
{
    RemoteList().push_back(payload);
}

int GetReceivedLocalNotificationCount()
{
    return int(LocalList().size());
}

int GetReceivedRemoteNotificationCount()
{
    return int(RemoteList().size());
}

LocalNotificationCell GetReceivedLocalNotification(int index)
{
    return LocalList()[size_t(index)];
}

std::string GetReceivedRemoteNotification(int index)
{
    return RemoteList()[size_t(index)];
}

void ClearReceivedLocalNotifications()
{
    LocalList().clear();
}

void ClearReceivedRemoteNotifications()
{
    RemoteList().clear();
}
