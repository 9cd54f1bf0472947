// The notification services without the managed runtime: payloads parsed
// into records, the cells' accessors and calendar table, scheduling through
// the application, and the registration's token and error as the
// application delegate hands them over.
#include "PlatformDependent/iPhonePlayer/iPhoneNotifications.h"

#include "Platform/uikit/Application.h"
#include "Platform/uikit/NSTimeZone.h"
#include "Platform/uikit/PushService.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "PlatformDependent/iPhonePlayer/ReceivedNotifications.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

namespace
{
// The time TestClock reports, in seconds since 2001-01-01. It is a global because the clock is a
// plain function without a context argument.
double s_Clock = 0;
double TestClock()
{
    return s_Clock;
}

// "YYYY-MM-DD HH:MM" in UTC of seconds since 2001-01-01.
std::string UTCText(double seconds)
{
    // Moves the count from 2001 to the 1970 epoch that time_t uses; fractions of a second are cut
    // off.
    time_t at = time_t(seconds) + time_t(kSecondsFrom1970To2001);
    tm parts;
    // UTC keeps the text independent of the time zone of the machine running the test.
    gmtime_r(&at, &parts);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}
// Reads JSON the way a push payload is read. Text that does not parse marks the test failed with
// the reader's message, but still returns an empty value so the test goes on.
PropertyListValue Json(const std::string& text)
{
    PropertyListValue value;
    std::string error;
    EXPECT_TRUE(ReadPushPayload(text, &value, &error)) << error;
    return value;
}

// An absent value or one of the wrong type keeps its default: empty texts, badge 0, action
// present. The number 1 counts as true for show-view while the text "no" is ignored, and a badge
// of 1e12 is held at the largest int. Keys beside "aps" are gathered as user info, even one whose
// value is null.
TEST(RemoteNotificationParseTest, PayloadsGiveTheirRecordsAndValuesOfAnotherTypeKeepTheDefaults)
{
    struct Case
    {
        const char* payload;
        const char* alertBody;
        int hasAction;
        int badge;
        const char* sound;
        const char* userInfo; // JSON, or null for none
    };
    const Case cases[] = {
        {"{\"aps\": {\"alert\": \"hi\", \"badge\": 3}}", "hi", 1, 3, "", nullptr},
        {"{\"aps\": {\"alert\": {\"body\": \"b\", \"show-view\": false}, \"sound\": \"s.caf\"}}", "b", 0, 0, "s.caf",
         nullptr},
        {"{\"aps\": {\"alert\": {\"show-view\": 1}}, \"id\": [1, 2]}", "", 1, 0, "", "{\"id\": [1, 2]}"},
        {"{\"aps\": {\"alert\": 5, \"badge\": \"x\", \"sound\": 7}}", "", 1, 0, "", nullptr},
        {"{\"aps\": {\"alert\": {\"body\": 5, \"show-view\": \"no\"}, \"badge\": 1e12}}", "", 1, 2147483647, "",
         nullptr},
        {"{\"aps\": [\"alert\"], \"x\": null}", "", 1, 0, "", "{\"x\": null}"},
        {"{}", "", 1, 0, "", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.payload);
        const RemoteNotificationRecord record = ParseRemoteNotification(Json(c.payload));
        EXPECT_EQ(c.alertBody, record.alertBody);
        EXPECT_EQ(c.hasAction, record.hasAction);
        EXPECT_EQ(c.badge, record.applicationIconBadgeNumber);
        EXPECT_EQ(c.sound, record.soundName);
        // Having no user info is told apart from having an empty one, so the optional itself is
        // checked.
        if (c.userInfo == nullptr)
            EXPECT_FALSE(record.userInfo.has_value());
        else
            EXPECT_EQ(Json(c.userInfo), record.userInfo.value_or(PropertyListValue()));
    }
}

// The fixture is itself the application's delegate, so whatever the simulated system delivers goes
// to the received lists and the registration state, where the service functions under test find
// it.
class NotificationServicesTest : public testing::Test, public ApplicationDelegate
{
protected:
    void SetUp() override
    {
        // The service functions ask for the system version; 6.0 offers all that the tests use, and
        // single tests go lower.
        UseSystem("6.0");
        // On iOS an active application gets a due notification through its delegate instead of an
        // alert.
        SendApplicationEvent(kApplicationDidBecomeActive);
        // The application now points at this fixture, so TearDown has to clear the delegate before
        // the fixture is gone.
        UIApplication::SharedApplication().SetDelegate(this);
        ResetRemoteNotificationRegistration();
    }

    void TearDown() override
    {
        // The cells were handed out to the caller, so each kept one is destroyed here.
        for (LocalNotificationCell* cell : m_Cells)
            LocalNotificationDestroy(cell);
        UIApplication::SharedApplication().CancelAllLocalNotifications();
        // Ends a registration that a test left waiting, so that its answer cannot arrive in the
        // next one.
        UIApplication::SharedApplication().UnregisterForRemoteNotifications();
        UIApplication::SharedApplication().SetDelegate(nullptr);
        ClearReceivedLocalNotifications();
        ClearReceivedRemoteNotifications();
        ResetRemoteNotificationRegistration();
        UseSystem("6.0");
    }

    // As the host's application delegate does.
    bool DidFinishLaunching(int, char**, const ApplicationLaunchOptions&) override { return false; }
    void DidReceiveLocalNotification(const UILocalNotification& notification) override
    {
        AddReceivedLocalNotification(notification);
    }
    void DidReceiveRemoteNotification(const PropertyListValue& payload) override
    {
        AddReceivedRemoteNotification(payload);
    }
    void DidRegisterForRemoteNotifications(const std::vector<uint8_t>& token) override { SetDeviceToken(token); }
    void DidFailToRegisterForRemoteNotifications(const NSError& error) override { SetRegistrationError(error); }

    // Installs a whole new profile, so anything else a test changed on the device returns to its
    // default.
    static void UseSystem(const char* version)
    {
        SimulatedDevice device;
        device.systemVersion = version;
        SetSimulatedDevice(device);
    }

    // Runs the loop until a pass handles nothing. Each pass returns after one source and waits at
    // most a millisecond, so all work already posted is done on return, work posted by that work
    // included.
    static void Serve()
    {
        while (GetMainRunLoop().RunInMode(0.001, true) == RunLoop::kRunHandledSource)
        {
        }
    }

    // Takes charge of a cell until TearDown. Cells made by the wrapper and cells returned by the
    // service functions both belong to the caller, and each may be kept only once or it would be
    // destroyed twice.
    LocalNotificationCell* Keep(LocalNotificationCell* cell)
    {
        m_Cells.push_back(cell);
        return cell;
    }

    // Gives a cell with only the body set, so the other properties still have their defaults. The
    // fixture owns it.
    LocalNotificationCell* NewNotification(const char* body)
    {
        LocalNotificationCell* cell = Keep(LocalNotificationInitWrapper());
        LocalNotificationSetAlertBody(cell, std::string(body));
        return cell;
    }

private:
    std::vector<LocalNotificationCell*> m_Cells;
};

// Scripts name a calendar by its index in a table whose reach depends on the system version.
// Setting an index the table lacks leaves the calendar as it was.
TEST_F(NotificationServicesTest, RepeatCalendarsGoThroughTheTableAndOutOfRangeIndicesAreIgnored)
{
    LocalNotificationCell* cell = NewNotification("x");
    EXPECT_EQ(0, LocalNotificationGetRepeatCalendar(cell)) << "the current calendar is the Gregorian one";
    LocalNotificationSetRepeatCalendar(cell, 8);
    EXPECT_EQ(8, LocalNotificationGetRepeatCalendar(cell));
    // Neither 12 nor -1 is in the table, so the 8 set before must remain.
    LocalNotificationSetRepeatCalendar(cell, 12);
    LocalNotificationSetRepeatCalendar(cell, -1);
    EXPECT_EQ(8, LocalNotificationGetRepeatCalendar(cell));
    EXPECT_STREQ("iso8601", CalendarIdentifierForIndex(10));

    UseSystem("3.2");
    // The lookup itself follows the version: below 4.0 index 8 has no identifier.
    EXPECT_EQ(nullptr, CalendarIdentifierForIndex(8));
    EXPECT_EQ(0, LocalNotificationGetRepeatCalendar(cell)) << "below 4.0 the table does not hold it";
    LocalNotificationSetRepeatCalendar(cell, 2);
    // Ignored, so the 2 set just before stays; that one is within the table of the older system.
    LocalNotificationSetRepeatCalendar(cell, 8);
    EXPECT_EQ(2, LocalNotificationGetRepeatCalendar(cell)) << "8 is ignored below 4.0";
}

// Each row schedules one monthly notification, lets it come due twice by moving the clock, and
// reads the next date the application chose each time.
TEST_F(NotificationServicesTest, MonthlyRepeatsStepTheMonthsOfTheirCalendar)
{
    // ICU's answers for a repeat first due 2024-01-20 12:00 UTC, a month of
    // each calendar on and then two: the Chinese, Hebrew and Islamic months
    // are lunar; the Persian and Indian months of 30 days take the last day
    // of a shorter month (29 Esfand, 30 Phalguna).
    struct Case
    {
        int index;
        const char* next;
        const char* afterNext;
    };
    const Case cases[] = {
        { 0, "2024-02-20 12:00", "2024-03-20 12:00" },
        { 1, "2024-02-20 12:00", "2024-03-20 12:00" },
        { 2, "2024-02-19 12:00", "2024-03-19 12:00" },
        { 3, "2024-02-19 12:00", "2024-03-20 12:00" },
        { 4, "2024-02-18 12:00", "2024-03-19 12:00" },
        { 5, "2024-02-19 12:00", "2024-03-19 12:00" },
        { 6, "2024-02-20 12:00", "2024-03-20 12:00" },
        { 7, "2024-02-20 12:00", "2024-03-20 12:00" },
        { 8, "2024-02-19 12:00", "2024-03-19 12:00" },
        { 9, "2024-02-19 12:00", "2024-03-20 12:00" },
        { 10, "2024-02-20 12:00", "2024-03-20 12:00" },
    };
    // 2024-01-20 12:00 UTC in seconds since 2001-01-01.
    const double firstDue = 727444800.0;
    // Replaces the real time, so that due dates depend on s_Clock alone.
    SetLocalNotificationClock(TestClock);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        // The previous row's notification repeats and is still scheduled; left in place it would
        // break the count of one below.
        UIApplication::SharedApplication().CancelAllLocalNotifications();
        LocalNotificationCell* cell = NewNotification("monthly");
        LocalNotificationSetFireDate(cell, firstDue);
        // A fixed zone keeps the hour at 12:00, with no daylight saving change between the months.
        LocalNotificationSetTimeZone(cell, std::string("UTC"));
        // 8 is the month bit of the calendar units.
        LocalNotificationSetRepeatInterval(cell, 8);
        LocalNotificationSetRepeatCalendar(cell, c.index);
        // Stops here if the index was ignored, since the dates would then be another calendar's.
        ASSERT_EQ(c.index, LocalNotificationGetRepeatCalendar(cell));
        NotificationServicesScheduleLocalNotification(cell);
        std::vector<std::string> dates;
        // Sets the clock to the due date itself, which already counts as due, and then takes the
        // date the application moved the notification to as the next one. Row 2 goes from January
        // 20 to February 19 and then to March 19.
        for (double due = firstDue; dates.size() < 2;)
        {
            s_Clock = due;
            UIApplication::SharedApplication().ServeDueLocalNotifications();
            const auto& scheduled = UIApplication::SharedApplication().GetScheduledLocalNotifications();
            ASSERT_EQ(1u, scheduled.size());
            // Serving a repeating notification leaves it scheduled with a later fire date instead
            // of removing it.
            due = scheduled[0]->fireDate.value();
            dates.push_back(UTCText(due));
        }
        EXPECT_EQ(c.next, dates[0]);
        EXPECT_EQ(c.afterNext, dates[1]);
    }
    // Gives up the test clock, so later tests do not run on the time left in s_Clock.
    SetLocalNotificationClock(nullptr);
    // The served notifications are still waiting in the run loop; they are delivered and dropped
    // here.
    Serve();
    ClearReceivedLocalNotifications();
}

// Checks first that a cell returns what was set, then that a cell made on a system without local
// notifications accepts each call and does nothing.
TEST_F(NotificationServicesTest, AccessorsKeepTheirValuesAndACellWithoutTheClassIsInert)
{
    LocalNotificationCell* cell = NewNotification("body");
    LocalNotificationSetFireDate(cell, 12.5);
    LocalNotificationSetTimeZone(cell, std::string("Asia/Tokyo"));
    LocalNotificationSetSoundName(cell, std::string("a.caf"));
    // Setting no value removes the name set on the line before.
    LocalNotificationSetSoundName(cell, std::nullopt);
    LocalNotificationSetHasAction(cell, false);
    LocalNotificationSetApplicationIconBadgeNumber(cell, 4);
    LocalNotificationSetRepeatInterval(cell, 16);
    EXPECT_EQ(12.5, LocalNotificationGetFireDate(cell));
    EXPECT_EQ("Asia/Tokyo", LocalNotificationGetTimeZone(cell).value_or("none"));
    EXPECT_FALSE(LocalNotificationGetSoundName(cell).has_value()) << "null clears";
    EXPECT_FALSE(LocalNotificationGetAlertAction(cell).has_value());
    EXPECT_FALSE(LocalNotificationGetHasAction(cell));
    EXPECT_EQ(4, LocalNotificationGetApplicationIconBadgeNumber(cell));
    EXPECT_EQ(16, LocalNotificationGetRepeatInterval(cell));
    // The earlier zone is not kept: an unknown name leaves the notification with none.
    LocalNotificationSetTimeZone(cell, std::string("Nowhere/Else"));
    EXPECT_FALSE(LocalNotificationGetTimeZone(cell).has_value()) << "an unknown zone gives none";
    EXPECT_EQ("UILocalNotificationDefaultSoundName", LocalNotificationGetDefaultSoundName().value_or(""));

    UseSystem("3.1.3");
    // The wrapper still returns a cell on this system, only without a notification inside, so
    // callers need no null check of the cell.
    LocalNotificationCell* inert = Keep(LocalNotificationInitWrapper());
    ASSERT_NE(nullptr, inert);
    EXPECT_EQ(nullptr, inert->notification);
    LocalNotificationSetAlertBody(inert, std::string("ignored"));
    LocalNotificationSetFireDate(inert, 5);
    // Getters of an empty cell answer with no text, a zero date and false.
    EXPECT_FALSE(LocalNotificationGetAlertBody(inert).has_value());
    EXPECT_EQ(0.0, LocalNotificationGetFireDate(inert));
    EXPECT_FALSE(LocalNotificationGetHasAction(inert));
    EXPECT_FALSE(LocalNotificationGetDefaultSoundName().has_value());
    // Scheduling such a cell must add nothing to the application's list.
    NotificationServicesScheduleLocalNotification(inert);
    EXPECT_TRUE(UIApplication::SharedApplication().GetScheduledLocalNotifications().empty());
}

// Cells are handles on copies: changing one after scheduling, or after receiving it, must not
// reach what the application or the received list holds.
TEST_F(NotificationServicesTest, ScheduledCopiesCancelAndPresentingNowIsCountedInTheNextFrame)
{
    LocalNotificationCell* first = NewNotification("first");
    // 1e9 seconds after 2001 falls in 2032, so neither notification comes due while the test runs.
    LocalNotificationSetFireDate(first, 1e9);
    LocalNotificationCell* second = NewNotification("second");
    LocalNotificationSetFireDate(second, 1e9);
    NotificationServicesScheduleLocalNotification(first);
    NotificationServicesScheduleLocalNotification(second);
    LocalNotificationSetAlertBody(first, std::string("changed after scheduling"));

    std::optional<std::vector<LocalNotificationCell*>> scheduled = NotificationServicesGetScheduledLocalNotifications();
    ASSERT_TRUE(scheduled.has_value());
    ASSERT_EQ(2u, scheduled->size());
    // The query makes a new cell for each notification, and these are the caller's to destroy.
    for (LocalNotificationCell* cell : *scheduled)
        Keep(cell);
    EXPECT_EQ("first", LocalNotificationGetAlertBody((*scheduled)[0]).value_or(""));
    // Cancels through a cell from the query, not the one that was scheduled, so the application
    // has to find the match itself.
    NotificationServicesCancelLocalNotification((*scheduled)[0]);
    std::optional<std::vector<LocalNotificationCell*>> left = NotificationServicesGetScheduledLocalNotifications();
    ASSERT_EQ(1u, left->size());
    Keep((*left)[0]);
    EXPECT_EQ("second", LocalNotificationGetAlertBody((*left)[0]).value_or(""));

    UseSystem("4.1");
    EXPECT_FALSE(NotificationServicesGetScheduledLocalNotifications().has_value()) << "no query below 4.2";
    // Cancelling everything has no effect on 4.1 either, so "second" is still there.
    NotificationServicesCancelAllLocalNotifications();
    // Asked of the application directly, because the service function gives no answer on this
    // version.
    EXPECT_EQ(1u, UIApplication::SharedApplication().GetScheduledLocalNotifications().size());
    UseSystem("4.2");
    NotificationServicesCancelAllLocalNotifications();
    EXPECT_TRUE(UIApplication::SharedApplication().GetScheduledLocalNotifications().empty());

    NotificationServicesPresentLocalNotificationNow(second);
    // Presenting only posts the notification; the count changes once the run loop has delivered it
    // to the delegate.
    EXPECT_EQ(0, NotificationServicesGetLocalNotificationCount());
    Serve();
    ASSERT_EQ(1, NotificationServicesGetLocalNotificationCount());
    LocalNotificationCell* received = Keep(NotificationServicesGetLocalNotification(0));
    EXPECT_EQ("second", LocalNotificationGetAlertBody(received).value_or(""));
    LocalNotificationSetAlertBody(received, std::string("a copy"));
    // Reads the stored notification itself, past the cells, to show that the edit stayed in the
    // copy.
    EXPECT_EQ("second", GetReceivedLocalNotification(0)->alertBody.value_or(""));
    // An index outside the list, past the end or negative, gives null instead of a cell.
    EXPECT_EQ(nullptr, NotificationServicesGetLocalNotification(1));
    EXPECT_EQ(nullptr, NotificationServicesGetRemoteNotification(-1));
    NotificationServicesClearLocalNotifications();
    EXPECT_EQ(0, NotificationServicesGetLocalNotificationCount());
}

// Registration is answered later through the run loop, so between the request and Serve there is
// neither token nor error. A script polling the two can tell waiting, failed and registered apart.
TEST_F(NotificationServicesTest, RegistrationReadsTheErrorThenNothingThenTheToken)
{
    // 7 asks for badge, sound and alert together: 1 + 2 + 4.
    NotificationServicesRegisterForRemoteNotificationTypes(7);
    NSError error;
    ASSERT_TRUE(FailPushRegistration(error));
    Serve();
    // The error has no description here, and a fixed text stands in, so a failure never looks like
    // no error.
    EXPECT_EQ("unknown error", NotificationServicesGetRegistrationError().value_or("none"));
    // The types asked for count as enabled only after a token has arrived.
    EXPECT_EQ(0, NotificationServicesGetEnabledRemoteNotificationTypes());

    // A new request clears the old error at once, before any answer.
    NotificationServicesRegisterForRemoteNotificationTypes(7);
    EXPECT_FALSE(NotificationServicesGetRegistrationError().has_value());
    EXPECT_FALSE(NotificationServicesGetDeviceToken().has_value());
    ASSERT_TRUE(AnswerPushRegistration({10, 11, 12}));
    Serve();
    EXPECT_EQ((std::vector<uint8_t>{10, 11, 12}), NotificationServicesGetDeviceToken().value_or(std::vector<uint8_t>()));
    EXPECT_EQ(7, NotificationServicesGetEnabledRemoteNotificationTypes());

    error.localizedDescription = "No network";
    NotificationServicesRegisterForRemoteNotificationTypes(3);
    ASSERT_TRUE(FailPushRegistration(error));
    Serve();
    EXPECT_EQ("No network", NotificationServicesGetRegistrationError().value_or("none"));
    NotificationServicesUnregisterForRemoteNotifications();
    // Unregistering clears the stored error as well, not only the request.
    EXPECT_FALSE(NotificationServicesGetRegistrationError().has_value());
    EXPECT_FALSE(AnswerPushRegistration({1})) << "nothing pending after unregistering";
}

// Payloads pass through the run loop and the delegate into the received list in order of arrival.
// The getters then work on copies that the caller owns.
TEST_F(NotificationServicesTest, ReceivedRemoteNotificationsAreHandedOutAsCopiesOfTheirRecords)
{
    ReceivePushPayload(Json("{\"aps\": {\"alert\": \"hi\", \"badge\": 3}}"));
    ReceivePushPayload(Json("{\"aps\": {}}"));
    Serve();
    ASSERT_EQ(2, NotificationServicesGetRemoteNotificationCount());
    // The pointer frees its copy through RemoteNotificationDestroy, also when an assertion leaves
    // the test early.
    std::unique_ptr<RemoteNotificationRecord, void (*)(RemoteNotificationRecord*)> first(
        NotificationServicesGetRemoteNotification(0), &RemoteNotificationDestroy);
    std::unique_ptr<RemoteNotificationRecord, void (*)(RemoteNotificationRecord*)> second(
        NotificationServicesGetRemoteNotification(1), &RemoteNotificationDestroy);
    EXPECT_EQ("hi", RemoteNotificationGetAlertBody(first.get()));
    EXPECT_EQ(3, RemoteNotificationGetApplicationIconBadgeNumber(first.get()));
    EXPECT_EQ("", RemoteNotificationGetAlertBody(second.get()));
    // An empty "aps" still has an action, the default when show-view is absent.
    EXPECT_TRUE(RemoteNotificationGetHasAction(second.get()));
    NotificationServicesClearRemoteNotifications();
    EXPECT_EQ(0, NotificationServicesGetRemoteNotificationCount());
    EXPECT_EQ("hi", RemoteNotificationGetAlertBody(first.get())) << "a handed-out copy outlives the list";
}
} // namespace
