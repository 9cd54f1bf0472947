// An engine assembly of another make: its Object has the wrapper fields'
// names, but an instance ID of one byte, which a 4-byte write would overrun.
using System;

namespace OrrexEngine
{
    public class Object
    {
        private byte m_InstanceID;
        private IntPtr m_CachedPtr;

        public Object()
        {
            m_InstanceID = 0;
            m_CachedPtr = IntPtr.Zero;
        }

        public override int GetHashCode()
        {
            return m_InstanceID ^ m_CachedPtr.GetHashCode();
        }
    }
}
