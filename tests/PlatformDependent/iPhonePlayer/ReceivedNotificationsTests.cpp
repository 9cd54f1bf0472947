/*
 * Checks that the local and remote notification lists keep arrival order, hold copies of what was
 * added, hand out shared ownership of local entries and are cleared independently.
 */
#include "PlatformDependent/iPhonePlayer/ReceivedNotifications.h"

#include <gtest/gtest.h>

namespace
{
TEST(ReceivedNotificationsTest, ListsKeepArrivalOrderCopiesAndClearApart)
{
    UILocalNotification notification;
    notification.alertBody = "first";
    AddReceivedLocalNotification(notification);
    notification.alertBody = "second";
    AddReceivedLocalNotification(notification);
    // The same object went into both adds, so this third text would show up in the list if an
    // entry referred to the caller's object.
    notification.alertBody = "changed afterwards";
    PropertyListValue payload;
    std::string error;
    ASSERT_TRUE(ReadPropertyListFromJSON("{\"aps\": {\"alert\": \"hi\"}}", &payload, &error)) << error;
    AddReceivedRemoteNotification(payload);
    EXPECT_EQ("hi", GetReceivedRemoteNotification(0).alertBody) << "the list holds the parsed record";

    ASSERT_EQ(2, GetReceivedLocalNotificationCount());
    EXPECT_EQ("first", GetReceivedLocalNotification(0)->alertBody);
    EXPECT_EQ("second", GetReceivedLocalNotification(1)->alertBody);
    EXPECT_EQ(GetReceivedLocalNotification(0).get(), GetReceivedLocalNotification(0).get())
        << "every cell shares the one kept copy";
    // Taken before the clear below, because this shared_ptr must keep the record alive once the
    // list has dropped its own reference.
    std::shared_ptr<UILocalNotification> kept = GetReceivedLocalNotification(1);

    ClearReceivedRemoteNotifications();
    EXPECT_EQ(0, GetReceivedRemoteNotificationCount());
    EXPECT_EQ(2, GetReceivedLocalNotificationCount()) << "clearing the remote list leaves the local one";

    ClearReceivedLocalNotifications();
    EXPECT_EQ(0, GetReceivedLocalNotificationCount());
    EXPECT_EQ("second", kept->alertBody) << "a handed-out cell outlives the list";
}
} // namespace
