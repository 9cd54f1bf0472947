#pragma once
// A local notification as state: what a script schedules and what the
// application receives. Copies are independent.

#include <string>

struct UILocalNotification
{
    // [Units: s since 2001-01-01 00:00 UTC]
    double fireDate = 0.0;
    std::string timeZone; // empty: none
    int repeatInterval = 0; // the system's calendar-unit value
    std::string repeatCalendar; // a calendar identifier; empty: the current one
    std::string alertBody;
    std::string alertAction;
    bool hasAction = true;
    std::string alertLaunchImage;
    int applicationIconBadgeNumber = 0;
    std::string soundName;
    std::string userInfo; // a JSON object's text; empty: none
};
