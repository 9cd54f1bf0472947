using System;
using System.Collections;
using System.Reflection;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineDeviceTests
{
    // Local notifications and the ads' handles without frames; the feed's
    // push and ad lines are DeviceFeedTests'.
    public class NotificationTests
    {
        static double NativeFireDate(LocalNotification notification)
        {
            MethodInfo get = typeof(LocalNotification).GetMethod("GetFireDate", BindingFlags.NonPublic | BindingFlags.Instance);
            return (double)get.Invoke(notification, null);
        }

        internal static void Finalise(object handle)
        {
            handle.GetType().GetMethod("Finalize", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(handle, null);
        }

        [Test]
        public static void FireDatesCrossAsSecondsSinceTheReferenceDate()
        {
            LocalNotification notification = new LocalNotification();
            const long reference = 631139040000000000;
            DateTime[] dates = {
                new DateTime(2001, 1, 1, 0, 0, 0, DateTimeKind.Utc),
                new DateTime(2001, 1, 1, 1, 0, 0, DateTimeKind.Utc),
                new DateTime(2000, 12, 31, 23, 59, 30, DateTimeKind.Utc),
            };
            double[] seconds = { 0.0, 3600.0, -30.0 };
            for (int i = 0; i < dates.Length; ++i)
            {
                notification.fireDate = dates[i];
                Assert.AreEqual(seconds[i], NativeFireDate(notification), "seconds for " + dates[i]);
                Assert.AreEqual(reference + (long)(seconds[i] * 10000000.0), notification.fireDate.Ticks, "read back");
            }
            notification.fireDate = new DateTime(2001, 1, 1, 1, 0, 0, DateTimeKind.Utc).ToLocalTime();
            Assert.AreEqual(3600.0, NativeFireDate(notification), "a local time is converted to universal");
        }

        [Test]
        public static void NullTextsClearTheirPropertiesAndEveryPropertyIsKept()
        {
            LocalNotification notification = new LocalNotification();
            notification.alertBody = "Wake up";
            Assert.AreEqual("Wake up", notification.alertBody);
            notification.alertBody = null;
            Assert.AreEqual(null, notification.alertBody);
            notification.alertAction = "Open";
            notification.alertLaunchImage = "launch.png";
            notification.soundName = "bell.caf";
            notification.hasAction = false;
            notification.applicationIconBadgeNumber = 7;
            notification.repeatInterval = CalendarUnit.Day;
            notification.repeatCalendar = CalendarIdentifier.ISO8601Calendar;
            notification.timeZone = "Europe/Paris";
            Assert.AreEqual("Open", notification.alertAction);
            Assert.AreEqual("launch.png", notification.alertLaunchImage);
            Assert.AreEqual("bell.caf", notification.soundName);
            Assert.IsFalse(notification.hasAction, "no action");
            Assert.AreEqual(7, notification.applicationIconBadgeNumber);
            Assert.AreEqual(CalendarUnit.Day, notification.repeatInterval);
            Assert.AreEqual(CalendarIdentifier.ISO8601Calendar, notification.repeatCalendar);
            Assert.AreEqual("Europe/Paris", notification.timeZone);
            notification.timeZone = "No/Such/Zone";
            Assert.AreEqual(null, notification.timeZone);
            Assert.IsTrue(LocalNotification.defaultSoundName != null, "the system has a default sound");
        }

        [Test]
        public static void UserInfoConvertsCollectionsAndDatesAndRefusesOtherValues()
        {
            LocalNotification notification = new LocalNotification();
            Assert.AreEqual(0, notification.userInfo.Count);
            Hashtable info = new Hashtable();
            info["when"] = new DateTime(2001, 1, 1, 1, 0, 0, DateTimeKind.Utc);
            info["list"] = new ArrayList { 1, "two" };
            info["nested"] = new Hashtable { { "on", true } };
            notification.userInfo = info;
            IDictionary back = notification.userInfo;
            Assert.IsTrue(back is Hashtable, "a hash table");
            Assert.AreEqual(631139040000000000 + 36000000000, ((DateTime)back["when"]).Ticks);
            ArrayList list = (ArrayList)back["list"];
            Assert.AreEqual(2, list.Count);
            Assert.AreEqual("two", list[1]);
            Assert.AreEqual(true, ((Hashtable)back["nested"])["on"]);

            Hashtable bad = new Hashtable();
            bad["x"] = new object();
            OrrexException raised = Assert.Throws<OrrexException>(() => notification.userInfo = bad);
            Assert.AreEqual("Invalid key/value type.", raised.Message);
            Assert.AreEqual(3, notification.userInfo.Count, "the user info before is kept");
        }

        [Test]
        public static void ScheduledNotificationsAreCopiesAndIndicesAreChecked()
        {
            Assert.AreEqual(0, NotificationServices.scheduledLocalNotifications.Length, "none scheduled");
            LocalNotification later = new LocalNotification();
            later.alertBody = "Later";
            later.fireDate = DateTime.UtcNow.AddDays(1);
            NotificationServices.ScheduleLocalNotification(later);
            LocalNotification[] scheduled = NotificationServices.scheduledLocalNotifications;
            Assert.AreEqual(1, scheduled.Length);
            Assert.AreEqual("Later", scheduled[0].alertBody);
            scheduled[0].alertBody = "Changed";
            Assert.AreEqual("Later", NotificationServices.scheduledLocalNotifications[0].alertBody, "a copy");
            NotificationServices.CancelLocalNotification(later);
            Assert.AreEqual(0, NotificationServices.scheduledLocalNotifications.Length, "cancelled");
            NotificationServices.ScheduleLocalNotification(later);
            NotificationServices.CancelAllLocalNotifications();
            Assert.AreEqual(0, NotificationServices.scheduledLocalNotifications.Length, "all cancelled");

            foreach (int index in new int[] { -1, NotificationServices.localNotificationCount })
            {
                OrrexException raised = Assert.Throws<OrrexException>(() => NotificationServices.GetLocalNotification(index));
                Assert.AreEqual("Index out of bounds.", raised.Message);
            }
            OrrexException remote = Assert.Throws<OrrexException>(() => NotificationServices.GetRemoteNotification(-1));
            Assert.AreEqual("Index out of bounds.", remote.Message);
            Assert.AreEqual(0, NotificationServices.remoteNotifications.Length);
            NotificationServices.ScheduleLocalNotification(null);
            NotificationServices.PresentLocalNotificationNow(null);
        }

        [Test]
        public static void HandlesAfterDestroyReadDefaultsAndIgnoreWrites()
        {
            LocalNotification notification = new LocalNotification();
            notification.alertBody = "gone";
            Finalise(notification);
            Assert.AreEqual(null, notification.alertBody);
            Assert.AreEqual(0.0, NativeFireDate(notification));
            Assert.AreEqual(null, notification.userInfo);
            notification.alertBody = "ignored";
            notification.userInfo = new Hashtable();
            NotificationServices.ScheduleLocalNotification(notification);
            Assert.AreEqual(0, NotificationServices.scheduledLocalNotifications.Length, "nothing to schedule");
            Finalise(notification);

            ADBannerView banner = new ADBannerView();
            banner.autoPosition = ADPosition.Bottom;
            Assert.AreEqual(ADPosition.Bottom, banner.autoPosition);
            Finalise(banner);
            Assert.AreEqual(ADPosition.Manual, banner.autoPosition);
            Assert.IsFalse(banner.loaded || banner.visible || banner.actionInProgress, "no banner");
            Assert.AreEqual(0, banner.requiredSizeIdentifiers.Length);
            Assert.AreEqual(Vector2.zero, banner.position);
            Assert.AreEqual(null, banner.error);
            banner.Show();
            banner.position = new Vector2(1f, 2f);
            banner.requiredSizeIdentifiers = null;

            ADInterstitialAd ad = new ADInterstitialAd();
            Finalise(ad);
            Assert.IsFalse(ad.loaded || ad.visible || ad.actionInProgress, "no ad");
            ad.Present();
            Assert.AreEqual(null, ad.error);

            // What the collector finalises on its own thread is released on
            // the main thread's run loop.
            new LocalNotification();
            new ADBannerView();
            new ADInterstitialAd();
            GC.Collect();
            GC.WaitForPendingFinalizers();
            NativeFixtures.PlayFrames(1);
        }

        [Test]
        public static void BannersKeepTheirLayoutAndSizeIdentifiers()
        {
            ADBannerView banner = new ADBannerView();
            Assert.IsFalse(banner.visible, "made hidden");
            banner.Show();
            Assert.IsTrue(banner.visible, "shown");
            banner.Hide();
            Assert.IsFalse(banner.visible, "hidden");
            banner.autoSize = true;
            Assert.IsTrue(banner.autoSize, "kept");
            banner.position = new Vector2(0f, 40f);
            Assert.AreEqual(new Vector2(0f, 40f), banner.position);
            banner.requiredSizeIdentifiers = new ADSizeIdentifier[] { ADSizeIdentifier.Landscape, (ADSizeIdentifier)9 };
            ADSizeIdentifier[] required = banner.requiredSizeIdentifiers;
            Assert.AreEqual(1, required.Length);
            Assert.AreEqual(ADSizeIdentifier.Landscape, required[0]);
            banner.currentSizeIdentifier = ADSizeIdentifier.Landscape;
            Assert.AreEqual(ADSizeIdentifier.Landscape, banner.currentSizeIdentifier);
            banner.currentSizeIdentifier = (ADSizeIdentifier)9;
            Assert.AreEqual(ADSizeIdentifier.Landscape, banner.currentSizeIdentifier, "an unknown identifier changes nothing");
            Vector2 portrait = ADBannerView.GetSizeFromSizeIdentifier(ADSizeIdentifier.Portrait);
            Assert.IsTrue(portrait.x > 0f && portrait.y > 0f, "a size on a device with iAd");
            Assert.AreEqual(null, banner.error);
        }
    }
}
