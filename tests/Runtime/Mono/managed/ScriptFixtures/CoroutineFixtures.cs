using System;
using System.Collections;
using OrrexEngine;

// Coroutines that record their steps.
namespace ScriptFixtures
{
    public class CoroutineHost : MonoBehaviour
    {
        private Coroutine m_Other;

        private static void Add(string entry) { Native.Trace(entry); }

        public IEnumerator YieldNull() { Add("null.0"); yield return null; Add("null.1"); }
        public IEnumerator WaitZero() { Add("wait0.0"); yield return new WaitForSeconds(0); Add("wait0.1"); }
        public IEnumerator WaitSeconds(float seconds) { Add("wait.0"); yield return new WaitForSeconds(seconds); Add("wait.1"); }
        public IEnumerator FixedWait() { Add("fixed.0"); yield return new WaitForFixedUpdate(); Add("fixed.1"); }
        public IEnumerator EndOfFrame() { Add("end.0"); yield return new WaitForEndOfFrame(); Add("end.1"); }
        public IEnumerator Finishes() { Add("finishes"); yield break; }
        public IEnumerator Forever() { for (int i = 0; ; ++i) { Add("forever." + i); yield return null; } }
        public IEnumerator ThrowsInStep() { Add("throws.0"); yield return null; throw new InvalidOperationException("step failed"); }
        public IEnumerator WaitsForOperation() { Add("operation.0"); yield return Native.PendingOperation(); Add("operation.1"); }
        public IEnumerator YieldsObject() { Add("object.0"); yield return "text"; Add("object.1"); }
        public int NotACoroutine() { return 1; }

        public IEnumerator Short() { yield return null; Add("short.done"); }

        // Yields a coroutine that already finished: continues in the same step.
        public IEnumerator WaitsForFinished()
        {
            m_Other = Native.StartCoroutine(this, "Short", null);
            yield return null;
            yield return null;
            Add("outer.before");
            yield return m_Other;
            Add("outer.after");
        }

        // Waits for a running coroutine.
        public IEnumerator WaitsForRunning()
        {
            m_Other = Native.StartCoroutine(this, "Short", null);
            Add("waiter.0");
            yield return m_Other;
            Add("waiter.1");
        }

        // Two waiters of one coroutine.
        public IEnumerator StartsTwoWaiters()
        {
            m_Other = Native.StartCoroutine(this, "Short", null);
            Native.StartCoroutineAuto(this, WaitOn("first"));
            Native.StartCoroutineAuto(this, WaitOn("second"));
            yield break;
        }

        private IEnumerator WaitOn(string who)
        {
            Add(who + ".0");
            yield return m_Other;
            Add(who + ".1");
        }

        // Waits for a coroutine whose step throws.
        public IEnumerator WaitsForThrowing()
        {
            m_Other = Native.StartCoroutine(this, "ThrowsInStep", null);
            yield return m_Other;
            Add("waiter.after");
        }

        // Stops every coroutine of its behaviour from its own step.
        public IEnumerator StopsAll()
        {
            Add("stops.0");
            yield return null;
            Add("stops.1");
            Native.StopAllCoroutines(this);
            Add("stops.2");
            yield return null;
            Add("stops.3");
        }

        public IEnumerator Enumerator(string label) { Add(label + ".0"); yield return null; Add(label + ".1"); }

        public void StartsByEnumerator() { Native.StartCoroutineAuto(this, Forever()); }

        // After the operation completes, stops every coroutine from its own step.
        public IEnumerator WaitsForOperationThenStops()
        {
            yield return Native.PendingOperation();
            Native.StopAllCoroutines(this);
            Add("after stop");
            yield return null;
            Add("never");
        }

        // Two operations one after the other.
        public IEnumerator WaitsForTwoOperations()
        {
            yield return Native.PendingOperation();
            Add("first done");
            yield return Native.PendingOperation();
            Add("second done");
        }

        public IEnumerator Explicit() { return new ExplicitEnumerator(); }

        // Starts coroutines and drops their wrappers at once.
        public void StartAndDropWrappers()
        {
            Native.StartCoroutine(this, "Forever", null);
            Native.StartCoroutine(this, "Short", null);
        }
    }

    // MoveNext only as an explicit interface implementation: the engine
    // looks MoveNext up by its exact name.
    public class ExplicitEnumerator : IEnumerator
    {
        bool IEnumerator.MoveNext() { return false; }
        void IEnumerator.Reset() { }
        object IEnumerator.Current { get { return null; } }
    }

    public static class Collector
    {
        public static void CollectAll()
        {
            for (int i = 0; i < 3; ++i)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
            }
        }
    }

    // Start as a coroutine.
    public class StartCoroutineScript : MonoBehaviour
    {
        IEnumerator Start()
        {
            Native.Trace(name + ".Start");
            yield return null;
            Native.Trace(name + ".Start resumed");
        }
    }

    // An enumerator class without MoveNext cannot run.
    public class NotAnEnumerator
    {
    }
}
