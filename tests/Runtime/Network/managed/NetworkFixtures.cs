using System.Collections;
using System.Globalization;
using OrrexEngine;

namespace ScriptFixtures
{
    // The network tests' probe: [RPC] methods of every argument kind, each
    // tracing what arrived and who sent it.
    public class NetProbe : MonoBehaviour
    {
        static string F(float value)
        {
            return value.ToString("R", CultureInfo.InvariantCulture);
        }

        [RPC]
        void Ping(NetworkMessageInfo info)
        {
            Native.Trace("NetProbe.Ping from " + info.sender);
        }

        [RPC]
        void Values(int number, float amount, string text, Vector3 where, byte[] bytes, NetworkMessageInfo info)
        {
            Native.Trace("NetProbe.Values " + number + " " + F(amount) + " " + text + " (" + F(where.x) + ", " + F(where.y)
                + ", " + F(where.z) + ") " + (bytes == null ? "null" : System.BitConverter.ToString(bytes)) + " from "
                + info.sender);
        }

        [RPC]
        void Kinds(bool flag, NetworkPlayer player, NetworkViewID view, Quaternion turn, NetworkMessageInfo info)
        {
            Native.Trace("NetProbe.Kinds " + flag + " " + player + " " + view + " (" + F(turn.x) + ", " + F(turn.y) + ", "
                + F(turn.z) + ", " + F(turn.w) + ") view " + info.networkView.viewID + " from " + info.sender);
        }

        [RPC]
        void Text(string text)
        {
            Native.Trace("NetProbe.Text " + (text == null ? "null" : text.Length.ToString()));
        }

        [RPC]
        void TwoInts(int a, int b)
        {
            Native.Trace("NetProbe.TwoInts " + a + " " + b);
        }

        [RPC]
        void Wide(double value)
        {
            Native.Trace("NetProbe.Wide");
        }

        [RPC]
        void Shared(byte[] bytes)
        {
            Native.Trace("NetProbe.Shared " + bytes.Length);
        }

        [RPC]
        IEnumerator Later()
        {
            Native.Trace("NetProbe.Later begins");
            yield return null;
            Native.Trace("NetProbe.Later ends");
        }

        public void NotRemote()
        {
            Native.Trace("NetProbe.NotRemote");
        }

        void OnNetworkInstantiate(NetworkMessageInfo info)
        {
            Native.Trace("NetProbe.OnNetworkInstantiate from " + info.sender);
        }
    }

    // A second script with one of NetProbe's names, for the method search.
    public class NetProbeTwin : MonoBehaviour
    {
        [RPC]
        void Shared(int number)
        {
            Native.Trace("NetProbeTwin.Shared " + number);
        }

        [RPC]
        void Ping(NetworkMessageInfo info)
        {
            Native.Trace("NetProbeTwin.Ping from " + info.sender);
        }
    }
}
