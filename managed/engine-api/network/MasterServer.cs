using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // The master-server client: registers this server and lists the hosts
    // of a game type. Results come as OnMasterServerEvent and
    // OnFailedToConnectToMasterServer. ipAddress, port, updateRate and
    // dedicatedServer are generated.
    public sealed partial class MasterServer
    {
        public MasterServer()
        {
        }

        public static void RegisterHost(string gameTypeName, string gameName)
        {
            RegisterHost(gameTypeName, gameName, "");
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RegisterHost(string gameTypeName, string gameName, string comment);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnregisterHost();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RequestHostList(string gameTypeName);

        // New HostData objects of the last list received; empty before one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern HostData[] PollHostList();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearHostList();
    }
}
