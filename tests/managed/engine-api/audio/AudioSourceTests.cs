using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineAudioTests
{
    // Audio sources from scripts on the running player: their settings'
    // ranges, playback and its positions, one-shots and the obsolete
    // properties.
    public class AudioSourceTests
    {
        private struct ValueCase
        {
            public string Name;
            public Action<AudioSource> Set;
            public Func<AudioSource, object> Get;
            public object Expected;

            public ValueCase(string name, Action<AudioSource> set, Func<AudioSource, object> get, object expected)
            {
                Name = name;
                Set = set;
                Get = get;
                Expected = expected;
            }
        }

        [Test]
        public static void SettersKeepTheirRangesAndTheFlagsRoundTrip()
        {
            ValueCase[] cases = {
                new ValueCase("spread 400", s => s.spread = 400f, s => s.spread, 360f),
                new ValueCase("spread -5", s => s.spread = -5f, s => s.spread, 0f),
                new ValueCase("priority 300", s => s.priority = 300, s => s.priority, 255),
                new ValueCase("priority -4", s => s.priority = -4, s => s.priority, 0),
                new ValueCase("volume -1", s => s.volume = -1f, s => s.volume, 0f),
                new ValueCase("volume 2", s => s.volume = 2f, s => s.volume, 1f),
                new ValueCase("panLevel 2", s => s.panLevel = 2f, s => s.panLevel, 1f),
                new ValueCase("pan -3", s => s.pan = -3f, s => s.pan, -1f),
                new ValueCase("dopplerLevel 9", s => s.dopplerLevel = 9f, s => s.dopplerLevel, 5f),
                new ValueCase("minDistance -2", s => s.minDistance = -2f, s => s.minDistance, 0f),
                new ValueCase("maxDistance 3 under minDistance 10", s => { s.minDistance = 10f; s.maxDistance = 3f; }, s => s.maxDistance, 10f),
                new ValueCase("pitch 2.5", s => s.pitch = 2.5f, s => s.pitch, 2.5f),
                new ValueCase("mute", s => s.mute = true, s => s.mute, true),
                new ValueCase("loop", s => s.loop = true, s => s.loop, true),
                new ValueCase("bypassEffects", s => s.bypassEffects = true, s => s.bypassEffects, true),
                new ValueCase("ignoreListenerVolume", s => s.ignoreListenerVolume = true, s => s.ignoreListenerVolume, true),
                new ValueCase("playOnAwake", s => s.playOnAwake = true, s => s.playOnAwake, true),
                new ValueCase("rolloffMode", s => s.rolloffMode = AudioRolloffMode.Custom, s => s.rolloffMode, AudioRolloffMode.Custom),
                new ValueCase("velocityUpdateMode", s => s.velocityUpdateMode = AudioVelocityUpdateMode.Fixed, s => s.velocityUpdateMode,
                              AudioVelocityUpdateMode.Fixed),
            };
            foreach (ValueCase c in cases)
            {
                AudioSource source = AudioScene.NewSource("Values", null);
                c.Set(source);
                Assert.AreEqual(c.Expected, c.Get(source), c.Name);
                Object.DestroyImmediate(source.gameObject);
            }
            AudioSource defaults = AudioScene.NewSource("Defaults", null);
            Assert.IsFalse(defaults.mute || defaults.loop || defaults.bypassEffects || defaults.ignoreListenerVolume, "flags start clear");
            Assert.AreEqual(AudioRolloffMode.Logarithmic, defaults.rolloffMode);
            Object.DestroyImmediate(defaults.gameObject);
        }

        [Test]
        public static void AnAutomaticVelocityModeReadsTheResolvedModeAfterTheFirstUpdate()
        {
            AudioSource source = AudioScene.NewSource("Velocity", AudioScene.ConstantClip("velocity", 44100, 0.1f));
            source.loop = true;
            source.velocityUpdateMode = AudioVelocityUpdateMode.Auto;
            source.Play();
            Assert.AreEqual(AudioVelocityUpdateMode.Auto, source.velocityUpdateMode, "stored as it was set");
            NativeFixtures.PlayFrames(2);
            // No rigid body: the frame's update.
            Assert.AreEqual(AudioVelocityUpdateMode.Dynamic, source.velocityUpdateMode);
            Object.DestroyImmediate(source.gameObject);
        }

        [Test]
        public static void TheObsoletePropertiesLogAndReadZeroEvenOnADestroyedSource()
        {
            AudioSource source = AudioScene.NewSource("Obsolete", null);
            AudioSource gone = AudioScene.NewSource("Gone", null);
            Object.DestroyImmediate(gone.gameObject);
            string[] names = { "minVolume", "maxVolume", "rolloffFactor" };
            foreach (AudioSource target in new[] { source, gone })
            {
                float read = -1f;
                string[] log = NativeFixtures.CaptureLog(() =>
                {
                    target.minVolume = 0.5f;
                    read = target.minVolume;
                    target.maxVolume = 0.5f;
                    read += target.maxVolume;
                    target.rolloffFactor = 0.5f;
                    read += target.rolloffFactor;
                });
                Assert.AreEqual(0f, read, "the getters give 0");
                Assert.AreEqual(6, log.Length, "one entry a use");
                foreach (string name in names)
                    Assert.AreEqual(2, AudioScene.CountEndingWith(log, name + " is not supported anymore. Use min-, maxDistance and rolloffMode instead."), name);
                foreach (string entry in log)
                    Assert.IsTrue(entry.StartsWith("1|"), "an error: " + entry);
            }
            Object.DestroyImmediate(source.gameObject);
        }

        [Test]
        public static void ADestroyedSourceRaisesAnEmptyNullReferenceButNotForANullOneShot()
        {
            AudioClip clip = AudioScene.ConstantClip("oneshot", 441, 0.1f);
            AudioSource source = AudioScene.NewSource("Destroyed", clip);
            Object.DestroyImmediate(source.gameObject);
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => { float v = source.volume; }).Message);
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => source.volume = 0.5f).Message);
            source.PlayOneShot(null);
            source.PlayOneShot(null, 0.5f);
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => source.PlayOneShot(clip)).Message);
        }

        [Test]
        public static void SetClipTakesNullAndADestroyedClipAsNone()
        {
            AudioClip clip = AudioScene.ConstantClip("set clip", 441, 0.1f);
            AudioSource source = AudioScene.NewSource("Clip", clip);
            Assert.IsTrue(source.clip == clip, "the clip set");
            source.clip = null;
            Assert.IsTrue(source.clip == null, "cleared");
            AudioClip gone = AudioScene.ConstantClip("gone", 441, 0.1f);
            Object.DestroyImmediate(gone);
            source.clip = gone;
            Assert.IsTrue(source.clip == null, "a destroyed clip clears it");
            Object.DestroyImmediate(source.gameObject);
        }

        [Test]
        public static void PositionsRoundTripOnAPlayingLoopAndStopAndPauseBehave()
        {
            AudioSource source = AudioScene.NewSource("Playback", AudioScene.ConstantClip("playback", 44100, 0.1f));
            source.loop = true;
            source.Play();
            NativeFixtures.PlayFrames(2);
            Assert.IsTrue(source.isPlaying, "playing");
            source.timeSamples = 1000;
            Assert.AreEqual(1000, source.timeSamples);
            source.time = 0.5f;
            Assert.AreEqual(0.5f, source.time);
            source.timeSamples = -5;
            Assert.AreEqual(0, source.timeSamples, "a negative position sets 0");

            NativeFixtures.PlayFrames(2);
            source.Pause();
            Assert.IsFalse(source.isPlaying, "paused");
            int paused = source.timeSamples;
            Assert.IsTrue(paused > 0, "it played on");
            NativeFixtures.PlayFrames(2);
            Assert.AreEqual(paused, source.timeSamples, "a paused source keeps its place");
            source.Play();
            Assert.IsTrue(source.isPlaying, "resumed");
            Assert.AreEqual(paused, source.timeSamples, "at the same place");
            NativeFixtures.PlayFrames(2);
            Assert.IsTrue(source.timeSamples > paused, "and on from there");
            source.Stop();
            Assert.IsFalse(source.isPlaying, "stopped");

            // Stopped, the position is where the next play starts.
            source.timeSamples = 300;
            Assert.AreEqual(300, source.timeSamples);
            source.timeSamples = -5;
            Assert.AreEqual(0, source.timeSamples);
            Object.DestroyImmediate(source.gameObject);
        }

        [Test]
        public static void APlayDelayCountsSamplesAt44100HzOfTheOutputRate()
        {
            AudioClip clip = AudioScene.ConstantClip("delay", 4410, 0.1f);
            AudioSource source = AudioScene.NewSource("Delay", clip);
            source.Play(44100);
            Assert.AreEqual(44100ul, AudioFixtures.ScheduledDelay(source), "at 44100 Hz");
            // A play while the last waits for its start only starts it.
            source.Stop();
            source.Play();
            Assert.AreEqual(0ul, AudioFixtures.ScheduledDelay(source), "no delay");
            source.Stop();
            source.Play(ulong.MaxValue);
            Assert.AreEqual(ulong.MaxValue, AudioFixtures.ScheduledDelay(source), "saturated, not wrapped");
            source.Stop();

            AudioSettings.outputSampleRate = 22050;
            try
            {
                Assert.AreEqual(22050, AudioSettings.outputSampleRate);
                source.Play(44100);
                Assert.AreEqual(22050ul, AudioFixtures.ScheduledDelay(source), "one second at 22050 Hz");
                source.Stop();
                source.Play(3);
                Assert.AreEqual(1ul, AudioFixtures.ScheduledDelay(source), "truncated");
            }
            finally
            {
                AudioSettings.outputSampleRate = 44100;
            }
            Assert.AreEqual(44100, AudioSettings.outputSampleRate);
            Object.DestroyImmediate(source.gameObject);
        }

        [Test]
        public static void OutputDataAndSpectraOfASourceComeFromWhatItPlays()
        {
            AudioClip clip = AudioClip.CreateClip("sine", 44100, 1, 44100, false, false);
            float[] sine = new float[44100];
            // 1378.125 Hz: bin 64 of 1024 at 44100 Hz.
            for (int i = 0; i < sine.Length; i++)
                sine[i] = 0.5f * (float)Math.Sin(2.0 * Math.PI * 1378.125 * i / 44100.0);
            clip.SetData(sine, 0);
            AudioSource source = AudioScene.NewSource("Output", clip);
            source.loop = true;

            float[] untouched = { 7f, 7f };
            source.GetOutputData(untouched, 0);
            Assert.AreEqual(7f, untouched[0], "nothing plays: the array stays as it is");
            Assert.IsTrue(AudioScene.AllZero(source.GetOutputData(256, 0)), "a stopped source gives zeros");

            source.Play();
            source.GetOutputData(256, 0);
            NativeFixtures.PlayFrames(3);
            float[] output = source.GetOutputData(256, 0);
            Assert.AreEqual(256, output.Length);
            Assert.IsFalse(AudioScene.AllZero(output), "a playing source gives what it plays");
            float[] spectrum = new float[1024];
            source.GetSpectrumData(spectrum, 0, FFTWindow.Rectangular);
            Assert.IsTrue(spectrum[64] > 0.4f && spectrum[64] < 0.6f, "the tone's bin: " + spectrum[64]);
            Assert.IsTrue(spectrum[100] < 0.05f, "another bin: " + spectrum[100]);
            float[] refused = new float[1000];
            refused[0] = 3f;
            source.GetSpectrumData(refused, 0, FFTWindow.Hanning);
            Assert.AreEqual(3f, refused[0], "a count the kit refuses leaves the array");
            source.GetOutputData(null, 0);
            source.GetSpectrumData(null, 5, FFTWindow.Hamming);

            source.Stop();
            Assert.IsTrue(AudioScene.AllZero(source.GetOutputData(256, 0)), "stopped again");
            Object.DestroyImmediate(source.gameObject);
        }

        [Test]
        public static void PlayAtPointMakesAOneShotObjectThatGoesAfterTheClip()
        {
            AudioClip clip = AudioScene.ConstantClip("at point", 4410, 0.1f);
            AudioSource.PlayAtPoint(clip, new Vector3(1f, 2f, 3f), 0.5f);
            GameObject made = GameObject.Find("One shot audio");
            Assert.IsTrue(made != null, "made");
            Assert.AreEqual(new Vector3(1f, 2f, 3f), made.transform.position);
            AudioSource source = made.GetComponent<AudioSource>();
            Assert.AreEqual(0.5f, source.volume);
            Assert.IsTrue(source.clip == clip, "its clip");
            Assert.IsTrue(source.isPlaying, "playing");
            // 0.1 s at 1/30 s a frame.
            NativeFixtures.PlayFrames(6);
            Assert.IsTrue(GameObject.Find("One shot audio") == null, "gone after the clip's length");

            Assert.Throws<NullReferenceException>(() => AudioSource.PlayAtPoint(null, Vector3.zero));
            Assert.IsTrue(GameObject.Find("One shot audio") == null, "a null clip makes nothing");
        }

        [Test]
        public static void AOneShotPlaysOnTopOfTheSourcesClip()
        {
            AudioSource source = AudioScene.NewSource("OneShot", AudioScene.ConstantClip("main", 44100, 0.1f));
            source.PlayOneShot(AudioScene.ConstantClip("shot", 4410, 0.2f), 0.5f);
            Assert.IsFalse(source.isPlaying, "a one-shot is not the source's own play");
            NativeFixtures.PlayFrames(1);
            float[] mix = AudioListener.GetOutputData(64, 0);
            Assert.IsFalse(AudioScene.AllZero(mix), "heard");
            Object.DestroyImmediate(source.gameObject);
        }
    }
}
