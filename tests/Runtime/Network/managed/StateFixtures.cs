using System;
using System.Globalization;
using System.Runtime.CompilerServices;
using OrrexEngine;

namespace ScriptFixtures
{
    // Stands for the engine's BitStream (one native pointer) until its
    // bindings land; the state tests bind its calls to the engine's.
    public class BitStream
    {
#pragma warning disable 169 // set by the engine
        IntPtr m_Ptr;
#pragma warning restore 169

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Serializeb(ref int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Serializei(ref int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Serializef(ref float value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void INTERNAL_CALL_Serializev(ref Vector3 value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Serialize(ref string value);
        public extern bool isReading
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }

    // A script whose state a network view carries: a flag, a count, an
    // amount, a label and a place; it traces every exchange.
    public class NetStateProbe : MonoBehaviour
    {
        public bool on = true;
        public int count = 7;
        public float amount = 0.5f;
        public string label = "h\u00e9llo";
        public Vector3 where = new Vector3(1, 2, 3);
        public bool fail;
        public static BitStream kept;

        static string F(float value)
        {
            return value.ToString("R", CultureInfo.InvariantCulture);
        }

        public void Bump()
        {
            count += 1;
        }

        public void Fail()
        {
            fail = true;
        }

        void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
        {
            bool reading = stream.isReading;
            int flag = on ? 1 : 0;
            stream.Serializeb(ref flag);
            on = flag != 0;
            stream.Serializei(ref count);
            stream.Serializef(ref amount, 0.001f);
            stream.Serialize(ref label);
            stream.INTERNAL_CALL_Serializev(ref where, 0.001f);
            kept = stream;
            Native.Trace("NetStateProbe " + (reading ? "read " : "wrote ") + on + " " + count + " " + F(amount) + " " + label
                + " (" + F(where.x) + ", " + F(where.y) + ", " + F(where.z) + ") from " + info.sender + " view "
                + info.viewID);
            if (fail)
                throw new InvalidOperationException("state probe failure");
        }

        // After the exchange the stream names nothing.
        public void UseKeptStream()
        {
            int value = 0;
            kept.Serializei(ref value);
        }
    }
}
