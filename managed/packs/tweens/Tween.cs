using System;
using OrrexEngine;
using Object = OrrexEngine.Object;

namespace OrrexTweens
{
    // Starts tweens: a game object's local position (Move), local Euler
    // angles (Rotate) and local scale (Scale), and a colour target's colour
    // (Tint). Each runs from the value its target has when the delay ends,
    // eased over duration seconds of game time, from the frame after the
    // call on; the final value is set exactly at the end, then onEnd runs
    // once (never after Stop). onStart runs when the delay ends.
    //   duration: [Limit: finite] 0 ends at the first step; a negative one
    //     runs endlessly in cycles of its length: by-mode adds the offset
    //     again each cycle, to-mode starts each cycle again from the start
    //     value, and with the handle's pingPong every second cycle runs back.
    //   delay: [Limit: finite, >= 0] [Units: s]
    // Euler angles are interpolated as numbers: a by-turn of 720 turns twice.
    // A target destroyed while tweening ends its tweens without callbacks.
    // Two tweens of one kind on one object both run, in start order.
    // Refused, with nothing started: a null or destroyed target
    // (ArgumentNullException), an unknown mode or easing and a value,
    // duration or delay out of its limits (ArgumentException).
    public static class Tween
    {
        public static TweenHandle Move(GameObject target, TweenMode mode, Vector3 value, Ease ease, float duration,
                                       float delay = 0f, Action onStart = null, Action onEnd = null)
        {
            return OnTransform(TweenKind.Move, target, mode, value, ease, duration, delay, onStart, onEnd);
        }

        public static TweenHandle Rotate(GameObject target, TweenMode mode, Vector3 value, Ease ease, float duration,
                                         float delay = 0f, Action onStart = null, Action onEnd = null)
        {
            return OnTransform(TweenKind.Rotate, target, mode, value, ease, duration, delay, onStart, onEnd);
        }

        public static TweenHandle Scale(GameObject target, TweenMode mode, Vector3 value, Ease ease, float duration,
                                        float delay = 0f, Action onStart = null, Action onEnd = null)
        {
            return OnTransform(TweenKind.Scale, target, mode, value, ease, duration, delay, onStart, onEnd);
        }

        public static TweenHandle Tint(IColorTarget target, TweenMode mode, Color value, Ease ease, float duration,
                                       float delay = 0f, Action onStart = null, Action onEnd = null)
        {
            Object engineTarget = target as Object;
            if (target == null || ((object)engineTarget != null && engineTarget == null))
                throw new ArgumentNullException("target");
            Check(mode, value, ease, duration, delay);
            TweenRun run = TweenDriver.Current.TakeRun();
            run.kind = TweenKind.Tint;
            run.colorTarget = target;
            run.engineTarget = engineTarget;
            return Begin(run, mode, value, ease, duration, delay, onStart, onEnd);
        }

        private static TweenHandle OnTransform(TweenKind kind, GameObject target, TweenMode mode, Vector3 value,
                                               Ease ease, float duration, float delay, Action onStart, Action onEnd)
        {
            if (target == null)
                throw new ArgumentNullException("target");
            Check(mode, value, ease, duration, delay);
            TweenRun run = TweenDriver.Current.TakeRun();
            run.kind = kind;
            run.transform = target.transform;
            run.engineTarget = run.transform;
            return Begin(run, mode, value, ease, duration, delay, onStart, onEnd);
        }

        private static TweenHandle Begin(TweenRun run, TweenMode mode, Vector4 value, Ease ease, float duration,
                                         float delay, Action onStart, Action onEnd)
        {
            run.mode = mode;
            run.value = value;
            run.ease = ease;
            run.duration = duration;
            run.onStart = onStart;
            run.onEnd = onEnd;
            return run.driver.Begin(run, delay);
        }

        private static void Check(TweenMode mode, Vector4 value, Ease ease, float duration, float delay)
        {
            if (mode != TweenMode.By && mode != TweenMode.To)
                throw new ArgumentException("unknown tween mode " + (int)mode, "mode");
            if (!EaseCurves.IsKnown(ease))
                throw new ArgumentException("unknown easing " + (int)ease, "ease");
            if (!IsFinite(value.x) || !IsFinite(value.y) || !IsFinite(value.z) || !IsFinite(value.w))
                throw new ArgumentException("the tween's value must be finite: " + value, "value");
            if (!IsFinite(duration))
                throw new ArgumentException("the tween's duration must be finite: " + duration, "duration");
            if (!IsFinite(delay) || delay < 0f)
                throw new ArgumentException("the tween's delay must be finite and not negative: " + delay, "delay");
        }

        private static bool IsFinite(float number)
        {
            return !float.IsNaN(number) && !float.IsInfinity(number);
        }
    }
}
