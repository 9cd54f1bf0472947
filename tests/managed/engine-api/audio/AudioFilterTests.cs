using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineAudioTests
{
    // The six filter components and the reverb zone from scripts: each
    // setting stored and pushed to the filter's sound kit unit, the echo's
    // whole milliseconds, the reverb presets and the zone's ranges.
    public class AudioFilterTests
    {
        private static T NewFilter<T>(string name) where T : Behaviour
        {
            return new GameObject(name, typeof(AudioSource), typeof(T)).GetComponent<T>();
        }

        private struct ParameterCase
        {
            public string Name;
            public Behaviour Filter;
            public Action Set;
            public Func<float> Get;
            public int Parameter;
            public float Expected;

            public ParameterCase(string name, Behaviour filter, Action set, Func<float> get, int parameter, float expected)
            {
                Name = name;
                Filter = filter;
                Set = set;
                Get = get;
                Parameter = parameter;
                Expected = expected;
            }
        }

        [Test]
        public static void EverySettingIsStoredAndReachesTheFiltersUnit()
        {
            AudioLowPassFilter lowPass = NewFilter<AudioLowPassFilter>("LowPass");
            AudioHighPassFilter highPass = NewFilter<AudioHighPassFilter>("HighPass");
            AudioChorusFilter chorus = NewFilter<AudioChorusFilter>("Chorus");
            AudioDistortionFilter distortion = NewFilter<AudioDistortionFilter>("Distortion");
            AudioEchoFilter echo = NewFilter<AudioEchoFilter>("Echo");
            AudioReverbFilter reverb = NewFilter<AudioReverbFilter>("Reverb");
            ParameterCase[] cases = {
                new ParameterCase("low-pass cutoff", lowPass, () => lowPass.cutoffFrequency = 1200f, () => lowPass.cutoffFrequency, 0, 1200f),
                new ParameterCase("low-pass Q", lowPass, () => lowPass.lowpassResonaceQ = 3f, () => lowPass.lowpassResonaceQ, 1, 3f),
                new ParameterCase("high-pass cutoff", highPass, () => highPass.cutoffFrequency = 300f, () => highPass.cutoffFrequency, 0, 300f),
                new ParameterCase("high-pass Q", highPass, () => highPass.highpassResonaceQ = 4f, () => highPass.highpassResonaceQ, 1, 4f),
                new ParameterCase("chorus dry", chorus, () => chorus.dryMix = 0.2f, () => chorus.dryMix, 0, 0.2f),
                new ParameterCase("chorus wet 1", chorus, () => chorus.wetMix1 = 0.3f, () => chorus.wetMix1, 1, 0.3f),
                new ParameterCase("chorus wet 2", chorus, () => chorus.wetMix2 = 0.4f, () => chorus.wetMix2, 2, 0.4f),
                new ParameterCase("chorus wet 3", chorus, () => chorus.wetMix3 = 0.6f, () => chorus.wetMix3, 3, 0.6f),
                new ParameterCase("chorus delay", chorus, () => chorus.delay = 25f, () => chorus.delay, 4, 25f),
                new ParameterCase("chorus rate", chorus, () => chorus.rate = 2f, () => chorus.rate, 5, 2f),
                new ParameterCase("chorus depth", chorus, () => chorus.depth = 0.1f, () => chorus.depth, 6, 0.1f),
                new ParameterCase("chorus feedback", chorus, () => chorus.feedback = 0.25f, () => chorus.feedback, 7, 0.25f),
                new ParameterCase("distortion", distortion, () => distortion.distortionLevel = 0.7f, () => distortion.distortionLevel, 0, 0.7f),
                new ParameterCase("echo decay", echo, () => echo.decayRatio = 0.3f, () => echo.decayRatio, 1, 0.3f),
                new ParameterCase("echo dry", echo, () => echo.dryMix = 0.8f, () => echo.dryMix, 3, 0.8f),
                new ParameterCase("echo wet", echo, () => echo.wetMix = 0.6f, () => echo.wetMix, 4, 0.6f),
                new ParameterCase("reverb dry", reverb, () => reverb.dryLevel = -300f, () => reverb.dryLevel, 0, -300f),
                new ParameterCase("reverb room", reverb, () => reverb.room = -500f, () => reverb.room, 1, -500f),
                new ParameterCase("reverb room HF", reverb, () => reverb.roomHF = -200f, () => reverb.roomHF, 2, -200f),
                new ParameterCase("reverb decay", reverb, () => reverb.decayTime = 2.5f, () => reverb.decayTime, 3, 2.5f),
                new ParameterCase("reverb decay HF", reverb, () => reverb.decayHFRatio = 0.7f, () => reverb.decayHFRatio, 4, 0.7f),
                new ParameterCase("reverb reflections", reverb, () => reverb.reflectionsLevel = -1200f, () => reverb.reflectionsLevel, 5, -1200f),
                new ParameterCase("reverb reflections delay", reverb, () => reverb.reflectionsDelay = 0.05f, () => reverb.reflectionsDelay, 6, 0.05f),
                new ParameterCase("reverb level", reverb, () => reverb.reverbLevel = 300f, () => reverb.reverbLevel, 7, 300f),
                new ParameterCase("reverb delay", reverb, () => reverb.reverbDelay = 0.02f, () => reverb.reverbDelay, 8, 0.02f),
                new ParameterCase("reverb diffusion", reverb, () => reverb.diffusion = 80f, () => reverb.diffusion, 9, 80f),
                new ParameterCase("reverb density", reverb, () => reverb.density = 70f, () => reverb.density, 10, 70f),
                new ParameterCase("reverb HF reference", reverb, () => reverb.hfReference = 4000f, () => reverb.hfReference, 11, 4000f),
                new ParameterCase("reverb room LF", reverb, () => reverb.roomLF = -100f, () => reverb.roomLF, 12, -100f),
                new ParameterCase("reverb LF reference", reverb, () => reverb.lFReference = 300f, () => reverb.lFReference, 13, 300f),
            };
            foreach (ParameterCase c in cases)
            {
                c.Set();
                Assert.AreEqual(c.Expected, c.Get(), c.Name + " stored");
                Assert.AreEqual(c.Expected, AudioFixtures.FilterParameter(c.Filter, c.Parameter), c.Name + " in the unit");
            }
            // Stored as given: the ranges apply when the component is checked.
            lowPass.cutoffFrequency = 30000f;
            Assert.AreEqual(30000f, lowPass.cutoffFrequency);
            reverb.roomRolloff = 4f;
            Assert.AreEqual(4f, reverb.roomRolloff, "not passed to the unit, but stored");
            foreach (Behaviour filter in new Behaviour[] { lowPass, highPass, chorus, distortion, echo, reverb })
                Object.DestroyImmediate(filter.gameObject);
        }

        [Test]
        public static void TheEchoKeepsWholeMilliseconds()
        {
            AudioEchoFilter echo = NewFilter<AudioEchoFilter>("Echo");
            echo.delay = 500.7f;
            Assert.AreEqual(500f, echo.delay);
            Assert.AreEqual(500f, AudioFixtures.FilterParameter(echo, 0));
            echo.delay = 12.9f;
            Assert.AreEqual(12f, echo.delay);
            echo.delay = -3f;
            Assert.AreEqual(0f, echo.delay, "a negative delay is 0");
            echo.delay = float.NaN;
            Assert.AreEqual(0f, echo.delay, "so is NaN");
            Object.DestroyImmediate(echo.gameObject);
        }

        [Test]
        public static void AReverbPresetCopiesOnlyItsOwnValues()
        {
            AudioReverbFilter reverb = NewFilter<AudioReverbFilter>("Reverb");
            Assert.AreEqual(27, reverb.reverbPreset, "the user's own values");
            reverb.room = -500f;
            reverb.reverbPreset = 30;
            Assert.AreEqual(30, reverb.reverbPreset);
            Assert.AreEqual(-500f, reverb.room, "above 26: only the preset number changes");
            reverb.dryLevel = -100f;
            reverb.reverbPreset = 3;
            Assert.AreEqual(-1000f, reverb.room, "preset 3's room");
            Assert.AreEqual(-454f, reverb.roomHF);
            Assert.AreEqual(0.4f, reverb.decayTime);
            Assert.AreEqual(-1646f, reverb.reflectionsLevel);
            Assert.AreEqual(53f, reverb.reverbLevel);
            Assert.AreEqual(0.003f, reverb.reverbDelay);
            Assert.AreEqual(-100f, reverb.dryLevel, "not a preset value");
            Assert.AreEqual(-454f, AudioFixtures.FilterParameter(reverb, 2), "pushed");
            // While a preset is chosen, its values win.
            reverb.room = -200f;
            Assert.AreEqual(-1000f, reverb.room);
            Object.DestroyImmediate(reverb.gameObject);
        }

        [Test]
        public static void ReverbZoneSettingsKeepTheirRanges()
        {
            AudioReverbZone zone = new GameObject("Zone", typeof(AudioReverbZone)).GetComponent<AudioReverbZone>();
            Assert.AreEqual(10f, zone.minDistance);
            Assert.AreEqual(15f, zone.maxDistance);
            Assert.AreEqual(1, zone.reverbPreset);
            zone.maxDistance = 5f;
            Assert.AreEqual(10f, zone.maxDistance, "never below the minimum");
            zone.minDistance = 20f;
            Assert.AreEqual(20f, zone.maxDistance, "raised with the minimum");
            zone.reverbDelay = 0.05f;
            Assert.AreEqual(0.05f, zone.reverbDelay, "kept as set");
            zone.reflectionsDelay = 0.05f;
            Assert.AreEqual(0.05f, zone.reflectionsDelay, "kept as set");
            zone.reflectionsDelay = 0.5f;
            Assert.AreEqual(0.3f, zone.reflectionsDelay, "at most 0.3");
            zone.room = 500;
            Assert.AreEqual(0, zone.room, "at most 0");
            zone.roomHF = -20000;
            Assert.AreEqual(-10000, zone.roomHF, "at least -10000");
            zone.decayTime = 25f;
            Assert.AreEqual(20f, zone.decayTime);
            zone.HFReference = 50f;
            Assert.AreEqual(1000f, zone.HFReference);
            zone.LFReference = 2000f;
            Assert.AreEqual(1000f, zone.LFReference);
            zone.reflections = 1500;
            Assert.AreEqual(1000, zone.reflections);
            zone.reverb = 2500;
            Assert.AreEqual(2000, zone.reverb);
            zone.roomLF = 10;
            Assert.AreEqual(0, zone.roomLF);
            zone.decayHFRatio = 3f;
            Assert.AreEqual(2f, zone.decayHFRatio);
            zone.diffusion = 150f;
            Assert.AreEqual(100f, zone.diffusion);
            zone.density = -1f;
            Assert.AreEqual(0f, zone.density);
            zone.roomRolloffFactor = 5f;
            Assert.AreEqual(5f, zone.roomRolloffFactor);

            // The same preset again changes nothing; another copies its values.
            zone.room = -500;
            zone.reverbPreset = 1;
            Assert.AreEqual(-500, zone.room, "an unchanged preset does nothing");
            zone.reverbPreset = 2;
            Assert.AreEqual(2, zone.reverbPreset);
            Assert.AreEqual(-6000, zone.roomHF, "preset 2's room HF");
            Assert.AreEqual(0.17f, zone.decayTime);
            Assert.AreEqual(0f, zone.roomRolloffFactor, "a preset clears the rolloff factor");
            Object.DestroyImmediate(zone.gameObject);
        }
    }
}
