using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // Names its game object on the network and keeps the observed component
    // in step between peers; sends the remote calls of its game object's
    // scripts. observed, stateSynchronization and group are generated.
    public sealed partial class NetworkView : Behaviour
    {
        public void RPC(string name, RPCMode mode, params object[] args)
        {
            Internal_RPC(this, name, mode, args);
        }

        public void RPC(string name, NetworkPlayer target, params object[] args)
        {
            Internal_RPC_Target(this, name, target, args);
        }

        public NetworkViewID viewID
        {
            get
            {
                NetworkViewID id;
                Internal_GetViewID(out id);
                return id;
            }
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            set { Internal_SetViewID(value); }
        }

        public bool isMine
        {
            get { return viewID.isMine; }
        }

        public NetworkPlayer owner
        {
            get { return viewID.owner; }
        }

        // Whether the player gets this view's state; false (logged) for a
        // player that is not connected.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool SetScope(NetworkPlayer player, bool relevant);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_RPC(NetworkView view, string name, RPCMode mode, object[] args);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_RPC_Target(NetworkView view, string name, NetworkPlayer target, object[] args);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_GetViewID(out NetworkViewID viewID);
    }
}
