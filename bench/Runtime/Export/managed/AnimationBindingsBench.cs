using System.Runtime.CompilerServices;
using OrrexEngine;

// Animation calls from scripts in loops, as scripts sample curves and scrub
// states every frame; AnimationBindingsBench.cpp times them against the empty
// call, a native loop and the by-name lookup.
namespace OrrexBench
{
    public static class AnimationLoops
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void EmptyFloatCall(float value);

        // Four keys over two seconds; the native loop evaluates this same curve.
        public static AnimationCurve FourKeyCurve()
        {
            return new AnimationCurve(new Keyframe(0f, 0f), new Keyframe(0.5f, 2f), new Keyframe(1.25f, -1f),
                                      new Keyframe(2f, 1f));
        }

        // An animation with a one-curve clip "Walk" and nothing playing.
        public static Animation WalkingAnimation()
        {
            Animation animation = new GameObject("Bench", typeof(Animation)).GetComponent<Animation>();
            animation.playAutomatically = false;
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.LinearCurve(0f, 0f, 1f, 1f));
            animation.AddClip(clip, "Walk");
            return animation;
        }

        // The times of every loop: 1000 steps across the curve's two seconds.
        public static float Evaluates(AnimationCurve curve, int count)
        {
            float sum = 0f;
            for (int i = 0; i < count; i++)
                sum += curve.Evaluate((i % 1000) * 0.002f);
            return sum;
        }

        public static void EmptyFloatCalls(int count)
        {
            for (int i = 0; i < count; i++)
                EmptyFloatCall((i % 1000) * 0.002f);
        }

        public static void CachedStateSets(Animation animation, int count)
        {
            AnimationState state = animation["Walk"];
            for (int i = 0; i < count; i++)
                state.normalizedTime = (i % 1000) * 0.001f;
        }

        public static void LookedUpStateSets(Animation animation, int count)
        {
            for (int i = 0; i < count; i++)
                animation["Walk"].normalizedTime = (i % 1000) * 0.001f;
        }
    }
}
