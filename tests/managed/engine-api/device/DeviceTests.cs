using System;
using System.Reflection;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineDeviceTests
{
    // The device classes on a phone (device.json: an iPhone 5 on system 6.0)
    // whose calls need no frames.
    public class DeviceTests
    {
        static void AssertOutOfBounds(Action action, string what)
        {
            OrrexException raised = Assert.Throws<OrrexException>(action);
            Assert.AreEqual("Index out of bounds.", raised.Message, what);
        }

        [Test]
        public static void OutOfRangeIndicesRaiseAndEmptyArraysAreNotNull()
        {
            Assert.AreEqual(0, iPhoneInput.touchCount);
            AssertOutOfBounds(() => iPhoneInput.GetTouch(-1), "GetTouch(-1)");
            AssertOutOfBounds(() => iPhoneInput.GetTouch(iPhoneInput.touchCount), "GetTouch(touchCount)");
            AssertOutOfBounds(() => iPhoneInput.GetAccelerationEvent(-1), "GetAccelerationEvent(-1)");
            AssertOutOfBounds(() => iPhoneInput.GetAccelerationEvent(iPhoneInput.accelerationEventCount),
                              "GetAccelerationEvent(count)");
            Assert.AreEqual(0, iPhoneInput.touches.Length);
            Assert.IsFalse(ReferenceEquals(iPhoneInput.touches, iPhoneInput.touches), "a new array per read");
            Assert.AreEqual(iPhoneInput.accelerationEventCount, iPhoneInput.accelerationEvents.Length);
        }

        [Test]
        public static void TheDeviceFactsComeFromTheProfile()
        {
            Assert.AreEqual(iPhoneGeneration.iPhone5, iPhone.generation);
            Assert.AreEqual(iPhoneGeneration.iPhone5, iPhoneSettings.generation);
            Assert.AreEqual("6.0", iPhoneSettings.systemVersion);
            Assert.AreEqual("Test Phone", iPhoneSettings.name);
            Assert.AreEqual("iPhone", iPhoneSettings.model);
            Assert.AreEqual(32, iPhoneSettings.uniqueIdentifier.Length);
            Assert.IsTrue(iPhoneSettings.systemName.Length > 0, "a system name");
            Assert.AreEqual(iPhoneNetworkReachability.ReachableViaWiFiNetwork, iPhoneSettings.internetReachability);
        }

        [Test]
        public static void SettingsAreKeptAndOrientationsRequested()
        {
            iPhoneSettings.screenCanDarken = false;
            Assert.IsFalse(iPhoneSettings.screenCanDarken, "the display stays awake");
            Assert.AreEqual(-1, Screen.sleepTimeout, "the screen manager sees the idle timer off");
            iPhoneSettings.screenCanDarken = true;
            Assert.IsTrue(iPhoneSettings.screenCanDarken, "may darken again");

            bool buffer = Handheld.use32BitDisplayBuffer;
            Handheld.use32BitDisplayBuffer = !buffer;
            Assert.AreEqual(!buffer, Handheld.use32BitDisplayBuffer);
            Handheld.use32BitDisplayBuffer = buffer;

            iPhoneInput.multiTouchEnabled = !iPhoneInput.multiTouchEnabled;
            Assert.AreEqual(Input.multiTouchEnabled, iPhoneInput.multiTouchEnabled, "the GL view's one switch");
            Assert.AreEqual(iPhoneOrientation.Portrait, iPhoneInput.orientation);
        }

        [Test]
        public static void TheLocationServiceStartsWithTheDefaultsAndTheLastFixIsReadStopped()
        {
            Assert.AreEqual(LocationServiceStatus.Stopped, iPhoneSettings.locationServiceStatus);
            Assert.IsTrue(iPhoneSettings.locationServiceEnabledByUser, "the profile allows it");
            LocationInfo last = iPhoneInput.lastLocation;
            Assert.AreEqual(0.0, last.timestamp, "zeros before the first fix");
            iPhoneSettings.StartLocationServiceUpdates();
            Assert.AreEqual(LocationServiceStatus.Initializing, iPhoneSettings.locationServiceStatus);
            iPhoneSettings.StopLocationServiceUpdates();
            Assert.AreEqual(LocationServiceStatus.Initializing, iPhoneSettings.locationServiceStatus,
                            "a stop acts only while running");
        }

        [Test]
        public static void AnOpenedKeyboardHoldsItsTextUntilItIsFinalised()
        {
            TouchScreenKeyboard keyboard = TouchScreenKeyboard.Open("abc");
            Assert.IsTrue(keyboard.active, "opened");
            Assert.IsFalse(keyboard.done, "not done");
            Assert.AreEqual("abc", keyboard.text);
            Assert.IsTrue(TouchScreenKeyboard.visible, "the simulated keyboard shows at once");
            Assert.AreEqual(216f, TouchScreenKeyboard.area.height, "portrait keyboard height");

            keyboard.text = "xyz";
            Assert.AreEqual("xyz", keyboard.text);
            keyboard.active = false;
            Assert.IsTrue(keyboard.done, "closed by the script");
            Assert.IsFalse(keyboard.active, "inactive once closed");
            Assert.IsFalse(TouchScreenKeyboard.visible, "hidden");
            Assert.AreEqual(new Rect(0f, 0f, 0f, 0f), TouchScreenKeyboard.area);
            keyboard.active = true;
            Assert.IsTrue(keyboard.active && !keyboard.done, "opened again with its settings");
            Assert.AreEqual("xyz", keyboard.text);
            keyboard.active = false;

            Finalise(keyboard);
            Assert.AreEqual("", keyboard.text);
            Assert.IsFalse(keyboard.active, "no record");
            Assert.IsFalse(keyboard.done, "no record");
            keyboard.text = "ignored";
            keyboard.active = true;
            Assert.IsFalse(TouchScreenKeyboard.visible, "a write without a record opens nothing");
            Finalise(keyboard);

            // The runtime's own finaliser thread frees what is dropped.
            iPhoneKeyboard older = iPhoneKeyboard.OpenKeyboard("q", iPhoneKeyboardType.URL, false, true, true, true, "p");
            Assert.AreEqual("q", older.text);
            older.active = false;
            older = null;
            GC.Collect();
            GC.WaitForPendingFinalizers();
            Assert.IsFalse(iPhoneKeyboard.visible, "nothing reopens it");
        }

        static void Finalise(object keyboard)
        {
            MethodInfo finaliser = keyboard.GetType().GetMethod("Finalize", BindingFlags.NonPublic | BindingFlags.Instance);
            finaliser.Invoke(keyboard, null);
        }

        [Test]
        public static void TheFourAutorotationFlagsAndHideInputAreTheProcesssOwn()
        {
            iPhoneKeyboard.OpenKeyboard("q").active = false;
            // Flags 1 to 4; each is read back alone, through both classes.
            for (int flag = 1; flag <= 4; ++flag)
            {
                SetAutorotate(flag, true);
                for (int other = 1; other <= 4; ++other)
                    Assert.AreEqual(other == flag, GetAutorotate(other), "flag " + other + " after setting " + flag);
                SetAutorotate(flag, false);
                Assert.IsFalse(GetAutorotate(flag), "flag " + flag + " set false");
            }
            iPhoneKeyboard.autorotateToPortraitUpsideDown = true;
            Assert.IsTrue(TouchScreenKeyboard.autorotateToPortraitUpsideDown, "one keyboard for both classes");
            iPhoneKeyboard.autorotateToPortraitUpsideDown = false;
            Assert.IsFalse(iPhoneKeyboard.autorotateToPortraitUpsideDown, "flag 2 read back false");

            TouchScreenKeyboard.hideInput = true;
            Assert.IsTrue(iPhoneKeyboard.hideInput, "shared");
            TouchScreenKeyboard.hideInput = false;
        }

        static void SetAutorotate(int flag, bool value)
        {
            switch (flag)
            {
            case 1: TouchScreenKeyboard.autorotateToPortrait = value; break;
            case 2: iPhoneKeyboard.autorotateToPortraitUpsideDown = value; break;
            case 3: TouchScreenKeyboard.autorotateToLandscapeLeft = value; break;
            default: iPhoneKeyboard.autorotateToLandscapeRight = value; break;
            }
        }

        static bool GetAutorotate(int flag)
        {
            switch (flag)
            {
            case 1: return iPhoneKeyboard.autorotateToPortrait;
            case 2: return TouchScreenKeyboard.autorotateToPortraitUpsideDown;
            case 3: return iPhoneKeyboard.autorotateToLandscapeLeft;
            default: return TouchScreenKeyboard.autorotateToLandscapeRight;
            }
        }

        [Test]
        public static void MoviesAndVibrationReachTheDevice()
        {
            Handheld.Vibrate();
            iPhoneUtils.Vibrate();
            Assert.IsTrue(Handheld.PlayFullScreenMovie(""), "asked, even for nothing to play");
        }
    }
}
