using System;
using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // One ICMP echo to a dotted IPv4 address, measured on the network
    // manager's ping thread; poll isDone, then time. isDone, time and ip are
    // generated.
    public sealed partial class Ping
    {
#pragma warning disable 169, 649
        // The native ping record, shared with the ping thread.
        internal IntPtr m_Ptr;
#pragma warning restore 169, 649

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Ping(string address);

        ~Ping()
        {
            DestroyPing();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void DestroyPing();
    }
}
