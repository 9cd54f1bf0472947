// Local notifications: the cells scripts hold, the calendar table, and the
// application's scheduling and received list.
#include "PlatformDependent/iPhonePlayer/iPhoneNotifications.h"

#include "Platform/uikit/Application.h"
#include "Platform/uikit/NSCalendar.h"
#include "Platform/uikit/NSTimeZone.h"
#include "Platform/uikit/UIDevice.h"
#include "Platform/uikit/VersionCompare.h"
#include "PlatformDependent/iPhonePlayer/ReceivedNotifications.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
// A calendar's position in this table is its number in both lookups below, so reordering entries
// changes what a stored number means. The first seven are the ones offered before system 4.0 and
// must stay in front.
const char* const kCalendarIdentifiers[kCalendarIndexCount] = {
    NSGregorianCalendar, NSBuddhistCalendar,     NSChineseCalendar,  NSHebrewCalendar,
    NSIslamicCalendar,   NSIslamicCivilCalendar, NSJapaneseCalendar, NSRepublicOfChinaCalendar,
    NSPersianCalendar,   NSIndianCalendar,       NSISO8601Calendar,
};
const int kCalendarIndicesBefore40 = 7;

// The table's size on this system.
int CalendarTableSize()
{
    // Version "4.0" itself already gets the full table, as equality counts. Under "3.2" the size
    // is 7, so the last usable index is 6, NSJapaneseCalendar.
    return CompareVersionNumbers(UIDevice::CurrentDevice().GetSystemVersion(), "4.0") >= 0 ? kCalendarIndexCount
                                                                                           : kCalendarIndicesBefore40;
}

// Folds a null cell and a cell without a notification into one null result, so the accessors need
// a single test. The pointer is borrowed: the cell keeps its share of the ownership.
UILocalNotification* NotificationOf(LocalNotificationCell* cell)
{
    return cell != nullptr ? cell->notification.get() : nullptr;
}

// The member pointer selects which text field is read, so the four text getters share this null
// handling. A missing notification reads the same as a field that was never set.
std::optional<std::string> Get(LocalNotificationCell* cell, std::optional<std::string> UILocalNotification::*property)
{
    UILocalNotification* notification = NotificationOf(cell);
    return notification != nullptr ? notification->*property : std::nullopt;
}

// An empty optional is assigned like any other value, which is how a caller clears a text. Without
// a notification the call does nothing.
void Set(LocalNotificationCell* cell, std::optional<std::string> UILocalNotification::*property,
         const std::optional<std::string>& text)
{
    if (UILocalNotification* notification = NotificationOf(cell))
        notification->*property = text;
}

// The caller owns the returned cell and gives it back through LocalNotificationDestroy.
LocalNotificationCell* NewCell(std::shared_ptr<UILocalNotification> notification)
{
    return new LocalNotificationCell{std::move(notification)};
}
} // namespace

const char* CalendarIdentifierForIndex(int index)
{
    // Null covers both an index outside the table and a calendar this system lacks: index 7 gives
    // null on 3.2 and NSRepublicOfChinaCalendar on 4.0.
    return index >= 0 && index < CalendarTableSize() ? kCalendarIdentifiers[index] : nullptr;
}

int CalendarIndexForIdentifier(const std::string& identifier)
{
    // Taken once, so the version strings are not compared again at each step. The search ends at
    // this system's size, so an identifier further down the table yields -1 here.
    const int size = CalendarTableSize();
    for (int index = 0; index < size; ++index)
    {
        if (identifier == kCalendarIdentifiers[index])
            return index;
    }
    return -1;
}

LocalNotificationCell* LocalNotificationInitWrapper()
{
    // Should New give a null pointer, the caller still receives a cell, and the accessors then
    // answer with their defaults.
    return NewCell(UILocalNotification::New());
}

void LocalNotificationDestroy(LocalNotificationCell* cell)
{
    // Drops only the cell's share of the notification, which lives on while another shared pointer
    // holds it.
    delete cell;
}

double LocalNotificationGetFireDate(LocalNotificationCell* cell)
{
    UILocalNotification* notification = NotificationOf(cell);
    // 0.0 stands for no notification and for an unset date alike, and a date that was set to 0.0
    // reads the same.
    return notification != nullptr ? notification->fireDate.value_or(0.0) : 0.0;
}

void LocalNotificationSetFireDate(LocalNotificationCell* cell, double seconds)
{
    if (UILocalNotification* notification = NotificationOf(cell))
        notification->fireDate = seconds;
}

std::optional<std::string> LocalNotificationGetTimeZone(LocalNotificationCell* cell)
{
    UILocalNotification* notification = NotificationOf(cell);
    // Two cases end here: no notification at all, and a notification whose time zone was never set
    // or was cleared.
    if (notification == nullptr || notification->timeZone == nullptr)
        return std::nullopt;
    return notification->timeZone->GetName();
}

void LocalNotificationSetTimeZone(LocalNotificationCell* cell, const std::optional<std::string>& name)
{
    // An empty name clears the zone instead of looking one up, and the getter then returns nullopt
    // again.
    if (UILocalNotification* notification = NotificationOf(cell))
        notification->timeZone = name.has_value() ? NSTimeZone::TimeZoneWithName(*name) : nullptr;
}

int LocalNotificationGetRepeatInterval(LocalNotificationCell* cell)
{
    UILocalNotification* notification = NotificationOf(cell);
    return notification != nullptr ? int(notification->repeatInterval) : 0;
}

void LocalNotificationSetRepeatInterval(LocalNotificationCell* cell, int interval)
{
    // The cast to unsigned is undone by the getter's cast to int, so a non-negative interval comes
    // back as it was set.
    if (UILocalNotification* notification = NotificationOf(cell))
        notification->repeatInterval = unsigned(interval);
}

int LocalNotificationGetRepeatCalendar(LocalNotificationCell* cell)
{
    UILocalNotification* notification = NotificationOf(cell);
    if (notification == nullptr)
        return 0;
    // With no calendar set, the user's current one answers, so a fresh notification can report an
    // index other than 0.
    std::shared_ptr<const NSCalendar> calendar =
        notification->repeatCalendar != nullptr ? notification->repeatCalendar : NSCalendar::CurrentCalendar();
    const int index = CalendarIndexForIdentifier(calendar->GetIdentifier());
    // An identifier that this system's table doesn't hold becomes 0, the index of
    // NSGregorianCalendar. A result of 0 therefore doesn't prove that this calendar was chosen.
    return index >= 0 ? index : 0;
}

void LocalNotificationSetRepeatCalendar(LocalNotificationCell* cell, int index)
{
    UILocalNotification* notification = NotificationOf(cell);
    // This check uses the full table's size; the lookup below applies the system's own. On 3.2,
    // index 9 passes here but finds no identifier, and in either case of refusal the earlier
    // calendar stays in place.
    if (notification == nullptr || index < 0 || index >= kCalendarIndexCount)
        return;
    if (const char* identifier = CalendarIdentifierForIndex(index))
        notification->repeatCalendar = NSCalendar::CalendarWithIdentifier(identifier);
}

std::optional<std::string> LocalNotificationGetAlertBody(LocalNotificationCell* cell)
{
    return Get(cell, &UILocalNotification::alertBody);
}

void LocalNotificationSetAlertBody(LocalNotificationCell* cell, const std::optional<std::string>& text)
{
    Set(cell, &UILocalNotification::alertBody, text);
}

std::optional<std::string> LocalNotificationGetAlertAction(LocalNotificationCell* cell)
{
    return Get(cell, &UILocalNotification::alertAction);
}

void LocalNotificationSetAlertAction(LocalNotificationCell* cell, const std::optional<std::string>& text)
{
    Set(cell, &UILocalNotification::alertAction, text);
}

std::optional<std::string> LocalNotificationGetAlertLaunchImage(LocalNotificationCell* cell)
{
    return Get(cell, &UILocalNotification::alertLaunchImage);
}

void LocalNotificationSetAlertLaunchImage(LocalNotificationCell* cell, const std::optional<std::string>& text)
{
    Set(cell, &UILocalNotification::alertLaunchImage, text);
}

std::optional<std::string> LocalNotificationGetSoundName(LocalNotificationCell* cell)
{
    return Get(cell, &UILocalNotification::soundName);
}

void LocalNotificationSetSoundName(LocalNotificationCell* cell, const std::optional<std::string>& text)
{
    Set(cell, &UILocalNotification::soundName, text);
}

std::optional<std::string> LocalNotificationGetDefaultSoundName()
{
    // The class is asked for before the constant is read, so a system without local notifications
    // answers nullopt.
    if (!UILocalNotification::ClassExists())
        return std::nullopt;
    return std::string(UILocalNotificationDefaultSoundName);
}

bool LocalNotificationGetHasAction(LocalNotificationCell* cell)
{
    UILocalNotification* notification = NotificationOf(cell);
    return notification != nullptr && notification->hasAction;
}

void LocalNotificationSetHasAction(LocalNotificationCell* cell, bool hasAction)
{
    if (UILocalNotification* notification = NotificationOf(cell))
        notification->hasAction = hasAction;
}

int LocalNotificationGetApplicationIconBadgeNumber(LocalNotificationCell* cell)
{
    UILocalNotification* notification = NotificationOf(cell);
    return notification != nullptr ? notification->applicationIconBadgeNumber : 0;
}

void LocalNotificationSetApplicationIconBadgeNumber(LocalNotificationCell* cell, int number)
{
    if (UILocalNotification* notification = NotificationOf(cell))
        notification->applicationIconBadgeNumber = number;
}

void NotificationServicesScheduleLocalNotification(LocalNotificationCell* cell)
{
    // An empty cell is skipped silently here, as in the present and cancel calls below.
    if (UILocalNotification* notification = NotificationOf(cell))
        UIApplication::SharedApplication().ScheduleLocalNotification(*notification);
}

void NotificationServicesPresentLocalNotificationNow(LocalNotificationCell* cell)
{
    if (UILocalNotification* notification = NotificationOf(cell))
        UIApplication::SharedApplication().PresentLocalNotificationNow(*notification);
}

void NotificationServicesCancelLocalNotification(LocalNotificationCell* cell)
{
    if (UILocalNotification* notification = NotificationOf(cell))
        UIApplication::SharedApplication().CancelLocalNotification(*notification);
}

void NotificationServicesCancelAllLocalNotifications()
{
    UIApplication& application = UIApplication::SharedApplication();
    // On a system that doesn't respond to scheduled notifications the cancel call isn't made at
    // all.
    if (application.RespondsToScheduledLocalNotifications())
        application.CancelAllLocalNotifications();
}

std::optional<std::vector<LocalNotificationCell*>> NotificationServicesGetScheduledLocalNotifications()
{
    UIApplication& application = UIApplication::SharedApplication();
    // nullopt means the system has no such list, while an empty vector means that nothing is
    // scheduled. Callers should keep the two apart.
    if (!application.RespondsToScheduledLocalNotifications())
        return std::nullopt;
    std::vector<LocalNotificationCell*> cells;
    // The pointers move out of the returned list into new cells. The caller owns these cells and
    // must destroy them one by one, since freeing the vector doesn't free them.
    for (std::shared_ptr<UILocalNotification>& copy : application.GetScheduledLocalNotifications())
        cells.push_back(NewCell(std::move(copy)));
    return cells;
}

int NotificationServicesGetLocalNotificationCount()
{
    return GetReceivedLocalNotificationCount();
}

LocalNotificationCell* NotificationServicesGetLocalNotification(int index)
{
    // Valid indexes run from 0 to the count minus one, so with nothing received even 0 is logged
    // as an error and returns null.
    if (index < 0 || index >= GetReceivedLocalNotificationCount())
    {
        ErrorString(FormatString("Local notification %d asked for; %d received", index,
                                 GetReceivedLocalNotificationCount()));
        return nullptr;
    }
    // The cell receives the result of Copy and not the list's own entry, so it stays usable after
    // the received list is cleared.
    return NewCell(GetReceivedLocalNotification(index)->Copy());
}

void NotificationServicesClearLocalNotifications()
{
    ClearReceivedLocalNotifications();
}
