using System;
using System.Collections;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineSceneTests
{
    public class InvokeBase : MonoBehaviour
    {
        public int baseCalls;

        public void FromBase()
        {
            baseCalls++;
        }
    }

    // Counts what the invokes and coroutines reach.
    public class Invoked : InvokeBase
    {
        public int m, n, ticks, updates, steps, withParameter;
        public object value = "never started";

        public void M()
        {
            m++;
        }

        public void N()
        {
            n++;
        }

        public void Tick()
        {
            ticks++;
        }

        // Not parameterless: an invoke of it is skipped.
        public void WithParameter(int unused)
        {
            withParameter++;
        }

        public void Update()
        {
            updates++;
        }

        public void Throws()
        {
            throw new InvalidOperationException("tick failed");
        }

        public IEnumerator Walk()
        {
            while (true)
            {
                steps++;
                yield return null;
            }
        }

        public IEnumerator Finish()
        {
            value = "finished";
            yield break;
        }

        public IEnumerator Record(object given)
        {
            value = given;
            yield break;
        }
    }

    // Invokes, coroutines and enabling from scripts, frame by frame.
    public class MonoBehaviourTests
    {
        private static Invoked NewInvoked(string name)
        {
            return new GameObject(name, typeof(Invoked)).GetComponent<Invoked>();
        }

        [Test]
        public static void RepeatRatesAtOrBelowTheLimitRaiseAndQueueNothing()
        {
            Invoked script = NewInvoked("Rates");
            foreach (float rate in new float[] { 0.00001f, -1f, 0.000001f })
            {
                OrrexException raised = Assert.Throws<OrrexException>(() => script.InvokeRepeating("M", 1, rate));
                Assert.AreEqual("Invoke repeat rate has to be larger than 0.00001F)", raised.Message);
                Assert.IsFalse(script.IsInvoking(), "nothing queued at rate " + rate);
            }
            script.InvokeRepeating("M", 1, 0);
            Assert.IsTrue(script.IsInvoking("M"), "rate 0 is one call");
            NativeFixtures.PlayFrames(40);
            Assert.AreEqual(1, script.m);
            Assert.IsFalse(script.IsInvoking(), "a single call leaves the queue");
            Object.DestroyImmediate(script.gameObject);
        }

        [Test]
        public static void InvokesRunAtTheNextPassAndMatchNamesExactly()
        {
            Invoked script = NewInvoked("Invokes");
            Invoked other = NewInvoked("Other");
            script.Invoke("M", 0);
            Assert.AreEqual(0, script.m);
            Assert.IsTrue(script.IsInvoking("M"), "queued");
            Assert.IsFalse(script.IsInvoking("m"), "names are case-sensitive");
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(1, script.m);

            script.Invoke("M", 5);
            script.Invoke("N", 5);
            other.Invoke("M", 5);
            script.CancelInvoke("M");
            Assert.IsFalse(script.IsInvoking("M"), "cancelled");
            Assert.IsTrue(script.IsInvoking("N"), "another name stays");
            Assert.IsTrue(other.IsInvoking("M"), "another behaviour's stays");
            script.CancelInvoke();
            Assert.IsFalse(script.IsInvoking(), "all cancelled");
            other.CancelInvoke();

            script.Invoke("NoSuchMethod", 0);
            script.Invoke("WithParameter", 0);
            script.Invoke("FromBase", 0);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(0, script.withParameter);
            Assert.AreEqual(1, script.baseCalls);
            Assert.IsFalse(script.IsInvoking(), "the skipped names left the queue");
            Object.DestroyImmediate(script.gameObject);
            Object.DestroyImmediate(other.gameObject);
        }

        [Test]
        public static void RepeatingInvokesRunEveryRateUntilCancelled()
        {
            Invoked script = NewInvoked("Repeating");
            script.InvokeRepeating("Tick", 0.05f, 0.1f);
            NativeFixtures.PlayFrames(30);
            Assert.IsTrue(script.ticks >= 9 && script.ticks <= 11, "about ten ticks a second, got " + script.ticks);
            script.CancelInvoke("Tick");
            int ticks = script.ticks;
            NativeFixtures.PlayFrames(10);
            Assert.AreEqual(ticks, script.ticks);
            Object.DestroyImmediate(script.gameObject);
        }

        [Test]
        public static void StoppingByNameSparesCoroutinesStartedFromEnumerators()
        {
            Invoked fromEnumerator = NewInvoked("FromEnumerator");
            Invoked byName = NewInvoked("ByName");
            Assert.IsTrue(fromEnumerator.StartCoroutine(fromEnumerator.Walk()) != null, "a running coroutine");
            Assert.IsTrue(byName.StartCoroutine("Walk") != null, "a running coroutine by name");
            Assert.AreEqual(1, fromEnumerator.steps);
            NativeFixtures.PlayFrames(2);
            fromEnumerator.StopCoroutine("Walk");
            byName.StopCoroutine("Walk");
            int walked = fromEnumerator.steps, stopped = byName.steps;
            NativeFixtures.PlayFrames(2);
            Assert.AreEqual(walked + 2, fromEnumerator.steps);
            Assert.AreEqual(stopped, byName.steps);

            fromEnumerator.StopAllCoroutines();
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(walked + 2, fromEnumerator.steps);

            Assert.IsTrue(byName.StartCoroutine("Finish") == null, "finished in its first step");
            Assert.AreEqual("finished", byName.value);
            Assert.IsTrue(byName.StartCoroutine("Record", 7) == null, "finished in its first step");
            Assert.AreEqual(7, byName.value);

            NullReferenceException raised = Assert.Throws<NullReferenceException>(() => byName.StartCoroutine_Auto(null));
            Assert.AreEqual("(null)", raised.Message);
            Object.DestroyImmediate(fromEnumerator.gameObject);
            Object.DestroyImmediate(byName.gameObject);
        }

        [Test]
        public static void AThrowingRepeatedInvokeIsLoggedAndStaysQueued()
        {
            Invoked script = NewInvoked("Thrower");
            script.InvokeRepeating("Throws", 0.05f, 0.1f);
            NativeFixtures.BeginLogCapture();
            NativeFixtures.PlayFrames(9);
            string[] logged = NativeFixtures.EndLogCapture();
            int failures = 0;
            foreach (string entry in logged)
                if (entry.Contains("InvalidOperationException: tick failed"))
                    failures++;
            Assert.IsTrue(failures >= 2, "each run logged: " + string.Join(" / ", logged));
            Assert.IsTrue(script.IsInvoking("Throws"), "still queued");
            Object.DestroyImmediate(script.gameObject);
        }

        [Test]
        public static void CoroutinesOfAnInactiveGameObjectAreRefusedAndReleasedWrappersAreCollected()
        {
            Invoked script = NewInvoked("Sleeper");
            script.gameObject.active = false;
            NativeFixtures.BeginLogCapture();
            Assert.IsTrue(script.StartCoroutine("Walk") == null, "refused by name");
            Assert.IsTrue(script.StartCoroutine(script.Walk()) == null, "refused from an enumerator");
            Assert.AreEqual(2, NativeFixtures.EndLogCapture().Length);
            script.gameObject.active = true;

            // Dropped wrappers of running and stopped coroutines: their
            // finalisers hand the records to the main thread.
            for (int i = 0; i < 50; i++)
                script.StartCoroutine(script.Walk());
            script.StopAllCoroutines();
            for (int i = 0; i < 50; i++)
                script.StartCoroutine(script.Walk());
            GC.Collect();
            GC.WaitForPendingFinalizers();
            int steps = script.steps;
            NativeFixtures.PlayFrames(2);
            Assert.AreEqual(steps + 100, script.steps);
            script.StopAllCoroutines();
            Object.DestroyImmediate(script.gameObject);
        }

        [Test]
        public static void ADisabledBehaviourGetsNoUpdates()
        {
            Invoked script = NewInvoked("Switch");
            Assert.IsTrue(script.enabled, "enabled when added");
            NativeFixtures.PlayFrames(2);
            int updates = script.updates;
            Assert.IsTrue(updates >= 2, "updated while enabled");
            script.enabled = false;
            Assert.IsFalse(script.enabled, "disabled");
            NativeFixtures.PlayFrames(2);
            Assert.AreEqual(updates, script.updates);
            script.enabled = true;
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(updates + 1, script.updates);

            script.useGUILayout = false;
            Assert.IsFalse(script.useGUILayout, "useGUILayout off");
            script.useGUILayout = true;
            Assert.IsTrue(script.useGUILayout, "useGUILayout on");
            Object.DestroyImmediate(script.gameObject);
        }
    }
}
