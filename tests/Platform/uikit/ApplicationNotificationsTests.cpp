// The application's local notifications on a test clock, the push service's
// registration and payloads from scripted input lines, and what they stand
// on: time zones from tzdata, calendar steps and property-list values read
// from JSON.
#include "Platform/uikit/Application.h"
#include "Platform/uikit/NSCalendar.h"
#include "Platform/uikit/NSTimeZone.h"
#include "Platform/uikit/PushService.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/ScriptedInput.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/SystemScreenStack.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// 2013-03-30 08:00 UTC, a Saturday; Paris changes to summer time the next night.
const double kNow = 386323200.0;
// The time TestClock reports, in seconds since 2001-01-01 UTC: kNow is 4471 days and 8 hours.
// SetUp resets it and At moves it.
double g_Clock = kNow;

double TestClock()
{
    return g_Clock;
}

// Writes each callback down as a line of text, in order of arrival, so a test can compare both
// content and order with one list.
class NotificationDelegate : public ApplicationDelegate
{
public:
    std::vector<std::string> calls;

    bool DidFinishLaunching(int, char**, const ApplicationLaunchOptions&) override { return false; }
    void DidReceiveLocalNotification(const UILocalNotification& n) override
    {
        calls.push_back("local " + n.alertBody.value_or("none"));
    }
    void DidReceiveRemoteNotification(const PropertyListValue& payload) override
    {
        const PropertyListValue* aps = payload.Find("aps");
        // Both lookups may come back null, for a payload without `aps` or without an alert inside
        // it, and either is recorded as "none".
        const PropertyListValue* alert = aps != nullptr ? aps->Find("alert") : nullptr;
        calls.push_back("remote " + (alert != nullptr ? alert->bytes : std::string("none")));
    }
    void DidRegisterForRemoteNotifications(const std::vector<uint8_t>& token) override
    {
        std::string text = "token";
        // Token bytes are written in decimal, so hexadecimal 0a in a script appears as 10.
        for (uint8_t byte : token)
            text += " " + std::to_string(byte);
        calls.push_back(text);
    }
    void DidFailToRegisterForRemoteNotifications(const NSError& error) override
    {
        // The quotes make an empty description visible as ''.
        calls.push_back("error '" + error.localizedDescription + "'");
    }
};

// Repeats for as long as a turn reports a handled source, so a whole queue of events is delivered,
// and stops at the first turn that handles none.
void ServeMainRunLoop()
{
    while (GetMainRunLoop().RunInMode(0.001, true) == RunLoop::kRunHandledSource)
    {
    }
}

class ApplicationNotificationsTest : public testing::Test
{
protected:
    // The application is shared by all the tests, so the system version, clock and active state
    // are set afresh. The delegate is attached last, after the activation event has been sent.
    void SetUp() override
    {
        UseSystem("6.0");
        g_Clock = kNow;
        SetLocalNotificationClock(&TestClock);
        SendApplicationEvent(kApplicationDidBecomeActive);
        application.SetDelegate(&delegate);
    }

    void TearDown() override
    {
        application.CancelAllLocalNotifications();
        application.UnregisterForRemoteNotifications();
        // The delegate is a member of the fixture and dies with it, while the application lives
        // on, so the pointer must be dropped here.
        application.SetDelegate(nullptr);
        SetLocalNotificationClock(nullptr);
        UseSystem("6.0");
    }

    // Installs a freshly built device, so everything but the version returns to its default.
    static void UseSystem(const char* version)
    {
        SimulatedDevice device;
        device.systemVersion = version;
        SetSimulatedDevice(device);
    }

    // A repeat of 0 means the notification fires once.
    static UILocalNotification Notification(const char* body, double fireDate, unsigned repeat = 0)
    {
        UILocalNotification notification;
        notification.alertBody = body;
        notification.fireDate = fireDate;
        notification.repeatInterval = repeat;
        return notification;
    }

    // The clock set, what is due handed over, and the run loop served.
    std::vector<std::string> At(double clock)
    {
        g_Clock = clock;
        application.ServeDueLocalNotifications();
        ServeMainRunLoop();
        std::vector<std::string> calls;
        // Swapping empties the delegate's list, so each At returns only the calls recorded since
        // the one before.
        calls.swap(delegate.calls);
        return calls;
    }

    UIApplication& application = UIApplication::SharedApplication();
    NotificationDelegate delegate;
};

typedef std::vector<std::string> Calls;

TEST_F(ApplicationNotificationsTest, ScheduledNotificationsAreHandedOverWhenDueCancelledOnesNeverDailyOnesADayOn)
{
    application.ScheduleLocalNotification(Notification("once", kNow + 1));
    application.ScheduleLocalNotification(Notification("cancelled", kNow + 1));
    application.ScheduleLocalNotification(Notification("daily", kNow + 1, NSDayCalendarUnit));
    // Cancels with a newly built notification of equal content, so the match is by value and not
    // by object.
    application.CancelLocalNotification(Notification("cancelled", kNow + 1));
    ASSERT_EQ(2u, application.GetScheduledLocalNotifications().size());

    // Half a second early nothing is due; the next check shows that the exact fire time already
    // counts.
    EXPECT_EQ(Calls(), At(kNow + 0.5));
    EXPECT_EQ((Calls{"local once", "local daily"}), At(kNow + 1));
    std::vector<std::shared_ptr<UILocalNotification>> scheduled = application.GetScheduledLocalNotifications();
    ASSERT_EQ(1u, scheduled.size()) << "only the repeating one stays";
    // A repeating notification stays scheduled with its date moved on by one interval, here a day
    // of 86400 seconds.
    EXPECT_EQ(kNow + 1 + 86400, scheduled[0]->fireDate.value());
    scheduled[0]->alertBody = "a copy";
    // The query hands out copies, so changing one leaves the schedule as it was.
    EXPECT_EQ("daily", application.GetScheduledLocalNotifications()[0]->alertBody.value());

    // One second before the daily notification is due again.
    EXPECT_EQ(Calls(), At(kNow + 86400));
    EXPECT_EQ((Calls{"local daily"}), At(kNow + 1 + 86400));
    application.CancelAllLocalNotifications();
    EXPECT_EQ(Calls(), At(kNow + 1 + 2 * 86400));
}

TEST_F(ApplicationNotificationsTest, WhileInactiveOnlyTheLatestDueShowsAsABannerAndPresentingNowReachesTheDelegateWhenActive)
{
    application.ScheduleLocalNotification(Notification("once", kNow + 1));
    application.ScheduleLocalNotification(Notification("hourly", kNow + 1, NSHourCalendarUnit));
    SendApplicationEvent(kApplicationWillResignActive);
    application.PresentLocalNotificationNow(Notification("now", kNow));
    // While inactive the delegate hears nothing, neither of the two that fell due nor of the one
    // presented at once.
    EXPECT_EQ(Calls(), At(kNow + 2));
    EXPECT_EQ(1u, application.GetScheduledLocalNotifications().size()) << "the repeating one is kept";
    ASSERT_EQ(1u, SystemScreensUp().size());
    EXPECT_EQ(kSystemScreenNotificationBanner, SystemScreensUp()[0].content.kind);
    EXPECT_EQ("hourly", SystemScreensUp()[0].content.message) << "the last due";

    SendApplicationEvent(kApplicationDidBecomeActive);
    EXPECT_TRUE(SystemScreensUp().empty()) << "becoming active takes the banner down";
    application.PresentLocalNotificationNow(Notification("now", kNow));
    UILocalNotification undated;
    undated.alertBody = "undated";
    application.ScheduleLocalNotification(undated);
    // The hourly one was due at kNow + 1, so its next date is kNow + 3601, the moment asked for
    // here. The undated one is handed over as well, though it has no fire date.
    EXPECT_EQ((Calls{"local now", "local hourly", "local undated"}), At(kNow + 3600 + 1));
}

TEST_F(ApplicationNotificationsTest, OnTheSystemClockTheSchedulersTimerHandsOverWhatFallsDue)
{
    // Takes away the test clock that SetUp installed, so that real time decides what is due.
    // ServeDueLocalNotifications is not called in this test.
    SetLocalNotificationClock(nullptr);
    const double now = LocalNotificationClockNow();
    application.ScheduleLocalNotification(Notification("soon", now + 0.05));
    application.ScheduleLocalNotification(Notification("tomorrow", now + 86400));
    // A bounded wait for the timer; nothing else runs it.
    for (int turn = 0; turn < 200 && delegate.calls.empty(); ++turn)
        GetMainRunLoop().RunInMode(0.01, false);
    EXPECT_EQ((Calls{"local soon"}), delegate.calls);
    // The one set for tomorrow must still be waiting.
    EXPECT_EQ(1u, application.GetScheduledLocalNotifications().size());
}

TEST_F(ApplicationNotificationsTest, RepeatsStepOnTheWallClockOfTheirTimeZone)
{
    struct Case
    {
        const char* name;
        unsigned unit;
        const char* zone;
        double from;
        double expected;
    };
    // 2013-01-31 09:00 UTC is 386413200 - 58 days; months keep the last day of a shorter month.
    const double january31 = 381315600.0;
    // Paris is an hour ahead of UTC at kNow and two hours ahead the next morning, so 09:00 to
    // 09:00 takes 23 hours, or 82800 seconds. Dates that do not exist fall back to the month's
    // last day: 31 January plus a month is 28 days on, and 29 February 2008 plus a year is 28
    // February 2009.
    const Case cases[] = {
        {"minute", NSMinuteCalendarUnit, "", kNow, kNow + 60},
        {"hour across the change", NSHourCalendarUnit, "Europe/Paris", kNow + 18 * 3600, kNow + 19 * 3600},
        {"day in UTC", NSDayCalendarUnit, "", kNow, kNow + 86400},
        {"day across summer time keeps 09:00 in Paris", NSDayCalendarUnit, "Europe/Paris", kNow, kNow + 82800},
        {"week", NSWeekCalendarUnit, "UTC", kNow, kNow + 7 * 86400},
        {"month to the end of February", NSMonthCalendarUnit, "", january31, january31 + 28 * 86400},
        {"year from a leap day", NSYearCalendarUnit, "", 225968400.0 /* 2008-02-29 09:00 */, 225968400.0 + 365 * 86400},
    };
    std::shared_ptr<const NSCalendar> calendar = NSCalendar::CurrentCalendar();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A case with no zone name passes a null zone to the calendar, and its days are expected
        // to be a plain 86400 seconds.
        std::shared_ptr<const NSTimeZone> zone = *c.zone != '\0' ? NSTimeZone::TimeZoneWithName(c.zone) : nullptr;
        double next = 0;
        ASSERT_TRUE(calendar->DateByAddingUnit(c.from, c.unit, zone.get(), &next));
        EXPECT_EQ(c.expected, next);
    }
    double next = 0;
    // Steps that cannot be made are reported by a false result: an era is not a supported unit,
    // and 1e300 seconds is beyond any calendar date.
    EXPECT_FALSE(calendar->DateByAddingUnit(kNow, NSEraCalendarUnit, nullptr, &next));
    EXPECT_FALSE(calendar->DateByAddingUnit(1e300, NSDayCalendarUnit, nullptr, &next));
}

TEST_F(ApplicationNotificationsTest, TimeZonesComeFromTheZoneFilesByName)
{
    std::shared_ptr<const NSTimeZone> paris = NSTimeZone::TimeZoneWithName("Europe/Paris");
    ASSERT_NE(nullptr, paris);
    EXPECT_EQ("Europe/Paris", paris->GetName());
    EXPECT_EQ(3600, paris->SecondsFromGMT(kNow));
    // The same zone gives a different offset a day later, so the offset belongs to the moment
    // asked about and not to the zone alone.
    EXPECT_EQ(7200, paris->SecondsFromGMT(kNow + 86400));
    ASSERT_NE(nullptr, NSTimeZone::TimeZoneWithName("UTC"));
    EXPECT_EQ(0, NSTimeZone::TimeZoneWithName("UTC")->SecondsFromGMT(kNow));
    // Names become paths to zone files, so anything but a plain zone name must give null: paths
    // that climb or start at the root, a dot component, a directory, a file that holds no zone and
    // a trailing space.
    for (const char* unknown : {"", "Mars/Olympus_Mons", "../../../etc/passwd", "/etc/localtime", "Europe/./Paris",
                                "Europe", "zone.tab", "Europe/Paris "})
    {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(nullptr, NSTimeZone::TimeZoneWithName(unknown));
    }
}

TEST_F(ApplicationNotificationsTest, TheClassAndTheScheduledQueryDependOnTheSystem)
{
    // The class is absent on 3.2 and there on 4.1, while the query for scheduled notifications
    // arrives only with 4.2.
    UseSystem("3.2");
    EXPECT_EQ(nullptr, UILocalNotification::New());
    UseSystem("4.1");
    ASSERT_NE(nullptr, UILocalNotification::New());
    EXPECT_FALSE(application.RespondsToScheduledLocalNotifications());
    UseSystem("4.2");
    EXPECT_TRUE(application.RespondsToScheduledLocalNotifications());
    // Counts how many of the listed identifiers yield a calendar, so all eleven must.
    EXPECT_EQ(11, [] {
        int known = 0;
        for (const char* identifier : {NSGregorianCalendar, NSBuddhistCalendar, NSChineseCalendar, NSHebrewCalendar,
                                       NSIslamicCalendar, NSIslamicCivilCalendar, NSJapaneseCalendar,
                                       NSRepublicOfChinaCalendar, NSPersianCalendar, NSIndianCalendar,
                                       NSISO8601Calendar})
            known += NSCalendar::CalendarWithIdentifier(identifier) != nullptr;
        return known;
    }());
    EXPECT_EQ(nullptr, NSCalendar::CalendarWithIdentifier("coptic"));
}

TEST(PropertyListJSONTest, ValuesKeepTheirJSONTypesAndBadTextIsRefused)
{
    PropertyListValue value;
    std::string error;
    ASSERT_TRUE(ReadPropertyListFromJSON(
        "{\"i\": 3, \"b\": true, \"r\": 1.5, \"s\": \"x\", \"a\": [1, \"y\"], \"n\": null, \"big\": 18446744073709551615}",
        &value, &error))
        << error;
    // The letters are Objective-C type codes: 'q' is a 64-bit signed integer and 'd' a double.
    EXPECT_EQ(PropertyListValue::Integer('q', 3), *value.Find("i"));
    EXPECT_EQ(PropertyListValue::Boolean(true), *value.Find("b"));
    EXPECT_EQ(PropertyListValue::Real('d', 1.5), *value.Find("r"));
    EXPECT_EQ(PropertyListValue::String("x"), *value.Find("s"));
    EXPECT_EQ(2u, value.Find("a")->array.size());
    EXPECT_EQ(PropertyListValue::kNull, value.Find("n")->type);
    // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit integer, so it is kept as a
    // double.
    EXPECT_EQ('d', value.Find("big")->objCType);

    // One level more than the limit, to be refused, beside text exactly at the limit, which must
    // still be read.
    const std::string deep = std::string(kPropertyListMaxDepth + 1, '[') + std::string(kPropertyListMaxDepth + 1, ']');
    const std::string deepest = std::string(kPropertyListMaxDepth, '[') + std::string(kPropertyListMaxDepth, ']');
    EXPECT_TRUE(ReadPropertyListFromJSON(deepest, &value, &error)) << error;
    // In turn: an object left open, a second value after the first, no value at all, a byte that
    // is not UTF-8, and nesting one level too deep.
    for (const std::string& bad : {std::string("{\"a\": 1"), std::string("1 2"), std::string(""),
                                   std::string("\"\xff\""), deep})
    {
        SCOPED_TRACE(bad.substr(0, 20));
        EXPECT_FALSE(ReadPropertyListFromJSON(bad, &value, &error));
        EXPECT_FALSE(error.empty());
        // A failed read resets the output, so a value left by an earlier success cannot be
        // mistaken for the result.
        EXPECT_EQ(PropertyListValue::kNull, value.type);
    }
    // The text is valid JSON, so it is the payload's own rule that refuses an array.
    EXPECT_FALSE(ReadPushPayload("[1]", &value, &error)) << "a payload is an object";
}

TEST_F(ApplicationNotificationsTest, PushLinesAnswerThePendingRegistrationAndDeliverPayloads)
{
    ScriptedInputFile file;
    LogCapture log;
    // Frame 2 has one good payload, whose quoted # must not start a comment, then five bad lines:
    // a wrong hex digit, no token, an array, an unfinished object and an unknown word.
    file.Parse("frame 0\npush token 0a0b0c\nframe 1\npush error\npush error \"No network\"\n"
               "frame 2\npush payload {\"aps\": {\"alert\": \"hi # there\"}}\n"
               "push token 0g\npush token\npush payload [1]\npush payload {\"aps\":\npush pull\n",
               "push.txt");
    EXPECT_EQ(5u, log.Count()) << "every bad line is logged";
    // Only the good payload became an event; the bad lines left nothing behind.
    EXPECT_EQ(1u, file.GetFrameEvents(2).size());
    ScriptedInput feed(file);

    application.RegisterForRemoteNotificationTypes(7);
    EXPECT_TRUE(IsPushRegistrationPending());
    // Asking does not enable anything yet: the types count only once a token has arrived.
    EXPECT_EQ(0u, application.GetEnabledRemoteNotificationTypes());
    feed.PostSystemEvents(0);
    ServeMainRunLoop();
    EXPECT_EQ((Calls{"token 10 11 12"}), delegate.calls);
    EXPECT_EQ(7u, application.GetEnabledRemoteNotificationTypes());

    delegate.calls.clear();
    // Emptied so that the check below sees only what is logged from here on.
    log.Clear();
    application.RegisterForRemoteNotificationTypes(7);
    feed.PostSystemEvents(1);
    ServeMainRunLoop();
    // Frame 1 holds two errors. The first, with no text, answers the registration and ends it, so
    // the "No network" one is only logged.
    EXPECT_EQ((Calls{"error ''"}), delegate.calls) << "the second answer finds nothing pending";
    EXPECT_TRUE(log.Contains("push error ignored: no registration is pending"));
    // The failed registration also took away the 7 that the earlier token had enabled.
    EXPECT_EQ(0u, application.GetEnabledRemoteNotificationTypes());

    delegate.calls.clear();
    // A payload is delivered although no registration is pending and no types are enabled.
    feed.PostSystemEvents(2);
    ServeMainRunLoop();
    EXPECT_EQ((Calls{"remote hi # there"}), delegate.calls);
}
} // namespace
