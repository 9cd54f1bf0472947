using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // A network view's name on every peer, made and read by the native
    // network manager (kind 1: a scene view; other kinds: allocated).
    [StructLayout(LayoutKind.Sequential)]
    public struct NetworkViewID
    {
        internal uint levelPrefix;
        internal uint id;
        internal uint kind;

        public override string ToString()
        {
            return kind == 1 ? "SceneID: " + id + " Level Prefix: " + levelPrefix : "AllocatedID: " + (int)id;
        }
    }
}
