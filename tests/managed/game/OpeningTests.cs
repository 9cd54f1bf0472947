using OrrexEngine;
using OrrexTesting;

namespace GameOpeningTests
{
    // The game bundle's opening under one device tier: the intro, the title
    // and the crossing mover, played on from the start scene.
    public class OpeningTests
    {
        static IntroDirector Intro()
        {
            return GameObject.Find(GameNames.Objects.IntroDirector).GetComponent<IntroDirector>();
        }

        static TitleScreen Title()
        {
            GameObject found = GameObject.Find(GameNames.Objects.TitleScreen);
            return found != null ? found.GetComponent<TitleScreen>() : null;
        }

        // The three phones the tests run under, by their screen in pixels.
        static int ExpectedTier()
        {
            if (Screen.height == 1136)
                return 1;
            return Screen.width == 640 ? 2 : 3;
        }

        static void PlayUntil(float time)
        {
            while (Time.time < time)
                NativeFixtures.PlayFrames(1);
        }

        static void Near(float expected, float actual, float within, string what)
        {
            Assert.IsTrue(Mathf.Abs(expected - actual) <= within, what + ": expected " + expected + " but was " + actual);
        }

        // Saving stays off until the intro has lasted 11 s although the title
        // is there much earlier; the middle tier then waits 15 s more before
        // the outro hides the bar, the others go on at once.
        [Test]
        public static void TheIntroLoadsTheTitleOfItsTierAndEnablesSavingAfterElevenSeconds()
        {
            // The scene's behaviours wake and start in the first played frames.
            NativeFixtures.PlayFrames(3);
            IntroDirector intro = Intro();
            int classified = ExpectedTier();
            float start = intro.startTime;
            float titleAt = -1f;
            int tier = 0;
            while (Time.time < start + 10.9f)
            {
                NativeFixtures.PlayFrames(1);
                if (titleAt < 0f && Title() != null)
                {
                    titleAt = Time.time - start;
                    tier = intro.deviceProfile.qualityTier;
                }
                Assert.IsFalse(intro.saveEnabled, "saving off at " + (Time.time - start));
            }
            Assert.IsTrue(titleAt > 0f && titleAt < 5f, "the title there early: " + titleAt);
            Assert.AreEqual(classified, tier, "the intro's profile keeps the device's tier");
            Assert.AreEqual(tier == 3 ? GameNames.Levels.TitleLite : GameNames.Levels.Title, intro.loadedLevel);
            Near(tier == 2 ? 26f : 11f, intro.barDuration, 1e-4f, "the bar's time");
            while (!intro.saveEnabled && Time.time < start + 11.6f)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(intro.saveEnabled, "saving on at the first check after 11 s");
            float ready = Time.time;

            // The outro hides the bar 1.5 s after it starts and is done 0.5 s later.
            GameObject bar = intro.barSprite.gameObject;
            float outroStart = ready + (tier == 2 ? 15f : 0f);
            if (tier == 2)
            {
                // The bar starts growing 1 s after the intro starts.
                PlayUntil(start + 1f + 13f);
                Near(0.8f, intro.barSprite.scale.x, 0.05f, "the bar half grown after 13 of its 26 s");
                PlayUntil(outroStart - 0.3f);
                Assert.IsTrue(bar.active, "the bar still there at " + (Time.time - start));
            }
            PlayUntil(outroStart + 1.3f);
            Assert.IsFalse(intro.outroDone, "the outro still running");
            Assert.IsTrue(bar.active, "the bar still fading out");
            PlayUntil(outroStart + 2.2f);
            Assert.IsTrue(intro.outroDone, "the outro done");
            Assert.IsFalse(bar.active, "the bar gone");
            foreach (ContactPulseSprite target in intro.outroTargets)
                Near(0.3f, target.gain, 1e-6f, "an outro target");
            CrossingMover mover = GameObject.Find(GameNames.Objects.CrossingMover).GetComponent<CrossingMover>();
            Near(0.4f, mover.pulseScaleX, 1e-6f, "the mover's pulse x");
            Near(0.4f, mover.pulseScaleY, 1e-6f, "the mover's pulse y");

            Assert.AreEqual(classified, intro.deviceProfile.qualityTier, "the tier after the play level's load");
            TitleScreen title = Title();
            Assert.IsTrue(title.gameReady, "the game ready once the play level is set up");
            Assert.IsTrue(GameObject.Find(GameNames.Objects.PlayManager) != null, "the play level loaded");
            Assert.IsTrue(title.secondaryButtonA.collider.enabled, "the outro enabled the secondary buttons");
            bool swapped = title.qualitySwapObjects[0].renderer.sharedMaterial.name != GameNames.Materials.SwapHighA;
            Assert.AreEqual(tier < 2, swapped, "the materials swapped on tier 1 only");
        }

        // Entry 4, a code the table lacks, and French.
        [Test]
        public static void TheLanguageSetsClipsFactorAndLayout()
        {
            IntroDirector intro = Intro();
            intro.ApplyLanguage("IT");
            Near(0.2f, intro.textScale, 1e-6f, "IT's factor");
            Near(0.2f, intro.textScaleTargets[0].sizeFactor, 1e-6f, "a label's factor");
            for (int i = 0; i < intro.labelObjects.Length; ++i)
                Assert.AreEqual(intro.layoutD[i].transform.localPosition, intro.labelObjects[i].transform.localPosition);
            Assert.AreEqual(GameNames.Clips.IntroTitleAIt, intro.titleClipSpriteA.clip);

            Vector3 kept = intro.labelObjects[0].transform.localPosition;
            intro.ApplyLanguage("XX");
            Near(1.0f, intro.textScale, 1e-6f, "the unknown code's factor");
            Assert.AreEqual(kept, intro.labelObjects[0].transform.localPosition, "layouts unchanged");
            Assert.AreEqual(GameNames.Clips.IntroTitleAEn, intro.titleClipSpriteA.clip);
            Assert.AreEqual(GameNames.Clips.IntroTitleBEn, intro.titleClipSpriteB.clip);
            intro.ApplyLanguage(null);
            Near(1.0f, intro.textScale, 1e-6f, "no code's factor");

            intro.ApplyLanguage("FR");
            Assert.AreEqual(GameNames.Clips.IntroTitleAFr, intro.titleClipSpriteA.clip);
            Assert.AreEqual(GameNames.Clips.IntroTitleBFr, intro.titleClipSpriteB.clip);
            Assert.AreEqual(intro.layoutC[1].transform.localPosition, intro.labelObjects[1].transform.localPosition);
            intro.ApplyLanguage("EN");
            Near(1.1f, intro.textScale, 1e-6f, "EN's factor");
        }

        static CrossingMover NewMover(float firstTime)
        {
            GameObject made = new GameObject("TestMover");
            made.AddComponent<BoxCollider>();
            AudioSource source = made.AddComponent<AudioSource>();
            source.clip = GameObject.Find(GameNames.Objects.CrossingMover).GetComponent<CrossingMover>().audioSource.clip;
            made.transform.localPosition = new Vector3(5f, 7f, 0f);
            CrossingMover mover = made.AddComponent<CrossingMover>();
            mover.audioSource = source;
            mover.crossingTime = firstTime;
            return mover;
        }

        [Test]
        public static void ACrossingsPitchFallsWithItsTime()
        {
            CrossingMover table = NewMover(2f);
            float[][] cases = { new[] { 2f, 1.3f }, new[] { 4.5f, 0.95f }, new[] { 7f, 0.6f }, new[] { 12f, 0.6f }, new[] { 1f, 1.3f } };
            foreach (float[] row in cases)
                Near(row[1], table.PitchFor(row[0]), 1e-5f, "the pitch of " + row[0] + " s");

            // The first crossing starts 3 s after start; its sound at 35 %.
            float start = Time.time;
            NativeFixtures.PlayFrames(1);
            Vector3 home = table.transform.localPosition;
            PlayUntil(start + 2.9f);
            Assert.AreEqual(home, table.transform.localPosition, "still before 3 s");
            PlayUntil(start + 3.2f);
            Assert.IsTrue(table.transform.localPosition.x > home.x, "moving after 3 s");
            PlayUntil(start + 3f + 0.7f + 0.1f);
            Assert.IsTrue(table.audioSource.isPlaying, "the sound at 35 % of a 2 s crossing");
            Near(1.3f, table.audioSource.pitch, 1e-5f, "a 2 s crossing's pitch");
            Object.Destroy(table.gameObject);

            CrossingMover slow = NewMover(7f);
            start = Time.time;
            PlayUntil(start + 3f + 7f * 0.35f + 0.2f);
            Near(0.6f, slow.audioSource.pitch, 1e-5f, "a 7 s crossing's pitch");
            Object.Destroy(slow.gameObject);
        }

        [Test]
        public static void AResetWhileActiveDoesNothingAndTheFirstCycleAfterAResetIsSilent()
        {
            CrossingMover mover = NewMover(2f);
            float start = Time.time;
            PlayUntil(start + 3.5f);
            Vector3 moving = mover.transform.localPosition;
            mover.ResetCrossing();
            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(mover.transform.localPosition.x > moving.x, "the crossing goes on");

            mover.StopCrossing();
            mover.audioSource.Stop();
            mover.audioSource.pitch = 1f;
            mover.ResetCrossing();
            Assert.IsTrue(mover.active, "active again");
            Assert.AreEqual(new Vector3(5f, 7f, 0f), mover.transform.localPosition, "back home");
            // The cycle's pause is at least 5 s; nothing sounds meanwhile.
            PlayUntil(Time.time + 4.8f);
            Assert.IsFalse(mover.audioSource.isPlaying, "no sound in the first cycle");
            Assert.AreEqual(new Vector3(5f, 7f, 0f), mover.transform.localPosition, "pausing at home");
            Object.Destroy(mover.gameObject);
        }
    }
}
