using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // A player by number: the server is 0, clients count up from 1. The
    // native network manager reads and writes this layout directly.
    [StructLayout(LayoutKind.Sequential)]
    public struct NetworkPlayer
    {
        internal int index;

        public NetworkPlayer(int index)
        {
            this.index = index;
        }

        public override string ToString()
        {
            return index.ToString();
        }
    }
}
