using System;
using OrrexEngine;
using OrrexTesting;
using OrrexTweens;
using Object = OrrexEngine.Object;

namespace TweenTests
{
    // Bad arguments are refused before anything starts; a zero duration is
    // a jump to the final value.
    public class TweenInputTests
    {
        struct RefusedCase
        {
            public string name;
            public Action<GameObject, Calls> start;
        }

        [Test]
        public static void NullTargetsAreRefusedAndNothingStarts()
        {
            using (Stage stage = new Stage())
            {
                Calls calls = new Calls();
                GameObject gone = stage.Make("Gone");
                Object.DestroyImmediate(gone);
                SwatchBehaviour goneSwatch = stage.Make("GoneSwatch").AddComponent<SwatchBehaviour>();
                Object.DestroyImmediate(goneSwatch);
                Action[] starts = {
                    () => Tween.Move(null, TweenMode.To, Vector3.one, Ease.Linear, 1f, 0f, calls.OnStart),
                    () => Tween.Rotate(null, TweenMode.By, Vector3.one, Ease.Linear, 1f, 0f, calls.OnStart),
                    () => Tween.Scale(null, TweenMode.To, Vector3.one, Ease.Linear, 1f, 0f, calls.OnStart),
                    () => Tween.Tint(null, TweenMode.To, Color.red, Ease.Linear, 1f, 0f, calls.OnStart),
                    () => Tween.Move(gone, TweenMode.To, Vector3.one, Ease.Linear, 1f, 0f, calls.OnStart),
                    () => Tween.Tint(goneSwatch, TweenMode.To, Color.red, Ease.Linear, 1f, 0f, calls.OnStart),
                };
                for (int i = 0; i < starts.Length; ++i)
                    Assert.AreEqual("target", Assert.Throws<ArgumentNullException>(starts[i]).ParamName, "case " + i);
                NativeFixtures.PlayFrames(2);
                Assert.AreEqual(0, calls.starts, "nothing started");
            }
        }

        [Test]
        public static void NonFiniteValuesDurationsAndDelaysAndUnknownNamesAreRefused()
        {
            Vector3 nan = new Vector3(float.NaN, 0f, 0f);
            Vector3 infinite = new Vector3(0f, float.PositiveInfinity, 0f);
            RefusedCase[] cases = {
                new RefusedCase { name = "NaN value", start = (o, c) =>
                    Tween.Move(o, TweenMode.To, nan, Ease.Linear, 1f, 0f, c.OnStart) },
                new RefusedCase { name = "infinite value", start = (o, c) =>
                    Tween.Rotate(o, TweenMode.By, infinite, Ease.Linear, 1f, 0f, c.OnStart) },
                new RefusedCase { name = "NaN colour", start = (o, c) =>
                    Tween.Tint(new Swatch(), TweenMode.To, new Color(0f, 0f, 0f, float.NaN), Ease.Linear, 1f, 0f,
                               c.OnStart) },
                new RefusedCase { name = "NaN duration", start = (o, c) =>
                    Tween.Scale(o, TweenMode.To, Vector3.one, Ease.Linear, float.NaN, 0f, c.OnStart) },
                new RefusedCase { name = "infinite duration", start = (o, c) =>
                    Tween.Move(o, TweenMode.To, Vector3.one, Ease.Linear, float.PositiveInfinity, 0f, c.OnStart) },
                new RefusedCase { name = "endless infinite duration", start = (o, c) =>
                    Tween.Move(o, TweenMode.By, Vector3.one, Ease.Linear, float.NegativeInfinity, 0f, c.OnStart) },
                new RefusedCase { name = "NaN delay", start = (o, c) =>
                    Tween.Move(o, TweenMode.To, Vector3.one, Ease.Linear, 1f, float.NaN, c.OnStart) },
                new RefusedCase { name = "negative delay", start = (o, c) =>
                    Tween.Move(o, TweenMode.To, Vector3.one, Ease.Linear, 1f, -1f, c.OnStart) },
                new RefusedCase { name = "unknown easing", start = (o, c) =>
                    Tween.Move(o, TweenMode.To, Vector3.one, (Ease)99, 1f, 0f, c.OnStart) },
                new RefusedCase { name = "unknown mode", start = (o, c) =>
                    Tween.Move(o, (TweenMode)7, Vector3.one, Ease.Linear, 1f, 0f, c.OnStart) },
            };
            using (Stage stage = new Stage())
            {
                GameObject target = stage.Make("Target");
                Calls calls = new Calls();
                foreach (RefusedCase refused in cases)
                    Assert.Throws<ArgumentException>(() => refused.start(target, calls));
                NativeFixtures.PlayFrames(2);
                Assert.AreEqual(0, calls.starts, "nothing started");
                Assert.AreEqual(Vector3.zero, target.transform.localPosition, "not moved");
                Assert.AreEqual(Vector3.one, target.transform.localScale, "not scaled");
                Assert.AreEqual(Vector3.zero, target.transform.localEulerAngles, "not turned");
            }
        }

        [Test]
        public static void AZeroDurationSetsTheFinalValueAtTheFirstStepAndEndsOnce()
        {
            using (Stage stage = new Stage())
            {
                GameObject jumper = stage.Make("Jumper", new Vector3(1f, 1f, 1f));
                Calls calls = new Calls();
                TweenHandle handle = Tween.Move(jumper, TweenMode.By, new Vector3(0f, 2f, 0f), Ease.QuartOut, 0f,
                                                0f, calls.OnStart, calls.OnEnd);
                Assert.AreEqual(new Vector3(1f, 1f, 1f), jumper.transform.localPosition, "not before the first step");
                NativeFixtures.PlayFrames(1);
                Assert.AreEqual(new Vector3(1f, 3f, 1f), jumper.transform.localPosition, "final at the first step");
                NativeFixtures.PlayFrames(3);
                Assert.AreEqual(1, calls.starts, "started once");
                Assert.AreEqual(1, calls.ends, "ended once");
                Assert.IsFalse(handle.running, "ended");
            }
        }
    }
}
