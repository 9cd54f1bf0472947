using System;
using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // The stream an OnSerializeNetworkView callback reads or writes: each
    // Serialize writes the variable or reads it back, by the direction of
    // the stream. Valid only during that callback; afterwards every call
    // raises NullReferenceException.
    public sealed partial class BitStream
    {
#pragma warning disable 169, 649
        // The native stream, set by the engine for the callback only.
        internal IntPtr m_Ptr;
#pragma warning restore 169, 649

        // Values that changed by less than this may be left out.
        const float DefaultMaxDelta = 1e-05f;

        public void Serialize(ref bool value)
        {
            int flag = value ? 1 : 0;
            Serializeb(ref flag);
            value = flag != 0;
        }

        public void Serialize(ref char value)
        {
            Serializec(ref value);
        }

        public void Serialize(ref short value)
        {
            Serializes(ref value);
        }

        public void Serialize(ref int value)
        {
            Serializei(ref value);
        }

        public void Serialize(ref float value)
        {
            Serialize(ref value, DefaultMaxDelta);
        }

        public void Serialize(ref float value, float maxDelta)
        {
            Serializef(ref value, maxDelta);
        }

        public void Serialize(ref Quaternion value)
        {
            Serialize(ref value, DefaultMaxDelta);
        }

        public void Serialize(ref Vector3 value)
        {
            Serialize(ref value, DefaultMaxDelta);
        }

        public void Serialize(ref NetworkPlayer value)
        {
            int index = value.index;
            Serializei(ref index);
            value.index = index;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Serialize(ref string value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Serializeb(ref int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Serializec(ref char value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Serializes(ref short value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Serializei(ref int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Serializef(ref float value, float maxDelta);
    }
}
