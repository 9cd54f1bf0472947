using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // A running coroutine, as StartCoroutine returns it; yielding it waits
    // until it finishes.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class Coroutine
    {
#pragma warning disable 169, 649
        // The native coroutine, set by the engine.
        internal IntPtr m_Ptr;
#pragma warning restore 169, 649

        private Coroutine()
        {
        }

        ~Coroutine()
        {
            ReleaseCoroutine();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void ReleaseCoroutine();
    }
}
