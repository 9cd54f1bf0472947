// The application's local-notification scheduler and its registration with
// the push service.
#include "Platform/uikit/Application.h"

#include "Platform/uikit/NSCalendar.h"
#include "Platform/uikit/NSTimeZone.h"
#include "Platform/uikit/PushService.h"
#include "Platform/uikit/SystemScreenStack.h"
#include "Platform/uikit/SystemScreenTexts.h"
#include "Platform/uikit/UIDevice.h"
#include "Platform/uikit/VersionCompare.h"

#include <algorithm>
#include <cmath>
#include <sys/time.h>

const char* const kPushServiceErrorDomain = "NSCocoaErrorDomain";

namespace
{
LocalNotificationClock g_Clock = nullptr;

double SystemClockNow()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return double(now.tv_sec - kSecondsFrom1970To2001) + now.tv_usec / 1e6;
}

// A notification without a fire date is due at once, and one whose date equals now is due too.
bool IsDue(const UILocalNotification& notification, double now)
{
    return !notification.fireDate.has_value() || *notification.fireDate <= now;
}

// The fire date a repeat interval on, past now; false when it does not repeat.
bool NextFireDate(const UILocalNotification& notification, double now, double* next)
{
    if (notification.repeatInterval == 0 || !notification.fireDate.has_value())
        return false;
    std::shared_ptr<const NSCalendar> calendar =
        notification.repeatCalendar != nullptr ? notification.repeatCalendar : NSCalendar::CurrentCalendar();
    // Steps until the date is strictly past now, the opposite of IsDue, so a notification put back
    // is not due again at the same instant. With a fire date of 100, a one-minute repeat and now
    // at 250, it goes through 160 and 220 and gives 280.
    double date = *notification.fireDate;
    // A clock far ahead skips the repeats it missed, as the system shows one.
    for (int step = 0; date <= now; ++step)
    {
        // Bounds the catch-up at 100000 repeats. On reaching it, or when the calendar cannot add
        // the interval, the answer is false and *next is left unset, so ServeDueLocalNotifications
        // drops the notification.
        if (step == 100000 ||
            !calendar->DateByAddingUnit(date, notification.repeatInterval, notification.timeZone.get(), &date))
            return false;
    }
    *next = date;
    return true;
}

// Run loop callback for the copy AnswerPushRegistration allocated; it takes ownership first, so
// the token is freed even when there is no delegate.
void SendDeviceToken(void* token)
{
    std::unique_ptr<std::vector<uint8_t>> owned(static_cast<std::vector<uint8_t>*>(token));
    if (ApplicationDelegate* delegate = UIApplication::SharedApplication().GetDelegate())
        delegate->DidRegisterForRemoteNotifications(*owned);
}

void SendRegistrationError(void* error)
{
    std::unique_ptr<NSError> owned(static_cast<NSError*>(error));
    if (ApplicationDelegate* delegate = UIApplication::SharedApplication().GetDelegate())
        delegate->DidFailToRegisterForRemoteNotifications(*owned);
}

// The banner of the last notification shown while the application was not
// active: its screen, 0 when none is up.
struct NotificationBanner
{
    int screen = 0;
    std::shared_ptr<UILocalNotification> notification;
};
NotificationBanner g_Banner;

void OpenBanner()
{
    if (g_Banner.screen == 0)
        return;
    // Holds the notification through the next call, which resets g_Banner and with it the banner's
    // own reference.
    std::shared_ptr<UILocalNotification> notification = g_Banner.notification;
    TakeDownNotificationBanner();
    // As the system brings an application back for its notification.
    if (UIApplication::SharedApplication().IsInBackground())
        PostApplicationEvent(kApplicationWillEnterForeground);
    // Posted between the two life-cycle events, so the delegate is told of the notification after
    // entering the foreground and before becoming active.
    PostReceivedLocalNotification(*notification);
    PostApplicationEvent(kApplicationDidBecomeActive);
}

// What the system shows of a notification due while the application is not
// active.
void ShowBanner(const UILocalNotification& notification)
{
    if (!notification.alertBody.has_value() || notification.alertBody->empty())
        return;
    // Only one banner is up at a time: when several notifications fall due in one pass while
    // inactive, the last one with an alert body remains.
    TakeDownNotificationBanner();
    SystemScreenContent banner;
    banner.kind = kSystemScreenNotificationBanner;
    banner.message = *notification.alertBody;
    if (notification.hasAction)
        banner.buttons.push_back(notification.alertAction.has_value() && !notification.alertAction->empty()
                                     ? *notification.alertAction
                                     : std::string(GetSystemScreenText(kSystemTextView)));
    // Keeps a copy because ServeDueLocalNotifications moves a repeating notification's fire date
    // on right after this, while a tap must deliver the one that was shown.
    g_Banner.notification = notification.Copy();
    g_Banner.screen = ShowSystemScreen(banner, [](const SystemScreenTap& tap) {
        if (tap.answer == kSystemScreenOpen)
            OpenBanner();
    });
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

// Clearing the whole record after hiding the screen makes a second call do nothing, so callers
// need not check whether a banner is up.
void TakeDownNotificationBanner()
{
    if (g_Banner.screen == 0)
        return;
    HideSystemScreen(g_Banner.screen);
    g_Banner = NotificationBanner();
}

// Arming again applies the change at once: a test clock cancels the running timer, and null starts
// one if anything is scheduled.
void SetLocalNotificationClock(LocalNotificationClock clock)
{
    g_Clock = clock;
    UIApplication::SharedApplication().ArmNotificationTimer();
}

double LocalNotificationClockNow()
{
    return g_Clock != nullptr ? g_Clock() : SystemClockNow();
}

void UIApplication::ScheduleLocalNotification(const UILocalNotification& notification)
{
    // The copy keeps later changes to the caller's object out of the schedule.
    m_ScheduledNotifications.push_back(notification.Copy());
    ArmNotificationTimer();
}

void UIApplication::PresentLocalNotificationNow(const UILocalNotification& notification)
{
    if (m_Active)
        PostReceivedLocalNotification(notification);
    else
        ShowBanner(notification);
}

void UIApplication::CancelLocalNotification(const UILocalNotification& notification)
{
    std::vector<std::shared_ptr<UILocalNotification>>& scheduled = m_ScheduledNotifications;
    // remove_if keeps the rest in scheduling order, which GetScheduledLocalNotifications relies
    // on.
    scheduled.erase(std::remove_if(scheduled.begin(), scheduled.end(),
                                   [&](const std::shared_ptr<UILocalNotification>& kept) {
                                       return *kept == notification;
                                   }),
                    scheduled.end());
    ArmNotificationTimer();
}

void UIApplication::CancelAllLocalNotifications()
{
    m_ScheduledNotifications.clear();
    ArmNotificationTimer();
}

bool UIApplication::RespondsToScheduledLocalNotifications() const
{
    return CompareVersionNumbers(UIDevice::CurrentDevice().GetSystemVersion(), "4.2") >= 0;
}

std::vector<std::shared_ptr<UILocalNotification>> UIApplication::GetScheduledLocalNotifications() const
{
    std::vector<std::shared_ptr<UILocalNotification>> copies;
    for (const std::shared_ptr<UILocalNotification>& kept : m_ScheduledNotifications)
        copies.push_back(kept->Copy());
    return copies;
}

// Walks the schedule once, handing over what is due and building the list of what stays:
// notifications not yet due, and repeating ones with their next date. Each due notification is
// handed over once, however many repeats it missed. Delivery to the delegate goes through the run
// loop, so its code cannot change the schedule during the walk.
void UIApplication::ServeDueLocalNotifications()
{
    const double now = LocalNotificationClockNow();
    std::vector<std::shared_ptr<UILocalNotification>> kept;
    for (const std::shared_ptr<UILocalNotification>& notification : m_ScheduledNotifications)
    {
        if (!IsDue(*notification, now))
        {
            kept.push_back(notification);
            continue;
        }
        if (m_Active)
            PostReceivedLocalNotification(*notification);
        else
            ShowBanner(*notification);
        double next;
        if (NextFireDate(*notification, now, &next))
        {
            notification->fireDate = next;
            kept.push_back(notification);
        }
    }
    m_ScheduledNotifications.swap(kept);
    ArmNotificationTimer();
}

void UIApplication::NotificationTimerFired(void* application)
{
    UIApplication* self = static_cast<UIApplication*>(application);
    // The timer was added as non-repeating and has now run, so its number is forgotten before
    // ArmNotificationTimer could try to invalidate it.
    self->m_NotificationTimer = 0;
    self->ServeDueLocalNotifications();
}

// Keeps at most one timer, set for the earliest fire date, and so must run after every change to
// the schedule or the clock. With dates 130 and 160 and now at 100 it waits 30 seconds; a date
// already past, or none, gives a delay of 0. If the timer runs before anything is due,
// ServeDueLocalNotifications keeps everything and arms it again.
void UIApplication::ArmNotificationTimer()
{
    if (m_NotificationTimer != 0)
        GetMainRunLoop().InvalidateTimer(m_NotificationTimer);
    m_NotificationTimer = 0;
    // A test clock need not advance with real time, so under one ServeDueLocalNotifications has to
    // be called directly.
    if (g_Clock != nullptr || m_ScheduledNotifications.empty())
        return;
    const double now = SystemClockNow();
    double first = INFINITY;
    for (const std::shared_ptr<UILocalNotification>& notification : m_ScheduledNotifications)
        first = std::min(first, notification->fireDate.has_value() ? *notification->fireDate : now);
    const double delay = std::isfinite(first) ? std::max(0.0, first - now) : 0.0;
    m_NotificationTimer = GetMainRunLoop().AddTimer(delay, false, &NotificationTimerFired, this);
}

// Only records the request; types enabled earlier stay in force until AnswerPushRegistration or
// FailPushRegistration settles it.
void UIApplication::RegisterForRemoteNotificationTypes(unsigned types)
{
    m_RequestedRemoteTypes = types;
    m_PushRegistrationPending = true;
}

void UIApplication::UnregisterForRemoteNotifications()
{
    // With the pending mark gone, an answer that comes later is refused with false and enables
    // nothing.
    m_PushRegistrationPending = false;
    m_RequestedRemoteTypes = 0;
    m_EnabledRemoteTypes = 0;
}

bool IsPushRegistrationPending()
{
    return UIApplication::SharedApplication().m_PushRegistrationPending;
}

bool AnswerPushRegistration(const std::vector<uint8_t>& deviceToken)
{
    UIApplication& application = UIApplication::SharedApplication();
    if (!application.m_PushRegistrationPending)
        return false;
    // Cleared before posting, so one registration takes one answer; a second returns false until
    // the application registers again.
    application.m_PushRegistrationPending = false;
    application.m_EnabledRemoteTypes = application.m_RequestedRemoteTypes;
    GetMainRunLoop().PostEvent(&SendDeviceToken, new std::vector<uint8_t>(deviceToken));
    return true;
}

bool FailPushRegistration(const NSError& error)
{
    UIApplication& application = UIApplication::SharedApplication();
    if (!application.m_PushRegistrationPending)
        return false;
    application.m_PushRegistrationPending = false;
    // A failed registration also switches off types enabled by an earlier one.
    application.m_EnabledRemoteTypes = 0;
    GetMainRunLoop().PostEvent(&SendRegistrationError, new NSError(error));
    return true;
}

bool ReadPushPayload(const std::string& json, PropertyListValue* payload, std::string* error)
{
    if (!ReadPropertyListFromJSON(json, payload, error))
        return false;
    // Valid JSON can still be refused here: "[1,2]" reads well but is no dictionary, and *payload
    // is emptied so that the caller is not left with the array.
    if (payload->type != PropertyListValue::kDictionary)
    {
        *error = "a payload must be a JSON object";
        *payload = PropertyListValue();
        return false;
    }
    return true;
}

void ReceivePushPayload(const PropertyListValue& payload)
{
    PostReceivedRemoteNotification(payload);
}

// Two hex digits make one byte, in either case: "0aFF" gives 10 and 255. Empty text, an odd length
// or any other character gives false and leaves the token empty, never half filled.
bool ParsePushToken(const std::string& hex, std::vector<uint8_t>* token)
{
    token->clear();
    if (hex.empty() || hex.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
        {
            token->clear();
            return false;
        }
        token->push_back(uint8_t(high * 16 + low));
    }
    return true;
}
