using System;
using System.Collections;
using System.Collections.Generic;
using OrrexEngine;
using OrrexEngineTests;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineAnimationTests
{
    // An animation's states from scripts: one wrapper per state, which every
    // way of deleting the state empties; the enumeration; playback by name
    // and its misses; the state values.
    public class AnimationStateTests
    {
        private const string MissingNope = "The animation state nope could not be played because it couldn't be found!\n" +
                                           "Please attach an animation clip with the name 'nope' or call this function only for existing animations.";

        private static void RaisesGone(AnimationState state, string what)
        {
            AnimationScene.Raises<NullReferenceException>("", () => { float unused = state.time; }, what);
        }

        [Test]
        public static void AStateHasOneWrapperWhichEveryDeletionEmpties()
        {
            Animation animation = AnimationScene.WithClip("States", 1);
            AnimationState state = animation["s"];
            Assert.IsTrue(state != null, "a state for the clip");
            Assert.IsTrue(Object.ReferenceEquals(state, animation["s"]), "two reads give one object");
            Assert.IsTrue(animation["nope"] == null, "no state of that name");
            Assert.AreEqual("s", state.name);

            animation.RemoveClip("s");
            RaisesGone(state, "the clip removed by name");
            Assert.IsTrue(animation["s"] == null, "gone");

            AnimationClip clip = AnimationScene.MovingClip(1, 0, 1);
            animation.AddClip(clip, "s");
            AnimationState replaced = animation["s"];
            animation.AddClip(AnimationScene.MovingClip(2, 0, 1), "s");
            RaisesGone(replaced, "the clip replaced");
            Assert.AreEqual(2f, animation["s"].length, "the new clip's state");

            AnimationState byClip = animation["s"];
            animation.RemoveClip(animation["s"].clip);
            RaisesGone(byClip, "the clip removed");

            animation.AddClip(clip, "s");
            AnimationState clone = animation.PlayQueued("s", QueueMode.PlayNow);
            Assert.AreEqual("s - Queued Clone", clone.name);
            animation.Stop();
            NativeFixtures.PlayFrames(1);
            RaisesGone(clone, "the clone's play ended");

            AnimationState kept = animation["s"];
            Object.DestroyImmediate(animation);
            RaisesGone(kept, "the animation destroyed");
            AnimationScene.Raises<NullReferenceException>("", () => kept.speed = 2, "a setter too");
            Object.DestroyImmediate(clip);
        }

        [Test]
        public static void TheEnumerationWalksTheStatesAndItsEndsAreOutOfBounds()
        {
            Animation empty = AnimationScene.NewAnimation("Empty");
            int count = 0;
            foreach (AnimationState state in empty)
                count++;
            Assert.AreEqual(0, count, "no clips, no states");

            Animation two = AnimationScene.NewAnimation("Two", AnimationScene.Named("a", AnimationScene.MovingClip(1, 0, 1)),
                                                       AnimationScene.Named("b", AnimationScene.MovingClip(1, 0, 1)));
            List<string> names = new List<string>();
            foreach (AnimationState state in two)
                names.Add(state.name);
            Assert.AreEqual("a b", String.Join(" ", names.ToArray()));

            IEnumerator walk = two.GetEnumerator();
            AnimationScene.Raises<OrrexException>("Animation State out of bounds!", () => { object unused = walk.Current; }, "index -1");
            Assert.IsTrue(walk.MoveNext() && walk.MoveNext(), "two states");
            Assert.IsTrue(Object.ReferenceEquals(walk.Current, two["b"]), "the state's one wrapper");
            Assert.IsFalse(walk.MoveNext(), "then the end");
            AnimationScene.Raises<OrrexException>("Animation State out of bounds!", () => { object unused = walk.Current; }, "index count");
            walk.Reset();
            Assert.IsTrue(walk.MoveNext() && Object.ReferenceEquals(walk.Current, two["a"]), "reset starts again");
            AnimationScene.Destroy(empty);
            AnimationScene.Destroy(two);
        }

        [Test]
        public static void PlaybackByNameReportsAMissOnceAndAnswersItsStates()
        {
            Animation animation = AnimationScene.WithClip("Playback", 1);
            bool played = false;
            string[] entries = NativeFixtures.CaptureLog(() => played = animation.Play("nope"));
            Assert.IsTrue(played, "true whatever the name");
            Assert.AreEqual(1, AnimationScene.CountEndingWith(entries, MissingNope), "logged once: " + String.Join("\n", entries));
            Assert.AreEqual(1, entries.Length, "nothing else");

            entries = NativeFixtures.CaptureLog(() => Assert.IsTrue(animation.CrossFadeQueued("nope") == null, "no clone"));
            Assert.AreEqual(1, AnimationScene.CountEndingWith(entries, MissingNope), "the queued miss is logged too");
            Assert.IsTrue(animation.PlayQueued("nope", QueueMode.CompleteOthers, PlayMode.StopAll) == null, "no clone");
            Assert.IsFalse(animation.Play(), "no default clip");
            Assert.IsFalse(animation.IsPlaying("nope"), "a miss plays nothing");
            animation.Stop("nope");
            animation.Rewind("nope");

            Assert.IsTrue(animation.Play("s"), "played");
            Assert.IsTrue(animation.IsPlaying("s") && animation.isPlaying, "playing");
            animation.Stop("s");
            Assert.IsFalse(animation.IsPlaying("s") || animation.isPlaying, "stopped");

            AnimationState queued = animation.PlayQueued("s");
            Assert.AreEqual("s - Queued Clone", queued.name);
            Assert.IsTrue(Object.ReferenceEquals(queued.clip, animation["s"].clip), "the clone plays the clip");
            animation.Stop();

            animation.clip = animation["s"].clip;
            Assert.IsTrue(animation.Play(AnimationPlayMode.Mix), "the default clip");
            Assert.IsTrue(animation.IsPlaying("s"), "its state plays");
            animation.CrossFade("s", 0.5f);
            animation.Blend("s", 0.5f);
            animation.Stop();
            AnimationScene.Destroy(animation);
        }

        [Test]
        public static void StateValuesFollowTheClipLength()
        {
            Animation animation = AnimationScene.WithClip("Values", 2);
            AnimationState state = animation["s"];
            Assert.AreEqual(2f, state.length);
            state.normalizedTime = 0.5f;
            Assert.AreEqual(1f, state.time, "half of 2 s");
            Assert.AreEqual(0.5f, state.normalizedTime);
            state.normalizedSpeed = 1;
            Assert.AreEqual(2f, state.speed, "the clip's length a second");
            state.speed = -1;
            Assert.AreEqual(-0.5f, state.normalizedSpeed);
            state.weight = -1;
            Assert.AreEqual(-1f, state.weight, "unclamped");
            state.wrapMode = WrapMode.PingPong;
            Assert.AreEqual(WrapMode.PingPong, state.wrapMode);
            state.blendMode = AnimationBlendMode.Additive;
            Assert.AreEqual(AnimationBlendMode.Additive, state.blendMode);
            state.enabled = true;
            Assert.IsTrue(state.enabled && animation.isPlaying, "enabled plays");
            state.name = "renamed";
            Assert.IsTrue(animation["renamed"] == state && animation["s"] == null, "found by its new name");
            Assert.AreEqual("s", state.clip.name, "the clip keeps its own name");
            animation.wrapMode = WrapMode.Loop;
            Assert.AreEqual(WrapMode.Loop, state.wrapMode, "the animation's wrap mode reaches its states");
            AnimationScene.Destroy(animation);
        }

        // Two states at full weight on one position: in one layer they share
        // it, a higher layer takes it all once the animation samples.
        [Test]
        public static void ALayerChangeTakesEffectAtTheNextSample()
        {
            Animation animation = AnimationScene.NewAnimation("Layers", AnimationScene.Named("one", AnimationScene.MovingClip(1, 1, 1)),
                                                             AnimationScene.Named("three", AnimationScene.MovingClip(1, 3, 3)));
            foreach (AnimationState state in animation)
            {
                state.enabled = true;
                state.weight = 1;
            }
            animation.Sample();
            Transform transform = animation.transform;
            MathAssert.Near(2f, transform.localPosition.x, 1e-5f, "shared");
            animation["three"].layer = 1;
            Assert.AreEqual(1, animation["three"].layer);
            MathAssert.Near(2f, transform.localPosition.x, 1e-5f, "not before the sample");
            animation.Sample();
            MathAssert.Near(3f, transform.localPosition.x, 1e-5f, "the higher layer");
            animation.SyncLayer(1);
            AnimationScene.Destroy(animation);
        }

        [Test]
        public static void MixingTransformsNeedATransform()
        {
            Animation animation = AnimationScene.WithClip("Mixing", 1);
            AnimationState state = animation["s"];
            AnimationScene.Raises<NullReferenceException>("", () => state.AddMixingTransform(null), "a null transform");
            AnimationScene.Raises<NullReferenceException>("", () => state.RemoveMixingTransform(null), "a null transform");
            GameObject child = new GameObject("Child");
            state.AddMixingTransform(child.transform);
            string[] entries = NativeFixtures.CaptureLog(() => state.RemoveMixingTransform(child.transform));
            Assert.AreEqual(0, entries.Length, "it was added");
            entries = NativeFixtures.CaptureLog(() => state.RemoveMixingTransform(child.transform));
            Assert.AreEqual(1, AnimationScene.CountContaining(entries, "RemoveMixingTransform couldn't find transform 'Child'"), "not any more");
            Transform gone = child.transform;
            Object.DestroyImmediate(child);
            AnimationScene.Raises<NullReferenceException>("", () => state.AddMixingTransform(gone, false), "a destroyed transform");
            AnimationScene.Destroy(animation);
        }
    }
}
