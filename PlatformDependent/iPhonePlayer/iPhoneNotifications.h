#pragma once
// The engine's notification services: the operations the internal calls of
// the managed LocalNotification, RemoteNotification and NotificationServices
// classes forward to, over the application's local notifications and push
// service (Platform/uikit). A managed LocalNotification keeps a pointer to
// its cell, a RemoteNotification to its record; both are pointer-sized
// handles the managed object owns until it calls Destroy. Main thread only:
// the internal calls run there, and so do the delegate's callbacks.

#include "Platform/uikit/NSError.h"
#include "Platform/uikit/PropertyList.h"
#include "Platform/uikit/UILocalNotification.h"
#include "Runtime/Mono/MonoTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A cell holding one notification, or null when the system has no
// UILocalNotification class (then every accessor is inert).
struct LocalNotificationCell
{
    std::shared_ptr<UILocalNotification> notification;
};

struct RemoteNotificationRecord
{
    std::string alertBody;
    int hasAction = 1;
    int applicationIconBadgeNumber = 0;
    std::string soundName;
    std::optional<PropertyListValue> userInfo; // a dictionary, or none
};

// The calendar table: indices 0 to 10 and their calendar identifiers, 7 to
// 10 only on system "4.0" and later.
const int kCalendarIndexCount = 11;
// Null when the table has no identifier for the index.
const char* CalendarIdentifierForIndex(int index);
// -1 for an identifier not in the table.
int CalendarIndexForIdentifier(const std::string& identifier);

// LocalNotification. Text getters give none for an absent property; text
// setters with none clear it.
LocalNotificationCell* LocalNotificationInitWrapper();
// Releases the notification and frees the cell; the handle is gone after.
void LocalNotificationDestroy(LocalNotificationCell* cell);
// [Units: s since 2001-01-01 00:00 UTC] 0 without a notification or date.
double LocalNotificationGetFireDate(LocalNotificationCell* cell);
void LocalNotificationSetFireDate(LocalNotificationCell* cell, double seconds);
std::optional<std::string> LocalNotificationGetTimeZone(LocalNotificationCell* cell);
// An unknown name sets none.
void LocalNotificationSetTimeZone(LocalNotificationCell* cell, const std::optional<std::string>& name);
int LocalNotificationGetRepeatInterval(LocalNotificationCell* cell);
void LocalNotificationSetRepeatInterval(LocalNotificationCell* cell, int interval);
int LocalNotificationGetRepeatCalendar(LocalNotificationCell* cell);
void LocalNotificationSetRepeatCalendar(LocalNotificationCell* cell, int index);
std::optional<std::string> LocalNotificationGetAlertBody(LocalNotificationCell* cell);
void LocalNotificationSetAlertBody(LocalNotificationCell* cell, const std::optional<std::string>& text);
std::optional<std::string> LocalNotificationGetAlertAction(LocalNotificationCell* cell);
void LocalNotificationSetAlertAction(LocalNotificationCell* cell, const std::optional<std::string>& text);
std::optional<std::string> LocalNotificationGetAlertLaunchImage(LocalNotificationCell* cell);
void LocalNotificationSetAlertLaunchImage(LocalNotificationCell* cell, const std::optional<std::string>& text);
std::optional<std::string> LocalNotificationGetSoundName(LocalNotificationCell* cell);
void LocalNotificationSetSoundName(LocalNotificationCell* cell, const std::optional<std::string>& text);
// None when the system has no notifications.
std::optional<std::string> LocalNotificationGetDefaultSoundName();
bool LocalNotificationGetHasAction(LocalNotificationCell* cell);
void LocalNotificationSetHasAction(LocalNotificationCell* cell, bool hasAction);
int LocalNotificationGetApplicationIconBadgeNumber(LocalNotificationCell* cell);
void LocalNotificationSetApplicationIconBadgeNumber(LocalNotificationCell* cell, int number);
// A managed Hashtable (empty without user info); null without a
// notification. Raises "Invalid key/value type." for content it cannot
// convert: call only inside a binding frame (Runtime/Mono/BindingFrame.h).
MonoObject* LocalNotificationGetUserInfo(LocalNotificationCell* cell);
// A managed IDictionary; raises as above.
void LocalNotificationSetUserInfo(LocalNotificationCell* cell, MonoObject* dictionary);

// RemoteNotification.
std::string RemoteNotificationGetAlertBody(const RemoteNotificationRecord* record);
bool RemoteNotificationGetHasAction(const RemoteNotificationRecord* record);
int RemoteNotificationGetApplicationIconBadgeNumber(const RemoteNotificationRecord* record);
std::string RemoteNotificationGetSoundName(const RemoteNotificationRecord* record);
// A managed Hashtable, empty without user info; raises as above.
MonoObject* RemoteNotificationGetUserInfo(const RemoteNotificationRecord* record);
void RemoteNotificationDestroy(RemoteNotificationRecord* record);

// NotificationServices.
void NotificationServicesScheduleLocalNotification(LocalNotificationCell* cell);
void NotificationServicesPresentLocalNotificationNow(LocalNotificationCell* cell);
void NotificationServicesCancelLocalNotification(LocalNotificationCell* cell);
void NotificationServicesCancelAllLocalNotifications();
// New cells, each holding a copy, in the application's order; none when the
// application does not answer the query (below "4.2").
std::optional<std::vector<LocalNotificationCell*>> NotificationServicesGetScheduledLocalNotifications();
void NotificationServicesRegisterForRemoteNotificationTypes(int types);
void NotificationServicesUnregisterForRemoteNotifications();
int NotificationServicesGetEnabledRemoteNotificationTypes();
// None when there is no token.
std::optional<std::vector<uint8_t>> NotificationServicesGetDeviceToken();
// None when the error text is empty.
std::optional<std::string> NotificationServicesGetRegistrationError();
int NotificationServicesGetLocalNotificationCount();
// A new cell holding a copy of the received one; null (logged) for an
// index outside the list.
LocalNotificationCell* NotificationServicesGetLocalNotification(int index);
void NotificationServicesClearLocalNotifications();
int NotificationServicesGetRemoteNotificationCount();
// A copy of the received record; null (logged) for an index outside the list.
RemoteNotificationRecord* NotificationServicesGetRemoteNotification(int index);
void NotificationServicesClearRemoteNotifications();

// The application delegate's.
void SetDeviceToken(const std::vector<uint8_t>& token);
// The error's localized description, or "unknown error" without one.
void SetRegistrationError(const NSError& error);
// A payload dictionary as a record. Only values of the right type are
// taken: "aps" a dictionary; its "alert" a text, or a dictionary whose
// "body" is a text and "show-view" a boolean or number; "badge" a number;
// "sound" a text. Every top-level key but "aps" goes to the user info.
RemoteNotificationRecord ParseRemoteNotification(const PropertyListValue& payload);
// Forgets the token and error (tests).
void ResetRemoteNotificationRegistration();
