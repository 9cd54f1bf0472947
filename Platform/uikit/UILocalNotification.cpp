/*
 * Makes, copies and compares local notifications, which callers hold by shared pointer. New goes
 * through ClassExists, so on a system before "4.0" it gives null and callers must check for that.
 * Equality follows the time zone and calendar pointers to their names.
 */
#include "Platform/uikit/UILocalNotification.h"

#include "Platform/uikit/NSCalendar.h"
#include "Platform/uikit/NSTimeZone.h"
#include "Platform/uikit/UIDevice.h"
#include "Platform/uikit/VersionCompare.h"

const char* const UILocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";

bool UILocalNotification::ClassExists()
{
    return CompareVersionNumbers(UIDevice::CurrentDevice().GetSystemVersion(), "4.0") >= 0;
}

std::shared_ptr<UILocalNotification> UILocalNotification::New()
{
    return ClassExists() ? std::make_shared<UILocalNotification>() : nullptr;
}

std::shared_ptr<UILocalNotification> UILocalNotification::Copy() const
{
    // Memberwise copy: strings and user info are duplicated, while the time zone and calendar,
    // const through these pointers, stay shared.
    return std::make_shared<UILocalNotification>(*this);
}

namespace
{
template<class Shared>
std::string NameOf(const Shared& shared)
{
    // Null reads as an empty name, so two notifications without a time zone match.
    return shared != nullptr ? shared->GetName() : std::string();
}

std::string IdentifierOf(const std::shared_ptr<const NSCalendar>& calendar)
{
    return calendar != nullptr ? calendar->GetIdentifier() : std::string();
}
} // namespace

bool UILocalNotification::operator==(const UILocalNotification& other) const
{
    // Optionals compare presence first: an unset alertBody differs from one set to "". Fire dates
    // must match exactly, without tolerance.
    return fireDate == other.fireDate && NameOf(timeZone) == NameOf(other.timeZone) &&
           repeatInterval == other.repeatInterval &&
           IdentifierOf(repeatCalendar) == IdentifierOf(other.repeatCalendar) && alertBody == other.alertBody &&
           alertAction == other.alertAction && hasAction == other.hasAction &&
           alertLaunchImage == other.alertLaunchImage &&
           applicationIconBadgeNumber == other.applicationIconBadgeNumber && soundName == other.soundName &&
           userInfo == other.userInfo;
}
