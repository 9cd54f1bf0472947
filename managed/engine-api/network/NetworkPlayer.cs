using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // A player by number: the server is 0, clients count up from 1, -1 is
    // none. The native network manager reads and writes this layout directly.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct NetworkPlayer
    {
        internal int index;

        // A player cannot be made from an address: this one is unassigned,
        // so that a remote call to it reaches nobody (index 0 would be the
        // server).
        public NetworkPlayer(string ip, int port)
        {
            Debug.LogError("A NetworkPlayer cannot be made from an address (" + ip + ":" + port
                           + "); use the players that Network.connections and the network messages give.");
            index = -1;
        }

        internal NetworkPlayer(int index)
        {
            this.index = index;
        }

        public static NetworkPlayer unassigned
        {
            get { return new NetworkPlayer(-1); }
        }

        bool IsLocal
        {
            get { return index == Internal_GetPlayerIndex(); }
        }

        public string ipAddress
        {
            get { return IsLocal ? Internal_GetLocalIP() : Internal_GetIPAddress(index); }
        }

        public int port
        {
            get { return IsLocal ? Internal_GetLocalPort() : Internal_GetPort(index); }
        }

        public string guid
        {
            get { return IsLocal ? Internal_GetLocalGUID() : Internal_GetGUID(index); }
        }

        // This peer's address as the facilitator or the tester saw it.
        public string externalIP
        {
            get { return Internal_GetExternalIP(); }
        }

        public int externalPort
        {
            get { return Internal_GetExternalPort(); }
        }

        public static bool operator ==(NetworkPlayer lhs, NetworkPlayer rhs)
        {
            return lhs.index == rhs.index;
        }

        public static bool operator !=(NetworkPlayer lhs, NetworkPlayer rhs)
        {
            return lhs.index != rhs.index;
        }

        public override bool Equals(object other)
        {
            if (!(other is NetworkPlayer))
                return false;
            return ((NetworkPlayer)other).index == index;
        }

        public override int GetHashCode()
        {
            return index.GetHashCode();
        }

        public override string ToString()
        {
            return index.ToString();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetPlayerIndex();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string Internal_GetIPAddress(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetPort(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string Internal_GetGUID(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string Internal_GetLocalGUID();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string Internal_GetExternalIP();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetExternalPort();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string Internal_GetLocalIP();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetLocalPort();
    }
}
