using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // A call an animation clip makes at a time: the method and its argument.
    // One a script makes owns its values; one the engine hands an event
    // handler reaches the clip's own values, may not change them, and
    // reaches nothing once the handler returns. The values are generated
    // properties.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class AnimationEvent
    {
#pragma warning disable 169, 649
        // The native event; the first field.
        internal IntPtr m_Ptr;
        // 1 when this object made the native event and frees it, 0 when the engine lent it.
        internal int m_Source;
#pragma warning restore 169, 649

        // Time 0, no method, every argument empty.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimationEvent();

        ~AnimationEvent()
        {
            if (m_Source != 0)
                Destroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Destroy();
    }
}
