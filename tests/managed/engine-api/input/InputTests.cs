using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineInputTests
{
    // What Input answers inside a frame, where the frame's key and button
    // events are still visible.
    public class InputRecorder : MonoBehaviour
    {
        public bool spaceDown, spaceHeld, spaceUp, jumpDown, jumpUp, anyKeyDown;
        public bool mouse0Held, mouse1Down, mouse2Down, mouse2Up;
        public float horizontal, horizontalRaw;

        public void Update()
        {
            spaceDown = Input.GetKeyDown(32);
            spaceHeld = Input.GetKey("space");
            spaceUp = Input.GetKeyUp("space");
            jumpDown = Input.GetButtonDown("Jump");
            jumpUp = Input.GetButtonUp("Jump");
            anyKeyDown = Input.anyKeyDown;
            mouse0Held = Input.GetMouseButton(0);
            mouse1Down = Input.GetMouseButtonDown(1);
            mouse2Down = Input.GetMouseButtonDown(2);
            mouse2Up = Input.GetMouseButtonUp(2);
            horizontal = Input.GetAxis("Horizontal");
            horizontalRaw = Input.GetAxisRaw("Horizontal");
        }
    }

    // Keys, buttons, axes, the mouse, touches and acceleration from the
    // scripted input feed (feed.txt, frames 2 to 13), on a 320 x 480 phone.
    public class InputTests
    {
        private static InputRecorder recorder;

        private static void AssertTouch(Touch touch, int finger, float x, float y, TouchPhase phase, int taps)
        {
            Assert.AreEqual(finger, touch.fingerId, "finger");
            Assert.AreEqual(x, touch.position.x, "x");
            Assert.AreEqual(y, touch.position.y, "y");
            Assert.AreEqual(phase, touch.phase, "phase");
            Assert.AreEqual(taps, touch.tapCount, "taps");
        }

        private static InputRecorder Recorder()
        {
            if (recorder == null)
                recorder = new GameObject("Recorder", typeof(InputRecorder)).GetComponent<InputRecorder>();
            return recorder;
        }

        [Test]
        public static void KeysAndButtonsGoDownAndUpInTheirFrames()
        {
            InputRecorder seen = Recorder();
            NativeFixtures.PlayUntilFrame(2);
            Assert.IsFalse(seen.spaceHeld, "nothing held before the feed's keys");
            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(seen.spaceDown && seen.spaceHeld && seen.jumpDown && seen.anyKeyDown,
                          "space down in frame 2, as a key and as the Jump button");
            Assert.IsFalse(seen.spaceUp, "not up");
            Assert.AreEqual(1f, seen.horizontalRaw, "right held");
            Assert.IsTrue(seen.horizontal > 0f && seen.horizontal < 1f, "the axis moves towards 1");
            Assert.IsFalse(Input.GetKeyDown(32), "the frame's events are gone after it");
            Assert.IsTrue(Input.GetKey(32) && Input.anyKey, "held keys stay held");

            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(seen.spaceUp && seen.jumpUp, "space up in frame 3");
            Assert.IsFalse(seen.spaceHeld || seen.spaceDown, "no longer held");

            NativeFixtures.PlayUntilFrame(6);
            Assert.AreEqual(0f, Input.GetAxisRaw("Horizontal"), "right let go");
            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(seen.mouse2Down, "mouse button 2 is key 325");
            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(seen.mouse2Up, "and goes up");
        }

        [Test]
        public static void TouchesAccelerationAndTheMouseMadeFromThem()
        {
            InputRecorder seen = Recorder();
            NativeFixtures.PlayUntilFrame(10);
            Assert.AreEqual(0, Input.touches.Length, "empty, not null");
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(2, Input.touchCount);
            Touch[] first = Input.touches, second = Input.touches;
            Assert.IsFalse(ReferenceEquals(first, second), "a new array per read");
            Assert.AreEqual(2, first.Length);
            // Points from the top left become pixels from the bottom left.
            AssertTouch(first[0], 0, 100f, 280f, TouchPhase.Began, 1);
            AssertTouch(first[1], 1, 50f, 420f, TouchPhase.Began, 2);
            AssertTouch(second[1], 1, 50f, 420f, TouchPhase.Began, 2);
            // Two fingers down hold the emulated buttons 0 and 1, at their average.
            Assert.IsTrue(seen.mouse0Held && seen.mouse1Down, "buttons 0 and 1");
            Assert.AreEqual(new Vector3(75f, 350f, 0f), Input.mousePosition);

            AccelerationEvent[] events = Input.accelerationEvents;
            Assert.AreEqual(2, events.Length);
            Assert.AreEqual(0.1f, events[0].acceleration.x);
            Assert.AreEqual(-0.9f, events[0].acceleration.z);
            Assert.AreEqual(0f, events[0].deltaTime, "the first sample ever");
            Assert.IsTrue(System.Math.Abs(events[1].deltaTime - 0.05f) < 1e-5f, "time since the sample before");
            Assert.AreEqual(new Vector3(0.2f, -0.3f, -0.8f), Input.acceleration);

            NativeFixtures.PlayFrames(1);
            Touch[] moved = Input.touches;
            AssertTouch(moved[0], 0, 110f, 290f, TouchPhase.Moved, 1);
            Assert.AreEqual(new Vector2(10f, 10f), moved[0].deltaPosition);
            Assert.AreEqual(TouchPhase.Stationary, moved[1].phase);

            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(TouchPhase.Ended, Input.GetTouch(0).phase);
            Assert.AreEqual(TouchPhase.Ended, Input.GetTouch(1).phase);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(0, Input.touchCount, "ended touches are seen for one frame");
        }

        [Test]
        public static void KeyCodesAndNamesAreChecked()
        {
            Assert.IsFalse(Input.GetKey(0), "no key");
            Assert.IsFalse(Input.GetKeyDown(569), "the last code is tested");
            foreach (int code in new int[] { 570, -1, int.MinValue })
            {
                OrrexException raised = Assert.Throws<OrrexException>(() => Input.GetKey(code));
                Assert.AreEqual("Invalid KeyCode enum.", raised.Message);
                Assert.Throws<OrrexException>(() => Input.GetKeyDown(code));
                Assert.Throws<OrrexException>(() => Input.GetKeyUp(code));
            }
            OrrexException unknown = Assert.Throws<OrrexException>(() => Input.GetKeyUp("bogus"));
            Assert.AreEqual("Input Key named: bogus is unknown", unknown.Message);
            Assert.Throws<OrrexException>(() => Input.GetKey("Space"));

            // Button numbers past the key table, or far enough below it, are no key.
            foreach (int button in new int[] { 247, int.MaxValue, -324, int.MinValue })
            {
                Assert.IsFalse(Input.GetMouseButton(button), "button " + button);
                Assert.IsFalse(Input.GetMouseButtonDown(button), "button " + button);
                Assert.IsFalse(Input.GetMouseButtonUp(button), "button " + button);
            }
            Assert.AreEqual(0f, Input.GetAxis("No such axis"));
            // Converted, not read in place: a unit above 127, and no name at all.
            Assert.AreEqual(0f, Input.GetAxis("Horizont\u00e4l"));
            Assert.AreEqual(0f, Input.GetAxisRaw(null));
            Assert.IsFalse(Input.GetButton("No such axis"), "no such button");
            Assert.AreEqual(0, Input.GetJoystickNames().Length, "no joysticks");
            Input.ResetInputAxes();
        }

        [Test]
        public static void IndicesOutsideTheFrameRaise()
        {
            foreach (int index in new int[] { Input.touchCount, -1 })
            {
                OrrexException raised = Assert.Throws<OrrexException>(() => Input.GetTouch(index));
                Assert.AreEqual("Index out of bounds.", raised.Message);
            }
            OrrexException events = Assert.Throws<OrrexException>(() => Input.GetAccelerationEvent(Input.accelerationEventCount));
            Assert.AreEqual("Index out of bounds.", events.Message);
            Assert.Throws<OrrexException>(() => Input.GetAccelerationEvent(-1));
        }

        [Test]
        public static void TextImeAndLegacyValues()
        {
            Assert.AreEqual("", Input.inputString);
            Assert.AreEqual("", Input.compositionString);
            Input.compositionCursorPos = new Vector2(3f, 4f);
            Assert.AreEqual(4f, Input.compositionCursorPos.y);
            Input.imeCompositionMode = 2;
            Assert.AreEqual(2, Input.imeCompositionMode);
            Input.imeCompositionMode = 0;
            Input.eatKeyPressOnTextFieldFocus = false;
            Assert.IsFalse(Input.eatKeyPressOnTextFieldFocus, "eat off");
            Input.eatKeyPressOnTextFieldFocus = true;
            Assert.IsTrue(Input.eatKeyPressOnTextFieldFocus, "eat on");
            Assert.IsFalse(Input.imeIsSelected, "no IME");
            Assert.AreEqual(0f, Input.mousePosition.z);
            Quaternion rotation = Input.legacyRotation;
            Assert.IsTrue(rotation.x == 0f && rotation.y == 0f && rotation.z == 0f && rotation.w == 1f, "identity");
            Assert.AreEqual(Vector3.zero, Input.legacyVector);
            // The device starts in portrait, and reading it starts its notifications.
            Assert.AreEqual(1, Input.deviceOrientation);
            Assert.IsFalse(Input.multiTouchEnabled, "no GL view in the runner");
        }
    }
}
