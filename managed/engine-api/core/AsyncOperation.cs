using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // The handle of background work that the engine returns; a coroutine
    // that yields it continues when the work is done.
    [StructLayout(LayoutKind.Sequential)]
    public partial class AsyncOperation
    {
#pragma warning disable 169, 649
        // The native operation, set by the engine, which holds one reference for it.
        internal IntPtr m_Ptr;
#pragma warning restore 169, 649

        public AsyncOperation()
        {
        }

        ~AsyncOperation()
        {
            InternalDestroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InternalDestroy();
    }
}
