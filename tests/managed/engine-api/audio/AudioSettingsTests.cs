using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineAudioTests
{
    // What holds for all the audio: the listener's volume, pause and mix,
    // and the output settings, whose changes restart the sound system.
    public class AudioSettingsTests
    {
        private static AudioSource PlayingLoop(string name)
        {
            AudioSource source = AudioScene.NewSource(name, AudioScene.ConstantClip(name, 44100, 0.1f));
            source.loop = true;
            source.Play();
            NativeFixtures.PlayFrames(1);
            return source;
        }

        [Test]
        public static void TheListenersVolumeAndPauseHoldForAllSources()
        {
            float volume = AudioListener.volume;
            AudioListener.volume = 0.25f;
            Assert.AreEqual(0.25f, AudioListener.volume);
            AudioListener.volume = 3f;
            Assert.AreEqual(3f, AudioListener.volume, "not clamped");
            AudioListener.volume = volume;

            AudioSource source = PlayingLoop("Paused");
            AudioListener.pause = true;
            Assert.IsTrue(AudioListener.pause, "paused");
            Assert.IsFalse(source.isPlaying, "the source is paused with it");
            AudioListener.pause = false;
            Assert.IsFalse(AudioListener.pause, "resumed");
            Assert.IsTrue(source.isPlaying, "and the source with it");
            Object.DestroyImmediate(source.gameObject);
        }

        [Test]
        public static void TheMixsDataAndSpectrumComeInNewOrTheCallersArrays()
        {
            AudioSource source = PlayingLoop("Mix");
            NativeFixtures.PlayFrames(2);
            float[] first = AudioListener.GetSpectrumData(64, 0, FFTWindow.Hamming);
            float[] second = AudioListener.GetSpectrumData(64, 0, FFTWindow.Hamming);
            Assert.AreEqual(64, first.Length);
            Assert.IsFalse(Object.ReferenceEquals(first, second), "a new array each call");
            Assert.IsFalse(AudioScene.AllZero(first), "the mix has a level: " + first[0]);
            float[] wave = AudioListener.GetOutputData(256, 1);
            Assert.AreEqual(256, wave.Length);
            Assert.IsFalse(AudioScene.AllZero(wave), "the mix's right side");
            float[] mine = new float[128];
            AudioListener.GetOutputData(mine, 0);
            Assert.IsFalse(AudioScene.AllZero(mine), "into the caller's array");
            float[] refused = new float[100];
            AudioListener.GetSpectrumData(refused, 0, FFTWindow.Triangle);
            Assert.IsTrue(AudioScene.AllZero(refused), "100 bins are refused: the array stays zero");
            AudioListener.GetOutputData(null, 0);
            AudioListener.GetSpectrumData(null, 0, FFTWindow.Rectangular);
            AudioListener.GetOutputData(mine, 7);
            Object.DestroyImmediate(source.gameObject);
        }

        [Test]
        public static void AListenersVelocityModeIsStoredAsSet()
        {
            AudioListener listener = new GameObject("Listener", typeof(AudioListener)).GetComponent<AudioListener>();
            listener.velocityUpdateMode = AudioVelocityUpdateMode.Fixed;
            Assert.AreEqual(AudioVelocityUpdateMode.Fixed, listener.velocityUpdateMode);
            listener.velocityUpdateMode = AudioVelocityUpdateMode.Auto;
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(AudioVelocityUpdateMode.Dynamic, listener.velocityUpdateMode, "resolved at its first update");
            Object.DestroyImmediate(listener.gameObject);
        }

        [Test]
        public static void TheOutputRateRestartsTheSoundSystemOnlyWhenItChanges()
        {
            Assert.AreEqual(44100, AudioSettings.outputSampleRate);
            AudioSource source = PlayingLoop("Rate");
            AudioSettings.outputSampleRate = 44100;
            Assert.IsTrue(source.isPlaying, "the same rate restarts nothing");
            string[] refused = NativeFixtures.CaptureLog(() => AudioSettings.outputSampleRate = 1000);
            Assert.AreEqual(1, AudioScene.CountEndingWith(refused, "|1000Hz is an invalid output samplerate for this platform"),
                            String.Join("\n", refused));
            Assert.IsFalse(source.isPlaying, "a refused rate restarts it too");
            Assert.AreEqual(44100, AudioSettings.outputSampleRate, "and keeps the rate");
            source.Play();
            NativeFixtures.PlayFrames(1);
            AudioSettings.outputSampleRate = 22050;
            try
            {
                Assert.AreEqual(22050, AudioSettings.outputSampleRate);
                Assert.IsFalse(source.isPlaying, "a new rate stops what plays");
            }
            finally
            {
                AudioSettings.outputSampleRate = 44100;
            }
            Object.DestroyImmediate(source.gameObject);
        }

        [Test]
        public static void TheDSPBufferIsAlwaysRestartedAndARefusedSizeLogged()
        {
            int length, count;
            AudioSettings.GetDSPBufferSize(out length, out count);
            Assert.AreEqual(1024, length);
            Assert.AreEqual(4, count);
            AudioSource source = PlayingLoop("Buffer");
            AudioSettings.SetDSPBufferSize(1024, 4);
            Assert.IsFalse(source.isPlaying, "the same size restarts it");
            foreach (int refusedLength in new[] { 32, -1 })
            {
                string[] log = NativeFixtures.CaptureLog(() => AudioSettings.SetDSPBufferSize(refusedLength, 3));
                Assert.AreEqual(1, AudioScene.CountEndingWith(
                                    log, "|DSP ringbuffer of " + refusedLength + " samples (x 3) is invalid for this platform"),
                                String.Join("\n", log));
                AudioSettings.GetDSPBufferSize(out length, out count);
                Assert.AreEqual(1024, length, "the kit keeps its size");
            }
            AudioSettings.SetDSPBufferSize(512, 2);
            AudioSettings.GetDSPBufferSize(out length, out count);
            Assert.AreEqual(512, length);
            Assert.AreEqual(2, count);
            AudioSettings.SetDSPBufferSize(1024, 4);
            Object.DestroyImmediate(source.gameObject);
        }

        [Test]
        public static void TheSpeakerModeIsTheRequestedOne()
        {
            Assert.AreEqual(AudioSpeakerMode.Stereo, AudioSettings.speakerMode);
            Assert.AreEqual(AudioSpeakerMode.Stereo, AudioSettings.driverCaps, "the no-sound driver's mode");
            AudioSettings.speakerMode = AudioSpeakerMode.Mono;
            Assert.AreEqual(AudioSpeakerMode.Mono, AudioSettings.speakerMode);
            AudioSettings.speakerMode = AudioSpeakerMode.Stereo;
            Assert.AreEqual(AudioSpeakerMode.Stereo, AudioSettings.speakerMode);
        }
    }
}
