using System;
using OrrexEngine;
using OrrexEngineTests;
using OrrexTesting;

namespace OrrexEngineAnimationTests
{
    // Curves built and edited from scripts: key copies in time order, the
    // index rule, the wrap modes kept and the two factories.
    public class AnimationCurveTests
    {
        private static string Times(Keyframe[] keys)
        {
            return String.Join(" ", Array.ConvertAll(keys, k => k.time.ToString()));
        }

        [Test]
        public static void KeysComeBackInTimeOrder()
        {
            AnimationCurve curve = new AnimationCurve(new Keyframe(2, 20), new Keyframe(0, 0), new Keyframe(1, 10));
            Assert.AreEqual("0 1 2", Times(curve.keys));
            Assert.AreEqual(3, curve.length);
            Assert.AreEqual(10f, curve[1].value);
            curve.keys = new Keyframe[0];
            Assert.AreEqual(0, curve.length, "an empty array leaves no keys");
            Assert.AreEqual(0, curve.keys.Length);
            Assert.AreEqual(0f, curve.Evaluate(1), "no keys evaluate to 0");
            curve.keys = null;
            Assert.AreEqual(0, curve.length, "nor does null");
            curve.keys = new Keyframe[] { new Keyframe(3, 1), new Keyframe(1, 2), new Keyframe(1, 3) };
            Assert.AreEqual("1 1 3", Times(curve.keys), "equal times are all kept");

            Keyframe[] copy = curve.keys;
            copy[0].value = 99;
            Assert.IsFalse(curve[0].value == 99, "a copy, not the curve's keys");
        }

        [Test]
        public static void AddingAKeyAtATakenTimeAnswersMinusOne()
        {
            AnimationCurve curve = new AnimationCurve();
            Assert.AreEqual(0, curve.AddKey(1, 5));
            Assert.AreEqual(-1, curve.AddKey(1, 5), "the time is taken");
            Assert.AreEqual(0, curve.AddKey(new Keyframe(0, 1, 7, 8)), "in time order");
            Assert.AreEqual(-1, curve.AddKey(new Keyframe(0, 2)), "taken");
            Assert.AreEqual(7f, curve[0].inTangent, "a key record keeps its tangents");
            Assert.AreEqual(2, curve.AddKey(2, 3));
            Assert.AreEqual(1, curve.MoveKey(2, new Keyframe(0.5f, 4)), "moved between the others");
            Assert.AreEqual("0 0.5 1", Times(curve.keys));
            curve.SmoothTangents(1, 0);
            MathAssert.Near(4f, curve[1].outTangent, 1e-5f, "the mean of the two chords");
            curve.RemoveKey(0);
            Assert.AreEqual("0.5 1", Times(curve.keys));
        }

        [Test]
        public static void KeyIndicesOutsideTheKeysRaiseBeforeAnythingChanges()
        {
            AnimationCurve curve = AnimationCurve.LinearCurve(0, 0, 1, 1);
            Action[] calls = {
                () => { Keyframe unused = curve[-1]; },
                () => { Keyframe unused = curve[2]; },
                () => curve.RemoveKey(curve.length),
                () => curve.RemoveKey(-1),
                () => curve.MoveKey(2, new Keyframe(5, 5)),
                () => curve.SmoothTangents(-1, 0),
            };
            for (int i = 0; i < calls.Length; i++)
                AnimationScene.Raises<IndexOutOfRangeException>("", calls[i], "call " + i);
            Assert.AreEqual("0 1", Times(curve.keys), "unchanged");
        }

        [Test]
        public static void WrapModesKeepLoopPingPongAndClampForever()
        {
            AnimationCurve curve = AnimationCurve.LinearCurve(0, 0, 1, 1);
            Assert.AreEqual(WrapMode.ClampForever, curve.preWrapMode, "a new curve clamps");
            WrapMode[] set = { WrapMode.Once, WrapMode.Loop, WrapMode.PingPong, WrapMode.ClampForever, WrapMode.Default, (WrapMode)3 };
            WrapMode[] read = { WrapMode.ClampForever, WrapMode.Loop, WrapMode.PingPong, WrapMode.ClampForever, WrapMode.ClampForever, WrapMode.ClampForever };
            for (int i = 0; i < set.Length; i++)
            {
                curve.preWrapMode = set[i];
                curve.postWrapMode = set[i];
                Assert.AreEqual(read[i], curve.preWrapMode, "pre " + set[i]);
                Assert.AreEqual(read[i], curve.postWrapMode, "post " + set[i]);
            }
            curve.postWrapMode = WrapMode.Loop;
            MathAssert.Near(0.25f, curve.Evaluate(1.25f), 1e-5f, "looped after the end");
            curve.preWrapMode = WrapMode.PingPong;
            MathAssert.Near(0.25f, curve.Evaluate(-0.25f), 1e-5f, "mirrored before the start");
        }

        [Test]
        public static void TheFactoriesMakeTwoKeys()
        {
            AnimationCurve linear = AnimationCurve.LinearCurve(0, 0, 2, 4);
            Keyframe[] keys = linear.keys;
            Assert.AreEqual(2, keys.Length);
            Assert.AreEqual(0f, keys[0].inTangent);
            Assert.AreEqual(2f, keys[0].outTangent);
            Assert.AreEqual(2f, keys[1].inTangent);
            Assert.AreEqual(0f, keys[1].outTangent);
            Assert.AreEqual(3f, linear.Evaluate(1.5f));
            // Computed in double: in float the two differences round first and
            // the tangent reads 0.16666669.
            Assert.AreEqual(0.16666667f, AnimationCurve.LinearCurve(0.1f, 0.1f, 0.7f, 0.2f)[0].outTangent);

            AnimationCurve ease = AnimationCurve.EaseInOutCurve(0, 1, 1, 3);
            foreach (Keyframe key in ease.keys)
                Assert.IsTrue(key.inTangent == 0 && key.outTangent == 0, "flat at " + key.time);
            Assert.AreEqual(2f, ease.Evaluate(0.5f));

            Keyframe moded = new Keyframe(1, 2);
            moded.tangentMode = 3;
            Assert.AreEqual(0, moded.tangentMode);
        }

        // A curve object made without its constructor has no native curve.
        [Test]
        public static void ACurveWithoutItsNativeCurveRaises()
        {
            AnimationCurve unmade = (AnimationCurve)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(AnimationCurve));
            Action[] calls = {
                () => unmade.Evaluate(0),
                () => { int unused = unmade.length; },
                () => { Keyframe[] unused = unmade.keys; },
                () => unmade.keys = new Keyframe[1],
                () => unmade.AddKey(0, 0),
                () => unmade.AddKey(new Keyframe(0, 0)),
                () => { WrapMode unused = unmade.postWrapMode; },
            };
            for (int i = 0; i < calls.Length; i++)
                AnimationScene.Raises<NullReferenceException>("(null)", calls[i], "call " + i);
        }
    }
}
