using System;
using System.Globalization;
using System.Reflection;
using OrrexEngine;

namespace ScriptFixtures
{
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
            // The flag as 5 through the stream's own call, which gives back
            // 0 or 1 in either direction; the trace shows what came back.
            object[] flag = { on ? 5 : 0 };
            typeof(BitStream).GetMethod("Serializeb", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(stream, flag);
            on = (int)flag[0] != 0;
            stream.Serialize(ref count);
            stream.Serialize(ref amount, 0.001f);
            stream.Serialize(ref label);
            stream.Serialize(ref where, 0.001f);
            kept = stream;
            Native.Trace("NetStateProbe " + (reading ? "read " : "wrote ") + flag[0] + " " + count + " " + F(amount) + " " + label
                + " (" + F(where.x) + ", " + F(where.y) + ", " + F(where.z) + ") from " + info.sender + " view "
                + info.networkView.viewID);
            if (fail)
                throw new InvalidOperationException("state probe failure");
        }

        // After the exchange the stream names nothing.
        public void UseKeptStream()
        {
            int value = 0;
            kept.Serialize(ref value);
        }
    }
}
