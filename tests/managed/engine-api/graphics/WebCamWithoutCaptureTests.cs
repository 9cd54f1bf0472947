using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineWebCamWithoutCaptureTests
{
    // A device without video capture.
    public class WebCamWithoutCaptureTests
    {
        [Test]
        public static void ThereAreNoCamerasAndNoDefaultName()
        {
            WebCamDevice[] devices = null;
            NativeFixtures.CaptureLog(() => devices = WebCamTexture.devices);
            Assert.IsTrue(devices != null, "an array");
            Assert.AreEqual(0, devices.Length);
            string name = null;
            WebCamTexture texture = new WebCamTexture();
            NativeFixtures.CaptureLog(() => name = texture.deviceName);
            Assert.AreEqual("no camera available.", name);
            NativeFixtures.CaptureLog(() => texture.Play());
            Assert.IsTrue(texture.isPlaying, "playing is reported anyway");
            texture.Stop();
        }
    }
}
