#pragma once
// A local notification: what a script schedules with the application and
// what the application hands its delegate when one is due. The class exists
// from system "4.0". Copies are independent (a copy's user info is its own);
// two notifications are equal when every property is. Main thread only.

#include "Platform/uikit/PropertyList.h"

#include <memory>
#include <optional>
#include <string>

class NSCalendar;
class NSTimeZone;

// The name that asks for the system's default sound.
extern const char* const UILocalNotificationDefaultSoundName;

struct UILocalNotification
{
    // Whether the system has the class: "4.0" or later.
    static bool ClassExists();
    // A new notification, or null when the class does not exist.
    static std::shared_ptr<UILocalNotification> New();
    // "copy".
    std::shared_ptr<UILocalNotification> Copy() const;

    // [Units: s since 2001-01-01 00:00 UTC]; none: never due.
    std::optional<double> fireDate;
    std::shared_ptr<const NSTimeZone> timeZone; // null: none
    unsigned repeatInterval = 0; // an NSCalendarUnit; 0: once
    std::shared_ptr<const NSCalendar> repeatCalendar; // null: the current one
    std::optional<std::string> alertBody;
    std::optional<std::string> alertAction;
    bool hasAction = true;
    std::optional<std::string> alertLaunchImage;
    int applicationIconBadgeNumber = 0;
    std::optional<std::string> soundName;
    std::optional<PropertyListValue> userInfo; // a dictionary, or none

    bool operator==(const UILocalNotification& other) const;
    bool operator!=(const UILocalNotification& other) const { return !(*this == other); }
};
