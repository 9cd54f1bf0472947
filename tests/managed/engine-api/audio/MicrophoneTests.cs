using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineAudioTests
{
    // Recording from the device the runner's --microphone WAV file stands
    // for (content/Tone440.wav).
    public class MicrophoneTests
    {
        private const string Device = "Tone440.wav";

        [Test]
        public static void TheDevicesListTheMicrophoneFile()
        {
            string[] devices = Microphone.devices;
            Assert.IsTrue(Array.IndexOf(devices, Device) >= 0, "listed: " + String.Join(", ", devices));
            Assert.IsFalse(Object.ReferenceEquals(devices, Microphone.devices), "listed again at each call");
            int minimum = -1, maximum = -1;
            Microphone.GetDeviceCaps(Device, out minimum, out maximum);
            Assert.IsTrue(minimum > 0 && minimum <= maximum, "frequencies " + minimum + " to " + maximum);
        }

        [Test]
        public static void ZeroLengthsAndFrequenciesStartNothing()
        {
            AudioClip clip = null;
            string[] log = NativeFixtures.CaptureLog(() => clip = Microphone.Start(Device, false, 0, 44100));
            Assert.IsTrue(clip == null, "no clip");
            Assert.AreEqual(1, AudioScene.CountEndingWith(log, "|Length of the recording must be greater than zero (0)"), String.Join("\n", log));
            log = NativeFixtures.CaptureLog(() => clip = Microphone.Start(Device, false, 1, 0));
            Assert.IsTrue(clip == null, "no clip");
            Assert.AreEqual(1, AudioScene.CountEndingWith(log, "|Frequency must be greater than zero (0)"), String.Join("\n", log));
            Assert.IsFalse(Microphone.IsRecording(Device), "not recording");
        }

        [Test]
        public static void RecordingRunsUntilItEndsAndItsClipOutlivesALevelLoad()
        {
            string first = Microphone.devices[0];
            AudioClip clip = Microphone.Start("no such device", true, 1, 22050);
            Assert.IsTrue(clip != null, "recording");
            Assert.AreEqual("Microphone", clip.name);
            Assert.AreEqual(22050, clip.samples, "one second at 22050 Hz");
            Assert.IsTrue(Microphone.IsRecording(first), "from the first device");
            int before = Microphone.GetPosition(first);
            NativeFixtures.PlayFrames(3);
            int after = Microphone.GetPosition(first);
            Assert.IsTrue(after > before, "the position advances: " + before + " then " + after);
            Assert.AreEqual(after, Microphone.GetPosition(null), "a null name is the first device too");
            Microphone.End(first);
            Assert.IsFalse(Microphone.IsRecording(first), "ended");

            Application.LoadLevel(0);
            NativeFixtures.PlayFrames(3);
            Assert.IsTrue(clip != null, "kept across the level load");
            Assert.AreEqual("Microphone", clip.name);
        }
    }
}
