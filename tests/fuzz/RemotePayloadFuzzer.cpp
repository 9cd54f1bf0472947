// libFuzzer target: bytes as a pushed payload, through the push service's
// JSON reader into property-list values, parsed into a remote-notification
// record, copied through the received list and destroyed. The sanitizers
// catch what the reader and parser do to memory; a copy must equal what it
// was made from, and parsing never takes a value of the wrong type.
#include "Platform/uikit/PushService.h"
#include "PlatformDependent/iPhonePlayer/ReceivedNotifications.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
bool SameRecord(const RemoteNotificationRecord& a, const RemoteNotificationRecord& b)
{
    return a.alertBody == b.alertBody && a.hasAction == b.hasAction &&
           a.applicationIconBadgeNumber == b.applicationIconBadgeNumber && a.soundName == b.soundName &&
           a.userInfo == b.userInfo;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    PropertyListValue payload;
    std::string error;
    if (!ReadPushPayload(bytes, &payload, &error))
    {
        if (error.empty() || payload.type != PropertyListValue::kNull)
            std::abort();
        return 0;
    }
    const PropertyListValue copy = payload;
    if (!(copy == payload))
        std::abort();
    const RemoteNotificationRecord record = ParseRemoteNotification(copy);
    if (record.hasAction != 0 && record.hasAction != 1)
        std::abort();
    if (record.userInfo.has_value() && (record.userInfo->type != PropertyListValue::kDictionary ||
                                        record.userInfo->Find("aps") != nullptr))
        std::abort();
    AddReceivedRemoteNotification(payload);
    const RemoteNotificationRecord handedOut = GetReceivedRemoteNotification(GetReceivedRemoteNotificationCount() - 1);
    if (!SameRecord(record, handedOut))
        std::abort();
    ClearReceivedRemoteNotifications();
    return 0;
}
