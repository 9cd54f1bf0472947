using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEnginePlayerTests
{
    // The device's facts, the profiler this player lacks and the refused
    // reproduction helper, as scripts see them on the default phone.
    public class SystemInfoTests
    {
        [Test]
        public static void TheDeviceAnswersFromItsProfile()
        {
            Assert.AreEqual("iPhone OS 6.1", SystemInfo.operatingSystem);
            Assert.AreEqual("ARMv7", SystemInfo.processorType);
            Assert.AreEqual(1, SystemInfo.deviceType);
            Assert.AreEqual("iPhone", SystemInfo.deviceModel);
            Assert.AreEqual("iPhone", SystemInfo.deviceName);
            string identifier = SystemInfo.deviceUniqueIdentifier;
            Assert.AreEqual(32, identifier.Length);
            foreach (char c in identifier)
                Assert.IsTrue((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'), "lower-case hexadecimal: " + identifier);
            Assert.AreEqual(identifier, SystemInfo.deviceUniqueIdentifier);
            Assert.IsFalse(SystemInfo.SupportsRenderTextureFormat(-1), "an unknown format");
            Assert.AreEqual(-1, SystemInfo.graphicsPixelFillrate);
        }

        [Test]
        public static void TheProfilerStaysOffAndSaysWhy()
        {
            string[] entries = NativeFixtures.CaptureLog(() => Profiler.enabled = true);
            Assert.AreEqual(1, entries.Length);
            Assert.IsTrue(entries[0].EndsWith("|Profiler is not supported in this build"), entries[0]);
            Assert.IsFalse(Profiler.enabled, "still off");
            Assert.AreEqual(null, Profiler.logFile);
            entries = NativeFixtures.CaptureLog(() =>
            {
                Profiler.BeginSample("a");
                Profiler.BeginSample("b", null);
                Profiler.EndSample();
                Profiler.AddFramesFromFile("f");
            });
            Assert.AreEqual(0, entries.Length);
            Assert.AreEqual(0, Profiler.GetRuntimeMemorySize(null));
            Assert.AreEqual(0u, Profiler.usedHeapSize);
        }

        [Test]
        public static void TheReproductionScreenshotIsRefused()
        {
            var e = Assert.Throws<OrrexException>(() => OrrexEngineInternal.Reproduction.CaptureScreenshot());
            Assert.AreEqual("This method only works with internal development builds.", e.Message);
        }
    }
}
