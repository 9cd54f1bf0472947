using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineTests
{
    // The audio classes' static members without a player, so without an
    // audio manager or a sound system: nothing raises, writes are dropped
    // and the sample arrays stay as they were.
    public class AudioWithoutSoundSystemTests
    {
        [Test]
        public static void StaticAudioMembersAnswerTheirEmptyValues()
        {
            float volume = AudioListener.volume;
            AudioListener.volume = 0.5f;
            Assert.AreEqual(volume, AudioListener.volume, "a volume set before the sound system runs is not kept");
            AudioListener.pause = true;
            Assert.IsFalse(AudioListener.pause, "nor a pause");
            float[] samples = { 2f, 2f };
            AudioListener.GetOutputData(samples, 0);
            AudioListener.GetSpectrumData(samples, 0, FFTWindow.Hanning);
            Assert.AreEqual(2f, samples[0], "the array stays as it was");

            Assert.AreEqual(0, AudioSettings.outputSampleRate);
            AudioSettings.outputSampleRate = 22050;
            AudioSettings.SetDSPBufferSize(512, 4);
            int length = 7, count = 7;
            AudioSettings.GetDSPBufferSize(out length, out count);
            Assert.AreEqual(7, length, "no buffer to report");
            AudioSettings.speakerMode = AudioSpeakerMode.Mono;

            Assert.AreEqual(0, Microphone.devices.Length, "no devices");
            Assert.IsTrue(Microphone.Start("", false, 1, 44100) == null, "no recording");
            Assert.IsFalse(Microphone.IsRecording(""), "not recording");
            Assert.AreEqual(0, Microphone.GetPosition(""));
            int minimum = 3, maximum = 3;
            Microphone.GetDeviceCaps("", out minimum, out maximum);
            Assert.AreEqual(3, minimum, "the caps stay as they were");
            Microphone.End("");
        }
    }
}
