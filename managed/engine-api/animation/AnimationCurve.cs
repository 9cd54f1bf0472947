using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // A keyframed float curve. The native curve lives as long as this object:
    // made by the constructor, freed by the finaliser.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class AnimationCurve
    {
        // The native curve; the first field.
        internal IntPtr m_Ptr;

        public AnimationCurve(params Keyframe[] keys)
        {
            Init(keys);
        }

        public AnimationCurve()
        {
            Init(null);
        }

        ~AnimationCurve()
        {
            Cleanup();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init(Keyframe[] keys);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();
    }
}
