using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineSceneTests
{
    // The player's clock as scripts read it, frame by frame (1/30 s each).
    public class TimeTests
    {
        [Test]
        public static void FramesAdvanceTheCountAndTheClock()
        {
            int frames = Time.frameCount;
            float time = Time.time;
            NativeFixtures.PlayFrames(6);
            Assert.AreEqual(frames + 6, Time.frameCount);
            Assert.IsTrue(System.Math.Abs(Time.deltaTime - 1f / 30f) < 1e-6f, "delta " + Time.deltaTime);
            Assert.IsTrue(System.Math.Abs(Time.time - time - 0.2f) < 1e-4f, "six frames " + (Time.time - time));
            Assert.IsTrue(Time.timeSinceLevelLoad <= Time.time, "since the level loaded");
            Assert.IsTrue(Time.realtimeSinceStartup >= 0f, "real time");
        }

        [Test]
        public static void SettingsAreClampedOrRefusedAsTheTimeManagerDoes()
        {
            float scale = Time.timeScale, step = Time.fixedDeltaTime, maximum = Time.maximumDeltaTime;
            Time.timeScale = 150f;
            Assert.AreEqual(scale, Time.timeScale);
            Time.timeScale = 0f;
            Assert.AreEqual(0f, Time.timeScale);
            Time.fixedDeltaTime = 0f;
            Assert.AreEqual(0.0001f, Time.fixedDeltaTime);
            Time.fixedDeltaTime = 50f;
            Assert.AreEqual(10f, Time.fixedDeltaTime);
            Assert.AreEqual(10f, Time.maximumDeltaTime);
            Time.fixedDeltaTime = step;
            Time.maximumDeltaTime = step / 2f;
            Assert.AreEqual(step, Time.maximumDeltaTime);
            Time.maximumDeltaTime = maximum;
            Time.timeScale = scale;
            Time.captureFramerate = 0;
            Assert.AreEqual(0, Time.captureFramerate);
        }
    }
}
