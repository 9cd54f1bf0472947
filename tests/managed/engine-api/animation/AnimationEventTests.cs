using System;
using System.Collections.Generic;
using System.Globalization;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineAnimationTests
{
    // The handlers of a clip's events; each records what reached it.
    public class EventReceiver : MonoBehaviour
    {
        public List<string> calls = new List<string>();
        public AnimationEvent kept;
        public AnimationState firing;
        public string refused = "nothing refused";

        void OnHit(AnimationEvent e)
        {
            kept = e;
            firing = e.animationState;
            calls.Add("OnHit " + e.stringParameter + " " + e.floatParameter.ToString(CultureInfo.InvariantCulture) + " " +
                      e.intParameter + " state " + e.animationState.name + " at " + e.time.ToString(CultureInfo.InvariantCulture) +
                      " " + e.functionName);
            try
            {
                e.time = 0;
            }
            catch (OrrexException x)
            {
                refused = x.Message;
            }
        }

        void OnPoint(Vector3 point)
        {
            calls.Add("OnPoint");
        }

        void OnTarget(Object target)
        {
            calls.Add("OnTarget " + (target == null ? "null" : target.name));
        }

        void OnText(string text)
        {
            calls.Add("OnText " + text);
        }
    }

    // Events from scripts: records a script makes, the clip's copies, and the
    // events handlers receive, which they may read only while they run.
    public class AnimationEventTests
    {
        private const string ModifyRefused = "AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data";
        private const string OutOfScope = "Animation Event is out of scope";

        private static AnimationEvent NewEvent(float time, string function)
        {
            AnimationEvent e = new AnimationEvent();
            e.time = time;
            e.functionName = function;
            return e;
        }

        [Test]
        public static void AHandlerReadsItsEventAndTheFiringStateOnlyWhileItRuns()
        {
            AnimationClip clip = AnimationScene.MovingClip(1, 0, 1);
            AnimationEvent hit = NewEvent(0.1f, "OnHit");
            hit.stringParameter = "hit";
            hit.floatParameter = 1.5f;
            hit.intParameter = 3;
            clip.AddEvent(hit);
            hit.stringParameter = "changed after adding";
            hit.intParameter = 4;
            GameObject target = new GameObject("Target");
            AnimationEvent targetted = NewEvent(0.15f, "OnTarget");
            targetted.objectReferenceParameter = target;
            clip.AddEvent(targetted);
            clip.AddEvent(NewEvent(0.2f, "OnPoint"));
            AnimationEvent text = NewEvent(0.25f, "OnText");
            text.data = "words";
            clip.AddEvent(text);

            Animation animation = AnimationScene.NewAnimation("Events", AnimationScene.Named("Swing", clip));
            EventReceiver receiver = animation.gameObject.AddComponent<EventReceiver>();
            animation.Play("Swing");
            string[] entries = NativeFixtures.CaptureLog(() => NativeFixtures.PlayFrames(10));

            Assert.AreEqual("OnHit hit 1.5 3 state Swing at 0.1 OnHit|OnTarget Target|OnText words", String.Join("|", receiver.calls.ToArray()),
                            "the clip's copies, as they were added");
            Assert.AreEqual(ModifyRefused, receiver.refused, "a lent event is read-only");
            Assert.IsTrue(Object.ReferenceEquals(receiver.firing, animation["Swing"]), "the firing state's one wrapper");
            Assert.AreEqual(0, AnimationScene.CountContaining(entries, "Failed to call AnimationEvent OnHit"), "an AnimationEvent handler is called");
            Assert.AreEqual(1, AnimationScene.CountContaining(entries, "Failed to call AnimationEvent OnPoint of class EventReceiver.\n"),
                            "a Vector3 handler is not: " + String.Join("\n", entries));

            AnimationEvent kept = receiver.kept;
            AnimationScene.Raises<NullReferenceException>(OutOfScope, () => { float unused = kept.time; }, "kept past its call");
            AnimationScene.Raises<NullReferenceException>(OutOfScope, () => { AnimationState unused = kept.animationState; }, "its state too");
            AnimationScene.Raises<OrrexException>(ModifyRefused, () => kept.time = 1, "a write is refused before the scope is looked at");
            AnimationScene.Raises<OrrexException>(ModifyRefused, () => kept.objectReferenceParameter = null, "every write");
            AnimationScene.Raises<NullReferenceException>(OutOfScope, () => clip.AddEvent(kept), "nor can a clip take it");
            AnimationScene.Raises<NullReferenceException>("(null)", () => clip.AddEvent(null), "no event");
            Assert.AreEqual("changed after adding", hit.stringParameter, "the script's own event stays its own");
            AnimationScene.Destroy(animation);
            Object.DestroyImmediate(target);
            Object.DestroyImmediate(clip);
        }

        [Test]
        public static void AScriptsEventStartsEmptyAndOwnsItsValues()
        {
            AnimationEvent e = new AnimationEvent();
            Assert.AreEqual(0f, e.time);
            Assert.AreEqual("", e.functionName);
            Assert.AreEqual("", e.stringParameter);
            Assert.AreEqual(0f, e.floatParameter);
            Assert.AreEqual(0, e.intParameter);
            Assert.AreEqual(0, e.messageOptions);
            Assert.IsTrue(e.objectReferenceParameter == null, "no object");
            Assert.IsTrue(e.animationState == null, "no state");

            e.data = "one";
            Assert.AreEqual("one", e.stringParameter, "data is the string parameter");
            e.stringParameter = "two";
            Assert.AreEqual("two", e.data, "and the other way round");
            e.messageOptions = 1;
            Assert.AreEqual(1, e.messageOptions);

            GameObject live = new GameObject("Live");
            e.objectReferenceParameter = live;
            Assert.IsTrue(Object.ReferenceEquals(live, e.objectReferenceParameter), "the object's wrapper");
            GameObject gone = new GameObject("Gone");
            Object.DestroyImmediate(gone);
            e.objectReferenceParameter = gone;
            Assert.IsTrue(Object.ReferenceEquals(null, e.objectReferenceParameter), "a destroyed object is stored as none");
            e.objectReferenceParameter = live;
            Object.DestroyImmediate(live);
            Assert.IsTrue(Object.ReferenceEquals(null, e.objectReferenceParameter), "one destroyed later reads none");
        }

        // Events made and dropped by the thousand free their records as the
        // collector finalises them.
        [Test]
        public static void DroppedEventsAreFinalised()
        {
            for (int i = 0; i < 2000; i++)
            {
                AnimationEvent e = new AnimationEvent();
                e.functionName = "a name too long for the string's own buffer " + i;
            }
            GC.Collect();
            GC.WaitForPendingFinalizers();
            AnimationEvent after = new AnimationEvent();
            after.data = "still fine";
            Assert.AreEqual("still fine", after.stringParameter);
        }
    }
}
