using OrrexEngine;
using OrrexTesting;

namespace OrrexEnginePlayerTests
{
    // The device's screen through the platform's screen manager (a 320 x 480
    // phone at scale 1).
    public class ScreenTests
    {
        [Test]
        public static void AResolutionRequestTakesEffectAfterTheFrame()
        {
            int width = Screen.width, height = Screen.height;
            Screen.SetResolution(480, 320, true, 60);
            Assert.AreEqual(width, Screen.width);
            NativeFixtures.PlayFrames(1);
            // The platform orders the size by the orientation: portrait keeps width below height.
            Assert.AreEqual(320, Screen.width);
            Assert.AreEqual(480, Screen.height);
            Resolution current = Screen.currentResolution;
            Assert.AreEqual(320, current.width);
            Assert.AreEqual(480, current.height);
            Assert.AreEqual(60, current.refreshRate);
            Screen.SetResolution(width, height, true);
            NativeFixtures.PlayFrames(1);
        }

        [Test]
        public static void TheListOfModesIsEmptyNotNull()
        {
            Assert.AreEqual(0, Screen.resolutions.Length);
            Assert.AreEqual(0, Screen.legacyResolutions.Length);
            Assert.AreEqual(160f, Screen.dpi);
        }

        [Test]
        public static void AutorotationBitsChangeOneAtATime()
        {
            bool left = Screen.autorotateToLandscapeLeft, right = Screen.autorotateToLandscapeRight;
            bool portrait = Screen.autorotateToPortrait, upsideDown = Screen.autorotateToPortraitUpsideDown;
            Screen.autorotateToLandscapeLeft = true;
            Screen.autorotateToLandscapeRight = true;
            Screen.autorotateToLandscapeLeft = false;
            Assert.IsFalse(Screen.autorotateToLandscapeLeft, "left cleared");
            Assert.IsTrue(Screen.autorotateToLandscapeRight, "right kept");
            Assert.AreEqual(portrait, Screen.autorotateToPortrait);
            Assert.AreEqual(upsideDown, Screen.autorotateToPortraitUpsideDown);
            Screen.autorotateToLandscapeLeft = left;
            Screen.autorotateToLandscapeRight = right;
        }

        [Test]
        public static void SleepTimeoutIsTheIdleTimer()
        {
            Screen.sleepTimeout = 10;
            Assert.AreEqual(15, Screen.sleepTimeout);
            Screen.sleepTimeout = -1;
            Assert.AreEqual(-1, Screen.sleepTimeout);
            Screen.sleepTimeout = 15;
            Assert.AreEqual(15, Screen.sleepTimeout);
        }

        [Test]
        public static void TheCursorIsAlwaysShownAndNeverLocked()
        {
            Screen.showCursor = false;
            Screen.lockCursor = true;
            Assert.IsTrue(Screen.showCursor, "shown");
            Assert.IsFalse(Screen.lockCursor, "not locked");
            Assert.AreEqual(ScreenOrientation.Portrait, Screen.orientation);
        }
    }
}
