using System.Collections.Generic;
using OrrexEngine;
using Object = OrrexEngine.Object;

namespace OrrexTweens
{
    // Steps every running tween once a frame by Time.deltaTime, in the order
    // they were started, so a paused game (time scale 0) holds them. One
    // driver exists, on a game object of its own made on first use and kept
    // across level loads. Runs are pooled: once tweens run, a frame
    // allocates nothing.
    internal sealed class TweenDriver : MonoBehaviour
    {
        private const string ObjectName = "TweenDriver";
        private static TweenDriver s_Current;

        private readonly List<TweenRun> m_Runs = new List<TweenRun>(64);
        private readonly Stack<TweenRun> m_Pool = new Stack<TweenRun>();

        // The driver, made when there is none (or it was destroyed).
        internal static TweenDriver Current
        {
            get
            {
                if (s_Current == null)
                {
                    GameObject host = new GameObject(ObjectName);
                    Object.DontDestroyOnLoad(host);
                    s_Current = host.AddComponent<TweenDriver>();
                }
                return s_Current;
            }
        }

        // A run ready to be filled in, then passed to Begin.
        internal TweenRun TakeRun()
        {
            TweenRun run = m_Pool.Count > 0 ? m_Pool.Pop() : new TweenRun();
            run.driver = this;
            return run;
        }

        internal TweenHandle Begin(TweenRun run, float delay)
        {
            TweenHandle handle = new TweenHandle(run);
            run.handle = handle;
            run.Begin(delay, Time.frameCount);
            m_Runs.Add(run);
            return handle;
        }

        // Back to the pool; only for a run neither listed nor held.
        internal void Release(TweenRun run)
        {
            run.Clear();
            m_Pool.Push(run);
        }

        void Update()
        {
            float seconds = Time.deltaTime;
            int frame = Time.frameCount;
            // Runs that callbacks start during the pass come after count.
            int count = m_Runs.Count;
            for (int i = 0; i < count; ++i)
            {
                TweenRun run = m_Runs[i];
                if (!run.ended && run.startFrame != frame)
                    run.Step(seconds);
            }
            int kept = 0;
            for (int i = 0; i < m_Runs.Count; ++i)
            {
                TweenRun run = m_Runs[i];
                if (!run.ended)
                {
                    m_Runs[kept++] = run;
                    continue;
                }
                run.listed = false;
                if (run.handle == null)
                    Release(run);
            }
            m_Runs.RemoveRange(kept, m_Runs.Count - kept);
        }

        // Without its driver no run would step again: they end, without
        // callbacks, and the next tween makes a new driver.
        void OnDestroy()
        {
            foreach (TweenRun run in m_Runs)
            {
                if (!run.ended)
                    run.Finish(false);
                run.listed = false;
            }
            m_Runs.Clear();
            if (ReferenceEquals(s_Current, this))
                s_Current = null;
        }
    }
}
