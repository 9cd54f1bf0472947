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

        // The clip keeps a copy: later changes to evt do not reach it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddEvent(AnimationEvent evt);
    }
}
