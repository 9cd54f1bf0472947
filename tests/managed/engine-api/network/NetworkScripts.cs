using System;
using System.Collections.Generic;
using System.Reflection;
using OrrexEngine;

namespace OrrexEngineNetworkTests
{
    // Buffered remote calls of the server itself: what ran, by name.
    public class BufferedCaller : MonoBehaviour
    {
        public List<string> calls = new List<string>();

        [RPC]
        void Mark(int number, NetworkMessageInfo info)
        {
            calls.Add("Mark " + number + " from " + info.sender);
        }

        public void NotRemote()
        {
        }
    }

    // Keeps the network messages that reached it, with their arguments.
    public class NetworkMessages : MonoBehaviour
    {
        public List<string> received = new List<string>();

        void OnServerInitialized(NetworkPlayer player) { received.Add("OnServerInitialized " + player); }
        void OnConnectedToServer() { received.Add("OnConnectedToServer as " + Network.player); }
        void OnPlayerConnected(NetworkPlayer player) { received.Add("OnPlayerConnected " + player); }
        void OnPlayerDisconnected(NetworkPlayer player) { received.Add("OnPlayerDisconnected " + player); }
        void OnDisconnectedFromServer(NetworkDisconnection reason) { received.Add("OnDisconnectedFromServer " + reason); }
        void OnFailedToConnect(NetworkConnectionError error) { received.Add("OnFailedToConnect " + error); }
        void OnMasterServerEvent(MasterServerEvent e) { received.Add("OnMasterServerEvent " + e); }
        void OnFailedToConnectToMasterServer(NetworkConnectionError error) { received.Add("OnFailedToConnectToMasterServer " + error); }

        public bool Has(string entry)
        {
            return received.Contains(entry);
        }
    }

    // The server's side of the NetworkChecks Session client: greets the
    // player that connects, takes its reply and writes a counter of 7 and a
    // flag of 5 through the stream, which it keeps; it records what each
    // callback saw.
    public class SessionHost : MonoBehaviour
    {
        public int counter;
        public List<string> seen = new List<string>();
        public static BitStream kept;
        public int flagWritten = -1;

        void OnPlayerConnected(NetworkPlayer player)
        {
            counter = 7;
            networkView.RPC("Greet", RPCMode.Others, "hello", 42);
        }

        [RPC]
        void Greet(string text, int number, NetworkMessageInfo info)
        {
        }

        [RPC]
        void Reply(string text, NetworkMessageInfo info)
        {
            seen.Add("Reply " + text + " from " + info.sender + " view " + info.networkView.viewID);
        }

        void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
        {
            string direction = (stream.isWriting ? "writing" : "") + (stream.isReading ? "reading" : "");
            stream.Serialize(ref counter);
            // After the counter, which is all the client reads: a flag of 5
            // through the stream's own call.
            object[] flag = { 5 };
            typeof(BitStream).GetMethod("Serializeb", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(stream, flag);
            flagWritten = (int)flag[0];
            kept = stream;
            string entry = "Serialize " + direction + " from " + info.sender + " at " + info.timestamp;
            if (!seen.Contains(entry))
                seen.Add(entry);
        }
    }

    // The client's side of the NetworkChecks Session server: answers the
    // greeting and reads the counter; it records what each callback saw.
    public class SessionGuest : MonoBehaviour
    {
        public int counter;
        public List<string> seen = new List<string>();

        [RPC]
        void Greet(string text, int number, NetworkMessageInfo info)
        {
            seen.Add("Greet " + text + " " + number + " from " + info.sender + " view " + info.networkView.viewID);
            networkView.RPC("Reply", RPCMode.Server, "thanks");
        }

        [RPC]
        void Reply(string text, NetworkMessageInfo info)
        {
        }

        void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
        {
            string direction = (stream.isWriting ? "writing" : "") + (stream.isReading ? "reading" : "");
            stream.Serialize(ref counter);
            string entry = "state " + counter + " " + direction + " from " + info.sender;
            if (!seen.Contains(entry))
                seen.Add(entry);
        }
    }
}
