#pragma once
// The notifications the application received, at launch or while running,
// in order of arrival, until a script clears them. A local notification is
// kept as one copy that every handed-out reference shares; a remote one as
// the record its payload parses into. Main thread only.

#include "PlatformDependent/iPhonePlayer/iPhoneNotifications.h"

#include <memory>

void AddReceivedLocalNotification(const UILocalNotification& notification);
// payload: a dictionary, parsed into a record (ParseRemoteNotification).
void AddReceivedRemoteNotification(const PropertyListValue& payload);
int GetReceivedLocalNotificationCount();
int GetReceivedRemoteNotificationCount();
// [Limit: 0 <= index < count] Another reference to the kept copy.
std::shared_ptr<UILocalNotification> GetReceivedLocalNotification(int index);
// [Limit: 0 <= index < count] A copy of the kept record.
RemoteNotificationRecord GetReceivedRemoteNotification(int index);
void ClearReceivedLocalNotifications();
void ClearReceivedRemoteNotifications();
