using System;
using OrrexEngine;
using OrrexSpriteKit;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace GameSpriteTweensTests
{
    // The tweens on the SpriteChecks level's kit sprites and a text mesh of
    // the test's own; the runner steps the clock 1/30 s a frame.
    public class SpriteTweensTests
    {
        static SpriteTweens s_Tweens;

        static SpriteTweens Tweens()
        {
            if (s_Tweens == null)
            {
                NativeFixtures.PlayUntilFrame(2);
                s_Tweens = new GameObject("Tweens").AddComponent<SpriteTweens>();
            }
            return s_Tweens;
        }

        static KitSprite Sprite(string name)
        {
            return GameObject.Find(name).GetComponent<KitSprite>();
        }

        static void Near(float expected, float actual, string what)
        {
            Assert.IsTrue(Math.Abs(expected - actual) <= 1e-5f, what + ": expected " + expected.ToString("R") + " but was " +
                                                                      actual.ToString("R"));
        }

        static int Lines(string[] logged, string text)
        {
            int count = 0;
            foreach (string entry in logged)
            {
                if (entry.Contains(text))
                    ++count;
            }
            return count;
        }

        [Test]
        public static void AFadeEndsOnItsEndColourTheReverseOnItsStartAndANoLengthFadeAtOnce()
        {
            SpriteTweens tweens = Tweens();
            KitSprite intro = Sprite("intro");
            KitSprite bar = Sprite("bar");
            Color introWas = intro.color, barWas = bar.color;
            try
            {
                tweens.FadeSprite(intro, 0.5f, false, 0.2f, 1f, 0.25f);
                tweens.FadeSprite(bar, 0.5f, true, 0f, 1f, 0.25f);
                NativeFixtures.PlayFrames(3);
                Assert.AreEqual(introWas, intro.color, "untouched during the delay");
                Assert.IsTrue(bar.color.a < 0.5f, "the reverse starts at alphaTo: " + bar.color.a);
                NativeFixtures.PlayFrames(6);
                Assert.IsTrue(intro.color.a < 1f && intro.color.a > 0.25f, "on its way: " + intro.color.a);
                NativeFixtures.PlayFrames(20);
                Assert.AreEqual(new Color(1f, 1f, 1f, 0.25f), intro.color, "the end colour");
                Assert.AreEqual(new Color(1f, 1f, 1f, 1f), bar.color, "the reverse's end colour");

                tweens.FadeSprite(intro, 0f, false, 0.1f, 1f, 0f);
                NativeFixtures.PlayFrames(2);
                Assert.AreEqual(new Color(1f, 1f, 1f, 0.25f), intro.color, "duration 0: the delay first");
                NativeFixtures.PlayFrames(2);
                Assert.AreEqual(new Color(1f, 1f, 1f, 0f), intro.color, "duration 0: the end colour at once");
            }
            finally
            {
                intro.color = introWas;
                bar.color = barWas;
            }
        }

        [Test]
        public static void ASpriteScaleEndsExactlyOnTheTargetAndATextScaleOnItsLastStep()
        {
            SpriteTweens tweens = Tweens();
            KitSprite logo = Sprite("logo");
            Vector3 logoWas = logo.scale;
            Font font = GameObject.Find("Label").GetComponent<TextMesh>().font;
            GameObject made = new GameObject("TweenedText");
            try
            {
                logo.scale = new Vector3(1f, 1f, 1f);
                tweens.ScaleSprite(logo, new Vector3(1f, 2f, 0f), 0.5f, false, 0f, 3, 4f);
                NativeFixtures.PlayFrames(30);
                Assert.AreEqual(new Vector3(2f, 3f, 1f), logo.scale, "relative: exactly start + scale");
                tweens.ScaleSprite(logo, new Vector3(0.5f, 0.5f, 1f), 0.4f, true, 0f, 4, 3f);
                NativeFixtures.PlayFrames(30);
                Assert.AreEqual(new Vector3(0.5f, 0.5f, 1f), logo.scale, "absolute, elastic: exactly the target");

                TextMesh mesh = made.AddComponent<TextMesh>();
                Renderer renderer = (Renderer)made.AddComponent("MeshRenderer");
                mesh.font = font;
                renderer.sharedMaterial = font.material;
                mesh.text = "Go";
                mesh.characterSize = 10f;
                KitTextMesh text = made.AddComponent<KitTextMesh>();
                // Quadratic in from y 1 to 2 over 0.5 s: the step after 0.5 s
                // passes the target.
                tweens.ScaleText(text, new Vector3(1f, 2f, 1f), 0.5f, true, 0f, 1, 1f);
                float elapsed = 0f, last = 1f;
                while (elapsed <= 0.5f)
                {
                    elapsed += 1f / 30f;
                    float p = elapsed / 0.5f;
                    last = p * p + 1f;
                }
                NativeFixtures.PlayFrames(30);
                Assert.IsTrue(last > 2f, "the last step is past the target");
                Near(last, text.scale.y, "the text's last step");
                Near(10f * last, mesh.characterSize, "committed");

                Color white = text.color;
                tweens.FadeText(text, 0.3f, false, 0f);
                NativeFixtures.PlayFrames(20);
                Assert.AreEqual(new Color(white.r, white.g, white.b, 0f), text.color, "faded to alpha 0");
                Assert.AreEqual(0f, renderer.sharedMaterial.color.a, "committed to its material");
            }
            finally
            {
                logo.scale = logoWas;
                Object.Destroy(made);
                NativeFixtures.PlayFrames(1);
            }
        }

        [Test]
        public static void StrengthsAreCheckedAndAnUnknownKindIsLinear()
        {
            SpriteTweens tweens = Tweens();
            KitSprite critter = Sprite("critter");
            KitSprite creature = Sprite("creature");
            Vector3 critterWas = critter.scale, creatureWas = creature.scale;
            try
            {
                critter.scale = Vector3.one;
                creature.scale = Vector3.one;
                string[] logged = NativeFixtures.CaptureLog(() =>
                {
                    tweens.ScaleSprite(critter, new Vector3(3f, 3f, 3f), 0.6f, true, 0f, 4, 12f);
                    tweens.ScaleSprite(creature, new Vector3(3f, 3f, 3f), 0.6f, true, 0f, 4, 10f);
                });
                Assert.AreEqual(1, Lines(logged, "above 10"), "12 logged");
                for (int frame = 0; frame < 20; ++frame)
                {
                    NativeFixtures.PlayFrames(1);
                    Assert.AreEqual(creature.scale, critter.scale, "12 runs as 10, frame " + frame);
                }

                logged = NativeFixtures.CaptureLog(() =>
                {
                    tweens.ScaleSprite(critter, new Vector3(2f, 2f, 2f), 0.3f, true, 0f, 1, -1f);
                    NativeFixtures.PlayFrames(15);
                });
                Assert.AreEqual(1, Lines(logged, "below 0"), "-1 logged once");
                Assert.IsTrue(Lines(logged, "below 1") > 0, "and used: below 1 in each step");
                Assert.AreEqual(new Vector3(2f, 2f, 2f), critter.scale, "-1 still scales");

                float linear = 0f;
                logged = NativeFixtures.CaptureLog(() => linear = tweens.Interp(0f, 10f, 0.25f, 1f, 7, 1f));
                Assert.AreEqual(2.5f, linear, "kind 7: linear");
                Assert.AreEqual(1, Lines(logged, "no curve kind 7"), "kind 7 logged");
                Assert.AreEqual(10f, tweens.Interp(0f, 10f, 2f, 1f, 0, 1f), "linear clamps");

                // The power of kinds 1 to 3 by strength: 2, 3, 4, 5.
                float[] strengths = { 1f, 3f, 6f, 9f };
                for (int n = 0; n < 4; ++n)
                {
                    Near(8f * Mathf.Pow(0.5f, n + 2), tweens.Interp(0f, 8f, 0.5f, 1f, 1, strengths[n]), "power in " + (n + 2));
                    Near(8f * (1f - Mathf.Pow(0.5f, n + 2)), tweens.Interp(0f, 8f, 0.5f, 1f, 2, strengths[n]),
                         "power out " + (n + 2));
                }
                Near(4f, tweens.Interp(0f, 8f, 0.5f, 1f, 3, 6f), "power in-out meets half-way");
            }
            finally
            {
                critter.scale = critterWas;
                creature.scale = creatureWas;
            }
        }
    }
}
