using System;
using OrrexEngine;
using OrrexEngineTests;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineAnimationTests
{
    // A script class no component ever used, so no script asset stands for it.
    public class NeverAddedScript : MonoBehaviour
    {
        public float level;
    }

    // Clips built from code, and the animation's culling box.
    public class AnimationClipTests
    {
        [Test]
        public static void AClipsLengthIsTheEndOfItsKeys()
        {
            AnimationClip clip = new AnimationClip();
            Assert.AreEqual(1f, clip.length, "an empty clip");
            Assert.AreEqual(60f, clip.frameRate);
            clip.SetCurve("", typeof(Transform), "localPosition.y", new AnimationCurve(new Keyframe(0.5f, 0), new Keyframe(2, 1)));
            Assert.AreEqual(2f, clip.length, "the end, not the width");
            clip.SetCurve("", typeof(Transform), "localPosition", null);
            Assert.AreEqual(1f, clip.length, "a null curve removes the curve");
            clip.SetCurve("Arm", typeof(Transform), "localScale.z", AnimationCurve.LinearCurve(0, 1, 3, 2));
            clip.SetCurve("Arm", typeof(Transform), "localRotation.w", AnimationCurve.LinearCurve(0, 1, 1, 1));
            clip.EnsureQuaternionContinuity();
            Assert.AreEqual(3f, clip.length);
            clip.ClearCurves();
            Assert.AreEqual(1f, clip.length, "no curves left");

            clip.wrapMode = WrapMode.PingPong;
            Assert.AreEqual(WrapMode.PingPong, clip.wrapMode);
            Bounds box = new Bounds(new Vector3(1, 2, 3), new Vector3(2, 4, 6));
            clip.localBounds = box;
            Assert.AreEqual(box, clip.localBounds);
            Object.DestroyImmediate(clip);
        }

        [Test]
        public static void SetCurveNeedsAComponentTypeAndAScriptAsset()
        {
            AnimationClip clip = AnimationScene.MovingClip(2, 0, 1);
            AnimationScene.Raises<NullReferenceException>("(null)", () => clip.SetCurve("", null, "level", AnimationCurve.LinearCurve(0, 0, 5, 1)), "no type");
            string[] entries = NativeFixtures.CaptureLog(() => clip.SetCurve("", typeof(NeverAddedScript), "level", AnimationCurve.LinearCurve(0, 0, 5, 1)));
            Assert.AreEqual(1, AnimationScene.CountEndingWith(entries, "The script class couldn't be found"), String.Join("\n", entries));
            Assert.AreEqual(2f, clip.length, "the clip is left alone");
            entries = NativeFixtures.CaptureLog(() => clip.SetCurve("", typeof(string), "Length", AnimationCurve.LinearCurve(0, 0, 5, 1)));
            Assert.AreEqual(1, AnimationScene.CountEndingWith(entries, "Can't assign curve because the type does not inherit from Component."), "not a component");
            Assert.AreEqual(2f, clip.length, "still");

            AnimationCurve unmade = (AnimationCurve)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(AnimationCurve));
            AnimationScene.Raises<NullReferenceException>("(null)", () => clip.SetCurve("", typeof(Light), "m_Intensity", unmade), "a curve without its native curve");
            Object.DestroyImmediate(clip);
        }

        // Float curves of a script's field need the script's asset; then they
        // animate the field.
        [Test]
        public static void ACurveOfARegisteredScriptAnimatesItsField()
        {
            NativeFixtures.RegisterScript(typeof(Levelled));
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(Levelled), "level", AnimationCurve.LinearCurve(0, 0, 1, 10));
            Assert.AreEqual(1f, clip.length);
            Animation animation = AnimationScene.NewAnimation("Levelled", AnimationScene.Named("level", clip));
            Levelled script = animation.gameObject.AddComponent<Levelled>();
            AnimationState state = animation["level"];
            state.enabled = true;
            state.weight = 1;
            state.time = 0.25f;
            animation.Sample();
            MathAssert.Near(2.5f, script.level, 1e-4f, "the field at a quarter");
            AnimationScene.Destroy(animation);
            Object.DestroyImmediate(clip);
        }

        [Test]
        public static void TheCullingBoxFollowsTheCullingType()
        {
            Animation animation = AnimationScene.WithClip("Culling", 1);
            Bounds zero = new Bounds(Vector3.zero, Vector3.zero);
            Bounds user = new Bounds(new Vector3(1, 0, 0), new Vector3(2, 2, 2));
            Assert.AreEqual(AnimationCullingType.AlwaysAnimate, animation.cullingType);
            animation.localBounds = user;
            Assert.AreEqual(AnimationCullingType.BasedOnUserBounds, animation.cullingType, "setting the box culls by it");
            Assert.AreEqual(user, animation.localBounds);
            animation.animateOnlyIfVisible = false;
            Assert.AreEqual(AnimationCullingType.AlwaysAnimate, animation.cullingType);
            animation.animateOnlyIfVisible = true;
            Assert.AreEqual(AnimationCullingType.BasedOnRenderers, animation.cullingType);
            Assert.IsTrue(animation.animateOnlyIfVisible, "by renderers");
            Assert.AreEqual(zero, animation.localBounds, "a zero box by renderers");

            Bounds clipBox = new Bounds(new Vector3(0, 1, 0), new Vector3(4, 2, 2));
            animation["s"].clip.localBounds = clipBox;
            animation.cullingType = AnimationCullingType.BasedOnClipBounds;
            Assert.AreEqual(clipBox, animation.localBounds, "the clips' box");
            Assert.IsFalse(animation.animateOnlyIfVisible, "not by renderers");
            animation.cullingType = AnimationCullingType.BasedOnUserBounds;
            Assert.AreEqual(user, animation.localBounds, "the user box was kept");
            AnimationScene.Destroy(animation);
        }

        [Test]
        public static void SettingsRoundTrip()
        {
            Animation animation = AnimationScene.WithClip("Settings", 1);
            Assert.IsFalse(animation.playAutomatically, "turned off by the scene");
            animation.playAutomatically = true;
            Assert.IsTrue(animation.playAutomatically, "on");
            animation.animatePhysics = true;
            Assert.IsTrue(animation.animatePhysics, "on");
            animation.wrapMode = WrapMode.ClampForever;
            Assert.AreEqual(WrapMode.ClampForever, animation.wrapMode);
            Assert.AreEqual(1, animation.GetClipCount());
            Assert.IsTrue(animation.clip == null, "no default clip");
            AnimationClip clip = animation.GetClip("s");
            Assert.IsTrue(clip != null && animation.GetClip("nope") == null, "the state's clip by name");
            animation.clip = clip;
            Assert.IsTrue(animation.clip == clip, "the default clip");
            animation.clip = null;
            Assert.IsTrue(animation.clip == null, "cleared");
            AnimationScene.Destroy(animation);
        }
    }

    public class Levelled : MonoBehaviour
    {
        public float level;
    }
}
