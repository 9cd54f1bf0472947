using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // What a receiver knows of a remote call, an instantiation or a state
    // message: when it was sent (seconds of network time), by whom, for
    // which view. Filled by the engine.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct NetworkMessageInfo
    {
#pragma warning disable 169, 649 // set by the engine
        double m_TimeStamp;
        NetworkPlayer m_Sender;
        NetworkViewID m_ViewID;
#pragma warning restore 169, 649

        public double timestamp
        {
            get { return m_TimeStamp; }
        }

        public NetworkPlayer sender
        {
            get { return m_Sender; }
        }

        // The view the message was for; a message without one logs an error.
        public NetworkView networkView
        {
            get
            {
                if (m_ViewID == NetworkViewID.unassigned)
                {
                    Debug.LogError("No NetworkView is assigned to this NetworkMessageInfo object. Note that this is "
                                   + "expected in OnNetworkInstantiate().");
                    return NullNetworkView();
                }
                return NetworkView.Find(m_ViewID);
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern NetworkView NullNetworkView();
    }
}
