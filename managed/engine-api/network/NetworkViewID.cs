using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // A network view's name on every peer, made and read by the native
    // network manager (kind 1: a scene view; other kinds: allocated). Every
    // comparison and text goes through the engine.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct NetworkViewID
    {
#pragma warning disable 169, 649 // set by the engine
        internal uint levelPrefix;
        internal uint id;
        internal uint kind;
#pragma warning restore 169, 649

        // All three fields 0.
        public static NetworkViewID unassigned
        {
            get
            {
                NetworkViewID value;
                get_unassigned(out value);
                return value;
            }
        }

        // This peer allocated it.
        public bool isMine
        {
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            get { return Internal_IsMine(ref this); }
        }

        public NetworkPlayer owner
        {
            get
            {
                NetworkPlayer player;
                Internal_GetOwner(ref this, out player);
                return player;
            }
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public override string ToString()
        {
            return Internal_GetString(ref this);
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static bool operator ==(NetworkViewID lhs, NetworkViewID rhs)
        {
            return Internal_Compare(ref lhs, ref rhs);
        }

        public static bool operator !=(NetworkViewID lhs, NetworkViewID rhs)
        {
            return !Internal_Compare(ref lhs, ref rhs);
        }

        public override bool Equals(object other)
        {
            if (!(other is NetworkViewID))
                return false;
            NetworkViewID rhs = (NetworkViewID)other;
            return Internal_Compare(ref this, ref rhs);
        }

        public override int GetHashCode()
        {
            return (int)(levelPrefix ^ id ^ kind);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void get_unassigned(out NetworkViewID value);

        // False when no player owns it.
    }
}
