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
    }
}
