#pragma once
// The notifications the application received, at launch or while running,
// in order of arrival, until a script clears them. A local notification is
// kept as one copy that every handed-out cell shares; a remote one as a copy
// of its payload. Main thread only.

#include "Platform/uikit/UILocalNotification.h"

#include <memory>
#include <string>

// A cell holding a reference to a kept local notification.
typedef std::shared_ptr<const UILocalNotification> LocalNotificationCell;

void AddReceivedLocalNotification(const UILocalNotification& notification);
// The payload is a JSON object's text.
void AddReceivedRemoteNotification(const std::string& payload);
int GetReceivedLocalNotificationCount();
int GetReceivedRemoteNotificationCount();
// [Limit: 0 <= index < count] A new cell sharing the kept copy.
LocalNotificationCell GetReceivedLocalNotification(int index);
// [Limit: 0 <= index < count] A copy of the kept payload.
std::string GetReceivedRemoteNotification(int index);
void ClearReceivedLocalNotifications();
void ClearReceivedRemoteNotifications();
