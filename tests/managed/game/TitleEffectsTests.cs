using System;
using OrrexEngine;
using OrrexSpriteKit;
using OrrexTesting;

namespace GameTitleEffectsTests
{
    // The title's ambient loops, contact pulses and localized labels over
    // the game bundle, reached through the intro.
    public class TitleEffectsTests
    {
        static T Find<T>(string name) where T : Component
        {
            GameObject found = GameObject.Find(name);
            return found != null ? found.GetComponent<T>() : null;
        }

        static TitleScreen WaitForTitle()
        {
            for (int frame = 0; frame < 1000 && Find<TitleScreen>(GameNames.Objects.TitleScreen) == null; ++frame)
                NativeFixtures.PlayFrames(1);
            TitleScreen title = Find<TitleScreen>(GameNames.Objects.TitleScreen);
            Assert.IsTrue(title != null, "the intro loaded a title");
            return title;
        }

        static void Seconds(float seconds)
        {
            float end = Time.time + seconds;
            while (Time.time < end)
                NativeFixtures.PlayFrames(1);
        }

        static void Near(float expected, float actual, float within, string what)
        {
            Assert.IsTrue(Math.Abs(expected - actual) <= within, what + ": " + expected + " expected, got " + actual);
        }

        // Degrees turned about z since from, in (-180, 180].
        static float Turned(float from, Transform t)
        {
            float d = (t.localEulerAngles.z - from) % 360f;
            if (d > 180f)
                d -= 360f;
            if (d <= -180f)
                d += 360f;
            return d;
        }

        static float[] Angles(AmbientSpriteAnimator ambient)
        {
            float[] angles = new float[5];
            for (int i = 0; i < 5; ++i)
                angles[i] = ambient.spriteObjects[i].transform.localEulerAngles.z;
            return angles;
        }

        // The fade bounds (a and b) of each sprite's fade loop, and the
        // spin periods (0: none).
        static readonly float[] FadeLow = { 0.1f, 0f, 0.45f, 0f, 0.1f };
        static readonly float[] FadeHigh = { 0.55f, 0.3f, 0.75f, 0.4f, 0.4f };
        static readonly float[] SpinPeriod = { 0f, 30f, 90f, 50f, 0f };

        [Test]
        public static void TheAmbientLoopsFadeScaleAndSpinEachSpriteByItsOwnParameters()
        {
            TitleScreen title = WaitForTitle();
            AmbientSpriteAnimator ambient = title.ambientAnimator;
            NativeFixtures.PlayFrames(2);
            Assert.IsTrue(ambient.running, "started by itself");
            Vector3 b = ambient.baseScale;
            Assert.AreEqual(ambient.sprites[0].scale, b, "the base scale is sprite 0's");

            // Twice in a row: one set of loops, so each spin turns at its own rate.
            ambient.StartAnimation();
            ambient.StartAnimation();
            float[] from = Angles(ambient);
            float start = Time.time;
            float[] low = { 1f, 1f, 1f, 1f, 1f }, high = { 0f, 0f, 0f, 0f, 0f };
            Vector3 oneLow = b, oneHigh = b, threeLow = b, threeHigh = b;
            while (Time.time < start + 6f)
            {
                NativeFixtures.PlayFrames(1);
                for (int i = 0; i < 5; ++i)
                {
                    Color c = ambient.sprites[i].color;
                    Assert.IsTrue(c.r == 1f && c.g == 1f && c.b == 1f, "white " + i);
                    low[i] = Math.Min(low[i], c.a);
                    high[i] = Math.Max(high[i], c.a);
                }
                oneLow = Vector3.Min(oneLow, ambient.sprites[1].scale);
                oneHigh = Vector3.Max(oneHigh, ambient.sprites[1].scale);
                threeLow = Vector3.Min(threeLow, ambient.sprites[3].scale);
                threeHigh = Vector3.Max(threeHigh, ambient.sprites[3].scale);
                if (Time.time <= start + 1.0001f && Time.time >= start + 0.999f - Time.deltaTime)
                {
                    float elapsed = Time.time - start;
                    for (int i = 0; i < 5; ++i)
                    {
                        float expected = SpinPeriod[i] > 0f ? -360f * elapsed / SpinPeriod[i] : 0f;
                        Near(expected, Turned(from[i], ambient.spriteObjects[i].transform), 0.3f, "sprite " + i + " turned");
                    }
                }
            }
            for (int i = 0; i < 5; ++i)
            {
                Assert.IsTrue(low[i] >= FadeLow[i] - 1e-4f && high[i] <= FadeHigh[i] + 1e-4f,
                              "sprite " + i + " fades within its bounds: " + low[i] + " to " + high[i]);
                Assert.IsTrue(high[i] - low[i] > 0.05f, "sprite " + i + " fades: " + low[i] + " to " + high[i]);
            }
            // Sprite 1 pulses toward base + (-0.2, -0.2, -0.05), sprite 3 between
            // its two targets; 0, 2 and 4 keep their scale.
            Assert.IsTrue(oneLow.x >= b.x - 0.2f - 1e-4f && oneHigh.x <= b.x + 1e-4f && oneLow.x < b.x - 0.01f,
                          "sprite 1's scale " + oneLow + " to " + oneHigh);
            Assert.IsTrue(oneLow.z >= b.z - 0.05f - 1e-4f, "sprite 1's depth scale " + oneLow);
            Assert.IsTrue(threeLow.x >= b.x - 0.5f - 1e-4f && threeHigh.x <= b.x + 0.2f + 1e-4f && threeHigh.x - threeLow.x > 0.05f,
                          "sprite 3's scale " + threeLow + " to " + threeHigh);
            foreach (int i in new[] { 0, 2, 4 })
                Assert.AreEqual(b, ambient.sprites[i].scale, "sprite " + i + " keeps its scale");

            // Stopped: no spin goes on, and once the last tween has run out
            // nothing changes.
            ambient.StopAnimation();
            Assert.IsFalse(ambient.running, "stopped");
            from = Angles(ambient);
            Seconds(15.5f);
            for (int i = 0; i < 5; ++i)
                Near(0f, Turned(from[i], ambient.spriteObjects[i].transform), 1e-3f, "sprite " + i + " still");
            Color[] colours = new Color[5];
            Vector3[] scales = new Vector3[5];
            for (int i = 0; i < 5; ++i)
            {
                colours[i] = ambient.sprites[i].color;
                scales[i] = ambient.sprites[i].scale;
            }
            Seconds(2f);
            for (int i = 0; i < 5; ++i)
                Assert.IsTrue(colours[i] == ambient.sprites[i].color && scales[i] == ambient.sprites[i].scale, "sprite " + i + " at rest");
            ambient.StartAnimation();
        }

        static ContactPulseSprite Pulse(int index)
        {
            IntroDirector intro = Find<IntroDirector>(GameNames.Objects.IntroDirector);
            return intro.outroTargets[index];
        }

        // The real mover crossing the title passes through the pulses.
        [Test]
        public static void TheCrossingMoverSetsOffThePulsesOnItsWay()
        {
            WaitForTitle();
            ContactPulseSprite pulse = Pulse(2);
            CrossingMover mover = Find<CrossingMover>(GameNames.Objects.CrossingMover);
            pulse.mover = null;
            float end = Time.time + 30f;
            while (pulse.mover == null && Time.time < end)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(pulse.mover == mover, "the mover entered the pulse's trigger");
            // Its crossing (4 track units in 2 to 5 s, the first in 6 s) makes
            // a pulse of 2.5 to 7.5 s: well over one tick, and shown grown
            // and at its peak.
            int ticks = 0;
            float lastPhase = 0f;
            float peakAlpha = 0f;
            float peakWidth = 0f;
            end = Time.time + 9f;
            while (pulse.phase < 1f && Time.time < end)
            {
                NativeFixtures.PlayFrames(1);
                if (pulse.phase != lastPhase)
                    ++ticks;
                lastPhase = pulse.phase;
                peakAlpha = Math.Max(peakAlpha, pulse.sprite.color.a);
                peakWidth = Math.Max(peakWidth, pulse.sprite.scale.x * pulse.spriteWidth);
            }
            Assert.IsTrue(pulse.phase >= 1f, "the pulse ended within 9 s: " + pulse.phase);
            Assert.IsTrue(ticks >= 24 && ticks <= 76, "a pulse of 2.5 to 7.5 s: " + ticks + " ticks, step " + pulse.step);
            Assert.IsTrue(peakAlpha > 0.45f, "seen at its peak alpha: " + peakAlpha);
            Assert.IsTrue(peakWidth > pulse.collapsedWidth + 10f, "grown past its collapsed size: " + peakWidth);
        }

        // Moved 5 units in the half second: speed 10, a step of 0.2 a tick.
        [Test]
        public static void APulseAdvancesByTheMeasuredSpeedEveryTenthOfASecond()
        {
            WaitForTitle();
            CrossingMover mover = Find<CrossingMover>(GameNames.Objects.CrossingMover);
            mover.StopCrossing();
            mover.soundOn = true;
            ContactPulseSprite pulse = Pulse(1);
            pulse.StopAllCoroutines();
            pulse.ResetSprite();
            // Moved well above the pulses, so that no trigger of theirs
            // sees the mover on its way (a track unit is 80 pixels).
            Vector3 at = mover.transform.localPosition + new Vector3(0f, 10f, 0f);
            mover.transform.localPosition = at;
            pulse.OnTrigger(mover.collider);
            Assert.IsTrue(pulse.mover == mover, "remembered");
            Near(at.x, pulse.entryX, 0f, "entry x");
            float start = Time.time;
            while (Time.time < start + 0.5f)
            {
                NativeFixtures.PlayFrames(1);
                mover.transform.localPosition = at + new Vector3(10f * Math.Min(Time.time - start, 0.5f), 0f, 0f);
            }
            Near(0f, pulse.phase, 0f, "no progress while measuring");
            while (pulse.step == 0f && Time.time < start + 0.7f)
                NativeFixtures.PlayFrames(1);
            Near(0.02f * Math.Abs(pulse.entryX - pulse.exitX) / 0.5f, pulse.step, 1e-5f, "the step: 0.02 times the speed");
            Near(0.2f, pulse.step, 0.03f, "about 10 units a second measured");
            float step = pulse.step;
            for (int tick = 1; step * tick < 1f + step; ++tick)
            {
                float wanted = step * tick;
                while (pulse.phase < wanted - 1e-4f && Time.time < start + 0.7f + 0.1f * tick)
                    NativeFixtures.PlayFrames(1);
                Near(wanted, pulse.phase, 1e-4f, "tick " + tick);
                float k = wanted < 0.5f ? Mathf.Clamp01(2f * wanted) : Mathf.Clamp01(1f - (wanted - 0.5f) * 2f);
                Near(0.5f * k, pulse.sprite.color.a, 1e-4f, "the alpha at tick " + tick);
            }
            Seconds(0.3f);
            Assert.IsTrue(pulse.phase >= 1f && pulse.phase < 1f + step + 1e-4f, "done past 1: " + pulse.phase);
            // k at phase 0.4 is 0.8: between the collapsed and the (gained) full size.
            pulse.ApplyPulse(0.4f);
            float width = pulse.collapsedWidth + (pulse.spriteWidth * pulse.scaleX * pulse.gain - pulse.collapsedWidth) * 0.8f;
            Near(width / pulse.spriteWidth, pulse.sprite.scale.x, 1e-4f, "the pulse's width");

            // A mover standing still gives a step of 0: the phase stays.
            pulse.OnTrigger(mover.collider);
            Seconds(1.2f);
            Near(0f, pulse.step, 0f, "no speed");
            Near(0f, pulse.phase, 0f, "no progress");
            pulse.StopAllCoroutines();

            // Its sound off: remembered, no pulse.
            mover.soundOn = false;
            pulse.mover = null;
            pulse.OnTrigger(mover.collider);
            Assert.IsTrue(pulse.mover == mover, "remembered with its sound off");
            Seconds(0.7f);
            Near(0f, pulse.step, 0f, "no pulse started");
            mover.soundOn = true;
            mover.ResetCrossing();
        }

        [Test]
        public static void ATaggedObjectWithoutAMoverOnlyLogs()
        {
            WaitForTitle();
            ContactPulseSprite pulse = Pulse(3);
            GameObject stranger = new GameObject("Stranger");
            stranger.tag = GameNames.Tags.CrossingMover;
            Collider collider = stranger.AddComponent<BoxCollider>();
            pulse.mover = null;
            string[] log = NativeFixtures.CaptureLog(() => pulse.OnTrigger(collider));
            Assert.AreEqual(1, log.Length, string.Join("\n", log));
            Assert.IsTrue(log[0].Contains("ContactPulseSprite: Stranger crossed Pulse3 without a crossing mover"), log[0]);
            Assert.IsTrue(pulse.mover == null, "nothing remembered");
            stranger.tag = "Untagged";
            Assert.AreEqual(0, NativeFixtures.CaptureLog(() => pulse.OnTrigger(collider)).Length, "another tag is not looked at");
            OrrexEngine.Object.Destroy(stranger);
        }

        // Rocking swings the object back and forth by an angle of 10 to 15
        // degrees; stopping puts it back at its rest angles.
        [Test]
        public static void APulseRocksBackAndForthAndStopsAtItsRestAngles()
        {
            WaitForTitle();
            ContactPulseSprite pulse = Pulse(4);
            Vector3 rest = pulse.restAngles;
            pulse.StartRocking();
            Assert.IsTrue(pulse.rockHandle.pingPong, "back and forth");
            float most = 0f, least = 0f;
            float end = Time.time + 3.2f;
            while (Time.time < end)
            {
                NativeFixtures.PlayFrames(1);
                float turned = Turned(rest.z, pulse.transform);
                most = Math.Max(most, turned);
                least = Math.Min(least, turned);
            }
            Assert.IsTrue(most > 9f && most <= 15.01f, "swings out by 10 to 15 degrees: " + most);
            Assert.IsTrue(least > -0.01f, "and back, not past its rest: " + least);
            pulse.StopRocking();
            NativeFixtures.PlayFrames(2);
            Assert.AreEqual(rest, pulse.transform.localEulerAngles, "at rest");
            Assert.IsTrue(pulse.rockHandle == null, "the handle let go");
        }

        // A label shows its key's text in the new language 0.1 s after the
        // choice; the note shows only for a language other than the default.
        [Test]
        public static void ALocalizedLabelFollowsTheLanguageChosen()
        {
            WaitForTitle();
            NativeFixtures.PlayFrames(2);
            LocalizedLabel title = Find<LocalizedLabel>("TitleText");
            LocalizedLabel note = Find<LocalizedLabel>(GameNames.Objects.LanguageNote);
            Assert.AreEqual(GameNames.Text.Title, title.key);
            Assert.AreEqual(Localization.GetText(GameNames.Text.Title), title.text);
            Assert.AreEqual(title.text, title.label.text, "shown");
            Assert.IsFalse(note.renderer.enabled, "the note hidden at start");
            string english = title.text;

            GameEvents hub = Find<GameEvents>(GameNames.Objects.GameEvents);
            Localization.SwitchLanguage("FR");
            hub.ChooseLanguage("FR");
            Assert.IsTrue(note.renderer.enabled, "the note shown for French");
            Seconds(0.05f);
            Assert.AreEqual(english, title.text, "not yet");
            Seconds(0.08f);
            Assert.AreEqual(Localization.GetText(GameNames.Text.Title), title.text);
            Assert.IsTrue(title.text != english, "a French text: " + title.text);
            Assert.AreEqual(title.text, title.label.text, "shown in French");

            Localization.SwitchLanguage(LocalizationSettings.DefaultCode);
            hub.ChooseLanguage(LocalizationSettings.DefaultCode);
            Seconds(0.15f);
            Assert.AreEqual(english, title.text, "back in English");
            Assert.IsFalse(note.renderer.enabled, "the note hidden for the default language");
        }
    }
}
