namespace OrrexTweens
{
    // The caller's hold on one tween. Every tween gets a handle of its own
    // that is never reused, so a kept handle cannot stop a later tween that
    // runs on the same pooled run.
    public sealed class TweenHandle
    {
        internal TweenRun m_Run;
        private bool m_PingPong;
        private bool m_ReleaseOnEnd = true;

        internal TweenHandle(TweenRun run)
        {
            m_Run = run;
        }

        // True from the start call (its delay included) until the tween ends
        // or is stopped.
        public bool running
        {
            get { return m_Run != null && !m_Run.ended; }
        }

        // An endless run (negative duration) goes back and forth: every
        // second cycle runs backwards. Read at every step, so it may be set
        // after the start.
        public bool pingPong
        {
            get { return m_PingPong; }
            set { m_PingPong = value; }
        }

        // Set (the default), the ended run goes back to the driver's pool and
        // the handle lets go of it; cleared, the handle keeps its ended run
        // until Stop.
        public bool releaseOnEnd
        {
            get { return m_ReleaseOnEnd; }
            set { m_ReleaseOnEnd = value; }
        }

        // Ends the tween where it is, at once: no further step and no end
        // callback, even later in the same frame's pass. Safe on an ended or
        // stopped handle.
        public void Stop()
        {
            TweenRun run = m_Run;
            if (run == null)
                return;
            m_Run = null;
            run.handle = null;
            run.ended = true;
            if (!run.listed)
                run.driver.Release(run);
        }
    }
}
