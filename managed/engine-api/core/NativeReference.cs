using System;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // Base of managed objects that stand for native data held by address;
    // one whose address is 0 equals null and counts as false.
    [StructLayout(LayoutKind.Sequential)]
    public class NativeReference
    {
#pragma warning disable 649
        // The native data's address, set by the engine; 0 when none.
        internal IntPtr m_Ptr;
#pragma warning restore 649

        public static bool operator ==(NativeReference a, NativeReference b)
        {
            bool aNull = (object)a == null;
            bool bNull = (object)b == null;
            if (aNull && bNull)
                return true;
            if (bNull)
                return a.m_Ptr == IntPtr.Zero;
            if (aNull)
                return b.m_Ptr == IntPtr.Zero;
            return a.m_Ptr == b.m_Ptr;
        }

        public static bool operator !=(NativeReference a, NativeReference b)
        {
            return !(a == b);
        }

        public static implicit operator bool(NativeReference exists)
        {
            return exists != null;
        }

        public override bool Equals(object other)
        {
            return (other as NativeReference) == this;
        }

        public override int GetHashCode()
        {
            return m_Ptr.ToInt32();
        }
    }
}
