using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // One clip's playback inside an Animation: time, speed, weight, layer.
    // The animation owns the state; once it deletes the state (the clip
    // removed or replaced, the animation destroyed, a queued clone played)
    // every member raises NullReferenceException. The values are generated
    // properties.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class AnimationState
    {
#pragma warning disable 169, 649
        // The native state, set and cleared by the engine; the first field.
        internal IntPtr m_Ptr;
#pragma warning restore 169, 649

        // The transform and everything below it.
        public void AddMixingTransform(Transform mix)
        {
            AddMixingTransform(mix, true);
        }

        // Limits the state to the transforms added; with none it drives all.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddMixingTransform(Transform mix, bool recursive);

        // Logs an error for a transform that was not added.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveMixingTransform(Transform mix);
    }
}
