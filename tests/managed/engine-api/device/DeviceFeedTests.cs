using System.Collections;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineDeviceTests
{
    // The device classes over the scripted feed (feed.txt), in frame order.
    public class DeviceFeedTests
    {
        [Test]
        public static void TouchesAndAccelerationAreReadAsNewArrays()
        {
            NativeFixtures.PlayUntilFrame(10);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(1, iPhoneInput.touchCount);
            iPhoneTouch[] touches = iPhoneInput.touches;
            Assert.AreEqual(1, touches.Length);
            iPhoneTouch touch = touches[0];
            Assert.AreEqual(iPhoneTouchPhase.Began, touch.phase);
            Assert.AreEqual(2, touch.tapCount);
            Assert.AreEqual(new Vector2(100f, 480f - 200f), touch.position);
            Assert.AreEqual(iPhoneInput.GetTouch(0).fingerId, touch.fingerId);
            Assert.IsFalse(ReferenceEquals(touches, iPhoneInput.touches), "a new array per read");

            iPhoneAccelerationEvent[] events = iPhoneInput.accelerationEvents;
            Assert.AreEqual(iPhoneInput.accelerationEventCount, events.Length);
            Assert.IsTrue(events.Length >= 1, "the frame's sample");
            Assert.AreEqual(new Vector3(0.1f, -0.2f, -0.9f), events[events.Length - 1].acceleration);
            Assert.AreEqual(events[0].deltaTime, events[0].timeDelta);

            NativeFixtures.PlayFrames(1);
            touch = iPhoneInput.GetTouch(0);
            Assert.AreEqual(iPhoneTouchPhase.Moved, touch.phase);
            Assert.AreEqual(new Vector2(10f, 10f), touch.deltaPosition);
            Assert.AreEqual(touch.deltaPosition, touch.positionDelta);
            Assert.AreEqual(touch.deltaTime, touch.timeDelta);
            NativeFixtures.PlayFrames(2);
            Assert.AreEqual(0, iPhoneInput.touches.Length);
        }

        [Test]
        public static void TheUsersTypingAndDoneReachTheKeyboard()
        {
            NativeFixtures.PlayUntilFrame(20);
            TouchScreenKeyboard keyboard = TouchScreenKeyboard.Open("");
            NativeFixtures.PlayFrames(2);
            Assert.AreEqual("Hi", keyboard.text);
            Assert.IsTrue(keyboard.active && !keyboard.done, "still open");
            NativeFixtures.PlayFrames(2);
            Assert.IsTrue(keyboard.done, "the return key finished it");
            Assert.AreEqual("Hi", keyboard.text);
            Assert.IsFalse(keyboard.active, "closed");
            Assert.IsFalse(TouchScreenKeyboard.visible, "hidden");
            Assert.AreEqual(new Rect(0f, 0f, 0f, 0f), TouchScreenKeyboard.area);
        }
    
        [Test]
        public static void RemoteRegistrationsAndPayloadsArriveThroughThePushService()
        {
            NativeFixtures.PlayUntilFrame(30);
            Assert.AreEqual(null, NotificationServices.deviceToken);
            NotificationServices.RegisterForRemoteNotificationTypes(RemoteNotificationType.Alert | RemoteNotificationType.Badge);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual("denied", NotificationServices.registrationError);
            Assert.AreEqual(null, NotificationServices.deviceToken);
            NotificationServices.RegisterForRemoteNotificationTypes(RemoteNotificationType.Alert);
            Assert.AreEqual(null, NotificationServices.registrationError);
            Assert.AreEqual(null, NotificationServices.deviceToken);

            NativeFixtures.PlayUntilFrame(33);
            byte[] token = NotificationServices.deviceToken;
            Assert.AreEqual(3, token.Length);
            Assert.IsTrue(token[0] == 10 && token[1] == 11 && token[2] == 12, "the token's bytes");
            Assert.AreEqual(RemoteNotificationType.Alert, NotificationServices.enabledRemoteNotificationTypes);

            NativeFixtures.PlayUntilFrame(35);
            Assert.AreEqual(1, NotificationServices.remoteNotificationCount);
            RemoteNotification remote = NotificationServices.remoteNotifications[0];
            Assert.AreEqual("Hello", remote.alertBody);
            Assert.AreEqual(3, remote.applicationIconBadgeNumber);
            Assert.AreEqual("ding", remote.soundName);
            Assert.IsTrue(remote.hasAction, "an alert has its action");
            Hashtable data = (Hashtable)remote.userInfo["data"];
            Assert.AreEqual(1L, data["n"]);
            Assert.AreEqual(true, data["on"]);
            ArrayList list = (ArrayList)data["list"];
            Assert.AreEqual(7L, list[0]);
            Assert.AreEqual("two", list[1]);
            Assert.AreEqual(2.5, list[2]);
            Assert.IsFalse(remote.userInfo.Contains("aps"), "the system's part is not user info");
            NotificationTests.Finalise(remote);
            Assert.AreEqual(null, remote.alertBody);
            Assert.AreEqual(null, remote.userInfo);
            NotificationServices.ClearRemoteNotifications();
            Assert.AreEqual(0, NotificationServices.remoteNotificationCount);
            NotificationServices.UnregisterForRemoteNotifications();
        }

        [Test]
        public static void AdErrorsAndLoadsReachTheirObjects()
        {
            NativeFixtures.PlayUntilFrame(40);
            ADBannerView banner = new ADBannerView();
            ADInterstitialAd ad = new ADInterstitialAd();
            NativeFixtures.PlayFrames(2);
            ADError error = banner.error;
            Assert.AreEqual(3, error.code);
            Assert.AreEqual("d", error.description);
            Assert.AreEqual("r", error.reason);
            Assert.IsFalse(banner.loaded, "not loaded");
            Assert.AreEqual(1, ad.error.code);
            Assert.AreEqual("none", ad.error.description);
            Assert.AreEqual("", ad.error.reason);
            NativeFixtures.PlayFrames(2);
            Assert.IsTrue(banner.loaded, "frame 43's ad");
            Assert.AreEqual(null, banner.error);
        }

        [Test]
        public static void ANotificationPresentedNowIsReceived()
        {
            NativeFixtures.PlayUntilFrame(50);
            NotificationServices.ClearLocalNotifications();
            LocalNotification notification = new LocalNotification();
            notification.alertBody = "Wake up";
            NotificationServices.PresentLocalNotificationNow(notification);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(1, NotificationServices.localNotificationCount);
            LocalNotification[] received = NotificationServices.localNotifications;
            Assert.AreEqual(1, received.Length);
            Assert.AreEqual("Wake up", received[0].alertBody);
            Assert.IsFalse(ReferenceEquals(received[0], NotificationServices.GetLocalNotification(0)), "a new object per read");
            NotificationServices.ClearLocalNotifications();
            Assert.AreEqual(0, NotificationServices.localNotifications.Length);
        }
    }
}
