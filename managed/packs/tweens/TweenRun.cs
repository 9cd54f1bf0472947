using System;
using OrrexEngine;
using Object = OrrexEngine.Object;

namespace OrrexTweens
{
    internal enum TweenKind
    {
        Move,
        Rotate,
        Scale,
        Tint,
    }

    // One tween's state, pooled by its driver. Values of every kind are held
    // as four numbers (x, y, z and w, or r, g, b and a).
    internal sealed class TweenRun
    {
        internal TweenDriver driver;
        // The handle holding the run; null once it let go.
        internal TweenHandle handle;
        // In the driver's list of runs; a listed run is never pooled.
        internal bool listed;
        // Ended, stopped or its target gone: never stepped again.
        internal bool ended;

        internal TweenKind kind;
        internal Transform transform;
        internal IColorTarget colorTarget;
        // The target when it is an engine object, to notice its destruction.
        internal Object engineTarget;
        internal TweenMode mode;
        internal Vector4 value;
        internal Ease ease;
        // Negative: endless, in cycles of its length. [Units: s]
        internal float duration;
        internal Action onStart;
        internal Action onEnd;
        // Time.frameCount of the frame the run was started in; it takes its
        // first step in a later frame.
        internal int startFrame;

        private bool m_Waiting;
        private double m_DelayLeft;
        private double m_Elapsed;
        private double m_Cycle;
        private Vector4 m_From;
        private Vector4 m_To;

        internal void Begin(float delay, int frame)
        {
            startFrame = frame;
            listed = true;
            ended = false;
            m_Waiting = true;
            m_DelayLeft = delay;
            m_Elapsed = 0.0;
            m_Cycle = 0.0;
        }

        // Drops every reference for the pool.
        internal void Clear()
        {
            handle = null;
            transform = null;
            colorTarget = null;
            engineTarget = null;
            onStart = null;
            onEnd = null;
        }

        // Advances the run by seconds of game time.
        internal void Step(float seconds)
        {
            if ((object)engineTarget != null && engineTarget == null)
            {
                Finish(false);
                return;
            }
            double left = seconds;
            if (m_Waiting)
            {
                m_DelayLeft -= left;
                if (m_DelayLeft > 0.0)
                    return;
                // The part of the step after the delay counts toward the run.
                left = -m_DelayLeft;
                m_Waiting = false;
                m_From = Read();
                m_To = mode == TweenMode.By ? m_From + value : value;
                if (onStart != null)
                    Call(onStart);
                if (ended)
                    return;
            }
            m_Elapsed += left;
            if (duration >= 0f)
            {
                if (m_Elapsed >= duration)
                {
                    Write(m_To);
                    Finish(true);
                    return;
                }
                Write(Lerp(m_From, m_To, EaseCurves.Evaluate(ease, (float)(m_Elapsed / duration))));
                return;
            }
            double length = -(double)duration;
            if (m_Elapsed >= length)
            {
                double cycles = Math.Floor(m_Elapsed / length);
                m_Elapsed = Math.Max(0.0, m_Elapsed - cycles * length);
                m_Cycle += cycles;
            }
            float p = (float)Math.Min(1.0, m_Elapsed / length);
            Vector4 delta = m_To - m_From;
            if (handle.pingPong)
            {
                bool back = m_Cycle % 2.0 != 0.0;
                Write(m_From + delta * EaseCurves.Evaluate(ease, back ? 1f - p : p));
            }
            else if (mode == TweenMode.By)
            {
                Write(m_From + delta * ((float)m_Cycle + EaseCurves.Evaluate(ease, p)));
            }
            else
            {
                Write(m_From + delta * EaseCurves.Evaluate(ease, p));
            }
        }

        // Ends the run, with its end callback when it came to its end.
        internal void Finish(bool reachedEnd)
        {
            ended = true;
            TweenHandle holder = handle;
            if (holder != null && holder.releaseOnEnd)
            {
                holder.m_Run = null;
                handle = null;
            }
            if (reachedEnd && onEnd != null)
                Call(onEnd);
        }

        private static Vector4 Lerp(Vector4 from, Vector4 to, float t)
        {
            return from + (to - from) * t;
        }

        // A throwing callback is logged; the other runs of the pass go on.
        private static void Call(Action callback)
        {
            try
            {
                callback();
            }
            catch (Exception exception)
            {
                Debug.LogError(exception);
            }
        }

        private Vector4 Read()
        {
            switch (kind)
            {
                case TweenKind.Move:
                    return transform.localPosition;
                case TweenKind.Rotate:
                    return transform.localEulerAngles;
                case TweenKind.Scale:
                    return transform.localScale;
                default:
                    return colorTarget.color;
            }
        }

        private void Write(Vector4 current)
        {
            switch (kind)
            {
                case TweenKind.Move:
                    transform.localPosition = current;
                    break;
                case TweenKind.Rotate:
                    transform.localEulerAngles = current;
                    break;
                case TweenKind.Scale:
                    transform.localScale = current;
                    break;
                default:
                    colorTarget.color = current;
                    break;
            }
        }
    }
}
