using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // Base of every engine object wrapper. Both fields belong to the native
    // side: the scripting host looks their offsets up by name when the
    // assemblies load and fills them when it binds a wrapper.
    [StructLayout(LayoutKind.Sequential)]
    public class Object
    {
#pragma warning disable 169, 649
        private int m_InstanceID;
        private IntPtr m_CachedPtr;
#pragma warning restore 169, 649

        public Object()
        {
        }

        public override bool Equals(object other)
        {
            return CompareBaseObjects(this, other as Object);
        }

        public override int GetHashCode()
        {
            return m_InstanceID;
        }

        public int GetInstanceID()
        {
            return m_InstanceID;
        }

        // True when both sides are null or gone, false when exactly one is;
        // otherwise whether both wrap the same native object.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool CompareBaseObjects(Object lhs, Object rhs);

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public override extern string ToString();

        // A wrapper whose native object is gone counts as false.
        public static implicit operator bool(Object exists)
        {
            return !CompareBaseObjects(exists, null);
        }

        public static bool operator ==(Object x, Object y)
        {
            return CompareBaseObjects(x, y);
        }

        public static bool operator !=(Object x, Object y)
        {
            return !CompareBaseObjects(x, y);
        }
    }
}
