using OrrexEngine;
using OrrexSpriteKit;
using OrrexTesting;
using GamePlayTests;

namespace GameExtrasTests
{
    // The second module's behaviours in ExtrasChecks: the frame-rate text
    // (counting, no details) and label, and the falling body's vector feed.
    public class DisplayTests
    {
        [Test]
        public static void TheModuleLoadsBesideTheGameAndItsBehavioursHaveTheirEmptyEntry()
        {
            Assert.AreEqual("OrrexGameExtras", typeof(FrameRateText).Assembly.GetName().Name, "the extras' module");
            Assert.AreEqual("OrrexGame", typeof(MotionTrail).Assembly.GetName().Name, "the trail in the game's");
            foreach (System.Type type in new[] { typeof(FrameRateText), typeof(FrameRateLabel), typeof(MotionVectorFeed) })
                Assert.IsTrue(type.GetMethod("Main") != null, type.Name + "'s module entry");
            Assert.AreEqual(300, Application.targetFrameRate, "the label asked for 300");
        }

        [Test]
        public static void BothDisplaysShowTheMeanRateOfEachHalfSecond()
        {
            FrameRateText text = Play.Find<FrameRateText>("FrameRateText");
            FrameRateLabel label = Play.Find<FrameRateLabel>("FrameRateLabel");
            TextLabel shown = label.GetComponent<TextLabel>();
            Play.Until(() => text.guiText.text != "", 1f, "the first window");
            Assert.AreEqual("30", text.guiText.text, "30 at 1/30 s frames, F0");
            Assert.AreEqual("30.00", shown.text, "the label, F2");

            float scale = Time.timeScale;
            try
            {
                // At half speed the frame time halves too: the rate stays 30.
                Time.timeScale = 0.5f;
                text.guiText.text = "";
                text.showDetails = true;
                Play.Until(() => text.guiText.text != "", 2f, "a detailed window");
                string detailed = text.guiText.text;
                Assert.IsTrue(detailed.StartsWith("30.00 "), "the detailed rate in F2: " + detailed);
                Assert.IsTrue(detailed.Contains(Time.deltaTime.ToString()), "and the frame's delta time: " + detailed);
            }
            finally
            {
                Time.timeScale = scale;
                text.showDetails = false;
            }

            text.counting = false;
            text.guiText.text = "off";
            NativeFixtures.PlayFrames(20);
            Assert.AreEqual("off", text.guiText.text, "nothing measured while not counting");
            text.counting = true;
        }

        [Test]
        public static void WithoutAGUITextTheTextSwitchesItselfOff()
        {
            GameObject bare = new GameObject("BareFrameRate");
            FrameRateText text = null;
            string[] log = NativeFixtures.CaptureLog(() => {
                text = bare.AddComponent<FrameRateText>();
                text.counting = true;
                NativeFixtures.PlayFrames(2);
            });
            Assert.AreEqual(1, Play.Count(log, "FrameRateText: BareFrameRate has no GUIText"), "logged");
            Assert.IsFalse(text.enabled, "switched off");
            Assert.AreEqual(0, text.frames, "nothing counted");
            Object.Destroy(bare);
        }

        [Test]
        public static void TheFedVectorFollowsTheClampedTargetAndDecaysWithNoSource()
        {
            MotionVectorFeed feed = Play.Find<MotionVectorFeed>("FallingBody");
            Material material = feed.renderer.material;
            Play.Until(() => feed.rigidbody.velocity.magnitude > 2f, 3f, "falling");
            NativeFixtures.PlayFrames(30);
            // The body falls: the vector points up, clamped to length 1.
            Assert.IsTrue(feed.motion.magnitude <= 1f + 1e-5f, "at most 1 long: " + feed.motion);
            Assert.IsTrue(feed.motion.y > 0.9f, "up, against the velocity: " + feed.motion);
            Vector4 fed = material.GetVector(GameNames.Properties.MotionVector);
            Play.Near(feed.motion, new Vector3(fed.x, fed.y, fed.z), 0f, "handed to the material");
            Play.Near(0f, fed.w, 0f, "w 0");

            feed.useVelocity = false;
            Vector3 before = feed.motion;
            NativeFixtures.PlayFrames(1);
            // One frame at response 10: a third of the way to zero.
            Play.Near(before * (1f - 10f / 30f), feed.motion, 1e-4f, "follows at the response rate");
            NativeFixtures.PlayFrames(60);
            Assert.IsTrue(feed.motion.magnitude < 1e-4f, "decays to zero: " + feed.motion);

            feed.useGravity = true;
            // Half a unit of gravity, whatever the game's gravity is.
            feed.gravityScale = 0.5f / Physics.gravity.magnitude;
            NativeFixtures.PlayFrames(60);
            Play.Near(Physics.gravity * feed.gravityScale, feed.motion, 1e-3f, "gravity alone, unclamped below 1");
            feed.useGravity = false;
            feed.useNoise = true;
            for (int i = 0; i < 30; ++i)
            {
                NativeFixtures.PlayFrames(1);
                Assert.IsTrue(feed.motion.magnitude <= 1f + 1e-5f, "noise stays within 1");
            }
            Vector3 noise = feed.Noise(1f);
            Assert.IsTrue(Mathf.Abs(noise.x) <= 1f && Mathf.Abs(noise.y) <= 1f && Mathf.Abs(noise.z) <= 1f, "noise in -1..1");
            feed.useNoise = false;
        }
    }
}
