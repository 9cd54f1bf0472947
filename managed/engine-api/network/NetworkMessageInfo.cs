using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // What a receiver knows of a remote call or an instantiation: when it
    // was sent (seconds of network time), by whom, for which view.
    [StructLayout(LayoutKind.Sequential)]
    public struct NetworkMessageInfo
    {
        internal double m_TimeStamp;
        internal NetworkPlayer m_Sender;
        internal NetworkViewID m_ViewID;

        public double timestamp { get { return m_TimeStamp; } }
        public NetworkPlayer sender { get { return m_Sender; } }
        public NetworkViewID viewID { get { return m_ViewID; } }
    }
}
