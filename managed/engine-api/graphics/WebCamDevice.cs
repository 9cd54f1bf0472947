using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // One camera of the device, as the engine lists it.
    [StructLayout(LayoutKind.Sequential)]
    public struct WebCamDevice
    {
        internal string m_Name;
        internal int m_Flags;

        public string name
        {
            get { return m_Name; }
        }

        // Bit 0 of the flags: it faces the user.
        public bool isFrontFacing
        {
            get { return (m_Flags & 1) != 0; }
        }
    }
}
