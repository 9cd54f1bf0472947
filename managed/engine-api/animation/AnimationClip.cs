using System;
using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // Keyed curves of transforms and properties below an animated game
    // object, and timed events. Length, frame rate, wrap mode and bounds are
    // generated properties.
    public partial class AnimationClip : Object
    {
        // An empty clip, which lasts 1 second.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimationClip();

        // Animates the property of the component of that type at the path
        // below the animated object; a Transform's localPosition, localRotation
        // and localScale take one component (".x" ...) at a time. A null curve
        // removes the curve.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetCurve(string relativePath, Type type, string propertyName, AnimationCurve curve);

        // Flips rotation keys so that each turns the short way from the one before.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void EnsureQuaternionContinuity()
        {
            INTERNAL_CALL_EnsureQuaternionContinuity(this);
        }

        // Every curve; the events stay.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void ClearCurves()
        {
            INTERNAL_CALL_ClearCurves(this);
        }

        // The clip keeps a copy: later changes to evt do not reach it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddEvent(AnimationEvent evt);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_EnsureQuaternionContinuity(AnimationClip self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_ClearCurves(AnimationClip self);
    }
}
