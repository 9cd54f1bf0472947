// Remote notifications: the records payloads parse into, and the
// registration's token and error.
#include "PlatformDependent/iPhonePlayer/iPhoneNotifications.h"

#include "PlatformDependent/iPhonePlayer/ReceivedNotifications.h"
#include "Platform/uikit/Application.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <limits>

namespace
{
// An absent token means none has been delivered since the last reset, and an empty error string
// means no error.
struct Registration
{
    std::optional<std::vector<uint8_t>> deviceToken;
    std::string error;
};

Registration& GetRegistration()
{
    // Built at the first call and shared by the setters, getters and resets below, so they all see
    // one registration.
    static Registration registration;
    return registration;
}

// A missing key and a value of the wrong type both give null, so the parser needs only one test
// per key.
const PropertyListValue* FindOfType(const PropertyListValue& dictionary, const char* key, PropertyListValue::Type type)
{
    const PropertyListValue* value = dictionary.Find(key);
    return value != nullptr && value->type == type ? value : nullptr;
}

// Limits the 64-bit value to what an int holds instead of letting it wrap: 3000000000 becomes
// 2147483647.
int ClampedInt(const PropertyListValue& number)
{
    const int64_t value = number.LongLongValue();
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}
} // namespace

RemoteNotificationRecord ParseRemoteNotification(const PropertyListValue& payload)
{
    RemoteNotificationRecord record;
    for (const auto& entry : payload.dictionary)
    {
        if (entry.first == "aps")
            continue;
        // The dictionary is created at the first key other than "aps". A payload with nothing else
        // leaves userInfo unset, while one that also has "id" gets a dictionary with just "id".
        if (!record.userInfo.has_value())
            record.userInfo = PropertyListValue::Dictionary();
        record.userInfo->dictionary[entry.first] = entry.second;
    }
    // Values of another type than the key's come from outside the
    // application; they keep the defaults.
    const PropertyListValue* aps = FindOfType(payload, "aps", PropertyListValue::kDictionary);
    // The custom keys were gathered before this test, so a payload without a usable "aps" still
    // returns them.
    if (aps == nullptr)
        return record;
    // Looked up without a type, because an alert may be a plain string or a dictionary with its
    // own "body". Any other type leaves the body at its default.
    if (const PropertyListValue* alert = aps->Find("alert"))
    {
        if (alert->type == PropertyListValue::kString)
            record.alertBody = alert->bytes;
        else if (alert->type == PropertyListValue::kDictionary)
        {
            if (const PropertyListValue* body = FindOfType(*alert, "body", PropertyListValue::kString))
                record.alertBody = body->bytes;
            // The number is tested in the form it is stored in, so a real 0.5 counts as true and
            // isn't first cut down to 0.
            if (const PropertyListValue* showView = FindOfType(*alert, "show-view", PropertyListValue::kNumber))
                record.hasAction = showView->IsRealNumber() ? showView->real != 0.0 : showView->integer != 0;
        }
    }
    if (const PropertyListValue* badge = FindOfType(*aps, "badge", PropertyListValue::kNumber))
        record.applicationIconBadgeNumber = ClampedInt(*badge);
    if (const PropertyListValue* sound = FindOfType(*aps, "sound", PropertyListValue::kString))
        record.soundName = sound->bytes;
    return record;
}

void SetDeviceToken(const std::vector<uint8_t>& token)
{
    // An error recorded earlier stays; the reset, register and unregister calls clear both
    // together.
    GetRegistration().deviceToken = token;
}

void SetRegistrationError(const NSError& error)
{
    // The getter reads an empty string as "no error", so a failure without a description needs
    // some text to be noticed.
    GetRegistration().error = error.localizedDescription.empty() ? "unknown error" : error.localizedDescription;
}

void ResetRemoteNotificationRegistration()
{
    GetRegistration() = Registration();
}

std::string RemoteNotificationGetAlertBody(const RemoteNotificationRecord* record)
{
    // The record getters need a non-null record, unlike the local cell accessors, which accept
    // null.
    return record->alertBody;
}

bool RemoteNotificationGetHasAction(const RemoteNotificationRecord* record)
{
    return record->hasAction != 0;
}

int RemoteNotificationGetApplicationIconBadgeNumber(const RemoteNotificationRecord* record)
{
    return record->applicationIconBadgeNumber;
}

std::string RemoteNotificationGetSoundName(const RemoteNotificationRecord* record)
{
    return record->soundName;
}

void RemoteNotificationDestroy(RemoteNotificationRecord* record)
{
    delete record;
}

void NotificationServicesRegisterForRemoteNotificationTypes(int types)
{
    // Cleared before the request goes out, so an old token or error can't pass for the new answer,
    // and an answer that arrives during the call isn't wiped.
    GetRegistration() = Registration();
    UIApplication::SharedApplication().RegisterForRemoteNotificationTypes(unsigned(types));
}

void NotificationServicesUnregisterForRemoteNotifications()
{
    GetRegistration() = Registration();
    UIApplication::SharedApplication().UnregisterForRemoteNotifications();
}

int NotificationServicesGetEnabledRemoteNotificationTypes()
{
    return int(UIApplication::SharedApplication().GetEnabledRemoteNotificationTypes());
}

std::optional<std::vector<uint8_t>> NotificationServicesGetDeviceToken()
{
    return GetRegistration().deviceToken;
}

std::optional<std::string> NotificationServicesGetRegistrationError()
{
    const std::string& error = GetRegistration().error;
    // Turns the internal empty string into nullopt, so callers need not know that convention.
    return error.empty() ? std::nullopt : std::optional<std::string>(error);
}

int NotificationServicesGetRemoteNotificationCount()
{
    return GetReceivedRemoteNotificationCount();
}

RemoteNotificationRecord* NotificationServicesGetRemoteNotification(int index)
{
    if (index < 0 || index >= GetReceivedRemoteNotificationCount())
    {
        ErrorString(FormatString("Remote notification %d asked for; %d received", index,
                                 GetReceivedRemoteNotificationCount()));
        return nullptr;
    }
    // The caller owns this copy and frees it with RemoteNotificationDestroy. Clearing the received
    // list doesn't touch it.
    return new RemoteNotificationRecord(GetReceivedRemoteNotification(index));
}

void NotificationServicesClearRemoteNotifications()
{
    ClearReceivedRemoteNotifications();
}
